/*
 * Tests SpreadCell on its own: the labels of position numbers, the table that turns a kind and a
 * tool into a new kind, and the two ways a cell is stored. Chunk storage writes a fixed record
 * followed by text chunks; the tests check the record's bytes, which kinds keep their texts, and
 * what a reader expecting more texts does. Text storage is written with SectionWriter and read
 * back with SectionReader, either whole or limited to the pairs a text spread file holds. The last
 * tests cover position files and drawing into a shared image, which only a visual cell does.
 */
#include "SpreadCell.h"
#include "SpreadChunks.h"
#include "SpreadText.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vtx;

TEST(SpreadCell, Labels)
{
    // Indexes up to 99 print as their number and -1 as nothing; from 100 on the label is S and the
    // index minus 100, so 105 reads S5.
    const std::pair<int, const char *> cases[] = {{-1, ""},    {1, "1"},    {7, "7"},   {99, "99"},
                                                  {100, "S0"}, {101, "S1"}, {105, "S5"}};
    for (const auto &[index, label] : cases)
        EXPECT_EQ(PositionLabel(index), QString::fromLatin1(label)) << index;
}

TEST(SpreadCell, ApplyToolFollowsTheKindTable)
{
    // expected[kind][tool - 1]
    const int expected[6][6] = {
        {1, 1, 1, 0, 1, 1}, {1, 2, 1, 0, 5, 1}, {3, 3, 3, 0, 3, 3},
        {3, 3, 3, 0, 3, 3}, {4, 4, 4, 0, 4, 4}, {3, 3, 3, 0, 3, 3},
    };
    // Rows are kinds 0 to 5 and columns tools 1 to 6: tool 4 sets every kind to 0, and kind 1
    // under tool 5 becomes 5, for example.
    for (int kind = 0; kind < 6; ++kind) {
        for (int tool = 1; tool <= 6; ++tool) {
            SpreadCell cell(false, 0, 0, 0, kDescCount);
            cell.Kind = kind;
            // ApplyTool returns true exactly when the kind changed, so a tool that leaves the kind
            // as it is reports no change.
            const bool changed = cell.ApplyTool(tool);
            EXPECT_EQ(cell.Kind, expected[kind][tool - 1]) << kind << " " << tool;
            EXPECT_EQ(changed, expected[kind][tool - 1] != kind) << kind << " " << tool;
        }
    }
    SpreadCell cell(false, 0, 0, 0, kDescCount);
    cell.Kind = 2;
    // Tools outside 1 to 6 are refused and leave the kind untouched.
    EXPECT_FALSE(cell.ApplyTool(0));
    EXPECT_FALSE(cell.ApplyTool(7));
    EXPECT_EQ(cell.Kind, 2);
}

TEST(SpreadCell, ChunkRecordLayoutAndWhatEachKindKeeps)
{
    struct Case
    {
        int kind;
        int code;
        bool keepsTexts;
    };
    // code is what the record stores for the kind: kinds 0 to 3 store themselves, kind 4 stores 0
    // and kind 5 stores 4; only kinds 3 and 5 keep their texts.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false},
                          {3, 3, true},  {4, 0, false}, {5, 4, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        SpreadCell cell(false, 9, 9, 0, kDescCount);
        cell.Kind = c.kind;
        cell.PIndex = 104;
        cell.Angle = 270;
        cell.PrintGroup = 5;
        cell.PrintGroup2 = 6;
        cell.PosText = QStringLiteral("Позиция");
        cell.Descs[0] = {QStringLiteral("up0"), QStringLiteral("down0")};
        cell.Descs[79] = {QStringLiteral("up79"), QStringLiteral("down79")};
        QByteArray list;
        // WriteChunk stores the column and row it is given, 3 and 4, not the cell's own 9 and 9.
        cell.WriteChunk(list, 3, 4);
        const QByteArray entry = GetChunk(list, 0);
        const QByteArray record = GetChunk(entry, 0);
        ASSERT_EQ(record.size(), SpreadCell::kRecordSize);
        // The record holds these seven int32 fields in this order, then 28 zero bytes up to
        // kRecordSize.
        const std::int32_t fields[] = {c.code, 104, 270, 3, 4, 5, 6};
        for (int f = 0; f < 7; ++f)
            EXPECT_EQ(GetInt32(record, f * 4), fields[f]) << f;
        EXPECT_EQ(record.mid(28), QByteArray(28, '\0'));
        for (int s = 4; s <= 5; ++s)
            EXPECT_TRUE(GetChunk(entry, s).isEmpty());

        SpreadCell back(false, -1, -1, 0, kDescCount);
        back.ReadChunk(list, 0);
        // Kind 4 comes back as 0, since both store code 0, while code 4 reads back as kind 5.
        EXPECT_EQ(back.Kind, c.kind == 4 ? 0 : c.kind);
        EXPECT_EQ(back.Col, 3);
        EXPECT_EQ(back.Row, 4);
        EXPECT_EQ(back.PIndex, 104);
        EXPECT_EQ(back.Angle, 270);
        EXPECT_EQ(back.PrintGroup, 5);
        EXPECT_EQ(back.PrintGroup2, 6);
        // Kinds that do not keep texts read back with empty position text and pairs, even though
        // the written cell had them.
        EXPECT_EQ(back.PosText, c.keepsTexts ? cell.PosText : QString());
        EXPECT_EQ(back.Descs[79].Turned, c.keepsTexts ? QStringLiteral("down79") : QString());
        EXPECT_EQ(back.Descs[0].Normal, c.keepsTexts ? QStringLiteral("up0") : QString());
    }
}

// Written with 78 pairs, the entry has fewer text chunks than a reader of kDescCount pairs asks
// for, and the read fails with Index Out Of Bounds instead of leaving the rest empty.
TEST(SpreadCell, ChunkEntryWithFewerTextsFails)
{
    SpreadCell cell(false, 0, 0, 0, 78);
    cell.Kind = SpreadCell::kDescribed;
    QByteArray list;
    cell.WriteChunk(list, 0, 0);
    SpreadCell reader(false, -1, -1, 0, kDescCount);
    try {
        reader.ReadChunk(list, 0);
        FAIL() << "no error";
    } catch (const VtxError &e) {
        EXPECT_EQ(e.Text(), QString::fromLatin1(kIndexOutOfBounds));
    }
}

TEST(SpreadCell, TextBlockRoundTrip)
{
    SpreadCell cell(false, 0, 0, 0, kDescCount);
    cell.Kind = SpreadCell::kDescribed;
    cell.PIndex = 3;
    cell.Angle = 45;
    cell.PrintGroup = 2;
    cell.PrintGroup2 = 4;
    cell.PosText = QStringLiteral("\tНастоящее\r\nвторая строка");
    for (int i = 0; i < kDescCount; ++i)
        cell.Descs[i] = {QStringLiteral("n%1").arg(i), QStringLiteral("t%1").arg(i)};
    SectionWriter w;
    cell.WriteText(w);
    const QByteArray text = w.Data();
    // The kind is written as "rs3", and the position text goes out unchanged, tab first, between
    // its [PD] headers.
    EXPECT_TRUE(text.startsWith("[rs]\r\nrs3\r\n[rs]\r\n[PD]\r\n\t"));
    // A section with no value is written as header, empty line, header.
    EXPECT_TRUE(text.contains("[Dop3]\r\n\r\n[Dop3]\r\n"));
    EXPECT_TRUE(text.contains("[ND79]\r\nn79\r\n[ND79]\r\n[TD79]\r\nt79\r\n[TD79]\r\n"));

    SectionReader r(text);
    SpreadCell back(false, 0, 0, 0, kDescCount);
    back.ReadText(r, kDescCount);
    EXPECT_EQ(back.Kind, 3);
    EXPECT_EQ(back.PIndex, 3);
    EXPECT_EQ(back.Angle, 45);
    EXPECT_EQ(back.PrintGroup, 2);
    EXPECT_EQ(back.PrintGroup2, 4);
    EXPECT_EQ(back.PosText, cell.PosText);
    EXPECT_EQ(back.Descs, cell.Descs);

    // Read as in a text spread file: only 78 pairs, slots 78 and 79 stay empty.
    SectionReader meaningsReader(text);
    SpreadCell part(false, 0, 0, 0, kDescCount);
    // kTextFileDescCount limits the read to the first pairs; the slots past it keep their default
    // value.
    part.ReadText(meaningsReader, kTextFileDescCount);
    EXPECT_EQ(part.Descs[77], cell.Descs[77]);
    EXPECT_EQ(part.Descs[78], CardMeaning{});
    EXPECT_EQ(part.Descs[79], CardMeaning{});
}

TEST(SpreadCell, TextBlockOfPickedAndNumberedCells)
{
    SpreadCell picked(false, 0, 0, 0, kDescCount);
    picked.Kind = SpreadCell::kPicked;
    SectionWriter w;
    picked.WriteText(w);
    // A picked cell writes an empty kind line between its [rs] headers.
    EXPECT_TRUE(w.Data().startsWith("[rs]\r\n[rs]\r\n[PD]"));

    SpreadCell numbered(false, 0, 0, 0, kDescCount);
    numbered.Kind = SpreadCell::kNumbered;
    numbered.PIndex = 2;
    numbered.PosText = QStringLiteral("  Будущее ");
    numbered.Angle = 90;
    SectionWriter w2;
    numbered.WriteText(w2);
    // A numbered cell writes no angle section, so its angle of 90 reads back as 0.
    EXPECT_FALSE(w2.Data().contains("[GR]"));
    SectionReader r(w2.Data());
    SpreadCell back(false, 0, 0, 0, kDescCount);
    back.ReadText(r, kDescCount);
    EXPECT_EQ(back.Kind, 2);
    // "  Будущее " comes back as "\tБудущее": the two leading blanks turn into a tab and the
    // trailing one is dropped.
    EXPECT_EQ(back.PosText, QStringLiteral("\tБудущее"));
    EXPECT_EQ(back.Angle, 0);
}

TEST(SpreadCell, PositionFileKeepsAllEightyPairs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pos.vxc");
    PositionMeanings descs(kDescCount);
    for (int i = 0; i < kDescCount; ++i)
        descs[i] = {QStringLiteral("Прямое %1").arg(i), QStringLiteral("Обратное %1").arg(i)};
    SaveDescFile(path, descs);
    // The pairs survive a save and load unchanged; the file starts like a described cell block
    // with an empty position text and index -1.
    EXPECT_EQ(LoadDescFile(path), descs);
    QByteArray raw;
    ASSERT_TRUE(ReadWholeFile(path, raw));
    EXPECT_TRUE(raw.startsWith("[rs]\r\nrs3\r\n[rs]\r\n[PD]\r\n\r\n[PD]\r\n[PIndex]\r\n-1\r\n"));
    // Each pair's upright section has an opening and a closing header, so kDescCount pairs give
    // twice that many "[ND" matches.
    EXPECT_EQ(raw.count("[ND"), 2 * kDescCount);

    // Saving into a missing folder, loading a missing file, and loading text with no numeric index
    // all throw VtxError.
    EXPECT_THROW(SaveDescFile(dir.filePath("missing/pos.vxc"), descs), VtxError);
    EXPECT_THROW(LoadDescFile(dir.filePath("none.vxc")), VtxError);
    // Not a position block: the index is not a number.
    QFile junk(dir.filePath("junk.vxc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("hello\r\n");
    junk.close();
    EXPECT_THROW(LoadDescFile(junk.fileName()), VtxError);
}

TEST(SpreadCell, DrawsOnTheGridOnlyWhenVisual)
{
    QImage grid(100, 100, QImage::Format_RGB32);
    grid.fill(Qt::white);
    SpreadCell cell(true, 1, 1, 0, kDescCount);
    cell.Image = &grid;
    // A 40 x 60 cell at (20, 30): its frame covers (20, 30) to (59, 89), that is 20 + 40 - 1 and
    // 30 + 60 - 1, while (40, 60) inside stays white.
    cell.SetCellWidth(40);
    cell.SetCellHeight(60);
    cell.Left = 20;
    cell.Top = 30;
    cell.FrameColor = 0x808080;
    cell.DrawFrame();
    EXPECT_EQ(grid.pixelColor(20, 30), QColor(128, 128, 128));
    EXPECT_EQ(grid.pixelColor(59, 89), QColor(128, 128, 128));
    EXPECT_EQ(grid.pixelColor(40, 60), QColor(Qt::white));
    // GrabBlank keeps the empty look of the cell; drawing it as empty later brings exactly that
    // back, as the compare with blank shows.
    cell.GrabBlank();
    const QImage blank = grid.copy();

    cell.Kind = SpreadCell::kNumbered;
    cell.PIndex = 1;
    cell.Draw();
    // Fill colour inside the border, the pen colour at the edge.
    EXPECT_EQ(grid.pixelColor(50, 80), QColor(217, 234, 247));
    EXPECT_EQ(grid.pixelColor(20, 30), QColor(Qt::black));
    // The red number in the top-left corner.
    bool red = false;
    for (int y = 30; y < 60 && !red; ++y)
        for (int x = 20; x < 45 && !red; ++x)
            red = grid.pixelColor(x, y).red() > 200 && grid.pixelColor(x, y).green() < 60;
    EXPECT_TRUE(red);

    const QImage drawn = grid.copy();
    // Highlight changes the image, and Unhighlight with the same argument restores it pixel for
    // pixel.
    cell.Highlight(2);
    EXPECT_NE(grid, drawn);
    cell.Unhighlight(2);
    EXPECT_EQ(grid, drawn);

    cell.Kind = SpreadCell::kEmpty;
    cell.Draw();
    EXPECT_EQ(grid, blank);

    QImage other(100, 100, QImage::Format_RGB32);
    other.fill(Qt::white);
    const QImage before = other.copy();
    // With the visual flag false the cell has an image, but Draw, DrawFrame and Highlight leave it
    // untouched.
    SpreadCell plain(false, 0, 0, 0, kDescCount);
    plain.Image = &other;
    plain.Kind = SpreadCell::kPlace;
    plain.Draw();
    plain.DrawFrame();
    plain.Highlight(1);
    EXPECT_EQ(other, before);
}
