/*
 * Reads description files by decoding the bytes as Windows-1251, splitting them into lines and
 * indexing each line's exact text to the ascending numbers of the lines holding it. ReadSection
 * then finds a tag by hash lookup and binary search from the current line instead of scanning.
 * DescriptionWriter emits the same layout with CR LF line ends. The trimming helpers count every
 * character up to U+0020 as blank.
 */
#include "DescriptionFile.h"

#include "vtxUtils.h"

#include <algorithm>

namespace vtx {

QString TrimRightBlanks(const QString &text)
{
    qsizetype end = text.size();
    // Tabs, CR, LF and other controls count as blanks along with the space.
    while (end > 0 && text[end - 1].unicode() <= 0x20)
        --end;
    return text.left(end);
}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin].unicode() <= 0x20)
        ++begin;
    return TrimRightBlanks(text.mid(begin));
}

bool IsTrue(const QString &text)
{
    const QString upper = text.toUpper();
    // No trimming happens first: "true" and "t" pass, " TRUE" does not.
    return upper == QLatin1String("T") || upper == QLatin1String("TRUE");
}

namespace {

// Lines as a text file reader sees them: CR LF, lone LF and lone CR all end a line; a
// final line break does not start another line.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    // "a\n" gives ["a"] and "a\n\nb" gives ["a", "", "b"]; only a non-empty last line is added.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

bool DescriptionFile::Open(const QString &path)
{
    QByteArray bytes;
    // The reader is emptied on failure, so later ReadSection calls return empty text instead of an
    // earlier file's content.
    if (path.isEmpty() || !ReadWholeFile(path, bytes)) {
        SetBytes({});
        m_open = false;
        return false;
    }
    SetBytes(bytes);
    return true;
}

void DescriptionFile::SetBytes(const QByteArray &bytes)
{
    m_lines = SplitLines(FromCp1251(bytes));
    m_tagLines.clear();
    // Every line is indexed, not only tags, so a text line equal to a tag acts as one; indices go
    // in ascending order, which lower_bound below relies on.
    for (int i = 0; i < m_lines.size(); ++i)
        m_tagLines[m_lines[i]].push_back(i);
    m_current = 0;
    m_open = true;
}

QString DescriptionFile::ReadSection(const QString &tag)
{
    const auto found = m_tagLines.constFind(tag);
    if (found == m_tagLines.constEnd())
        return {};
    const std::vector<int> &at = found.value();
    const auto open = std::lower_bound(at.begin(), at.end(), m_current);
    if (open == at.end())
        return {};
    const auto close = open + 1;
    // No closing tag after the opening one: the section runs to the last line.
    const int end = close == at.end() ? int(m_lines.size()) : *close;
    QString content;
    for (int i = *open + 1; i < end; ++i) {
        content += m_lines[i];
        content += QLatin1String("\r\n");
    }
    m_current = close == at.end() ? int(m_lines.size()) : end + 1;
    return TrimRightBlanks(content);
}

QString DescriptionFile::ReadSectionOfFile(const QString &path, const QString &tag)
{
    DescriptionFile file;
    if (!file.Open(path))
        return {};
    return file.ReadSection(tag);
}

void DescriptionWriter::AddSection(const QString &tag, const QString &content)
{
    m_text += tag + QLatin1String("\r\n");
    // Content is trimmed before splitting, so a blank section is written as two tag lines with
    // nothing between.
    for (const QString &line : SplitLines(TrimRightBlanks(content)))
        m_text += line + QLatin1String("\r\n");
    m_text += tag + QLatin1String("\r\n");
}

QByteArray DescriptionWriter::Bytes() const
{
    return ToCp1251(m_text);
}

} // namespace vtx
