/*
 * Reads and writes a Spread in its two file formats, and builds and resets its editor grid.
 * Loading detects the format from the first lines, reads the whole file, clears the spread,
 * rebuilds the grid from the stored sizes and fills cells from the file. An exception while
 * parsing clears the spread again and is rethrown, while a buffer without the right magic is only
 * reported. The chunk format is a sequence of chunks: magic, a fixed-size header record, three
 * texts, three cell lists, the picture, an empty chunk and the exchange block, and SaveToBytes
 * writes them in the order the loader reads them. Cells lie column-major at half-cell steps, so
 * neighbours overlap, and SetupGrid resizes the editor picture ImMain to match.
 */
#include "Spread.h"

#include "DescriptionFile.h"
#include "RtfText.h"
#include "SpreadChunks.h"
#include "SpreadText.h"
#include "vtxUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace vtx {

namespace {

// Messages passed to ShowError: the first when a loaded buffer lacks its magic, the second when
// DetectFormat rejects the file.
const char *const kNotSpread = "Этот файл не является файлом расклада.";
const char *const kNotSpreadOrDamaged = "Этот файл не является файлом расклада или повреждён.";
// Longer first lines than this are no spread's.
constexpr qint64 kDetectLineLimit = 4096;

// The header record of chunk files.
struct Header
{
    // Field order follows the record WriteHeader lays out: three ints at 0, 4 and 8, the sign byte
    // at 12 padded to 16, three counts at 16, 20 and 24, four flag bytes at 28 to 31, pgCount at
    // 32, a zero int at 36 and the length-prefixed name from 40.
    std::int32_t deckKind = 0;
    std::int32_t countX = 0;
    std::int32_t countY = 0;
    bool sign = false;
    std::int32_t signCount = 0;
    std::int32_t numberedCount = 0;
    std::int32_t placeCount = 0;
    bool turned = false;
    bool major = false;
    bool minor = false;
    bool arrangingCardsOnly = false;
    std::int32_t pgCount = 0;
    QString toSiteName;
};

// An offset past the end reads as false, so a short record gives false flags rather than an
// out-of-range read.
bool ByteAt(const QByteArray &data, qsizetype offset)
{
    return offset < data.size() && data[offset] != '\0';
}

// A short record reads as if the missing bytes were zero.
Header ReadHeader(const QByteArray &data)
{
    Header h;
    h.deckKind = GetInt32(data, 0);
    h.countX = GetInt32(data, 4);
    h.countY = GetInt32(data, 8);
    h.sign = ByteAt(data, 12);
    h.signCount = GetInt32(data, 16);
    h.numberedCount = GetInt32(data, 20);
    h.placeCount = GetInt32(data, 24);
    h.turned = ByteAt(data, 28);
    h.major = ByteAt(data, 29);
    h.minor = ByteAt(data, 30);
    h.arrangingCardsOnly = ByteAt(data, 31);
    h.pgCount = GetInt32(data, 32);
    // The name is a length byte at 40 followed by that many bytes converted with FromCp1251; mid
    // clips it to what the record really holds.
    if (data.size() > 40) {
        const int length = static_cast<unsigned char>(data[40]);
        h.toSiteName = FromCp1251(data.mid(41, length));
    }
    return h;
}

QByteArray WriteHeader(const Header &h)
{
    QByteArray data;
    data.reserve(kHeaderSize);
    PutInt32(data, h.deckKind);
    PutInt32(data, h.countX);
    PutInt32(data, h.countY);
    data.append(h.sign ? '\1' : '\0');
    // Three pad bytes put signCount at offset 16, where ReadHeader expects it.
    data.append(3, '\0');
    PutInt32(data, h.signCount);
    PutInt32(data, h.numberedCount);
    PutInt32(data, h.placeCount);
    data.append(h.turned ? '\1' : '\0');
    data.append(h.major ? '\1' : '\0');
    data.append(h.minor ? '\1' : '\0');
    data.append(h.arrangingCardsOnly ? '\1' : '\0');
    PutInt32(data, h.pgCount);
    // The int at 36 is always written as zero, and ReadHeader skips it.
    PutInt32(data, 0);
    // Clipped to 255 bytes so the length fits the single byte at 40. The name field is then padded
    // to 255 bytes and the record to kHeaderSize: a 10-byte name gives 41 + 10 + 245 = 296 bytes,
    // then 28 zero bytes.
    const QByteArray name = ToCp1251(h.toSiteName).left(255);
    data.append(static_cast<char>(name.size()));
    data.append(name);
    data.append(255 - name.size(), '\0');
    data.append(kHeaderSize - data.size(), '\0');
    return data;
}

// Throws for negative sides or sides over kMaxGridSide, so a damaged file cannot ask for a huge
// grid.
void CheckGridSize(int countX, int countY)
{
    if (countX < 0 || countY < 0 || countX > kMaxGridSide || countY > kMaxGridSide)
        ThrowIndexOutOfBounds();
}

// The interpretation walks every group number up to the count.
int CheckedGroupCount(int count)
{
    if (count < 0 || count > kMaxPrintGroups)
        ThrowIndexOutOfBounds();
    return count;
}

} // namespace

Spread::Spread() = default;
Spread::~Spread() = default;

// The chunk loader relies on the nullptr result to reject entries whose stored column or row lies
// outside the grid.
SpreadCell *Spread::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= static_cast<int>(Cells.size()))
        return nullptr;
    const auto &column = Cells[col];
    if (row >= static_cast<int>(column.size()))
        return nullptr;
    return column[row].get();
}

// New cells take Visual, DeckKind and DescCount from the spread, so DeckKind must be set before
// cells are made, as LoadChunkedData does before SetupGrid.
std::unique_ptr<SpreadCell> Spread::NewCell(int col, int row) const
{
    return std::make_unique<SpreadCell>(Visual, col, row, DeckKind, DescCount);
}

void Spread::PlaceCell(SpreadCell &cell, int col, int row) const
{
    cell.SetCellWidth(Width);
    cell.SetCellHeight(Height);
    cell.FrameColor = ColorFg;
    cell.ClearColor = ClearColor;
    cell.Image = ImMain;
    // Cells step by half a cell, so neighbours overlap by half: with Width 40, column 3 starts at
    // x = 60 and reaches 100.
    cell.Left = col * Div(Width, 2);
    cell.Top = row * Div(Height, 2);
}

// PIndex 0 to 99 counts as numbered, 100 and up as a sign, and anything but -1 as a position, so a
// sign cell is counted both as a sign and as a position.
void Spread::CountPositions()
{
    NumberedCount = SignCount = PositionCount = 0;
    for (const auto &column : Cells) {
        for (const auto &cell : column) {
            if (cell->PIndex >= 0 && cell->PIndex <= 99)
                ++NumberedCount;
            if (cell->PIndex >= 100)
                ++SignCount;
            if (cell->PIndex != -1)
                ++PositionCount;
        }
    }
}

// ---- Files --------------------------------------------------------------------------------

int Spread::DetectFormat(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return kNotASpread;
    // Both magics stand in short lines; a file without line breaks is not read whole.
    const QByteArray first = file.readLine(kDetectLineLimit);
    if (first.contains(kTextMagic))
        return kTextSpread;
    // The chunk magic begins with a line break, so its first line is only that break and the magic
    // word stands in the second line. A first line cut at kDetectLineLimit has no break and leaves
    // no second line to look at.
    if (!first.endsWith('\n'))
        return kNotASpread;
    if (file.readLine(kDetectLineLimit).contains(kChunkMagicWord))
        return kChunkSpread;
    return kNotASpread;
}

void Spread::LoadFromFile(const QString &fileName)
{
    const int format = DetectFormat(fileName);
    if (format == kNotASpread) {
        ShowError(QString::fromUtf8(kNotSpreadOrDamaged));
        return;
    }
    QByteArray data;
    // An oversized file throws here, before any reading and without clearing the spread.
    if (QFileInfo(fileName).size() > kMaxSpreadFileSize)
        ThrowIndexOutOfBounds();
    if (!ReadWholeFile(fileName, data, kMaxSpreadFileSize)) {
        if (format == kChunkSpread)
            return; // a chunk file that has gone away: nothing happens
        // A text-format file that cannot be read throws with its name instead.
        throw VtxError(QStringLiteral("Cannot open file \"%1\".").arg(fileName));
    }
    if (format == kTextSpread)
        LoadTextData(data);
    else
        LoadChunkedData(data);
}

void Spread::LoadTextData(const QByteArray &data)
{
    SectionReader file(data);
    QByteArray first = file.ReadLine();
    // A buffer whose first line is not the magic is only reported; the spread keeps its cells and
    // is redrawn.
    if (first != kTextMagic) {
        ShowError(QString::fromUtf8(kNotSpread));
        RepaintCells();
        return;
    }
    // From here any exception, from conversion or a bounds check, leaves the spread cleared and
    // goes on to the caller.
    try {
        Clear();
        const int countX = SectionToInt(file.ReadSection(QStringLiteral("[CountX]")));
        const int countY = SectionToInt(file.ReadSection(QStringLiteral("[CountY]")));
        CheckGridSize(countX, countY);
        SetupGrid(countX, countY);

        SpreadDescription = file.ReadSection(QStringLiteral("[RaskladDescription]"));
        SpreadName = CapName(file.ReadSection(QStringLiteral("[RaskladName]")));
        Author = CapName(file.ReadSection(QStringLiteral("[Autor]")));
        FileNameBgImage = file.ReadSection(QStringLiteral("[FileNameBgImage]"));
        // Flags start true and are then overwritten from their sections. This format has no
        // ToSiteName section, so that name is emptied.
        Turned = Major = Minor = Sign = ArrangingCardsOnly = true;
        ToSiteName.clear();
        Sign = SectionToFlag(file.ReadSection(QStringLiteral("[Sign]")));
        Turned = SectionToFlag(file.ReadSection(QStringLiteral("[Turned]")));
        Major = SectionToFlag(file.ReadSection(QStringLiteral("[Major]")));
        Minor = SectionToFlag(file.ReadSection(QStringLiteral("[Minor]")));
        ArrangingCardsOnly =
            SectionToFlag(file.ReadSection(QStringLiteral("[Arranging_cards_only]")));

        file.Rewind();
        PGCount = CheckedGroupCount(SectionToInt(file.ReadSection(QStringLiteral("[PGCount]"))));
        // The five Desc sections are read and their contents dropped. Cells then read their own
        // sections column by column, the order SaveToTextBytes writes them.
        for (int n = 1; n <= 5; ++n)
            file.ReadSection(QStringLiteral("[Desc%1]").arg(n));

        for (int col = 0; col < CountX; ++col)
            for (int row = 0; row < CountY; ++row)
                Cells[col][row]->ReadText(file, kTextFileDescCount);
        // The counts come from the cells just read, not from the file.
        CountPositions();
    } catch (...) {
        Clear();
        RepaintCells();
        throw;
    }
    RepaintCells();
}

void Spread::LoadChunkedData(const QByteArray &data)
{
    ChunkList chunks(data);
    // Chunk 0 must hold the magic word; otherwise the problem is only reported, as in the text
    // loader.
    if (!chunks.At(0).contains(kChunkMagicWord)) {
        ShowError(QString::fromUtf8(kNotSpread));
        RepaintCells();
        return;
    }
    try {
        Clear();
        const Header h = ReadHeader(chunks.At(1));
        CheckGridSize(h.countX, h.countY);
        // No list count may exceed the number of cells: for a 3 x 2 grid, 0 to 6 entries per list
        // pass.
        const int cellCount = h.countX * h.countY;
        for (int count : {h.signCount, h.numberedCount, h.placeCount})
            if (count < 0 || count > cellCount)
                ThrowIndexOutOfBounds();
        Sign = h.sign;
        Turned = h.turned;
        Major = h.major;
        Minor = h.minor;
        ArrangingCardsOnly = h.arrangingCardsOnly;
        PGCount = CheckedGroupCount(h.pgCount);
        ToSiteName = h.toSiteName;
        // Deck kinds other than 1 and 2 fall back to 0. DeckKind is set before SetupGrid because
        // NewCell reads it.
        DeckKind = (h.deckKind == 1 || h.deckKind == 2) ? h.deckKind : 0;
        SetupGrid(h.countX, h.countY);

        SpreadName = CapName(GetTextChunk(chunks.At(2)));
        SpreadDescription = GetTextChunk(chunks.At(3));
        Author = CapName(GetTextChunk(chunks.At(4)));

        // Chunks 5, 6 and 7 hold the sign, numbered and place lists in that order. Each entry
        // builds a new cell, which learns its column and row from the entry. The cell is checked
        // against the grid, placed, framed and stored over the blank cell there. An entry for an
        // already filled place replaces the earlier one.
        const int counts[3] = {h.signCount, h.numberedCount, h.placeCount};
        for (int list = 0; list < 3; ++list) {
            ChunkList entries(chunks.At(5 + list));
            for (int k = 0; k < counts[list]; ++k) {
                auto cell = NewCell(-1, -1);
                cell->ReadChunkEntry(entries.At(k));
                const int col = cell->Col;
                const int row = cell->Row;
                if (!Cell(col, row))
                    ThrowIndexOutOfBounds();
                PlaceCell(*cell, col, row);
                cell->DrawFrame();
                cell->GrabBlank();
                Cells[col][row] = std::move(cell);
            }
        }

        const QByteArray picture = chunks.At(8);
        // An empty picture chunk leaves BgImage empty, as Clear left it.
        if (!picture.isEmpty())
            BgImage = picture;
        // Chunk 9 is fetched, but its content is not used; SaveToBytes writes it empty.
        chunks.At(9);
        const QByteArray exchange = chunks.At(10);
        // An empty chunk 10 means no exchange block, and the export data stays as Clear reset it.
        // Inside the block: chunks 0 and 1 hold the two names, 2 the count, 3 a pair of lists of
        // records and texts, and 4 is fetched without use.
        if (!exchange.isEmpty()) {
            ChunkList block(exchange);
            ExportDeckDir = GetTextChunk(block.At(0));
            ExportSpreadFile = GetTextChunk(block.At(1));
            const std::int32_t count = GetInt32(block.At(2), 0);
            if (count < 0)
                ThrowIndexOutOfBounds();
            ChunkList lists(block.At(3));
            ChunkList records(lists.At(0));
            ChunkList texts(lists.At(1));
            ExchangeRecords cards;
            ExchangeTexts cardTexts;
            for (int k = 0; k < count; ++k) {
                const QByteArray r = records.At(k);
                // Six ints at offsets 0 to 20, in the field order of ExchangeRecord.
                cards.push_back({GetInt32(r, 0), GetInt32(r, 4), GetInt32(r, 8), GetInt32(r, 12),
                                 GetInt32(r, 16), GetInt32(r, 20)});
                cardTexts.append(GetTextChunk(texts.At(k)));
            }
            block.At(4);
            ExportCount = count;
            ExportCards = std::move(cards);
            ExportTexts = std::move(cardTexts);
        }
        CountPositions();
    } catch (...) {
        Clear();
        RepaintCells();
        throw;
    }
    RepaintCells();
}

QByteArray Spread::SaveToBytes()
{
    Header h;
    // Counted with the same tests as the list loop below, so each header count equals the number
    // of entries written to its list.
    for (const auto &column : Cells) {
        for (const auto &cell : column) {
            if (cell->PIndex >= 100)
                ++h.signCount;
            if (cell->Kind == SpreadCell::kNumbered || cell->Kind == SpreadCell::kDescribed)
                ++h.numberedCount;
            if (cell->Kind == SpreadCell::kPlace)
                ++h.placeCount;
        }
    }
    // Sign is updated on the spread itself from the cells, not taken from the stored flag.
    Sign = h.signCount > 0;
    h.deckKind = DeckKind;
    h.countX = CountX;
    h.countY = CountY;
    h.sign = Sign;
    h.turned = Turned;
    h.major = Major;
    h.minor = Minor;
    h.arrangingCardsOnly = ArrangingCardsOnly;
    h.pgCount = PGCount;
    h.toSiteName = ToSiteName;

    QByteArray out;
    PutChunk(QByteArray(kChunkMagic), out);
    PutChunk(WriteHeader(h), out);
    PutTextChunk(SpreadName, out);
    PutTextChunk(SpreadDescription, out);
    PutTextChunk(Author, out);

    QByteArray lists[3];
    // A cell that meets more than one test is written to each matching list.
    for (int col = 0; col < static_cast<int>(Cells.size()); ++col) {
        for (int row = 0; row < static_cast<int>(Cells[col].size()); ++row) {
            const SpreadCell &cell = *Cells[col][row];
            if (cell.PIndex >= 100)
                cell.WriteChunk(lists[0], col, row);
            if (cell.Kind == SpreadCell::kNumbered || cell.Kind == SpreadCell::kDescribed)
                cell.WriteChunk(lists[1], col, row);
            if (cell.Kind == SpreadCell::kPlace)
                cell.WriteChunk(lists[2], col, row);
        }
    }
    for (const QByteArray &list : lists)
        PutChunk(list, out);

    PutChunk(BgImage, out);
    PutChunk({}, out);
    QByteArray exchange;
    // With no exported cards the exchange chunk stays empty, which the loader reads as no block.
    if (ExportCount > 0) {
        PutTextChunk(ExportDeckDir, exchange);
        PutTextChunk(ExportSpreadFile, exchange);
        QByteArray count;
        PutInt32(count, ExportCount);
        PutChunk(count, exchange);
        QByteArray records;
        QByteArray texts;
        for (int k = 0; k < ExportCount; ++k) {
            // When there are fewer stored records or texts than ExportCount, default records and
            // empty texts fill the gap, so the block always holds ExportCount of each.
            const ExchangeRecord r =
                k < static_cast<int>(ExportCards.size()) ? ExportCards[k] : ExchangeRecord{};
            QByteArray record;
            for (std::int32_t v :
                 {r.Position, r.Card, r.Reversed, r.Extra, r.Reserved1, r.Reserved2})
                PutInt32(record, v);
            PutChunk(record, records);
            PutTextChunk(k < ExportTexts.size() ? ExportTexts[k] : QString(), texts);
        }
        QByteArray both;
        PutChunk(records, both);
        PutChunk(texts, both);
        PutChunk(both, exchange);
        // This trailing empty chunk is the fifth entry that the loader fetches and ignores.
        PutChunk({}, exchange);
    }
    PutChunk(exchange, out);
    return out;
}

void Spread::SaveToFile(const QString &fileName)
{
    const QByteArray data = SaveToBytes();
    QString error;
    if (!WriteFileAtomic(fileName, data, &error))
        throw VtxError(error);
}

// ---- Grid ---------------------------------------------------------------------------------

QByteArray Spread::SaveToTextBytes() const
{
    const auto flag = [](bool value) {
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    };
    // The Sign section is derived from the cells, as in SaveToBytes, but here without changing the
    // spread.
    bool sign = false;
    for (const auto &column : Cells)
        for (const auto &cell : column)
            sign = sign || cell->PIndex >= 100;
    SectionWriter file;
    file.WriteLine(QString::fromLatin1(kTextMagic));
    file.WriteSection(QStringLiteral("[CountX]"), QString::number(CountX));
    file.WriteSection(QStringLiteral("[CountY]"), QString::number(CountY));
    file.WriteSection(QStringLiteral("[RaskladDescription]"), SpreadDescription);
    file.WriteSection(QStringLiteral("[RaskladName]"), SpreadName);
    file.WriteSection(QStringLiteral("[Autor]"), Author);
    file.WriteSection(QStringLiteral("[FileNameBgImage]"), FileNameBgImage);
    file.WriteSection(QStringLiteral("[Sign]"), flag(sign));
    file.WriteSection(QStringLiteral("[Turned]"), flag(Turned));
    file.WriteSection(QStringLiteral("[Major]"), flag(Major));
    file.WriteSection(QStringLiteral("[Minor]"), flag(Minor));
    file.WriteSection(QStringLiteral("[Arranging_cards_only]"), flag(ArrangingCardsOnly));
    file.WriteSection(QStringLiteral("[PGCount]"), QString::number(PGCount));
    for (int n = 1; n <= 5; ++n)
        file.WriteSection(QStringLiteral("[Desc%1]").arg(n), QString());
    for (int col = 0; col < CountX; ++col) {
        for (int row = 0; row < CountY; ++row) {
            const SpreadCell &source = *Cells[col][row];
            // Each cell is copied into a plain cell built with deck kind 0 and kTextFileDescCount
            // meanings, so the text writer sees the old layout. Meanings past that count are
            // dropped.
            SpreadCell old(false, col, row, 0, kTextFileDescCount);
            old.Kind = source.Kind;
            old.PIndex = source.PIndex;
            old.PosText = source.PosText;
            old.Angle = source.Angle;
            old.PrintGroup = source.PrintGroup;
            old.PrintGroup2 = source.PrintGroup2;
            for (int i = 0; i < kTextFileDescCount && i < int(source.Descs.size()); ++i)
                old.Descs[i] = source.Descs[i];
            old.WriteText(file);
        }
    }
    return file.Data();
}

void Spread::Clear()
{
    Cells.clear();
    CountX = CountY = 0;
    // The hover, hit and picked points are reset, since the grid they pointed into is gone.
    HoverCell = HitCell = PickedCell = QPoint(-1, -1);
    NumberedCount = SignCount = PositionCount = 0;
    Author.clear();
    SpreadName.clear();
    FileNameBgImage.clear();
    SpreadDescription.clear();
    BgImage.clear();
    Turned = false;
    Major = true;
    Minor = true;
    ClearExportData();
}

void Spread::SetupGrid(int countX, int countY)
{
    // An empty WorkArea falls back to the primary screen's available size, or 1024 x 738 when
    // there is no screen.
    QSize area = WorkArea;
    if (area.isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry().size() : QSize(1024, 738);
    }
    SetupGrid(countX, countY, area);
}

void Spread::SetupGrid(int countX, int countY, QSize workArea)
{
    CheckGridSize(countX, countY);
    Height = 60;
    Width = 40;
    CountX = countX;
    CountY = countY;
    const int h = workArea.height();
    const int w = workArea.width();
    // Starting from 40 x 60, the cell shrinks first to fit the height and then the width, each
    // time keeping 2:3 and even sizes. With a 738-high area and CountY 30: 698 < 30 x 30, so
    // Height = Div(698, 16) = 43, made even to 42, and Width = Div(42 x 40, 60) = 28.
    if (h - 40 < CountY * Div(Height, 2)) {
        Height = Div(h - 40, Div(CountY, 2) + 1);
        Height -= Height % 2;
        Width = Div(Height * 40, 60);
        Width -= Width % 2;
    }
    if (w < CountX * Div(Width, 2)) {
        Width = Div(w, Div(CountX, 2) + 1);
        Width -= Width % 2;
        Height = Div(Width * 60, 40);
        Height -= Height % 2;
    }
    // A work area too small for the grid still leaves cells that can be drawn.
    Width = qMax(Width, 2);
    Height = qMax(Height, 2);
    NumberedCount = 0;
    SignCount = 0;

    // The picture holds one half step more than there are columns and rows, because the last cell
    // reaches a half step past its start: 20 columns of width 40 need 21 x 20 = 420 pixels.
    if (ImMain) {
        *ImMain = QImage((CountX + 1) * Div(Width, 2), (CountY + 1) * Div(Height, 2),
                         QImage::Format_RGB32);
        ImMain->fill(Qt::white);
    }
    Cells.clear();
    Cells.resize(CountX);
    for (int col = 0; col < CountX; ++col) {
        Cells[col].resize(CountY);
        for (int row = 0; row < CountY; ++row) {
            auto cell = NewCell(col, row);
            PlaceCell(*cell, col, row);
            cell->DrawFrame();
            Cells[col][row] = std::move(cell);
        }
    }
    // Blanks are grabbed in a second pass, after every frame is drawn, since cells overlap by half
    // and a neighbour's frame can fall inside a cell.
    for (const auto &column : Cells)
        for (const auto &cell : column)
            cell->GrabBlank();
}

void Spread::RepaintCells()
{
    for (const auto &column : Cells)
        for (const auto &cell : column)
            if (cell->Kind != SpreadCell::kEmpty)
                cell->Draw();
}

// ---- Description ---------------------------------------------------------------------------

QString Spread::GetDescriptionRtf() const
{
    // The body is built from RTF control words: a centred italic bold heading, then the name
    // centred, bold and underlined at a larger size. An empty paragraph follows, then the
    // description with a first-line indent after MarkHeadings, two empty paragraphs and an
    // indented author line. All three texts are trimmed first.
    const QString body =
        QStringLiteral("\\pard\\qc\\i\\b\\fs24 Расклад:\\b0\\i0\\par\\pard\\qc\\ul\\b\\fs28 ") +
        TrimBlanks(SpreadName) + QStringLiteral("\\b0\\ulnone\\par") +
        QStringLiteral("\\pard\\par") + QStringLiteral("\\pard\\fi540\\fs24 ") +
        MarkHeadings(TrimBlanks(SpreadDescription)) + QStringLiteral("\\par") +
        QStringLiteral("\\pard\\par\\pard\\par") + QStringLiteral("\\pard\\fi540\\ © ") +
        TrimBlanks(Author) + QStringLiteral("\\par");
    return TextToRtf(body);
}

// ---- Exchange block -----------------------------------------------------------------------

void Spread::SetExportData(ExchangeRecords &cards, ExchangeTexts &texts, const QString &deckDir,
                           const QString &spreadFile)
{
    ExportCount = 0;
    ExportCards.clear();
    ExportTexts.clear();
    ExportDeckDir = deckDir;
    ExportSpreadFile = spreadFile;
    // Cards and texts are kept only when both are non-empty and of equal length; otherwise the
    // export stays empty, though the two names are still stored. In every case the caller's arrays
    // are emptied.
    if (!cards.empty() && static_cast<qsizetype>(cards.size()) == texts.size()) {
        ExportCount = static_cast<int>(cards.size());
        ExportCards = cards;
        ExportTexts = texts;
    }
    cards.clear();
    texts.clear();
}

void Spread::ClearExportData()
{
    ExportCards.clear();
    ExportTexts.clear();
    ExportDeckDir.clear();
    ExportSpreadFile.clear();
    ExportCount = 0;
}

} // namespace vtx
