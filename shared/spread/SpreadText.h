#pragma once
// The section text format of spread files and position files: a value stands between two
// identical header lines ("[SpreadName]" ... "[SpreadName]") and sections are read
// forwards in file order.

#include <QByteArray>
#include <QString>

#include <vector>

namespace vtx {

// Text lines of a Windows-1251 file with a read position, like a text file opened for
// reading: lines end with LF or CR LF.
class SectionReader
{
public:
    SectionReader() = default;
    explicit SectionReader(const QByteArray &data);
    // False when the file cannot be read.
    bool Open(const QString &path);

    bool AtEnd() const { return m_pos >= m_lines.size(); }
    // The next line as bytes (empty at the end).
    QByteArray ReadLine();
    void Rewind() { m_pos = 0; }

    // Skips lines up to the header line (compared exactly), collects lines until the same
    // header line comes again and returns them joined with CR LF, trailing white space
    // removed; the position stays after the closing line. When the header never comes the
    // rest of the file is consumed and the value is empty; without a closing line the
    // value runs to the end of the file.
    QString ReadSection(const QString &header);

private:
    std::vector<QByteArray> m_lines;
    size_t m_pos = 0;
};

// Lines written with CR LF, as Windows-1251.
class SectionWriter
{
public:
    void WriteLine(const QString &line);
    // Header line, value, header line again.
    void WriteSection(const QString &header, const QString &value);
    const QByteArray &Data() const { return m_data; }

private:
    QByteArray m_data;
};

// A section value as an integer; anything else fails with a conversion error that ends the
// load.
int SectionToInt(const QString &value);
// Flags of text spread files: false only for exactly "FALSE".
bool SectionToFlag(const QString &value);

} // namespace vtx
