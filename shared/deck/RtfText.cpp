/*
 * Builds the RTF that this system writes and reads its pictures back. MarkHeadings and
 * EscapeRtfText prepare plain text, and TextToRtf wraps the result in a fixed document header with
 * per-line paragraph markup; the deck-description functions feed their text through the same path.
 * A picture travels as a hand-built Windows metafile. MakeDib and PutRecord assemble the bytes,
 * BitmapToRtfPicture hex-encodes them into a \pict group that EscapeRtfText passes through
 * unchanged, and WindowsMetafileBitmap reads the first stretched bitmap record back out after
 * checking each field against the record bounds. RtfClipboard offers a finished document under
 * several clipboard formats together with a plain-text rendering.
 */
#include "RtfText.h"

#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "RtfReader.h"
#include "vtxUtils.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace vtx {

namespace {

bool IsCyrillicCapital(QChar c)
{
    return c.unicode() >= 0x0410 && c.unicode() <= 0x042F; // А..Я, without Ё
}

bool IsHeadingSeparator(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'.';
}

// Punctuation and line breaks end a heading. A space ends it only when the next two characters are
// not both Cyrillic capitals, so "ГЛАВА ПЕРВАЯ" stays one run. The j + 2 < size test keeps s[j +
// 2] in range.
bool EndsHeading(const QString &s, qsizetype j)
{
    const QChar c = s[j];
    if (c == u'\n' || c == u'\r' || c == u',' || c == u'.' || c == u':' || c == u';')
        return true;
    if (c == u' ')
        return !(j + 2 < s.size() && IsCyrillicCapital(s[j + 1]) && IsCyrillicCapital(s[j + 2]));
    return false;
}

} // namespace

QString MarkHeadings(const QString &text)
{
    // Built forwards into a new string: inserting the marks into the text itself moves the
    // rest of it each time, which grows with the square of a long text's length.
    const QString s = text + QStringLiteral("   ");
    QString out;
    out.reserve(s.size() + s.size() / 4);
    qsizetype copied = 0; // s up to here is in out
    qsizetype i = 0;
    while (i < s.size() - 2) {
        // A tab, line feed or full stop is stepped over before the capital test. The test itself
        // does not require a word start: any two adjacent capitals open a run.
        if (IsHeadingSeparator(s[i]))
            ++i;
        // Example: "ГЛАВА ПЕРВАЯ." becomes "\b Глава первая\b0 ." because the space before ПЕРВАЯ
        // does not end the run, every later letter is lowered, and the full stop ends it.
        if (IsCyrillicCapital(s[i]) && IsCyrillicCapital(s[i + 1])) {
            out += QStringView(s).mid(copied, i - copied);
            out += QLatin1String("\\b ");
            out += s[i]; // the first letter keeps its case
            qsizetype j = i + 1;
            while (j < s.size() && !EndsHeading(s, j)) {
                out += s[j].toLower();
                ++j;
            }
            out += QLatin1String("\\b0 ");
            // The character that ended the run is not consumed here. Setting copied to j makes the
            // next flush copy it verbatim, and the ++i below keeps it out of the capital test.
            copied = j;
            i = j;
        }
        ++i;
    }
    out += QStringView(s).mid(copied);
    // This drops the padding, and with it any spaces the text itself ended with.
    qsizetype end = out.size();
    while (end > 0 && out[end - 1] == u' ')
        --end;
    out.truncate(end);
    return out;
}

namespace {

// The index of the brace that closes the group opened at start; -1 when none does.
qsizetype GroupEnd(const QString &text, qsizetype start)
{
    // Depth counts braces from start. A backslash skips the character after it, so escaped braces
    // such as "\{" never change the depth. Example: for "{\pict {a}}" the result is the index of
    // the last brace. An unbalanced group runs to the end and yields -1.
    int depth = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'{')
            ++depth;
        else if (text[i] == u'}' && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

QString EscapeRtfText(const QString &text)
{
    // The pattern accepts a known control word with an optional signed number, provided no letter
    // follows it, or an already escaped backslash, brace or space.
    static const QRegularExpression markup(QStringLiteral(
        "\\\\(?:(?:b|i|ul|ulnone|q[cjlr]|pard?|f[is])(?:-?\\d+)?(?![A-Za-z])|[\\\\{} ])"));
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            // The regular expression sees only the control word and the letter after it: the
            // matcher checks the whole subject on every call, and a long text holds many.
            qsizetype end = i + 1;
            // The slice covers the run of letters, digits and '-' plus one more character, so the
            // lookahead can see what follows. Example: "\bold" gives a slice in which \b is
            // followed by a letter, the match fails, and the text comes out as "\\bold". "\b0 "
            // matches "\b0", and the space is then copied as ordinary text.
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'-'))
                ++end;
            const QRegularExpressionMatch m = markup.match(
                QStringView(text).mid(i, std::min(end + 1, text.size()) - i), 0,
                QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += m.captured();
                // Subtracting one accounts for the loop's own ++i.
                i += m.capturedLength() - 1;
            } else {
                // An unrecognised backslash is doubled so that it shows literally; the letters
                // after it are copied on later iterations.
                out += QStringLiteral("\\\\");
            }
        } else if (c == u'{' && QStringView(text).mid(i).startsWith(u"{\\pict")) {
            // A picture group (BitmapToRtfPicture) goes in whole.
            const qsizetype end = GroupEnd(text, i);
            // In an unbalanced picture group only the opening brace is escaped, and the rest is
            // processed as ordinary text.
            if (end < 0) {
                out += QStringLiteral("\\{");
            } else {
                out += QStringView(text).mid(i, end - i + 1);
                i = end;
            }
        } else if (c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

QString TextToRtf(const QString &text)
{
    // The header selects code page 1251 and the font table, then sets the first paragraph format:
    // a first-line indent of 540 twips, \fs24 (sizes are in half-points, so 12 points) and
    // justification.
    QString d = QStringLiteral(
                    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2"
                    "\\fcharset204{\\*\\fname Times New Roman;}Times New Roman CYR;}{\\f1\\fnil MS "
                    "Sans Serif;}}\\viewkind4\\uc1\\f0\\fs24\\pard\\fi540\\fs24\\qj ") +
                EscapeRtfText(text) + QStringLiteral(" \\par}");
    // Only CR LF pairs become paragraph breaks; a lone line feed stays as it is. Each break
    // repeats \pard and the same format, so a \qc from one line does not carry into the next.
    d.replace(QLatin1String("\r\n"), QLatin1String("\\par\\pard\\fi540\\fs24\\qj "));
    d.remove(u'\t');
    // This runs on the finished document, so the 9-point size lasts until the next \pard, that is,
    // the end of that paragraph.
    d.replace(QStringLiteral("©"), QStringLiteral("\\fs18 ©"));
    return d;
}

// ---- Metafile pictures ------------------------------------------------------------------

namespace {

// v is truncated to 16 bits. The callers keep their values within 0..32767.
void PutU16(QByteArray &out, int v)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(v), b);
    out.append(b, 2);
}

void PutU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

// A bottom-up 24-bit device-independent bitmap: info header and rows padded to 4 bytes.
QByteArray MakeDib(const QImage &bitmap)
{
    // The conversion gives every pixel a 32-bit QRgb, whatever the source format was.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // Three bytes per pixel, rounded up to a multiple of four. Example: w = 5 gives 15, rounded to
    // 16.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray dib;
    // Header fields in order: size 40, width, and a positive height (which marks the rows as
    // bottom-up), one plane, 24 bits, no compression, image size, then two resolution fields and
    // two colour counts, all zero.
    PutU32(dib, 40);
    PutU32(dib, quint32(w));
    PutU32(dib, quint32(h));
    PutU16(dib, 1);
    PutU16(dib, 24);
    PutU32(dib, 0); // no compression
    PutU32(dib, quint32(stride) * quint32(h));
    PutU32(dib, 0);
    PutU32(dib, 0);
    PutU32(dib, 0);
    PutU32(dib, 0);
    // The row buffer is reused for every line. Only the first 3 * w bytes are overwritten, so the
    // padding stays zero.
    QByteArray row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        dib += row;
    }
    return dib;
}

void PutRecord(QByteArray &out, int function, const QByteArray &params, quint32 &maxRecord)
{
    // The size is in 16-bit words and counts the 6-byte record header as 3 words. Example:
    // SetWindowOrg has 4 parameter bytes, giving 5 words. Every parameter block written here has
    // an even length.
    const quint32 words = 3 + quint32(params.size() / 2);
    PutU32(out, words);
    PutU16(out, function);
    out += params;
    // The largest record size goes into the file header.
    maxRecord = std::max(maxRecord, words);
}

constexpr int kMetaSetWindowOrg = 0x020B;
constexpr int kMetaSetWindowExt = 0x020C;
constexpr int kMetaStretchDib = 0x0F43;
constexpr int kMetaDibStretchBlt = 0x0B41;
constexpr quint32 kSrcCopy = 0x00CC0020;

} // namespace

QByteArray BitmapToWindowsMetafile(const QImage &bitmap, int windowWidth, int windowHeight)
{
    if (bitmap.isNull() || bitmap.width() > 32767 || bitmap.height() > 32767 || windowWidth <= 0 ||
        windowHeight <= 0)
        return {};
    // Extents are 16-bit; halving both keeps the picture the same, only its units change.
    while (windowWidth > 32767 || windowHeight > 32767) {
        windowWidth = std::max(1, windowWidth / 2);
        windowHeight = std::max(1, windowHeight / 2);
    }
    quint32 maxRecord = 0;
    QByteArray records;
    QByteArray p;
    PutU16(p, 0); // y
    PutU16(p, 0); // x
    PutRecord(records, kMetaSetWindowOrg, p, maxRecord);
    p.clear();
    // Height comes before width because the record stores its parameters in reverse order.
    PutU16(p, windowHeight);
    PutU16(p, windowWidth);
    PutRecord(records, kMetaSetWindowExt, p, maxRecord);
    p.clear();
    // The bitmap is stretched over the whole window extent, so the window size alone fixes the
    // picture's size in logical units.
    PutU32(p, kSrcCopy);
    PutU16(p, 0); // colours are RGB values
    PutU16(p, bitmap.height());
    PutU16(p, bitmap.width());
    PutU16(p, 0); // source y, x
    PutU16(p, 0);
    PutU16(p, windowHeight);
    PutU16(p, windowWidth);
    PutU16(p, 0); // destination y, x
    PutU16(p, 0);
    p += MakeDib(bitmap);
    PutRecord(records, kMetaStretchDib, p, maxRecord);
    PutRecord(records, 0x0000, {}, maxRecord); // end of file

    QByteArray out;
    PutU16(out, 1);      // in memory
    PutU16(out, 9);      // header words
    PutU16(out, 0x0300); // version
    // The 9-word header is 18 bytes. The file size is given in words and includes the header.
    PutU32(out, quint32((18 + records.size()) / 2));
    PutU16(out, 0); // objects
    PutU32(out, maxRecord);
    PutU16(out, 0);
    return out + records;
}

QImage WindowsMetafileBitmap(const QByteArray &metafile)
{
    const auto u16 = [&](qsizetype pos) {
        // These lambdas read without bounds checks. Each use below is preceded by a size test that
        // covers the bytes it reads.
        return qFromLittleEndian<quint16>(metafile.constData() + pos);
    };
    const auto u32 = [&](qsizetype pos) {
        return qFromLittleEndian<quint32>(metafile.constData() + pos);
    };
    qsizetype pos = 0;
    if (metafile.size() >= 22 && u32(0) == 0x9AC6CDD7u)
        pos = 22; // placeable header
    if (metafile.size() - pos < 18)
        return {};
    // This skips the standard header by its header-size field, which counts words.
    pos += qsizetype(u16(pos + 2)) * 2;
    while (metafile.size() - pos >= 6) {
        const qint64 bytes = qint64(u32(pos)) * 2;
        const int function = u16(pos + 4);
        // A size below the record header, a size running past the end, or the end record stops the
        // search with a null image.
        if (bytes < 6 || bytes > metafile.size() - pos || function == 0)
            return {};
        qsizetype dib = -1;
        // The bitmap starts after the 6-byte record header and the parameters. For StretchDIB
        // these are 22 bytes (rop 4 + usage 2 + eight 16-bit fields), giving 28 as
        // BitmapToWindowsMetafile writes them. DibStretchBlt has no usage word, giving 26.
        if (function == kMetaStretchDib)
            dib = pos + 28;
        else if (function == kMetaDibStretchBlt)
            dib = pos + 26;
        // A record too short for a 40-byte info header is stepped over rather than rejected.
        if (dib >= 0 && dib + 40 <= pos + bytes) {
            const qsizetype end = pos + bytes;
            const qint32 w = qint32(u32(dib + 4));
            const qint32 rawH = qint32(u32(dib + 8));
            const int bits = u16(dib + 14);
            const quint32 headerSize = u32(dib);
            // Rejects sizes outside 16 bits, compressed bitmaps (the field at +16), and header
            // sizes below 40 or past the record end.
            if (w <= 0 || w > 32767 || rawH == 0 || rawH < -32767 || rawH > 32767 ||
                u32(dib + 16) != 0 || headerSize < 40 || headerSize > quint32(end - dib))
                return {};
            const int h = std::abs(rawH);
            qsizetype palette = dib + headerSize;
            quint32 colours = u32(dib + 32);
            // A zero colour count at 8 bits or fewer means a full palette. Example: 4 bits gives
            // 16 entries, 64 bytes. Deeper bitmaps are read without a palette.
            if (bits <= 8 && colours == 0)
                colours = 1u << bits;
            if (bits > 8)
                colours = 0;
            if (colours > 256 || qint64(colours) * 4 > end - palette)
                return {};
            const qsizetype data = palette + qsizetype(colours) * 4;
            // Rows are padded to 32 bits. Example: w = 5 at 4 bits gives (20 + 31) / 32 * 4 = 4
            // bytes; at 24 bits it gives 16, matching MakeDib.
            const qint64 stride = ((qint64(w) * bits + 31) / 32) * 4;
            if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) ||
                stride * h > end - data)
                return {};
            QImage image(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                // A positive height stores the bottom row first, so output row 0 reads the last
                // stored row.
                const int row = rawH > 0 ? h - 1 - y : y;
                const uchar *src = reinterpret_cast<const uchar *>(metafile.constData()) + data +
                                   qsizetype(row) * stride;
                QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    if (bits >= 24) {
                        // Bytes are in blue, green, red order; the fourth byte of a 32-bit pixel
                        // is ignored.
                        const uchar *px = src + x * (bits / 8);
                        dst[x] = qRgb(px[2], px[1], px[0]);
                    } else {
                        const int perByte = 8 / bits;
                        // The leftmost pixel sits in the high bits. Example at 4 bits: x = 2 reads
                        // the high nibble of src[1] (shift 4), and x = 3 reads the low nibble
                        // (shift 0).
                        const int shift = 8 - bits * (x % perByte + 1);
                        const int index = (src[x / perByte] >> shift) & ((1 << bits) - 1);
                        const uchar *c = reinterpret_cast<const uchar *>(metafile.constData()) +
                                         palette + index * 4;
                        // An index past the palette size is drawn black.
                        dst[x] = index < int(colours) ? qRgb(c[2], c[1], c[0]) : qRgb(0, 0, 0);
                    }
                }
            }
            return image;
        }
        pos += bytes;
    }
    return {};
}

bool BitmapToRtfPicture(const QImage &bitmap, QString &text, QByteArray *stream, int pixelsPerInch)
{
    text.clear();
    if (bitmap.isNull() || pixelsPerInch <= 0)
        return false;
    // picw and pich are in hundredths of a millimetre: pixels * 2540 / pixelsPerInch. Example: 96
    // pixels at 96 per inch gives 2540. The goals use 1440 twips per inch, giving 1440.
    const int w = Round(bitmap.width() * 2540.0 / pixelsPerInch);
    const int h = Round(bitmap.height() * 2540.0 / pixelsPerInch);
    const QByteArray metafile = BitmapToWindowsMetafile(bitmap, w, h);
    if (metafile.isEmpty())
        return false;
    const QString head = QStringLiteral("{\\pict\\wmetafile8\\picw%1\\pich%2\\picwgoal%3"
                                        "\\pichgoal%4 ")
                             .arg(w)
                             .arg(h)
                             .arg(Round(bitmap.width() * 1440.0 / pixelsPerInch))
                             .arg(Round(bitmap.height() * 1440.0 / pixelsPerInch));
    // Hex digits are ASCII, so Latin-1 conversion in either direction keeps them intact.
    text = head + QString::fromLatin1(metafile.toHex().toUpper()) + QStringLiteral(" }");
    if (stream)
        stream->append(text.toLatin1());
    return true;
}

// ---- Deck descriptions ------------------------------------------------------------------

namespace {

QString DescriptionDocument(const QString &description)
{
    // Blank descriptions get this fixed placeholder.
    QString text = QStringLiteral("Описание отсутствует.");
    if (!IsBlank(description)) {
        text = TrimRightBlanks(description);
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        // The tags become RTF markup before TextToRtf escapes the text. EscapeRtfText recognises
        // \b, \b0 and \qc and keeps them, so they stay markup. "</center>" is simply dropped,
        // because the next \pard resets the alignment.
        text.replace(QRegularExpression(QStringLiteral("<b>"), ci), QStringLiteral("\\b "));
        text.replace(QRegularExpression(QStringLiteral("</b>"), ci), QStringLiteral("\\b0 "));
        text.replace(QRegularExpression(QStringLiteral("<center>"), ci), QStringLiteral("\\qc "));
        text.replace(QRegularExpression(QStringLiteral("</center>"), ci), QString());
    }
    return TextToRtf(text);
}

} // namespace

QString DeckDescriptionRtf(const QString &deckFilePath)
{
    QString description;
    // A path that is not a regular file gives the placeholder document.
    if (QFileInfo(deckFilePath).isFile())
        description = DeckContainer::ReadDescription(deckFilePath);
    return DescriptionDocument(description);
}

QString FolderDeckDescriptionRtf(const QString &descriptionFilePath)
{
    return DescriptionDocument(
        DescriptionFile::ReadSectionOfFile(descriptionFilePath, QStringLiteral("[Dop0]")));
}

// ---- Clipboard --------------------------------------------------------------------------

QMimeData *RtfClipboard::MakeMimeData(const QString &text)
{
    // The object is returned to the caller; QClipboard::setMimeData takes ownership of it.
    auto *mime = new QMimeData;
    const QByteArray bytes = ToCp1251(text);
    // The format name Windows programs look for carries a terminating zero byte.
    mime->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""),
                  bytes + QByteArray(1, '\0'));
    // These types get the same bytes without the trailing zero.
    for (const char *type : {"text/rtf", "text/richtext", "application/rtf"})
        mime->setData(QString::fromLatin1(type), bytes);
    mime->setText(RtfToPlainText(text));
    return mime;
}

void RtfClipboard::SetRtf(const QString &text, QClipboard *clipboard)
{
    // With no clipboard given, the application clipboard is used. The second check guards against
    // a null from that call.
    if (!clipboard)
        clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setMimeData(MakeMimeData(text));
}

// ---- Dates ------------------------------------------------------------------------------

QString RussianLongDate(const QDate &date)
{
    static const char *const months[12] = {"января",   "февраля", "марта",  "апреля",
                                           "мая",      "июня",    "июля",   "августа",
                                           "сентября", "октября", "ноября", "декабря"};
    if (!date.isValid())
        return {};
    // Day padded to two digits, year to four. The month index is month() - 1, since valid dates
    // have months 1..12.
    return QStringLiteral("%1 %2 %3 г.")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(months[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace vtx
