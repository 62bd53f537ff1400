#pragma once
// Description files ("Info.dat"): sections between two identical tag lines, read forwards.
// Also the blank-trimming rules that every text of a deck goes through.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace vtx {

// Blanks are every character up to and including the space (tabs, line breaks, controls).
QString TrimRightBlanks(const QString &text);
QString TrimBlanks(const QString &text);
inline bool IsBlank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

// Upper case of text is "T" or "TRUE".
bool IsTrue(const QString &text);

// A description file read once into lines; sections are then taken forwards.
//
// ReadSection(tag) looks from the current line for the first line equal to tag (exactly:
// case-sensitive, no trimming), collects the lines up to the next such line and moves the
// current line past that closing line. A section without a closing tag runs to the end.
// A tag that is not found gives an empty text and leaves the current line where it was,
// so one missing section does not empty every section after it.
class DescriptionFile
{
public:
    DescriptionFile() = default;

    // False when the file cannot be read (the reader is then empty).
    bool Open(const QString &path);
    // The file's bytes (Windows-1251, CR LF).
    void SetBytes(const QByteArray &bytes);
    bool IsOpen() const { return m_open; }

    QString ReadSection(const QString &tag);
    // Back to the first line.
    void Rewind() { m_current = 0; }

    // One section of a file, read from its start; empty when the file or tag is missing.
    static QString ReadSectionOfFile(const QString &path, const QString &tag);

private:
    QStringList m_lines;
    QHash<QString, std::vector<int>> m_tagLines; // line text -> line indices, ascending
    int m_current = 0;
    bool m_open = false;
};

// Writes sections in the given order as Windows-1251 bytes with CR LF line ends.
class DescriptionWriter
{
public:
    void AddSection(const QString &tag, const QString &content);
    void AddFlag(const QString &tag, bool value) { AddSection(tag, value ? "TRUE" : "FALSE"); }
    QByteArray Bytes() const;

private:
    QString m_text;
};

} // namespace vtx
