/*
 * Pins down the RTF writer: MarkHeadings bolding runs of Cyrillic capitals, TextToRtf's fixed
 * header, paragraph markup and escaping, RussianLongDate, the Windows metafile bytes of
 * BitmapToRtfPicture, deck description extraction and the clipboard formats. Expected strings are
 * compared in full against kHeader, so any change to the writer's preamble breaks most of these
 * cases. Several checks read the output back with RtfToPlainText or WindowsMetafileBitmap to
 * confirm the round trip. U16 and U32 read little-endian integers out of the metafile bytes.
 */
#include "RtfText.h"
#include "DeckContainer.h"
#include "RtfReader.h"
#include "vtxUtils.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vtx;

namespace {

// The exact preamble TextToRtf writes before the first line: code page 1251, font 0 with a Times
// New Roman \fname, 12-point text (\fs24 in half-points) and a justified paragraph with a 540-twip
// first-line indent.
const QString kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2\\fcharset204"
    "{\\*\\fname Times New Roman;}Times New Roman CYR;}{\\f1\\fnil MS Sans Serif;}}\\viewkind4"
    "\\uc1\\f0\\fs24\\pard\\fi540\\fs24\\qj ";

// Little-endian: b[at] is the lowest byte. at + 3 must lie inside b, since the bytes are indexed
// directly.
quint32 U32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 |
           quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}
// Result is in 0..65535; at + 1 must lie inside b.
int U16(const QByteArray &b, int at)
{
    return uchar(b[at]) | uchar(b[at + 1]) << 8;
}

} // namespace

TEST(MarkHeadings, Examples)
{
    struct Case
    {
        const char *in, *out;
    };
    // Each capitalised word gets a \b ... \b0 pair and the rest of the word is lowercased;
    // separators such as ".", ":", "," and ";" stay outside the bold.
    const Case cases[] = {
        {"СИЛА. Смысл", "\\b Сила\\b0 . Смысл"},
        {"ТУЗ ЖЕЗЛОВ: огонь", "\\b Туз жезлов\\b0 : огонь"},
        {"АБВ", "\\b Абв\\b0"},
        {"Обычный текст, Без заглавных.  \t ", "Обычный текст, Без заглавных.  \t"},
        {"", ""},
        {"\tВ ПРЯМОМ ПОЛОЖЕНИИ\r\nтекст", "\tВ \\b Прямом положении\\b0 \r\nтекст"},
        {"КАРТА ДНЯ, ЛЮБОВЬ", "\\b Карта дня\\b0 , \\b Любовь\\b0"},
        {"ЁЖ и ABC", "ЁЖ и ABC"},    // Ё and Latin letters are not Cyrillic capitals
        {"ДОМ Ж", "\\b Дом\\b0  Ж"}, // a blank before a single capital ends the run
        {"ОБЪЯСНЕНИЕ;далее", "\\b Объяснение\\b0 ;далее"},
    };
    // The input is printed on failure so the failing case can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(MarkHeadings(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Twenty thousand headings in one line are each marked, none lost or shifted.
TEST(MarkHeadings, EveryHeadingOfALongLine)
{
    const int count = 20000;
    // Each "ДА. " becomes "\b Да\b0 . ".
    const QString text = QString::fromUtf8("ДА. ").repeated(count);
    QString expected = QString::fromUtf8("\\b Да\\b0 . ").repeated(count);
    // The input's final blank is dropped, just as the trailing blank is dropped in the Examples
    // case.
    expected.chop(1);
    EXPECT_EQ(MarkHeadings(text), expected);
}

TEST(TextToRtf, WrapsLinesAsJustifiedParagraphs)
{
    // Empty text still yields one paragraph: the header, a blank and the closing "\par}".
    EXPECT_EQ(TextToRtf(""), kHeader + " \\par}");
    // The CR LF becomes \par followed by a full \pard\fi540\fs24\qj restatement, the leading tab
    // is dropped, and "©" gets \fs18 before it.
    EXPECT_EQ(TextToRtf("Первая\r\n\tВторая © Автор"),
              kHeader + "Первая\\par\\pard\\fi540\\fs24\\qj Вторая \\fs18 © Автор \\par}");
}

TEST(TextToRtf, EscapesBracesAndBackslashesButNotTheMarkup)
{
    struct Case
    {
        const char *text;
        const char *body;  // between the header and " \\par}"
        const char *plain; // what an RTF reader shows
    };
    const Case cases[] = {
        {"Круг {внутри} круга", "Круг \\{внутри\\} круга", "Круг {внутри} круга"},
        {"AC\\DC C:\\windows\\temp \\'e0", "AC\\\\DC C:\\\\windows\\\\temp \\\\'e0",
         "AC\\DC C:\\windows\\temp \\'e0"},
        {"}{", "\\}\\{", "}{"},
        {"\\bold \\b Сила\\b0 .", "\\\\bold \\b Сила\\b0 .", "\\bold Сила."},
        {"{\\pict\\wmetafile8 0A}{\\pict", "{\\pict\\wmetafile8 0A}\\{\\\\pict", nullptr},
        {"\\qc \\b Колода\\b0 \\ulnone\\pard\\fi540\\ x \\{ \\\\",
         "\\qc \\b Колода\\b0 \\ulnone\\pard\\fi540\\ x \\{ \\\\", nullptr},
    };
    for (const Case &c : cases) {
        const QString rtf = TextToRtf(QString::fromUtf8(c.text));
        EXPECT_EQ(rtf, kHeader + QString::fromUtf8(c.body) + " \\par}") << c.text;
        // A null plain skips the read-back, since those cases hold markup whose plain text is not
        // compared.
        if (c.plain) {
            EXPECT_EQ(RtfToPlainText(rtf).trimmed(), QString::fromUtf8(c.plain)) << c.text;
        }
    }
}

TEST(RussianLongDate, GenitiveMonthNames)
{
    // The day is always two digits, the month is in the genitive, and " г." follows the year.
    EXPECT_EQ(RussianLongDate(QDate(2007, 3, 5)), "05 марта 2007 г.");
    EXPECT_EQ(RussianLongDate(QDate(2026, 12, 31)), "31 декабря 2026 г.");
    EXPECT_EQ(RussianLongDate(QDate(1999, 5, 1)), "01 мая 1999 г.");
}

TEST(BitmapToRtfPicture, AWindowsMetafileWithOneStretchedBitmap)
{
    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(255, 0, 0));
    bitmap.setPixel(1, 0, qRgb(0, 255, 0));
    bitmap.setPixel(2, 0, qRgb(0, 0, 255));
    bitmap.setPixel(0, 1, qRgb(1, 2, 3));
    bitmap.setPixel(1, 1, qRgb(250, 251, 252));
    bitmap.setPixel(2, 1, qRgb(128, 128, 128));
    QString text;
    // The picture text is appended to the stream after what it already holds.
    QByteArray stream("before");
    ASSERT_TRUE(BitmapToRtfPicture(bitmap, text, &stream, 96));
    // 3 px at 96 ppi: 79.375 -> 79 hundredths of a mm, 45 twips; 2 px: 52.9 -> 53, 30.
    const QString head = "{\\pict\\wmetafile8\\picw79\\pich53\\picwgoal45\\pichgoal30 ";
    ASSERT_TRUE(text.startsWith(head)) << text.left(80).toStdString();
    ASSERT_TRUE(text.endsWith(" }"));
    EXPECT_EQ(stream, "before" + text.toLatin1());
    // The hex data lies between the head and the closing " }".
    const QString hex = text.mid(head.size(), text.size() - head.size() - 2);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(hex).hasMatch());
    const QByteArray wmf = QByteArray::fromHex(hex.toLatin1());

    // Header: memory metafile, 9 words, version 3, total size in words.
    EXPECT_EQ(U16(wmf, 0), 1);
    EXPECT_EQ(U16(wmf, 2), 9);
    EXPECT_EQ(U16(wmf, 4), 0x0300);
    // The size field counts 16-bit words, so twice it is the byte length.
    EXPECT_EQ(U32(wmf, 6) * 2, quint32(wmf.size()));
    // Window origin (0, 0) and extent (79, 53).
    EXPECT_EQ(U32(wmf, 18), 5u);
    EXPECT_EQ(U16(wmf, 22), 0x020B);
    EXPECT_EQ(U16(wmf, 24), 0);
    EXPECT_EQ(U16(wmf, 26), 0);
    EXPECT_EQ(U16(wmf, 32), 0x020C);
    // These records store y before x, so 53 comes ahead of 79.
    EXPECT_EQ(U16(wmf, 34), 53);
    EXPECT_EQ(U16(wmf, 36), 79);
    // Stretched DIB: SRCCOPY, source 3 x 2, destination 79 x 53, 24-bit rows.
    const int r = 38;
    // 0x0F43 is the stretch-DIB record function and 0x00CC0020 the SRCCOPY raster operation.
    EXPECT_EQ(U16(wmf, r + 4), 0x0F43);
    EXPECT_EQ(U32(wmf, r + 6), 0x00CC0020u);
    // Source and destination sizes also come height first.
    EXPECT_EQ(U16(wmf, r + 12), 2); // source height
    EXPECT_EQ(U16(wmf, r + 14), 3); // source width
    EXPECT_EQ(U16(wmf, r + 20), 53);
    EXPECT_EQ(U16(wmf, r + 22), 79);
    const int dib = r + 28;
    EXPECT_EQ(U32(wmf, dib), 40u);
    EXPECT_EQ(U16(wmf, dib + 14), 24);
    // A row of 3 pixels × 3 bytes = 9 is padded to 12 for 4-byte alignment; 28 bytes of record
    // head plus a 40-byte BITMAPINFOHEADER plus two rows.
    EXPECT_EQ(U32(wmf, r) * 2, quint32(28 + 40 + 2 * 12)); // rows padded to 12 bytes
    // Bottom row first, blue-green-red.
    EXPECT_EQ(uchar(wmf[dib + 40]), 3);
    EXPECT_EQ(uchar(wmf[dib + 42]), 1);
    // End record.
    EXPECT_EQ(wmf.right(6), QByteArray("\x03\0\0\0\0\0", 6));
    // Read back, the pixels are the bitmap's.
    EXPECT_EQ(WindowsMetafileBitmap(wmf), bitmap.convertToFormat(QImage::Format_RGB32));

    // Screen resolution changes the sizes; a null bitmap fails.
    ASSERT_TRUE(BitmapToRtfPicture(QImage(120, 60, QImage::Format_RGB32), text, nullptr, 120));
    EXPECT_TRUE(text.startsWith("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440"
                                "\\pichgoal720 "));
    // On failure the output text is cleared.
    EXPECT_FALSE(BitmapToRtfPicture(QImage(), text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(BitmapToRtfPicture, LargePicturesKeepTheirExtentsWithinSixteenBits)
{
    QImage wide(1300, 10, QImage::Format_RGB32);
    wide.fill(Qt::yellow);
    QString text;
    ASSERT_TRUE(BitmapToRtfPicture(wide, text));
    // The default is 15 twips per pixel (19500 / 1300), which is 96 ppi; 1300 × 2540 / 96 =
    // 34395.8 rounds to 34396, above the 16-bit signed range.
    EXPECT_TRUE(text.startsWith("{\\pict\\wmetafile8\\picw34396\\pich265\\picwgoal19500"));
    const int start = text.indexOf(' ') + 1;
    const QByteArray wmf = QByteArray::fromHex(text.mid(start).toLatin1());
    // The metafile's window extent must stay within 32767 even though \picw does not.
    EXPECT_LE(U16(wmf, 36), 32767);
    EXPECT_EQ(WindowsMetafileBitmap(wmf).size(), QSize(1300, 10));
}

TEST(DeckDescriptionRtf, FromADeckFileAndFromAFolder)
{
    QTemporaryDir dir;
    // Both readers return this fixed text when the file does not exist.
    const QString missing = TextToRtf("Описание отсутствует.");
    EXPECT_EQ(DeckDescriptionRtf(dir.filePath("none.vxk")), missing);
    EXPECT_EQ(FolderDeckDescriptionRtf(dir.filePath("none.dat")), missing);

    DeckContainer io;
    io.WriteText("Имя", kBlockDeckName);
    // Tags are matched regardless of case: <CENTER> becomes \qc, <B>…</b> becomes \b … \b0,
    // </Center> vanishes, and the trailing blanks of the text are trimmed.
    io.WriteText("<CENTER><B>Колода</b></Center>\r\nО колоде  ", kBlockDescription);
    const QString path = dir.filePath("deck.vxk");
    ASSERT_TRUE(io.WriteDeckFile(path));
    EXPECT_EQ(DeckDescriptionRtf(path), TextToRtf("\\qc \\b Колода\\b0 \r\nО колоде"));

    QFile info(dir.filePath("Info.dat"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // Sections are delimited by a repeated [Name] line; [Dop0] holds the description, and the file
    // is encoded in code page 1251.
    info.write(ToCp1251("[DeckName]\r\nX\r\n[DeckName]\r\n[Dop0]\r\n<b>Жирно</b> \r\n[Dop0]\r\n"));
    info.close();
    EXPECT_EQ(FolderDeckDescriptionRtf(info.fileName()), TextToRtf("\\b Жирно\\b0 "));
}

TEST(RtfClipboardTest, OffersTheDocumentUnderEveryRtfType)
{
    const QString rtf = TextToRtf("\\b Сила\\b0 . Смысл");
    // MakeMimeData returns a new object, which the unique_ptr owns.
    std::unique_ptr<QMimeData> mime(RtfClipboard::MakeMimeData(rtf));
    const QByteArray bytes = ToCp1251(rtf);
    EXPECT_EQ(mime->data("text/rtf"), bytes);
    EXPECT_EQ(mime->data("text/richtext"), bytes);
    EXPECT_EQ(mime->data("application/rtf"), bytes);
    // The Windows format name carries the same bytes plus a terminating NUL byte.
    EXPECT_EQ(mime->data("application/x-qt-windows-mime;value=\"Rich Text Format\""),
              bytes + QByteArray(1, '\0'));
    // The plain text keeps the trailing blank that TextToRtf adds.
    EXPECT_EQ(mime->text(), "Сила. Смысл ");

    RtfClipboard::SetRtf(rtf);
    const QMimeData *onBoard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(onBoard, nullptr);
    EXPECT_EQ(onBoard->data("text/rtf"), bytes);
}
