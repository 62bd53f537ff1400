/*
 * Checks that the RTF reader turns RTF text or bytes into a QTextDocument with the expected
 * paragraphs, character runs, fonts, colours and pictures. Most inputs are built with
 * MarkHeadings, TextToRtf and BitmapToRtfPicture, so these tests also fix the round trip between
 * the writer and the reader. Blocks and Runs flatten a document into paragraphs and per-fragment
 * formats so the assertions can index them. Damaged inputs are only required to return and to keep
 * margins and indents within a 16-bit range.
 */
#include "RtfReader.h"
#include "QStringPrint.h"
#include "RtfText.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cmath>

using namespace vtx;

namespace {

// The text of one fragment and the character attributes the tests compare; bold is true only when
// the weight equals QFont::Bold exactly.
struct Run
{
    QString text;
    bool bold, italic, underline;
    double points;
};

// Walks from doc.begin() until the block is invalid, so empty paragraphs are kept in order and an
// index equals the paragraph number.
std::vector<QTextBlock> Blocks(const QTextDocument &doc)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks.push_back(b);
    return blocks;
}

// Each QTextFragment is a maximal stretch of one character format, so neighbouring text with equal
// formats comes back as a single Run; that is why the run counts below are exact.
std::vector<Run> Runs(const QTextBlock &block)
{
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat c = f.charFormat();
        runs.push_back({f.text(), c.fontWeight() == QFont::Bold, c.fontItalic(), c.fontUnderline(),
                        c.fontPointSize()});
    }
    return runs;
}

} // namespace

TEST(RtfReader, TextToRtfDocumentWithHeadings)
{
    // MarkHeadings makes the capitalised head a bold "Сила" run, TextToRtf turns the CR LF into a
    // paragraph break and drops the leading tab.
    const QString body = MarkHeadings("СИЛА. Смысл карты\r\n\tВторой абзац © Источник");
    QTextDocument doc;
    RtfToDocument(TextToRtf(body), doc);
    const auto blocks = Blocks(doc);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text(), "Сила. Смысл карты");
    // The trailing blank comes from the " \par" that TextToRtf writes after the last line.
    EXPECT_EQ(blocks[1].text(), "Второй абзац © Источник ");
    for (const QTextBlock &b : blocks) {
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignJustify);
        // 540 twips is 540 / 1440 = 0.375 inch, and 0.375 × 96 = 36 pixels.
        EXPECT_DOUBLE_EQ(b.blockFormat().textIndent(), 36.0); // 540 twips at 96 ppi
    }
    const auto runs = Runs(blocks[0]);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Сила");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].points, 12.0);
    EXPECT_EQ(runs[1].text, ". Смысл карты");
    EXPECT_FALSE(runs[1].bold);
    const auto second = Runs(blocks[1]);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].points, 12.0);
    EXPECT_EQ(second[1].text, "© Источник ");
    // TextToRtf puts \fs18 before the "©", and RTF sizes are in half-points, so 18 / 2 = 9.
    EXPECT_EQ(second[1].points, 9.0);
    const QTextCharFormat f = blocks[0].begin().fragment().charFormat();
    // The writer's font table gives \f0 an \*\fname of Times New Roman and a visible name ending
    // in CYR; the reader is expected to take the \fname.
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList({"Times New Roman"}));
}

TEST(RtfReader, SpreadDescriptionBody)
{
    // The layout a spread description uses: centred italic title, centred underlined name,
    // an empty paragraph, a justified text with indent, the author line.
    const QString body = "\\pard\\qc\\i\\b\\fs24 Расклад:\\b0\\i0\\par\\pard\\qc\\ul\\b\\fs28 Путь"
                         "\\b0\\ulnone\\par\\pard\\par\\pard\\fi540\\fs24 Описание\\par"
                         "\\pard\\par\\pard\\par\\pard\\fi540\\ © Автор\\par";
    QTextDocument doc;
    RtfToDocument(TextToRtf(body), doc);
    const auto blocks = Blocks(doc);
    // The body ends with \par and TextToRtf adds its own closing " \par", so more than seven
    // blocks may appear; only the first seven are checked.
    ASSERT_GE(blocks.size(), 7u);
    EXPECT_EQ(blocks[0].text(), "Расклад:");
    EXPECT_EQ(blocks[0].blockFormat().alignment(), Qt::AlignHCenter);
    auto runs = Runs(blocks[0]);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].bold && runs[0].italic);
    EXPECT_EQ(blocks[1].text(), "Путь");
    runs = Runs(blocks[1]);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].bold && runs[0].underline && !runs[0].italic);
    // \fs28 in half-points gives 28 / 2 = 14 points.
    EXPECT_EQ(runs[0].points, 14.0);
    EXPECT_EQ(blocks[2].text(), "");
    EXPECT_EQ(blocks[3].text(), "Описание");
    // Each \pard resets paragraph properties, so the justification from the writer's header does
    // not carry into this paragraph.
    EXPECT_EQ(blocks[3].blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(blocks[3].blockFormat().textIndent(), 36.0);
    EXPECT_EQ(blocks[4].text(), "");
    EXPECT_EQ(blocks[5].text(), "");
    // The control symbol made of a backslash and a blank, right after \fi540, comes out as the
    // leading blank of the text.
    EXPECT_EQ(blocks[6].text(), " © Автор");
    EXPECT_EQ(Runs(blocks[6]).back().points, 9.0);
}

TEST(RtfReader, EscapesFontsColoursAndPlainText)
{
    // Windows-1251 bytes of "Жук" as \'xx escapes, a \u character with its fallback, an
    // escaped brace and backslash, a colour table and a skipped destination.
    const QString rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}{\\f1\\fnil Tahoma;}}"
                        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Foo;}"
                        "{\\info{\\title Skip me}}\\f1\\fs20 \\'c6\\'f3\\'ea \\u8364?\\{\\\\\\}"
                        "{\\cf1 red}\\line next\\tab end\\par}";
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    EXPECT_EQ(doc.toPlainText(), QString("Жук €{\\}red\nnext\tend"));
    const auto runs = Runs(doc.begin());
    // \fs20 gives 20 / 2 = 10 points.
    EXPECT_EQ(runs[0].points, 10.0);
    const QTextCharFormat first = doc.begin().begin().fragment().charFormat();
    EXPECT_EQ(first.fontFamilies().toStringList(), QStringList({"Tahoma"}));
    bool sawRed = false;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().text() == "red")
            sawRed = it.fragment().charFormat().foreground().color() == QColor(255, 0, 0);
    EXPECT_TRUE(sawRed);

    // Bytes as stored; text that is not RTF is shown as it is.
    RtfBytesToDocument(ToCp1251("{\\rtf1 \\b Да\\b0  нет\\par}"), doc);
    EXPECT_EQ(doc.toPlainText(), "Да нет");
    // Input that does not start as RTF goes into the document unchanged.
    RtfToDocument("просто текст", doc);
    EXPECT_EQ(doc.toPlainText(), "просто текст");
    // Paragraphs come back joined by '\n', and the trailing blank is the one TextToRtf adds.
    EXPECT_EQ(RtfToPlainText(TextToRtf("а\r\nб")), "а\nб ");
}

// A line of a hundred thousand letters (a hostile file's spread name) arrives whole, with
// its changes of format in their places, and the paragraph keeps the format it ends with.
TEST(RtfReader, LongLinesKeepTheirTextAndFormats)
{
    const QString plain(100000, u'ж');
    const QString rtf =
        "{\\rtf1\\ansi\\pard\\qc " + plain + " {\\b bold} " + plain + "\\par\\pard\\qr tail\\par}";
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    const auto blocks = Blocks(doc);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text(), plain + " bold " + plain);
    EXPECT_EQ(blocks[0].blockFormat().alignment(), Qt::AlignHCenter);
    const auto runs = Runs(blocks[0]);
    // The bold group closes and the format reverts, so the plain text on either side forms its own
    // run, each carrying one of the blanks.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, plain + " ");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "bold");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].text, " " + plain);
    EXPECT_EQ(blocks[1].text(), "tail");
    EXPECT_EQ(blocks[1].blockFormat().alignment(), Qt::AlignRight);
}

TEST(RtfReader, PicturesAreShownOrLeftOut)
{
    QImage bitmap(4, 3, QImage::Format_RGB32);
    bitmap.fill(QColor(10, 200, 30));
    QString pict;
    ASSERT_TRUE(BitmapToRtfPicture(bitmap, pict));
    const QString rtf = TextToRtf("До\r\n" + pict + "\r\nПосле");
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    const auto blocks = Blocks(doc);
    // The picture sits alone in the middle paragraph, between the two text lines.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].text(), "После ");
    const QTextFragment f = blocks[1].begin().fragment();
    ASSERT_TRUE(f.charFormat().isImageFormat());
    const QTextImageFormat image = f.charFormat().toImageFormat();
    // The 4 × 3 bitmap comes back at 4 × 3 in the image format.
    EXPECT_DOUBLE_EQ(image.width(), 4.0);
    EXPECT_DOUBLE_EQ(image.height(), 3.0);
    // The decoded bitmap is stored as a document image resource under the name held in the image
    // format.
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
    EXPECT_EQ(resource.value<QImage>().pixel(1, 1), qRgb(10, 200, 30));

    // With the first option false the picture is left out and its paragraph stays empty, which
    // gives the two newlines.
    RtfToDocument(rtf, doc, RtfReadOptions{false, 96});
    EXPECT_EQ(doc.toPlainText(), "До\n\nПосле ");
}

TEST(RtfReader, DamagedDocumentsDoNotCrash)
{
    const char *const damaged[] = {
        "{\\rtf1",
        "{\\rtf1 \\",
        "{\\rtf1 \\'",
        "{\\rtf1 \\'zz}",
        "{\\rtf1 }}}}} text",
        "{\\rtf1 {{{{{{ deep",
        "{\\rtf1 \\fs-99999999999999 a}",
        "{\\rtf1 \\u-1 a}",
        "{\\rtf1 {\\pict\\wmetafile8 0102030405}}",
        "{\\rtf1 {\\pict\\bin999 ab}}",
        "{\\rtf1 {\\pict\\wmetafile8 010009000003FFFFFFFF0000FFFFFFFF0000}}",
        // fuzz: indents and spacing near the int limit overflowed the pixel conversion.
        "{\\rtf1 \\li999999999999 \\ri-999999999999 \\sb999999999 \\fi999999999 a\\par b}",
        "{\\rtf1 {\\pict\\picwgoal999999999999\\pichgoal999999999 00}}",
    };
    // Each input gets a fresh document; the checks bound the margin and indent to 32767, the
    // largest signed 16-bit value.
    for (const char *text : damaged) {
        QTextDocument doc;
        RtfToDocument(QString::fromLatin1(text), doc);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            EXPECT_LE(std::abs(b.blockFormat().leftMargin()), 32767.0) << text;
            EXPECT_LE(std::abs(b.blockFormat().textIndent()), 32767.0) << text;
        }
    }
    // A metafile whose bitmap claims more rows than it carries is not read.
    QImage bitmap(2, 2, QImage::Format_RGB32);
    QString pict;
    BitmapToRtfPicture(bitmap, pict);
    // The hex data starts after the first blank, which ends the \pichgoal control word of the
    // picture head.
    const int start = pict.indexOf(' ') + 1;
    QByteArray wmf = QByteArray::fromHex(pict.mid(start).toLatin1());
    // Offset 38 is the stretch record after the 18-byte header and two 10-byte window records; 28
    // skips that record's head, and +8 is biHeight in BITMAPINFOHEADER.
    wmf[38 + 28 + 8] = char(0x70); // DIB height
    EXPECT_TRUE(WindowsMetafileBitmap(wmf).isNull());
    // Thirty bytes cannot hold the header plus the records, so this must also give a null image.
    EXPECT_TRUE(WindowsMetafileBitmap(wmf.left(30)).isNull());
}
