/*
 * Splits raw bytes into lines and reads sections forwards from a moving position, each section
 * closed by a repeat of its own header line. SectionWriter builds the same layout with CR LF after
 * every line, and two helpers turn section values into integers and flags.
 */
#include "SpreadText.h"

#include "DescriptionFile.h"
#include "vtxUtils.h"

namespace vtx {

SectionReader::SectionReader(const QByteArray &data)
{
    qsizetype start = 0;
    // Each LF ends a line and a CR just before it is dropped, so "a\r\nb\n" gives "a" and "b". A
    // final LF adds no empty line, and empty data gives no lines.
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = data.size();
        QByteArray line = data.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines.push_back(line);
        start = end + 1;
    }
}

bool SectionReader::Open(const QString &path)
{
    QByteArray data;
    if (!ReadWholeFile(path, data))
        return false;
    *this = SectionReader(data);
    return true;
}

QByteArray SectionReader::ReadLine()
{
    if (AtEnd())
        return {};
    return m_lines[m_pos++];
}

QString SectionReader::ReadSection(const QString &header)
{
    const QByteArray tag = ToCp1251(header);
    while (!AtEnd() && m_lines[m_pos] != tag)
        ++m_pos;
    if (AtEnd())
        return {};
    ++m_pos;
    QByteArray value;
    bool first = true;
    while (!AtEnd()) {
        const QByteArray &line = m_lines[m_pos++];
        if (line == tag)
            break;
        // Lines are joined with CR LF whatever the file used, so "[X]", "a", "b", "[X]" gives
        // "a\r\nb".
        if (!first)
            value += "\r\n";
        value += line;
        first = false;
    }
    return TrimRightBlanks(FromCp1251(value));
}

void SectionWriter::WriteLine(const QString &line)
{
    m_data += ToCp1251(line);
    m_data += "\r\n";
}

void SectionWriter::WriteSection(const QString &header, const QString &value)
{
    WriteLine(header);
    WriteLine(value);
    WriteLine(header);
}

int SectionToInt(const QString &value)
{
    bool ok = false;
    // Blanks around the number are trimmed first, but the error quotes the untrimmed value.
    const int result = TrimBlanks(value).toInt(&ok, 10);
    if (!ok)
        throw VtxError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return result;
}

bool SectionToFlag(const QString &value)
{
    return value != QLatin1String("FALSE");
}

} // namespace vtx
