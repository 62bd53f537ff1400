// Damaged and hostile files for the readers of spreads, one table per reader: chunk files
// (spreads and exchange files), the older text files, and position files (".vxc"). Each
// ends in the reader's message, "Index Out Of Bounds" or its conversion error (with the
// spread left cleared), or in a sound load; never in a crash, a hang or a huge allocation.
// Inputs marked "fuzz" were found by the fuzz programs in fuzz/.

#include "Spread.h"
#include "SpreadCell.h"
#include "SpreadChunks.h"
#include "SpreadFixtures.h"
#include "SpreadText.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <limits>

using namespace vtx;
using namespace spreadtest;

namespace {

// The two texts a load may show as a message instead of throwing; LoadEnd puts "message: " before
// the first one recorded, so an expected end must match it word for word.
const char *const kNotSpread = "Этот файл не является файлом расклада.";
const char *const kNotSpreadOrDamaged = "Этот файл не является файлом расклада или повреждён.";

// Frames a payload as one chunk: a four-byte length, then the bytes, so Chunk("abc") is 7 bytes;
// used to build payloads that hold chunks of their own.
QByteArray Chunk(const QByteArray &payload)
{
    QByteArray out;
    PutChunk(payload, out);
    return out;
}

// The four bytes PutInt32 writes, for overwriting a length or header field in place with
// replace(offset, 4, ...), which keeps the byte count unchanged.
QByteArray Int32(std::int32_t value)
{
    QByteArray out;
    PutInt32(out, value);
    return out;
}

// The eleven chunks of a spread: a 6 x 5 grid with every kind of cell.
QList<QByteArray> SampleChunks()
{
    // Built afresh on each call, so every case edits its own copy; the cases treat chunk 1 as the
    // header, 2 and 4 as name and author, 5 to 7 as cell lists and 10 as the exchange block.
    Spread spread;
    BuildSample(spread);
    const QByteArray data = spread.SaveToBytes();
    QList<QByteArray> chunks;
    ChunkList list(data);
    for (int i = 0; i < 11; ++i)
        chunks << list.At(i);
    return chunks;
}

QByteArray Join(const QList<QByteArray> &chunks)
{
    // Each chunk gets a fresh length from PutChunk, so a replacement of another size still gives a
    // well framed stream; this undoes the split in SampleChunks.
    QByteArray out;
    for (const QByteArray &c : chunks)
        PutChunk(c, out);
    return out;
}

// The sample with one chunk replaced.
QByteArray SampleWith(int n, const QByteArray &chunk)
{
    QList<QByteArray> chunks = SampleChunks();
    chunks[n] = chunk;
    return Join(chunks);
}

// The sample with the header's int32 at offset replaced.
QByteArray SampleWithHeaderInt(int offset, std::int32_t value)
{
    QList<QByteArray> chunks = SampleChunks();
    // The header keeps its size, so only the field's value is hostile; for example offset 32 with
    // value 79 gives the "print group count of 79" case.
    chunks[1].replace(offset, 4, Int32(value));
    return Join(chunks);
}

// The sample with entry k of cell list n (5, 6 or 7) replaced; the list keeps its count.
QByteArray SampleWithCell(int n, int k, const QByteArray &entry)
{
    QList<QByteArray> chunks = SampleChunks();
    ChunkList cells(chunks[n]);
    QByteArray list;
    // ChunkList::At throwing past the last entry is this loop's only exit; if k is not below the
    // entry count, nothing is replaced and the list is rebuilt as it was.
    for (int i = 0;; ++i) {
        QByteArray cell;
        try {
            cell = cells.At(i);
        } catch (const VtxError &) {
            break;
        }
        PutChunk(i == k ? entry : cell, list);
    }
    chunks[n] = list;
    return Join(chunks);
}

// An exchange block from its five parts.
QByteArray Exchange(std::int32_t count, const QByteArray &records, const QByteArray &texts)
{
    // The records and texts are each framed again inside the fourth chunk, so callers pass an
    // already chunked list, as in Exchange(1, Chunk(record), Chunk({})) for one record; the count
    // is written as given and need not match the records.
    QByteArray block;
    PutTextChunk("Deck", block);
    PutTextChunk("A.vxa", block);
    PutChunk(Int32(count), block);
    PutChunk(Chunk(records) + Chunk(texts), block);
    PutChunk({}, block);
    return block;
}

// A text spread of countX x countY cells of kind 0, with the given text after the
// description sections (the cells' blocks).
QByteArray TextSpread(const QString &countX, const QString &countY, const QByteArray &cells,
                      const QString &groupCount = QStringLiteral("1"))
{
    // The sections go out in the order the reader asks for them, since SectionReader only reads
    // forwards and consumes the rest once a header lies behind it; cells is appended raw after the
    // [Desc5] section.
    SectionWriter w;
    w.WriteLine("RuriZarurarar!");
    w.WriteSection("[CountX]", countX);
    w.WriteSection("[CountY]", countY);
    for (const char *s : {"[RaskladDescription]", "[RaskladName]", "[Autor]", "[FileNameBgImage]",
                          "[Sign]", "[Turned]", "[Major]", "[Minor]", "[Arranging_cards_only]"})
        w.WriteSection(s, "");
    w.WriteSection("[PGCount]", groupCount);
    for (int n = 1; n <= 5; ++n)
        w.WriteSection(QStringLiteral("[Desc%1]").arg(n), "");
    return w.Data() + cells;
}

// One cell block of the text form.
QByteArray TextCell(const QString &kind, const QString &index, const QString &angle = "0")
{
    // [GR], [GI] and [GI2] are written only for rs3 and rsSign blocks, so an angle passed with
    // another kind never reaches the file.
    SectionWriter w;
    w.WriteSection("[rs]", kind);
    w.WriteSection("[PD]", "Позиция");
    w.WriteSection("[PIndex]", index);
    if (kind == "rs3" || kind == "rsSign") {
        w.WriteSection("[GR]", angle);
        w.WriteSection("[GI]", "1");
        w.WriteSection("[GI2]", "1");
    }
    return w.Data();
}

QString WriteFile(const QString &path, const QByteArray &data)
{
    // WriteOnly truncates, so the shared path in RunCases holds only the current case's bytes; the
    // path is returned so the call can sit inside LoadEnd.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// How a load ended: "loaded", the message shown, or the error's text.
QString LoadEnd(Spread &spread, const QString &path)
{
    // The sink exists before the load so that a message shown during it is recorded; when several
    // are, only the first is compared.
    RecordingSink sink;
    try {
        spread.LoadFromFile(path);
    } catch (const VtxError &e) {
        // Every error end also checks that no cells are left, so a half-built grid cannot outlive
        // a failed load.
        EXPECT_TRUE(spread.Cells.empty()) << "the spread is cleared after an error";
        return QStringLiteral("error: ") + e.Text();
    }
    // Three ends: "error: " and the text for a thrown VtxError, "loaded" when nothing was shown,
    // else "message: " and the first message.
    return sink.entries.empty() ? QStringLiteral("loaded")
                                : QStringLiteral("message: ") + sink.entries.front().text;
}

const QString kLoaded = QStringLiteral("loaded");
const QString kOutOfBounds = QStringLiteral("error: Index Out Of Bounds");
// The conversion error of a value that is not a number.
QString NotANumber(const QString &value)
{
    // For example NotANumber("abc") is "error: 'abc' is not a valid integer value"; a missing
    // section reads as empty text, so NotANumber("") marks a number that was not there at all.
    return QStringLiteral("error: '%1' is not a valid integer value").arg(value);
}

// check, when set, runs on the spread after the load whatever its end; an empty check leaves the
// end as the only test.
struct Case
{
    const char *what;
    QByteArray file;
    QString end;
    std::function<void(const Spread &)> check;
};

void RunCases(const QTemporaryDir &dir, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one file name, which WriteFile overwrites each time.
        const QString path = WriteFile(dir.filePath("damaged.vxa"), c.file);
        Spread spread;
        spread.WorkArea = kWorkArea;
        EXPECT_EQ(LoadEnd(spread, path).toStdString(), c.end.toStdString());
        if (c.check)
            c.check(spread);
        // Whatever was loaded can be saved and read back.
        Spread again;
        // Even a spread cleared by an error must save and load again; a throw here fails the test,
        // and the two counts must survive the round trip.
        again.LoadChunkedData(spread.SaveToBytes());
        EXPECT_EQ(again.CountX, spread.CountX);
        EXPECT_EQ(again.ExportCount, spread.ExportCount);
    }
}

} // namespace

TEST(DamagedSpreadInputs, ChunkFiles)
{
    QTemporaryDir dir;
    QByteArray absurdFirst = Join(SampleChunks());
    // The first four bytes are the magic chunk's length; 2^31-1 lies far past the data, so the
    // reader must stop on bounds instead of allocating that much.
    absurdFirst.replace(0, 4, Int32(0x7FFFFFFF)); // the magic chunk's length
    QByteArray negativeInList;
    // A one-entry cell list whose entry starts with the length -100, followed by 60 zero bytes.
    PutChunk(Int32(-100) + QByteArray(60, '\0'), negativeInList);
    SpreadCell described(false, 1, 1, 0, kDescCount);
    described.Kind = SpreadCell::kDescribed;
    described.PIndex = 1;
    QByteArray whole;
    // WriteChunk puts one list entry into whole; its parts start with the fixed record, followed
    // by the cell's text chunks, and recordOnly keeps just the record.
    described.WriteChunk(whole, 1, 1);
    ChunkList parts(ChunkList(whole).At(0));
    const QByteArray recordOnly = Chunk(parts.At(0));
    QByteArray hugeIndex = parts.At(0);
    // Offset 4 of the record holds PIndex, the second int32 of the layout checked in
    // SpreadCellTest; INT32_MIN goes there and parts 1 to 5 are framed back behind it, so only the
    // index is hostile.
    hugeIndex.replace(4, 4, Int32(std::numeric_limits<std::int32_t>::min()));
    QByteArray hugeIndexCell = Chunk(hugeIndex);
    for (int i = 1; i < 6; ++i)
        PutChunk(parts.At(i), hugeIndexCell);

    // Each case names the one end allowed; print group counts at header offset 32 load at 78,
    // while 79, 2^31-1 and -1 end in Index Out Of Bounds.
    const std::vector<Case> cases = {
        {"magic chunk only", Chunk("\r\nVaticinatorixArranging2!\r\n"), kOutOfBounds, {}},
        {"magic chunk's length absurd", absurdFirst, kOutOfBounds, {}},
        {"negative length inside a cell list", SampleWith(7, negativeInList), kOutOfBounds, {}},
        {"described cell without its text chunks",
         SampleWithCell(6, 0, recordOnly),
         kOutOfBounds,
         {}},
        {"exchange count negative", SampleWith(10, Exchange(-1, {}, {})), kOutOfBounds, {}},
        {"exchange count of 2^31-1 with no records",
         SampleWith(10, Exchange(0x7FFFFFFF, {}, {})),
         kOutOfBounds,
         {}},
        // A short record reads its missing bytes as zero, like a short header.
        {"exchange record of 23 bytes",
         SampleWith(10, Exchange(1, Chunk(QByteArray(23, '\1')), Chunk({}))), kLoaded,
         [](const Spread &spread) {
             // Card reads four bytes of 0x01; Reserved2 comes out as 0x010101 because only three
             // of its four bytes lie inside the 23, and the missing high byte reads as zero, which
             // puts it at offset 20.
             ASSERT_EQ(spread.ExportCount, 1);
             EXPECT_EQ(spread.ExportCards[0].Card, 0x01010101);
             EXPECT_EQ(spread.ExportCards[0].Reserved2, 0x010101);
         }},
        {"exchange block of one byte", SampleWith(10, QByteArray(1, '\0')), kOutOfBounds, {}},
        {"empty 200 x 200 grid",
         [] {
             // The ints at offsets 4 and 8 become a 200 x 200 grid and those at 16, 20 and 24 are
             // zeroed.
             QList<QByteArray> chunks = SampleChunks();
             chunks[1].replace(4, 4, Int32(200));
             chunks[1].replace(8, 4, Int32(200));
             for (int at : {16, 20, 24})
                 chunks[1].replace(at, 4, Int32(0));
             return Join(chunks);
         }(),
         kLoaded,
         [](const Spread &spread) {
             // 40,000 is 200 x 200, and none of those cells counts as a position.
             EXPECT_EQ(spread.CountX * spread.CountY, 40000);
             EXPECT_EQ(spread.PositionCount, 0);
         }},
        {"described cell with the smallest index",
         SampleWithCell(6, 0, hugeIndexCell),
         kLoaded,
         {}},
        // The interpretation walks every group number up to the count: 2^31-1 never ends.
        {"print group count of 2^31-1", SampleWithHeaderInt(32, 0x7FFFFFFF), kOutOfBounds, {}},
        {"print group count of 79", SampleWithHeaderInt(32, 79), kOutOfBounds, {}},
        {"print group count negative", SampleWithHeaderInt(32, -1), kOutOfBounds, {}},
        // Names are kept to what a title or list shows.
        {"name and author of 100,000 letters",
         [] {
             QList<QByteArray> chunks = SampleChunks();
             // Both texts are 100,000 bytes; the check expects each cut to kMaxNameLength letters
             // while the load still ends as loaded.
             chunks[2] = QByteArray(100000, 'N');
             chunks[4] = QByteArray(100000, 'A');
             return Join(chunks);
         }(),
         kLoaded,
         [](const Spread &spread) {
             EXPECT_EQ(spread.SpreadName, QString(kMaxNameLength, 'N'));
             EXPECT_EQ(spread.Author, QString(kMaxNameLength, 'A'));
         }},
        {"print group count of 78", SampleWithHeaderInt(32, 78), kLoaded,
         [](const Spread &spread) { EXPECT_EQ(spread.PGCount, 78); }},
        {"more than a spread file may hold",
         Join(SampleChunks()) + QByteArray(kMaxSpreadFileSize, '\0'),
         kOutOfBounds,
         {}},
    };
    RunCases(dir, cases);

    // Not a spread at all.
    Spread spread;
    // 5000 bytes of 0xFF match neither form's magic, so the load shows a message instead of
    // throwing; this file skips RunCases and its round trip.
    EXPECT_EQ(LoadEnd(spread, WriteFile(dir.filePath("junk.vxa"), QByteArray(5000, '\xFF'))),
              QStringLiteral("message: ") + kNotSpreadOrDamaged);
}

TEST(DamagedSpreadInputs, TextFiles)
{
    QTemporaryDir dir;
    // Every CRLF, the one after the magic line included, becomes a bare CR; this load ends in the
    // kNotSpread message rather than a conversion error.
    QByteArray crOnly = TextSpread("1", "1", TextCell("rs2", "1"));
    crOnly.replace("\r\n", "\r");
    // Numbers are parsed strictly, so text or 2147483648 (2^31, one past the int range) ends in
    // the conversion error, and a width of 201 is past the limit the 200 x 200 grid stays within;
    // in that grid the first cell's sections are missing and read as empty text.
    const std::vector<Case> cases = {
        {"carriage returns only", crOnly, QStringLiteral("message: ") + kNotSpread, {}},
        {"grid width not a number", TextSpread("abc", "1", {}), NotANumber("abc"), {}},
        {"grid width beyond int", TextSpread("2147483648", "1", {}), NotANumber("2147483648"), {}},
        {"grid 201 wide", TextSpread("201", "1", {}), kOutOfBounds, {}},
        // The grid is set up before its cells are read: nothing of it may stay.
        {"200 x 200 grid and no cells", TextSpread("200", "200", {}), NotANumber(""), {}},
        {"index beyond int",
         TextSpread("1", "1", TextCell("rs2", "99999999999")),
         NotANumber("99999999999"),
         {}},
        {"angle not a number",
         TextSpread("1", "1", TextCell("rs3", "1", "x")),
         NotANumber("x"),
         {}},
        {"unknown kind", TextSpread("1", "1", TextCell("rs9", "-1")), kLoaded,
         [](const Spread &spread) { EXPECT_EQ(spread.Cells[0][0]->Kind, SpreadCell::kEmpty); }},
        {"print group count of 2^31-1",
         TextSpread("1", "1", TextCell("rs2", "1"), "2147483647"),
         kOutOfBounds,
         {}},
        {"print group count of 78", TextSpread("1", "1", TextCell("rs2", "1"), "78"), kLoaded,
         [](const Spread &spread) { EXPECT_EQ(spread.PGCount, 78); }},
        {"NUL bytes in the texts",
         TextSpread("1", "1", TextCell("rs2", "1")).replace("Позиция", QByteArray(40, '\0')),
         kLoaded,
         {}},
    };
    RunCases(dir, cases);
}

TEST(DamagedSpreadInputs, FormatDetectionReadsOnlyShortLines)
{
    QTemporaryDir dir;
    struct Detect
    {
        const char *what;
        QByteArray bytes;
        int format;
    };
    // One mebibyte (2^20 bytes) with no line break; a magic placed after it must not be found.
    const QByteArray longLine(1 << 20, 'x');
    // In the last case the four length bytes form the first line, ended by the CR LF that opens
    // the magic chunk, so the magic stands on the second line.
    const Detect cases[] = {
        {"text magic in a short first line", "RuriZarurarar!\r\n", kTextSpread},
        {"text magic after a megabyte without line breaks", longLine + "RuriZarurarar!\r\n",
         kNotASpread},
        {"chunk magic after a megabyte-long first line",
         longLine + "\r\nVaticinatorixArranging2!\r\n", kNotASpread},
        {"chunk magic in the second line",
         QByteArray("\x10\0\0\0", 4) + "\r\nVaticinatorixArranging2!\r\n", kChunkSpread},
    };
    for (const Detect &c : cases) {
        const QString path = dir.filePath("detect.vxa");
        // Each case rewrites the same file before DetectFormat reads it.
        ASSERT_TRUE(WriteFileAtomic(path, c.bytes));
        EXPECT_EQ(Spread::DetectFormat(path), c.format) << c.what;
    }
}

TEST(DamagedSpreadInputs, PositionFiles)
{
    QTemporaryDir dir;
    // A sound file saved by SaveDescFile with text only in pair 5; its bytes are the base the
    // damaged cases change.
    PositionMeanings descs(kDescCount);
    descs[5] = {"Прямое", "Обратное"};
    SaveDescFile(dir.filePath("sound.vxc"), descs);
    QFile soundFile(dir.filePath("sound.vxc"));
    ASSERT_TRUE(soundFile.open(QIODevice::ReadOnly));
    const QByteArray sound = soundFile.readAll();

    struct VxcCase
    {
        const char *what;
        QByteArray file; // null: a folder stands where the file should be
        QString end;     // "loaded" or the error's text
        std::function<void(const PositionMeanings &)> check;
    };
    QByteArray unclosed = sound;
    // The last "[ND5]" closes pair 5's upright text; renamed to "[ND6]", it leaves that section
    // without a closing line, so it runs to the end of the file and read[5].Normal only starts
    // with the text.
    unclosed.replace(unclosed.lastIndexOf("[ND5]"), 5, "[ND6]");
    // An empty file or binary junk has no number where the index belongs, so both end in the
    // conversion error of an empty value; a file cut in half still loads with all kDescCount
    // pairs.
    const VxcCase cases[] = {
        {"empty file", QByteArray(""), NotANumber(""), {}},
        {"binary junk", QByteArray(3000, '\x80'), NotANumber(""), {}},
        {"an upright text never closed", unclosed, kLoaded,
         [](const PositionMeanings &read) {
             ASSERT_EQ(read.size(), kDescCount);
             EXPECT_TRUE(read[5].Normal.startsWith(QString::fromUtf8("Прямое")));
         }},
        {"cut in the middle", sound.left(sound.size() / 2), kLoaded,
         [](const PositionMeanings &read) { EXPECT_EQ(read.size(), kDescCount); }},
        {"a folder instead of the file", QByteArray(), QString(), {}},
    };
    int i = 0;
    for (const VxcCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own name, so the folder made for one case cannot stand in the way of
        // another case's file.
        const QString path = dir.filePath(QStringLiteral("case%1.vxc").arg(i++));
        if (c.file.isNull())
            QDir().mkpath(path);
        else
            WriteFile(path, c.file);
        QString end = kLoaded;
        PositionMeanings read;
        try {
            read = LoadDescFile(path);
        } catch (const VtxError &e) {
            end = QStringLiteral("error: ") + e.Text();
        }
        // For the folder only the kind of end is checked, since this test fixes no error text for
        // it.
        if (c.file.isNull()) {
            EXPECT_TRUE(end.startsWith("error: ")) << end.toStdString();
            continue;
        }
        EXPECT_EQ(end.toStdString(), c.end.toStdString());
        if (c.check)
            c.check(read);
    }
}
