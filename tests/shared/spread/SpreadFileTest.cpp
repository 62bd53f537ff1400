/*
 * Exercises Spread's file handling with gtest. It covers saving and loading the chunked format,
 * reading the older text format, format detection, refusing foreign or damaged files, and grid
 * layout and drawing. TopChunks splits saved bytes into top-level chunks and JoinChunks puts them
 * back, so a test can change one chunk (the header, a cell list or the exchange block) and feed
 * the result to LoadFromFile. The SpreadFile fixture gives each test a temporary directory, a
 * RecordingSink whose entries hold the messages a load reports, a source spread and a loaded
 * spread. Most expected values follow from BuildSample in SpreadFixtures.h.
 */
#include "Spread.h"
#include "SpreadChunks.h"
#include "SpreadFixtures.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vtx;
using namespace spreadtest;

namespace {

// Writes data to a file in the test directory. ASSERT_TRUE in a void helper only returns from the
// helper, so a failed open skips the write while the calling test goes on. The file closes when f
// leaves scope, before the caller reads it.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every chunk of a file as a list.
QList<QByteArray> TopChunks(const QByteArray &data)
{
    // ChunkList::At throws VtxError once i passes the last chunk, and that throw is the loop's
    // only exit. The result therefore holds chunks 0, 1, 2 and so on, in file order.
    QList<QByteArray> result;
    ChunkList list(data);
    for (int i = 0;; ++i) {
        try {
            result.append(list.At(i));
        } catch (const VtxError &) {
            return result;
        }
    }
}

QByteArray JoinChunks(const QList<QByteArray> &chunks)
{
    // Undoes TopChunks: each chunk goes back through PutChunk in list order, so a list that was
    // split, edited and joined again is something the loader can read.
    QByteArray out;
    for (const QByteArray &c : chunks)
        PutChunk(c, out);
    return out;
}

// Compares the fields both formats store. texts is false for numbered cells, because the chunk
// format drops their PosText and Descs (see the first test).
void ExpectSameCell(const SpreadCell &a, const SpreadCell &b, bool texts)
{
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.PIndex, b.PIndex);
    EXPECT_EQ(a.Angle, b.Angle);
    EXPECT_EQ(a.PrintGroup, b.PrintGroup);
    EXPECT_EQ(a.PrintGroup2, b.PrintGroup2);
    if (texts) {
        EXPECT_EQ(a.PosText, b.PosText);
        EXPECT_EQ(a.Descs, b.Descs);
    }
}

// Per-test state: a temporary directory, a message sink, the spread being saved and the spread
// being loaded.
class SpreadFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed temporary directory ends the test here, before any path is built from it.
        ASSERT_TRUE(dir.isValid());
        // loaded gets the same work area as the sample, so a grid built from a file is laid out in
        // the same space.
        loaded.WorkArea = kWorkArea;
    }
    QString Path(const QString &name) const { return dir.filePath(name); }

    // Loads damaged data and expects "Index Out Of Bounds" with the spread left cleared.
    void ExpectDamaged(const QByteArray &data)
    {
        WriteFile(Path("bad.vxa"), data);
        // Filling loaded first means the checks below show that the failed load cleared it, not
        // that it was empty to begin with.
        BuildSample(loaded);
        try {
            loaded.LoadFromFile(Path("bad.vxa"));
            // Reached only if LoadFromFile returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const VtxError &e) {
            EXPECT_EQ(e.Text(), QString::fromLatin1(kIndexOutOfBounds));
        }
        // A failed load leaves no cells, no columns, no positions and no name behind.
        EXPECT_TRUE(loaded.Cells.empty());
        EXPECT_EQ(loaded.CountX, 0);
        EXPECT_EQ(loaded.PositionCount, 0);
        EXPECT_TRUE(loaded.SpreadName.isEmpty());
    }

    // QTemporaryDir removes itself and its files when the fixture is destroyed, so tests can reuse
    // file names.
    QTemporaryDir dir;
    RecordingSink sink;
    Spread spread;
    Spread loaded;
};

} // namespace

TEST_F(SpreadFile, ChunkFormatKeepsEverythingButTheTextsOfNumberedCells)
{
    BuildSample(spread);
    // Three records and three texts: the lengths match, so SetExportData keeps them, and
    // ExportCount reads 3 after the load.
    ExchangeRecords cards{{0, 5, 1, -1, 0, 0}, {0, 77, 0, 0, 0, 0}, {3, 8, 0, -1, 0, 0}};
    ExchangeTexts texts{QString(), QString(), QStringLiteral("текст")};
    spread.SetExportData(cards, texts, QStringLiteral("Rider"), QStringLiteral("SUB\\CROSS.VXA"));
    spread.SaveToFile(Path("a.vxa"));
    // SaveToFile sets Sign from the cells. The sample holds significators; a spread of places only
    // leaves it false (see PlacesOnlySpreadAndExchangeBlockLayout).
    EXPECT_TRUE(spread.Sign);

    EXPECT_EQ(Spread::DetectFormat(Path("a.vxa")), kChunkSpread);
    loaded.LoadFromFile(Path("a.vxa"));
    // A good file reports nothing to the sink.
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(loaded.CountX, 6);
    ASSERT_EQ(loaded.CountY, 5);
    for (int col = 0; col < 6; ++col) {
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(col).arg(row).toStdString());
            const SpreadCell &a = *spread.Cells[col][row];
            const SpreadCell &b = *loaded.Cells[col][row];
            // Only numbered cells are excused from the text comparison.
            ExpectSameCell(a, b, a.Kind != SpreadCell::kNumbered);
            EXPECT_EQ(b.Col, col);
            EXPECT_EQ(b.Row, row);
        }
    }
    // (2,1) is the numbered p2 of the sample. Its "lost in chunks" text and its meaning in slot 5
    // do not survive the chunk format.
    const SpreadCell &numbered = *loaded.Cells[2][1];
    EXPECT_TRUE(numbered.PosText.isEmpty());
    EXPECT_EQ(numbered.Descs[5], CardMeaning{});
    EXPECT_EQ(loaded.SpreadName, spread.SpreadName);
    EXPECT_EQ(loaded.SpreadDescription, spread.SpreadDescription);
    EXPECT_EQ(loaded.Author, spread.Author);
    // ToSiteName is kept in the header, while the sample's "bg.jpg" name comes back empty.
    EXPECT_EQ(loaded.ToSiteName, QStringLiteral("celtic-cross"));
    EXPECT_TRUE(loaded.FileNameBgImage.isEmpty());
    EXPECT_TRUE(loaded.Turned);
    EXPECT_FALSE(loaded.Major);
    EXPECT_TRUE(loaded.Minor);
    EXPECT_TRUE(loaded.ArrangingCardsOnly);
    EXPECT_TRUE(loaded.Sign);
    EXPECT_EQ(loaded.PGCount, 3);
    EXPECT_EQ(loaded.DeckKind, 2);
    EXPECT_EQ(loaded.NumberedCount, 2);
    EXPECT_EQ(loaded.SignCount, 2);
    EXPECT_EQ(loaded.PositionCount, 4);
    EXPECT_EQ(loaded.ExportCount, 3);
    EXPECT_EQ(loaded.ExportDeckDir, QStringLiteral("Rider"));
    EXPECT_EQ(loaded.ExportSpreadFile, QStringLiteral("SUB\\CROSS.VXA"));
    EXPECT_EQ(loaded.ExportCards, spread.ExportCards);
    EXPECT_EQ(loaded.ExportTexts, spread.ExportTexts);

    // Saved again, the file is the same byte for byte.
    EXPECT_EQ(loaded.SaveToBytes(), spread.SaveToBytes());
}

TEST_F(SpreadFile, ChunkFileLayout)
{
    BuildSample(spread);
    spread.BgImage = QByteArray("\xFF\xD8 jpeg bytes", 13);
    const QByteArray data = spread.SaveToBytes();
    const QList<QByteArray> chunks = TopChunks(data);
    // The format has exactly 11 top-level chunks.
    ASSERT_EQ(chunks.size(), 11);
    EXPECT_EQ(chunks[0], QByteArray("\r\nVaticinatorixArranging2!\r\n"));
    const QByteArray header = chunks[1];
    // The header chunk has a fixed 324-byte size.
    ASSERT_EQ(header.size(), 324);
    // Offsets 0, 4 and 8 hold DeckKind, CountX and CountY as 32-bit integers: 2, 6 and 5 in the
    // sample.
    const std::int32_t ints[] = {2, 6, 5};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetInt32(header, i * 4), ints[i]);
    EXPECT_EQ(header.mid(12, 4), QByteArray("\x01\0\0\0", 4));
    // Two significators; three numbered or described cells, one of them the described
    // significator; one place.
    EXPECT_EQ(GetInt32(header, 16), 2);
    // Three numbered or described cells: p1 at (0,0), p2 at (2,1) and the described significator
    // at (1,4).
    EXPECT_EQ(GetInt32(header, 20), 3);
    EXPECT_EQ(GetInt32(header, 24), 1);
    EXPECT_EQ(header.mid(28, 4), QByteArray("\x01\x00\x01\x01", 4));
    // Offset 32 is PGCount, 3 in the sample.
    EXPECT_EQ(GetInt32(header, 32), 3);
    EXPECT_EQ(GetInt32(header, 36), 0);
    // Byte 40 is the length 12 of "celtic-cross", which takes bytes 41 to 52. Bytes 53 to 323 are
    // all zero.
    EXPECT_EQ(header[40], char(12));
    EXPECT_EQ(header.mid(41, 12), QByteArray("celtic-cross"));
    EXPECT_EQ(header.mid(53), QByteArray(324 - 53, '\0'));
    // Chunk 2 holds the name in Windows-1251.
    EXPECT_EQ(FromCp1251(chunks[2]), spread.SpreadName);
    EXPECT_EQ(chunks[8], spread.BgImage);
    // No export data was set, so chunk 10 (the exchange block) is empty.
    EXPECT_TRUE(chunks[9].isEmpty());
    EXPECT_TRUE(chunks[10].isEmpty());

    // Lists in column order; the described significator (1,4) is written in lists 5 and 6.
    auto cellsOf = [](const QByteArray &list, int count) {
        QList<QPair<int, int>> points;
        for (int k = 0; k < count; ++k) {
            const QByteArray record = GetChunk(GetChunk(list, k), 0);
            points.append({GetInt32(record, 12), GetInt32(record, 16)});
        }
        return points;
    };
    using P = QList<QPair<int, int>>;
    // Lists 5, 6 and 7 hold significators, numbered or described cells, and places. Their sizes
    // match header counts 16, 20 and 24.
    EXPECT_EQ(cellsOf(chunks[5], 2), (P{{1, 4}, {5, 4}}));
    EXPECT_EQ(cellsOf(chunks[6], 3), (P{{0, 0}, {1, 4}, {2, 1}}));
    EXPECT_EQ(cellsOf(chunks[7], 1), (P{{4, 3}}));
    // List 6 holds exactly three entries; asking for a fourth throws.
    EXPECT_THROW(GetChunk(chunks[6], 3), VtxError);
    // The described significator is written as the same bytes in both lists.
    EXPECT_EQ(GetChunk(chunks[5], 0), GetChunk(chunks[6], 1));
}

TEST_F(SpreadFile, PlacesOnlySpreadAndExchangeBlockLayout)
{
    spread.SetupGrid(3, 3, kWorkArea);
    // Two places and nothing else, so the significator and numbered lists stay empty.
    MakePosition(spread, 0, 0, SpreadCell::kPlace, -1);
    MakePosition(spread, 2, 2, SpreadCell::kPlace, -1);
    // One record of six 32-bit fields, which takes 24 bytes.
    ExchangeRecords cards{{1, 2, 1, 0, 0, 0}};
    ExchangeTexts texts{QStringLiteral("x")};
    spread.SetExportData(cards, texts, QStringLiteral("Deck"), QStringLiteral("A.VXA"));
    const QList<QByteArray> chunks = TopChunks(spread.SaveToBytes());
    ASSERT_EQ(chunks.size(), 11);
    // No significator, so saving leaves Sign false.
    EXPECT_FALSE(spread.Sign);
    EXPECT_EQ(GetInt32(chunks[1], 16), 0);
    EXPECT_EQ(GetInt32(chunks[1], 20), 0);
    EXPECT_EQ(GetInt32(chunks[1], 24), 2);
    EXPECT_TRUE(chunks[5].isEmpty());
    EXPECT_TRUE(chunks[6].isEmpty());

    // The exchange block is chunked in turn: deck folder, spread file, the record count as 4
    // bytes, a chunk holding the record list and the text list, and an empty last chunk.
    const QList<QByteArray> block = TopChunks(chunks[10]);
    ASSERT_EQ(block.size(), 5);
    EXPECT_EQ(block[0], QByteArray("Deck"));
    EXPECT_EQ(block[1], QByteArray("A.VXA"));
    EXPECT_EQ(block[2], QByteArray("\x01\0\0\0", 4));
    const QList<QByteArray> lists = TopChunks(block[3]);
    ASSERT_EQ(lists.size(), 2);
    const QList<QByteArray> records = TopChunks(lists[0]);
    ASSERT_EQ(records.size(), 1);
    ASSERT_EQ(records[0].size(), 24);
    const std::int32_t fields[] = {1, 2, 1, 0, 0, 0};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(GetInt32(records[0], f * 4), fields[f]);
    // The text list holds one chunk per exchange text.
    EXPECT_EQ(TopChunks(lists[1]), QList<QByteArray>{QByteArray("x")});
    EXPECT_TRUE(block[4].isEmpty());
}

TEST_F(SpreadFile, ExportDataIsTakenOverAndCleared)
{
    ExchangeRecords cards{{0, 1, 0, -1, 0, 0}, {1, 2, 0, -1, 0, 0}};
    ExchangeTexts texts{QString(), QString()};
    // SetExportData takes the arrays over: it copies the counts in and empties the caller's cards
    // and texts.
    spread.SetExportData(cards, texts, QStringLiteral("D"), QStringLiteral("R"));
    EXPECT_EQ(spread.ExportCount, 2);
    EXPECT_TRUE(cards.empty());
    EXPECT_TRUE(texts.isEmpty());

    // Arrays of different lengths give no exchange block, and are emptied all the same.
    ExchangeRecords more{{0, 1, 0, -1, 0, 0}};
    ExchangeTexts none;
    spread.SetExportData(more, none, QStringLiteral("D2"), QStringLiteral("R2"));
    // With mismatched lengths ExportCount is 0 and no cards are kept, yet the deck folder and
    // spread file are still taken.
    EXPECT_EQ(spread.ExportCount, 0);
    EXPECT_TRUE(spread.ExportCards.empty());
    EXPECT_TRUE(more.empty());
    EXPECT_EQ(spread.ExportDeckDir, QStringLiteral("D2"));

    spread.ClearExportData();
    EXPECT_TRUE(spread.ExportDeckDir.isEmpty());
    EXPECT_TRUE(spread.ExportSpreadFile.isEmpty());

    // A later load of a file without an exchange block leaves none behind.
    ExchangeRecords again{{0, 1, 0, -1, 0, 0}};
    ExchangeTexts againTexts{QString()};
    // A fresh 2 x 2 grid of empty cells with the export data cleared, so the saved file has an
    // empty exchange block.
    spread.SetupGrid(2, 2, kWorkArea);
    spread.SaveToFile(Path("plain.vxa"));
    // loaded holds export data before the load, to show that the load resets it.
    loaded.SetExportData(again, againTexts, QStringLiteral("D"), QStringLiteral("R"));
    loaded.LoadFromFile(Path("plain.vxa"));
    EXPECT_EQ(loaded.ExportCount, 0);
    EXPECT_TRUE(loaded.ExportCards.empty());
}

TEST_F(SpreadFile, TextFormatLoadsPositionsTextsAndFlagQuirks)
{
    BuildSample(spread);
    WriteFile(Path("old.vxa"), TextSpread(spread));
    EXPECT_EQ(Spread::DetectFormat(Path("old.vxa")), kTextSpread);
    // Stale values before a text load: ToSiteName is cleared because the text format has no such
    // field, and DeckKind keeps its 1.
    loaded.ToSiteName = QStringLiteral("stale");
    loaded.DeckKind = 1;
    loaded.LoadFromFile(Path("old.vxa"));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(loaded.CountX, 6);
    ASSERT_EQ(loaded.CountY, 5);
    EXPECT_EQ(loaded.SpreadName, spread.SpreadName);
    EXPECT_EQ(loaded.SpreadDescription, spread.SpreadDescription);
    EXPECT_EQ(loaded.FileNameBgImage, QStringLiteral("bg.jpg"));
    EXPECT_TRUE(loaded.ToSiteName.isEmpty());
    EXPECT_EQ(loaded.DeckKind, 1);
    EXPECT_FALSE(loaded.Turned);             // "FALSE"
    EXPECT_TRUE(loaded.Major);               // "false" is not "FALSE"
    EXPECT_TRUE(loaded.Minor);               // empty
    EXPECT_FALSE(loaded.ArrangingCardsOnly); // "FALSE"
    EXPECT_TRUE(loaded.Sign);
    EXPECT_EQ(loaded.PGCount, 3);
    EXPECT_EQ(loaded.PositionCount, 4);

    const SpreadCell &described = *loaded.Cells[0][0];
    EXPECT_EQ(described.Kind, 3);
    EXPECT_EQ(described.Angle, 45);
    EXPECT_EQ(described.PrintGroup, 2);
    EXPECT_EQ(described.PrintGroup2, 3);
    // Position texts read from the text format start with a TAB.
    EXPECT_EQ(described.PosText, QStringLiteral("\t") + spread.Cells[0][0]->PosText);
    // Text files hold 78 meaning pairs, so slot 77 matches while slots 78 and 79 come back empty.
    EXPECT_EQ(described.Descs[77], spread.Cells[0][0]->Descs[77]);
    EXPECT_EQ(described.Descs[78], CardMeaning{});
    EXPECT_EQ(described.Descs[79], CardMeaning{});
    // A numbered cell keeps its position text in the text form, with a TAB before it.
    const SpreadCell &numbered = *loaded.Cells[2][1];
    EXPECT_EQ(numbered.Kind, 2);
    EXPECT_EQ(numbered.PIndex, 2);
    EXPECT_EQ(numbered.PosText, QStringLiteral("\tlost in chunks"));
    EXPECT_EQ(loaded.Cells[5][4]->Kind, SpreadCell::kSignificator);
    // The described significator keeps index 102.
    EXPECT_EQ(loaded.Cells[1][4]->PIndex, 102);
    EXPECT_EQ(loaded.Cells[4][3]->Kind, SpreadCell::kPlace);
}

TEST_F(SpreadFile, TextFormatFindsPGCountFromTheStart)
{
    BuildSample(spread);
    TextSpreadOptions o;
    // [PGCount] is written before [CountX]; the loader still finds it, and cells still read in
    // place (p1 keeps index 1).
    o.pgCountFirst = true;
    WriteFile(Path("old.vxa"), TextSpread(spread, o));
    loaded.LoadFromFile(Path("old.vxa"));
    EXPECT_EQ(loaded.PGCount, 3);
    EXPECT_EQ(loaded.Cells[0][0]->PIndex, 1);
}

TEST_F(SpreadFile, TextFormatWithoutDesc5FailsAtItsFirstCell)
{
    BuildSample(spread);
    TextSpreadOptions o;
    // Only [Desc1] to [Desc4] are written. The load throws at the first cell and leaves loaded
    // cleared, although BuildSample filled it.
    o.withDesc5 = false;
    WriteFile(Path("old.vxa"), TextSpread(spread, o));
    BuildSample(loaded);
    EXPECT_THROW(loaded.LoadFromFile(Path("old.vxa")), VtxError);
    EXPECT_TRUE(loaded.Cells.empty());
}

TEST_F(SpreadFile, DetectFormatAndFilesThatAreNotSpreads)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        int format;
    };
    const Case cases[] = {
        {"text.vxa", "RuriZarurarar!\r\n", 1},
        {"contains.vxa", "xxRuriZarurarar!yy\r\n", 1},
        {"lf.vxa", "RuriZarurarar!\n[CountX]\n", 1},
        {"chunk.vxa", QByteArray("\x1c\0\0\0\r\nVaticinatorixArranging2!\r\n", 32), 2},
        {"other.vxa", "hello\r\nworld\r\n", 0},
        {"empty.vxa", "", 0},
    };
    for (const Case &c : cases) {
        WriteFile(Path(c.name), c.data);
        EXPECT_EQ(Spread::DetectFormat(Path(c.name)), c.format) << c.name;
    }
    // A missing file and a directory are both reported as format 0.
    EXPECT_EQ(Spread::DetectFormat(Path("missing.vxa")), 0);
    EXPECT_EQ(Spread::DetectFormat(dir.path()), 0);

    // Not a spread: a message, and the spread keeps what it had.
    BuildSample(loaded);
    // A format-0 file gives one error message with its caption, and the spread keeps its 6
    // columns.
    loaded.LoadFromFile(Path("other.vxa"));
    EXPECT_EQ(sink.Texts(),
              QStringList{QStringLiteral("Этот файл не является файлом расклада или повреждён.")});
    EXPECT_EQ(sink.entries[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(loaded.CountX, 6);

    // A first line that merely contains the magic passes detection but not the loader.
    sink.entries.clear();
    loaded.LoadFromFile(Path("contains.vxa"));
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Этот файл не является файлом расклада.")});
    EXPECT_EQ(loaded.SpreadName, QStringLiteral("Кельтский крест"));

    // A chunk file whose first chunk lacks the magic word (line 2 still has it).
    sink.entries.clear();
    // The first chunk's length is 2, so chunk 0 is just CR LF. Detection still answers 2, and the
    // loader refuses it without clearing the spread.
    WriteFile(Path("wrong.vxa"), QByteArray("\x02\0\0\0\r\nVaticinatorixArranging2!\r\n", 32));
    EXPECT_EQ(Spread::DetectFormat(Path("wrong.vxa")), 2);
    loaded.LoadFromFile(Path("wrong.vxa"));
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Этот файл не является файлом расклада.")});
    EXPECT_EQ(loaded.CountX, 6);
}

TEST_F(SpreadFile, DamagedChunkFilesEndTheLoadAndLeaveTheSpreadCleared)
{
    BuildSample(spread);
    const QList<QByteArray> good = TopChunks(spread.SaveToBytes());
    ASSERT_EQ(good.size(), 11);

    // Copies the good chunks and overwrites 4 header bytes at offset with value, as little-endian
    // int32.
    auto withHeader = [&](int offset, std::int32_t value) {
        QList<QByteArray> chunks = good;
        QByteArray v;
        PutInt32(v, value);
        chunks[1].replace(offset, 4, v);
        return JoinChunks(chunks);
    };
    struct Case
    {
        const char *what;
        QByteArray data;
    };
    // Offset 24 is the place count. 31 exceeds the 6 x 5 = 30 cells, and 2 exceeds the single
    // entry in list 7. The last case claims 0xFFFF bytes after the ten chunks and supplies none.
    const Case cases[] = {
        {"only ten chunks", JoinChunks(good.mid(0, 10))},
        {"grid wider than 200", withHeader(4, 201)},
        {"negative grid", withHeader(8, -1)},
        {"huge grid", withHeader(4, 0x7FFFFFFF)},
        {"list count larger than the grid", withHeader(24, 31)},
        {"list count larger than the list", withHeader(24, 2)},
        {"negative list count", withHeader(16, -5)},
        {"chunk longer than its data", JoinChunks(good.mid(0, 10)) + QByteArray("\xff\xff\0\0", 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectDamaged(c.data);
    }

    // A cell whose place lies outside the grid.
    QList<QByteArray> outside = good;
    QByteArray place;
    SpreadCell far(false, 0, 0, 0, kDescCount);
    far.Kind = SpreadCell::kPlace;
    far.WriteChunk(place, 6, 0);
    outside[7] = place;
    ExpectDamaged(JoinChunks(outside));

    // An exchange block that promises more records than it holds.
    QByteArray block;
    PutTextChunk("D", block);
    PutTextChunk("R", block);
    QByteArray count;
    // One million exchange records promised, while both lists inside the block are empty.
    PutInt32(count, 1000000);
    PutChunk(count, block);
    QByteArray lists;
    PutChunk({}, lists);
    PutChunk({}, lists);
    PutChunk(lists, block);
    PutChunk({}, block);
    QList<QByteArray> exchange = good;
    exchange[10] = block;
    ExpectDamaged(JoinChunks(exchange));
}

TEST_F(SpreadFile, ShortHeaderReadsAsZeros)
{
    BuildSample(spread);
    QList<QByteArray> chunks = TopChunks(spread.SaveToBytes());
    // Up to PGCount: the ToSiteName and the reserved bytes are missing.
    chunks[1] = chunks[1].left(36);
    WriteFile(Path("short.vxa"), JoinChunks(chunks));
    loaded.LoadFromFile(Path("short.vxa"));
    EXPECT_EQ(loaded.CountX, 6);
    EXPECT_EQ(loaded.PGCount, 3);
    EXPECT_TRUE(loaded.ToSiteName.isEmpty());
    EXPECT_EQ(loaded.PositionCount, 4);

    // Only DeckKind and CountX: a grid without rows and no cells read.
    chunks[1] = chunks[1].left(6);
    WriteFile(Path("short.vxa"), JoinChunks(chunks));
    loaded.LoadFromFile(Path("short.vxa"));
    EXPECT_EQ(loaded.CountX, 6);
    EXPECT_EQ(loaded.CountY, 0);
    EXPECT_EQ(loaded.PGCount, 0);
    EXPECT_EQ(loaded.PositionCount, 0);

    // An unknown deck kind reads as 0.
    chunks = TopChunks(spread.SaveToBytes());
    // Byte 0 is the low byte of DeckKind. 7 is outside the known kinds and loads as 0.
    chunks[1][0] = 7;
    WriteFile(Path("kind.vxa"), JoinChunks(chunks));
    loaded.LoadFromFile(Path("kind.vxa"));
    EXPECT_EQ(loaded.DeckKind, 0);
}

TEST_F(SpreadFile, TextFormatWithAbsurdGridIsRefused)
{
    SectionWriter w;
    w.WriteLine("RuriZarurarar!");
    // 100000 x 100000 cells is refused with the same out-of-bounds error as a damaged chunk file.
    w.WriteSection("[CountX]", "100000");
    w.WriteSection("[CountY]", "100000");
    WriteFile(Path("big.vxa"), w.Data());
    ExpectDamaged(w.Data());
}

TEST_F(SpreadFile, SavingIsAtomicAndFailuresReachTheCaller)
{
    BuildSample(spread);
    spread.SaveToFile(Path("s.vxa"));
    QByteArray before;
    ASSERT_TRUE(ReadWholeFile(Path("s.vxa"), before));
    // A target in a missing folder throws to the caller.
    EXPECT_THROW(spread.SaveToFile(Path("no/such/folder/s.vxa")), VtxError);
    // No temporary files are left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.vxa"});
    spread.SpreadName = QStringLiteral("Другое имя");
    // A second save over an existing file replaces it completely, as the reload shows.
    spread.SaveToFile(Path("s.vxa"));
    loaded.LoadFromFile(Path("s.vxa"));
    EXPECT_EQ(loaded.SpreadName, QStringLiteral("Другое имя"));
}

TEST(SpreadGrid, SetupGridFitsTheWorkArea)
{
    // Cell steps are half a card, so image width = (countX - 1) * width / 2 + width. For 39
    // columns of 30 that gives 38 * 15 + 30 = 600; for 29 rows of 46, 28 * 23 + 46 = 690.
    struct Case
    {
        int countX, countY;
        QSize area;
        int width, height, imageWidth, imageHeight;
    };
    // Width and height keep a 2:3 ratio in every case. In the third case, 59 * 12 + 24 = 732 fits
    // in 800.
    const Case cases[] = {
        // The editor's largest grid: the height limits, the width follows.
        {39, 29, QSize(1024, 738), 30, 46, 600, 690},
        // Small grid: the default 40 x 60.
        {5, 5, QSize(1024, 738), 40, 60, 120, 180},
        // Too wide only: 60 columns of 20 do not fit in 800.
        {60, 5, QSize(800, 738), 24, 36, 732, 108},
    };
    for (const Case &c : cases) {
        Spread spread;
        QImage grid;
        spread.ImMain = &grid;
        spread.Visual = true;
        spread.SetupGrid(c.countX, c.countY, c.area);
        EXPECT_EQ(spread.Width, c.width) << c.countX;
        EXPECT_EQ(spread.Height, c.height) << c.countX;
        EXPECT_EQ(grid.size(), QSize(c.imageWidth, c.imageHeight)) << c.countX;
        ASSERT_EQ(spread.Cells.size(), size_t(c.countX));
        ASSERT_EQ(spread.Cells[0].size(), size_t(c.countY));
        const SpreadCell &last = *spread.Cells[c.countX - 1][c.countY - 1];
        // The last cell starts (count - 1) half-cards from the origin.
        EXPECT_EQ(last.Left, (c.countX - 1) * (c.width / 2));
        EXPECT_EQ(last.Top, (c.countY - 1) * (c.height / 2));
        EXPECT_EQ(last.CellWidth(), c.width);
    }
}

TEST(SpreadGrid, EditorGridShowsLinesEveryHalfCardAndDrawsCellsByKind)
{
    Spread spread;
    QImage grid;
    spread.ImMain = &grid;
    spread.Visual = true;
    spread.ColorFg = 0x808080;
    // A 4 x 4 grid of 40 x 60 cards gives 3 * 20 + 40 = 100 by 3 * 30 + 60 = 150.
    spread.SetupGrid(4, 4, QSize(1024, 738));
    ASSERT_EQ(grid.size(), QSize(100, 150));
    const QColor line(128, 128, 128);
    // Grid lines every 20 pixels (half a card) in ColorFg; x = 10 lies between lines and is white.
    for (int x : {0, 20, 40, 60})
        EXPECT_EQ(grid.pixelColor(x, 5), line) << x;
    EXPECT_EQ(grid.pixelColor(10, 5), QColor(Qt::white));
    const QImage empty = grid.copy();

    MakePosition(spread, 1, 1, SpreadCell::kSignificator, 101);
    spread.RepaintCells();
    // Cell (1,1) spans x 20 to 60 and y 30 to 90, so (40,60) lies inside it and shows the
    // significator fill.
    EXPECT_EQ(grid.pixelColor(40, 60), QColor(217, 234, 247));
    spread.Cells[1][1]->Kind = SpreadCell::kEmpty;
    // Drawing a cell set back to empty restores the grid exactly as it was before.
    spread.Cells[1][1]->Draw();
    EXPECT_EQ(grid, empty);

    // A loaded spread draws the same grid.
    MakePosition(spread, 2, 2, SpreadCell::kPlace, -1);
    const QByteArray data = spread.SaveToBytes();
    Spread other;
    QImage otherGrid;
    other.ImMain = &otherGrid;
    other.Visual = true;
    other.ColorFg = 0x808080;
    // The work area must be set before LoadChunkedData, so the loaded grid gets the same card size
    // and image.
    other.WorkArea = QSize(1024, 738);
    other.LoadChunkedData(data);
    // MakePosition only changes data; repainting draws the new place into grid before the images
    // are compared.
    spread.RepaintCells();
    EXPECT_EQ(otherGrid, grid);
    other.Cells[2][2]->Kind = SpreadCell::kEmpty;
    other.Cells[2][2]->Draw();
    EXPECT_EQ(otherGrid, empty);
}

TEST(SpreadDescription, RtfWithNameMarkedDescriptionAndAuthor)
{
    Spread spread;
    // Name, description and author carry surrounding spaces and line breaks that the RTF output
    // trims.
    spread.SpreadName = QStringLiteral("  Крест \r\n");
    spread.SpreadDescription = QStringLiteral("\r\nТЕКСТ. Смысл\r\nвторая  ");
    spread.Author = QStringLiteral(" Автор ");
    const QString expected = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2"
        "\\fcharset204{\\*\\fname Times New Roman;}Times New Roman CYR;}{\\f1\\fnil MS Sans "
        "Serif;}}\\viewkind4\\uc1\\f0\\fs24\\pard\\fi540\\fs24\\qj "
        "\\pard\\qc\\i\\b\\fs24 Расклад:\\b0\\i0\\par\\pard\\qc\\ul\\b\\fs28 Крест"
        "\\b0\\ulnone\\par\\pard\\par\\pard\\fi540\\fs24 \\b Текст\\b0 . Смысл"
        "\\par\\pard\\fi540\\fs24\\qj вторая\\par\\pard\\par\\pard\\par\\pard\\fi540\\ "
        "\\fs18 © Автор\\par \\par}");
    EXPECT_EQ(spread.GetDescriptionRtf(), expected);
}

TEST_F(SpreadFile, LargestGridLoads)
{
    // kMaxGridSide by kMaxGridSide, the largest grid allowed; 199 is the last index on each side.
    spread.SetupGrid(kMaxGridSide, kMaxGridSide, kWorkArea);
    MakePosition(spread, 199, 199, SpreadCell::kDescribed, 1);
    FillTexts(*spread.Cells[199][199], QStringLiteral("last"));
    spread.SaveToFile(Path("big.vxa"));
    loaded.LoadFromFile(Path("big.vxa"));
    ASSERT_EQ(loaded.CountX, kMaxGridSide);
    EXPECT_EQ(loaded.Cells[199][199]->Descs, spread.Cells[199][199]->Descs);
    // Cells without texts still come back with kDescCount meaning slots.
    EXPECT_EQ(loaded.Cells[0][0]->Descs.size(), kDescCount);
    EXPECT_EQ(loaded.PositionCount, 1);
}

TEST_F(SpreadFile, TextFormatWriterIsReadBackWithItsFlagsPositionsAndTexts)
{
    BuildSample(spread);
    // Written by Spread's own text writer rather than the TextSpread fixture.
    WriteFile(Path("written.vxa"), spread.SaveToTextBytes());
    EXPECT_EQ(Spread::DetectFormat(Path("written.vxa")), kTextSpread);
    loaded.LoadFromFile(Path("written.vxa"));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(loaded.CountX, spread.CountX);
    ASSERT_EQ(loaded.CountY, spread.CountY);
    EXPECT_EQ(loaded.SpreadName, spread.SpreadName);
    EXPECT_EQ(loaded.Author, spread.Author);
    EXPECT_EQ(loaded.FileNameBgImage, spread.FileNameBgImage);
    EXPECT_EQ(loaded.Turned, spread.Turned);
    EXPECT_EQ(loaded.Major, spread.Major);
    EXPECT_EQ(loaded.Minor, spread.Minor);
    EXPECT_EQ(loaded.ArrangingCardsOnly, spread.ArrangingCardsOnly);
    EXPECT_TRUE(loaded.Sign);
    EXPECT_EQ(loaded.PGCount, spread.PGCount);
    EXPECT_EQ(loaded.PositionCount, 4);
    for (int col = 0; col < spread.CountX; ++col) {
        for (int row = 0; row < spread.CountY; ++row) {
            const SpreadCell &a = *spread.Cells[col][row];
            const SpreadCell &b = *loaded.Cells[col][row];
            EXPECT_EQ(b.Kind, a.Kind) << col << "," << row;
            EXPECT_EQ(b.PIndex, a.PIndex) << col << "," << row;
            // Cells up to numbered ones carry only their kind, text and index.
            if (a.Kind <= SpreadCell::kNumbered)
                continue;
            EXPECT_EQ(b.Angle, a.Angle) << col << "," << row;
            EXPECT_EQ(b.PrintGroup, a.PrintGroup) << col << "," << row;
            EXPECT_EQ(b.Descs[0], a.Descs.value(0)) << col << "," << row;
            EXPECT_EQ(b.Descs[77], a.Descs.value(77)) << col << "," << row;
            // Old files held 78 pairs: slots 78 and 79 come back empty.
            EXPECT_EQ(b.Descs[78], CardMeaning{});
        }
    }
}
