/*
 * Tests the vtx "spread" commands info, convert and sketch, and their refusals. BuildCross fills
 * an in-memory Spread on a 13×11 grid with eleven positions, meanings for position 1 and one place
 * cell. Each test saves that spread as a chunk file, as an exchange file or, built by hand, in the
 * text format, then runs vtx on it. The results are checked as text lines, as JSON, as the spread
 * loaded back, or as pixels that are compared with the layout Spread computes for the same sizes.
 */
#include "Spread.h"
#include "SpreadText.h"
#include "VtxRun.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace vtx;

namespace {

struct Pos
{
    // col and row index Spread::Cells, index becomes PIndex, and angle is in degrees.
    int col, row, index, angle;
};

// A Celtic-cross-like spread: the cross with card 2 across card 1, the staff of four on
// the right, and a significator at 45 degrees.
void BuildCross(Spread &spread)
{
    // The grid has 13 columns and 11 rows, and Cells is indexed [column][row].
    spread.SetupGrid(13, 11, QSize(1024, 738));
    spread.SpreadName = QStringLiteral("Кельтский крест");
    spread.Author = QStringLiteral("Составитель");
    spread.ToSiteName = QStringLiteral("celtic");
    spread.PGCount = 2;
    const Pos cells[] = {{4, 4, 1, 0},  {5, 4, 2, 90},  {4, 1, 3, 0},   {4, 7, 4, 0},
                         {1, 4, 5, 0},  {8, 4, 6, 0},   {11, 9, 7, 0},  {11, 6, 8, 0},
                         {11, 3, 9, 0}, {11, 0, 10, 0}, {1, 8, 101, 45}};
    for (const Pos &p : cells) {
        SpreadCell &c = *spread.Cells[p.col][p.row];
        // Index 1 is the described position, indices above 100 are significators, and the rest are
        // numbered; info counts the described one among the "numbered 10".
        c.Kind = p.index == 1 ? SpreadCell::kDescribed
                              : (p.index > 100 ? SpreadCell::kSignificator : SpreadCell::kNumbered);
        c.PIndex = p.index;
        c.Angle = p.angle;
        // Positions 7 to 10 and the significator 101 go to print group 2, and the rest go to group
        // 1, which matches PGCount = 2.
        c.PrintGroup = p.index > 6 ? 2 : 1;
    }
    SpreadCell &first = *spread.Cells[4][4];
    first.PosText = QStringLiteral("Суть дела");
    // Even indices from 0 to 76 give 39 meanings, which is the 39 that info shows for position 1.
    for (int i = 0; i < 78; i += 2)
        first.Descs[i] = {QStringLiteral("прямо %1").arg(i), QStringLiteral("обратно %1").arg(i)};
    // A place cell has no position index; info lists it with -1.
    spread.Cells[0][10]->Kind = SpreadCell::kPlace;
}

} // namespace

TEST(VtxSpread, InfoListsPositionsAndTheExchangeBlock)
{
    QTemporaryDir dir;
    Spread spread;
    BuildCross(spread);
    // The first four fields are position, card, reversed and extra (-1 for a main card), as the
    // expected info lines show.
    ExchangeRecords cards{{0, 12, 1, -1, 0, 0}, {0, 40, 0, 0, 0, 0}};
    ExchangeTexts texts{QString(), QString()};
    spread.SetExportData(cards, texts, QStringLiteral("Rider"), QStringLiteral("CROSS.VXA"));
    spread.SaveToFile(dir.filePath("cross.vxe"));

    const VtxResult r = RunVtx({"spread", "info", dir.filePath("cross.vxe")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Name: Кельтский крест")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Flags: turned=no major=yes minor=yes sign=yes"));
    EXPECT_TRUE(r.out.contains("Print groups: 2"));
    EXPECT_TRUE(r.out.contains("Positions: 11 (numbered 10, significators 1)"));
    EXPECT_TRUE(r.out.contains("1      1      4,4      0      1      described     39\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("2      2      5,4      90     1      numbered      0\n"));
    EXPECT_TRUE(r.out.contains("S1     101    1,8      45     2      significator  0\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("       -1     0,10     0      1      place         0\n"));
    EXPECT_TRUE(r.out.contains(
        "Exchange block: deck folder \"Rider\", spread file \"CROSS.VXA\", 2 cards\n"
        "  position 0: card 12 reversed, main card\n  position 0: card 40, extra 1\n"));

    const VtxResult j = RunVtx({"spread", "info", dir.filePath("cross.vxe"), "--json"});
    ASSERT_EQ(j.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(j.out.toUtf8()).object();
    EXPECT_EQ(o["name"].toString(), QStringLiteral("Кельтский крест"));
    EXPECT_EQ(o["exportName"].toString(), QStringLiteral("celtic"));
    const QJsonArray positions = o["positions"].toArray();
    // 12 is the 11 positions plus the place cell.
    ASSERT_EQ(positions.size(), 12);
    EXPECT_EQ(positions[0].toObject()["meanings"].toInt(), 39);
    EXPECT_EQ(positions[10].toObject()["label"].toString(), QStringLiteral("S1"));
    EXPECT_EQ(o["exchange"].toObject()["cards"].toArray().size(), 2);
}

TEST(VtxSpread, ErrorsAndUsage)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.vxa"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a spread\r\n");
    junk.close();
    struct Case
    {
        QStringList args;
        int exitCode;
        const char *message;
    };
    const Case cases[] = {
        {{"spread"}, 2, "usage"},
        {{"spread", "info"}, 2, "usage"},
        {{"spread", "info", dir.filePath("missing.vxa")}, 1, "no such file"},
        {{"spread", "info", junk.fileName()}, 1, "не является файлом расклада"},
        {{"spread", "sketch", junk.fileName(), dir.filePath("x.png"), "--size", "big"},
         2,
         "--size needs"},
        {{"spread", "convert", junk.fileName()}, 2, "usage"},
    };
    for (const Case &c : cases) {
        const VtxResult r = RunVtx(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }

    // A damaged chunk file names the damage.
    Spread spread;
    BuildCross(spread);
    // Dropping the last 8 bytes cuts the final chunk short; convert must report the read error and
    // create no output file.
    QByteArray data = spread.SaveToBytes();
    data.chop(8);
    QFile cut(dir.filePath("cut.vxa"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(data);
    cut.close();
    const VtxResult r = RunVtx({"spread", "convert", cut.fileName(), dir.filePath("out.vxa")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Index Out Of Bounds")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.vxa")));
}

TEST(VtxSpread, ConvertedTextSpreadReadsBackTheSame)
{
    QTemporaryDir dir;
    Spread source;
    BuildCross(source);
    // The old text format, as old files hold it: 78 pairs per position.
    SectionWriter w;
    w.WriteLine(QStringLiteral("RuriZarurarar!"));
    w.WriteSection(QStringLiteral("[CountX]"), QString::number(source.CountX));
    w.WriteSection(QStringLiteral("[CountY]"), QString::number(source.CountY));
    w.WriteSection(QStringLiteral("[RaskladDescription]"), QStringLiteral("Описание"));
    w.WriteSection(QStringLiteral("[RaskladName]"), source.SpreadName);
    w.WriteSection(QStringLiteral("[Autor]"), source.Author);
    w.WriteSection(QStringLiteral("[FileNameBgImage]"), QString());
    for (const char *flag : {"[Sign]", "[Turned]", "[Major]", "[Minor]", "[Arranging_cards_only]"})
        w.WriteSection(QString::fromLatin1(flag), QStringLiteral("TRUE"));
    w.WriteSection(QStringLiteral("[PGCount]"), QStringLiteral("2"));
    for (int n = 1; n <= 5; ++n)
        w.WriteSection(QStringLiteral("[Desc%1]").arg(n), QString());
    for (int col = 0; col < source.CountX; ++col) {
        for (int row = 0; row < source.CountY; ++row) {
            const SpreadCell &s = *source.Cells[col][row];
            // The text form holds kTextFileDescCount meanings per cell, so only those are copied
            // over.
            SpreadCell old(false, col, row, 0, kTextFileDescCount);
            old.Kind = s.Kind == SpreadCell::kNumbered ? SpreadCell::kDescribed : s.Kind;
            old.PIndex = s.PIndex;
            old.Angle = s.Angle;
            old.PrintGroup = s.PrintGroup;
            old.PosText = s.PosText;
            for (int i = 0; i < kTextFileDescCount; ++i)
                old.Descs[i] = s.Descs[i];
            old.WriteText(w);
        }
    }
    QFile text(dir.filePath("old.vxa"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(w.Data());
    text.close();

    const VtxResult r = RunVtx({"spread", "convert", text.fileName(), dir.filePath("new.vxa")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // DetectFormat proves that convert wrote the chunk format and did not just copy the text file.
    EXPECT_EQ(Spread::DetectFormat(dir.filePath("new.vxa")), kChunkSpread);

    Spread fromText;
    Spread fromChunks;
    // The chunk file is compared with the text file as loaded, not with source, because numbered
    // cells were written as described in the text form.
    fromText.LoadFromFile(text.fileName());
    fromChunks.LoadFromFile(dir.filePath("new.vxa"));
    EXPECT_EQ(fromChunks.SpreadName, source.SpreadName);
    EXPECT_EQ(fromChunks.PGCount, 2);
    EXPECT_EQ(fromChunks.PositionCount, 11);
    for (int col = 0; col < source.CountX; ++col) {
        for (int row = 0; row < source.CountY; ++row) {
            const SpreadCell &a = *fromText.Cells[col][row];
            const SpreadCell &b = *fromChunks.Cells[col][row];
            EXPECT_EQ(a.Kind, b.Kind);
            EXPECT_EQ(a.PIndex, b.PIndex);
            EXPECT_EQ(a.Angle, b.Angle);
            EXPECT_EQ(a.PrintGroup, b.PrintGroup);
            // Empty cells and places carry no texts in the chunk form.
            if (a.Kind >= SpreadCell::kDescribed) {
                EXPECT_EQ(a.PosText, b.PosText);
                EXPECT_EQ(a.Descs, b.Descs);
            }
        }
    }
    const SpreadCell &first = *fromChunks.Cells[4][4];
    // The text form gives PosText a leading tab, and convert keeps it.
    EXPECT_EQ(first.PosText, QStringLiteral("\tСуть дела"));
    EXPECT_EQ(first.Descs[76].Normal, QStringLiteral("прямо 76"));
    // Meanings past the 78 text pairs stay empty after conversion.
    EXPECT_EQ(first.Descs[78], CardMeaning{});
    EXPECT_EQ(first.Descs[79], CardMeaning{});
}

TEST(VtxSpread, SketchWritesThePicture)
{
    QTemporaryDir dir;
    Spread spread;
    BuildCross(spread);
    spread.SaveToFile(dir.filePath("cross.vxa"));
    // VX_SKETCH_OUT lets the picture be written somewhere it can be looked at; by default it goes
    // to the temporary folder.
    const QString out = qEnvironmentVariable("VX_SKETCH_OUT", dir.filePath("cross.png"));
    const VtxResult r = RunVtx({"spread", "sketch", dir.filePath("cross.vxa"), out, "--size",
                                "900x640", "--card", "100x160"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("11 positions"));
    QImage sketch(out);
    ASSERT_EQ(sketch.size(), QSize(900, 640));

    Spread laid;
    laid.LoadFromFile(dir.filePath("cross.vxa"));
    // The same card and canvas sizes as the command give the rectangles vtx drew; position 0 is
    // card 1.
    laid.ComputeLayout(100, 160, 900, 640);
    LaidPosition first;
    laid.GetPosition(0, first);
    // Card 1's top-left inside corner is dark; the table around the spread is white.
    EXPECT_EQ(sketch.pixelColor(first.Left + 4, first.Top + 4), QColor(Qt::black));
    EXPECT_EQ(sketch.pixelColor(2, 2), QColor(Qt::white));
}
