/*
 * Implements one cell of the spread grid. It converts the cell's kind between the in-memory kinds,
 * the chunk record codes and the [rs] names, and reads and writes its fields and per-card texts in
 * both the sectioned text form and the nested chunk form. It also draws the cell on a shared
 * editor image through three private bitmaps. m_box is the scratch bitmap DrawBox composes before
 * copying it to Left, Top; m_blank is the grid picture GrabBlank keeps for an empty cell; m_under
 * is the picture Highlight saves and Unhighlight puts back. Only described cells and significators
 * read their angle, print groups and texts back, and the position-file helpers reuse the text form
 * through a detached non-visual cell.
 */
#include "SpreadCell.h"

#include "DescriptionFile.h"
#include "SpreadChunks.h"
#include "SpreadText.h"
#include "vtxUtils.h"

#include <QFont>
#include <QPainter>

#include <utility>

namespace vtx {

namespace {

// Chunk codes of the kinds; a picked cell is stored as empty.
int ChunkCodeOfKind(int kind)
{
    // Kinds 1 to 3 keep their value, a significator (5) is stored as 4, and empty, picked (4) or
    // any other value is stored as 0.
    switch (kind) {
    case SpreadCell::kPlace:
    case SpreadCell::kNumbered:
    case SpreadCell::kDescribed:
        return kind;
    case SpreadCell::kSignificator:
        return 4;
    default:
        return 0;
    }
}

int KindOfChunkCode(int code)
{
    // The reverse of ChunkCodeOfKind: codes 1 to 3 are the same kinds, 4 is a significator, and
    // every other code, including the 0 a picked cell gets, reads as an empty cell.
    switch (code) {
    case 1:
    case 2:
    case 3:
        return code;
    case 4:
        return SpreadCell::kSignificator;
    default:
        return SpreadCell::kEmpty;
    }
}

// A picked or unknown kind gets no name here, and WriteText handles that case on its own.
QString KindText(int kind)
{
    switch (kind) {
    case SpreadCell::kEmpty:
        return QStringLiteral("rs0");
    case SpreadCell::kPlace:
        return QStringLiteral("rs1");
    case SpreadCell::kNumbered:
        return QStringLiteral("rs2");
    case SpreadCell::kDescribed:
        return QStringLiteral("rs3");
    case SpreadCell::kSignificator:
        return QStringLiteral("rsSign");
    default:
        return {};
    }
}

// Cells start with the same empty meanings; a grid of thousands of cells shares one list
// until a cell gets texts of its own.
PositionMeanings EmptyDescs(int count)
{
    static const PositionMeanings standard(kDescCount);
    // Only the standard count returns the static list, so all cells built with kDescCount slots
    // share it until one writes to its copy; a negative count gives an empty list.
    if (count == kDescCount)
        return standard;
    return PositionMeanings(qMax(count, 0));
}

} // namespace

QColor ColorFromValue(int value)
{
    // The low byte is red, the next green and the third blue; the top byte is ignored, so 255
    // gives pure red and 0 gives black.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString PositionLabel(int index)
{
    if (index < 0)
        return {};
    // For example 7 gives "7", 100 gives "S0" and 105 gives "S5".
    if (index < 100)
        return QString::number(index);
    return QStringLiteral("S") + QString::number(index - 100);
}

// A negative slot count is stored as 0, so the loops over m_descCount in the write and chunk-read
// paths do nothing.
SpreadCell::SpreadCell(bool visual, int col, int row, int deckKind, int descCount)
    : Col(col)
    , Row(row)
    , Descs(EmptyDescs(descCount))
    , DeckKind(deckKind)
    , m_visual(visual)
    , m_descCount(descCount > 0 ? descCount : 0)
{
    // A visual cell gets its three bitmaps at the default 20 by 30 size before any drawing.
    ResizeImages();
}

void SpreadCell::SetCellWidth(int width)
{
    m_cellWidth = width;
    ResizeImages();
}

void SpreadCell::SetCellHeight(int height)
{
    m_cellHeight = height;
    ResizeImages();
}

void SpreadCell::ResizeImages()
{
    // Non-visual cells, such as the detached ones used for position files, never get bitmaps.
    if (!m_visual)
        return;
    // Negative sizes are treated as 0.
    const QSize size(qMax(0, m_cellWidth), qMax(0, m_cellHeight));
    for (QImage *image : {&m_box, &m_blank, &m_under}) {
        // A bitmap is replaced only when its size changes; the new one starts white, so a resize
        // also drops the grid pictures saved in m_blank and m_under.
        if (image->size() == size)
            continue;
        *image = QImage(size, QImage::Format_RGB32);
        image->fill(Qt::white);
    }
}

// ---- Text form ----------------------------------------------------------------------------

void SpreadCell::ReadText(SectionReader &file, int pairCount)
{
    const QString kind = file.ReadSection(QStringLiteral("[rs]"));
    // A kind name outside this list leaves Kind as it was.
    if (kind == QLatin1String("rs0"))
        Kind = kEmpty;
    else if (kind == QLatin1String("rs1"))
        Kind = kPlace;
    else if (kind == QLatin1String("rs2"))
        Kind = kNumbered;
    else if (kind == QLatin1String("rs3"))
        Kind = kDescribed;
    else if (kind == QLatin1String("rsSign"))
        Kind = kSignificator;
    // The position text is trimmed and stored with a leading tab; WriteText writes PosText
    // unchanged, so the tab goes back into the file.
    PosText = QStringLiteral("\t") + TrimBlanks(file.ReadSection(QStringLiteral("[PD]")));
    PIndex = SectionToInt(file.ReadSection(QStringLiteral("[PIndex]")));
    // Only described cells and significators carry the rest of the block; every other kind stops
    // after the index and keeps its angle, groups and texts.
    if (Kind != kDescribed && Kind != kSignificator)
        return;
    Angle = SectionToInt(file.ReadSection(QStringLiteral("[GR]")));
    PrintGroup = SectionToInt(file.ReadSection(QStringLiteral("[GI]")));
    PrintGroup2 = SectionToInt(file.ReadSection(QStringLiteral("[GI2]")));
    // The five [Dop] sections are read and their values dropped, which moves the reader on to the
    // pairs.
    for (int n = 1; n <= 5; ++n)
        file.ReadSection(QStringLiteral("[Dop%1]").arg(n));
    // All pairCount pairs are read even when Descs is shorter, but only the first Descs.size() are
    // kept; with 78 pairs from a text spread file and 80 slots, slots 78 and 79 keep their earlier
    // texts.
    for (int i = 0; i < pairCount; ++i) {
        const QString normal = file.ReadSection(QStringLiteral("[ND%1]").arg(i));
        const QString turned = file.ReadSection(QStringLiteral("[TD%1]").arg(i));
        if (i < Descs.size())
            Descs[i] = {normal, turned};
    }
}

void SpreadCell::WriteText(SectionWriter &file) const
{
    // KindText has no name for a picked cell, so the [rs] tag is written twice as plain lines in
    // place of a section with a value.
    if (Kind == kPicked) {
        file.WriteLine(QStringLiteral("[rs]"));
        file.WriteLine(QStringLiteral("[rs]"));
    } else {
        file.WriteSection(QStringLiteral("[rs]"), KindText(Kind));
    }
    file.WriteSection(QStringLiteral("[PD]"), PosText);
    file.WriteSection(QStringLiteral("[PIndex]"), QString::number(PIndex));
    // Empty, place and numbered cells end after the index; described, picked and significator
    // cells also write the angle, both groups, five empty [Dop] sections and the pairs.
    if (Kind <= kNumbered)
        return;
    file.WriteSection(QStringLiteral("[GR]"), QString::number(Angle));
    file.WriteSection(QStringLiteral("[GI]"), QString::number(PrintGroup));
    file.WriteSection(QStringLiteral("[GI2]"), QString::number(PrintGroup2));
    for (int n = 1; n <= 5; ++n)
        file.WriteSection(QStringLiteral("[Dop%1]").arg(n), QString());
    // Exactly m_descCount pairs are written; slots missing from Descs go out as empty texts, so
    // the block keeps a fixed shape.
    for (int i = 0; i < m_descCount; ++i) {
        const CardMeaning desc = i < Descs.size() ? Descs[i] : CardMeaning{};
        file.WriteSection(QStringLiteral("[ND%1]").arg(i), desc.Normal);
        file.WriteSection(QStringLiteral("[TD%1]").arg(i), desc.Turned);
    }
}

// ---- Chunk form ---------------------------------------------------------------------------

void SpreadCell::WriteChunk(QByteArray &target, int col, int row) const
{
    QByteArray record;
    // The seven 32-bit fields fill 28 bytes, and the rest of the 56-byte record is padded with
    // zero bytes.
    record.reserve(kRecordSize);
    PutInt32(record, ChunkCodeOfKind(Kind));
    PutInt32(record, PIndex);
    PutInt32(record, Angle);
    // The col and row arguments are written rather than Col and Row.
    PutInt32(record, col);
    PutInt32(record, row);
    PutInt32(record, PrintGroup);
    PutInt32(record, PrintGroup2);
    record.append(kRecordSize - record.size(), '\0');

    // Picked cells count here too, so their texts are written even though their record code is 0
    // and ReadChunkEntry skips texts for that code.
    const bool texts = Kind >= kDescribed;
    QByteArray entry;
    PutChunk(record, entry);
    // The entry holds, in this order, the record, the position text, the list of upright texts,
    // the list of reversed texts and two empty chunks; ReadChunkEntry reads them back by number.
    PutTextChunk(texts ? PosText : QString(), entry);
    QByteArray normals;
    QByteArray turneds;
    if (texts) {
        for (int i = 0; i < m_descCount; ++i) {
            const CardMeaning desc = i < Descs.size() ? Descs[i] : CardMeaning{};
            PutTextChunk(desc.Normal, normals);
            PutTextChunk(desc.Turned, turneds);
        }
    }
    PutChunk(normals, entry);
    PutChunk(turneds, entry);
    PutChunk({}, entry);
    PutChunk({}, entry);
    // The whole entry is appended to target as one chunk, so a list of cells is a chunk sequence
    // that ReadChunk indexes with n.
    PutChunk(entry, target);
}

void SpreadCell::ReadChunk(const QByteArray &list, int n)
{
    // The n-th entry is cut out of the list first, and a list that ends before it throws.
    ReadChunkEntry(GetChunk(list, n));
}

void SpreadCell::ReadChunkEntry(const QByteArray &entry)
{
    ChunkList parts(entry);
    // A short record reads as if the missing bytes were zero.
    const QByteArray record = parts.At(0);
    // Offsets 0 to 24 follow the field order WriteChunk used; the padding after byte 28 is never
    // read.
    Kind = KindOfChunkCode(GetInt32(record, 0));
    PIndex = GetInt32(record, 4);
    Angle = GetInt32(record, 8);
    // Col and Row are overwritten from the record, whereas WriteChunk takes them as arguments.
    Col = GetInt32(record, 12);
    Row = GetInt32(record, 16);
    PrintGroup = GetInt32(record, 20);
    PrintGroup2 = GetInt32(record, 24);
    // For every other kind, PosText and Descs are left as they were.
    if (Kind != kDescribed && Kind != kSignificator)
        return;
    PosText = GetTextChunk(parts.At(1));
    ChunkList normals(parts.At(2));
    ChunkList turneds(parts.At(3));
    // Each of the m_descCount slots needs a chunk in both lists, and ChunkList::At throws if a
    // list is shorter.
    for (int i = 0; i < m_descCount; ++i) {
        Descs[i].Normal = GetTextChunk(normals.At(i));
        Descs[i].Turned = GetTextChunk(turneds.At(i));
    }
}

// ---- Editor grid --------------------------------------------------------------------------

bool SpreadCell::CanDraw() const
{
    // Every drawing method returns early unless the cell is visual, the grid image is set and not
    // null, and both cell sizes are positive.
    return m_visual && Image && !Image->isNull() && m_cellWidth > 0 && m_cellHeight > 0;
}

// Callers check CanDraw first, because DrawBox itself does not.
void SpreadCell::DrawBox(int penColor, int fillColor, int penWidth, int numberColor)
{
    // A pen of width p centred on the box edge covers p / 2 pixels inside the bitmap.
    const int edge = qMax(1, penWidth / 2);
    // The whole bitmap is filled with the pen colour and the inner rectangle with the fill colour,
    // so the border is edge pixels wide: 3 for a pen of 6, 6 for 12 and 1 for 2.
    m_box.fill(ColorFromValue(penColor));
    QPainter painter(&m_box);
    painter.fillRect(QRect(edge, edge, m_cellWidth - 2 * edge, m_cellHeight - 2 * edge),
                     ColorFromValue(fillColor));
    // The label is a fifth of the cell height in points: a 30-pixel cell gives 6 points, drawn at
    // Round(6 * 96 / 72) = 8 pixels; a cell under 5 pixels high gets no label.
    const int points = m_cellHeight / 5;
    const QString label = PositionLabel(PIndex);
    if (!label.isEmpty() && points > 0) {
        QFont font(QStringLiteral("Times New Roman"));
        // Points at the 96 pixels per inch of the grid.
        font.setPixelSize(qMax(1, Round(points * 96.0 / 72.0)));
        painter.setFont(font);
        painter.setPen(ColorFromValue(numberColor));
        // The text rectangle is four times the cell size, so only the bitmap's own edges clip the
        // label.
        painter.drawText(QRect(penWidth, penWidth / 2, m_cellWidth * 4, m_cellHeight * 4),
                         Qt::AlignLeft | Qt::AlignTop, label);
    }
    // The painter on m_box is ended before m_box is copied onto the grid image at Left, Top.
    painter.end();
    QPainter grid(Image);
    grid.drawImage(Left, Top, m_box);
}

void SpreadCell::Draw()
{
    if (!CanDraw())
        return;
    // An empty cell is restored from the grid picture saved by GrabBlank instead of getting a box.
    switch (Kind) {
    case kEmpty: {
        QPainter grid(Image);
        grid.drawImage(Left, Top, m_blank);
        break;
    }
    case kPlace:
        DrawBox(PenColor, FillColor, 6, PlaceFontColor);
        break;
    case kNumbered:
    case kSignificator:
        DrawBox(PenColor, FillColor, 6, NumberFontColor);
        break;
    case kDescribed:
        DrawBox(PenColor, FillColor, 6, DescribedFontColor);
        break;
    case kPicked:
        // A picked cell is drawn with a red border (255) and a black label (0).
        DrawBox(255, FillColor, 6, 0);
        break;
    default:
        break;
    }
}

void SpreadCell::DrawFrame()
{
    if (!CanDraw())
        return;
    QPainter grid(Image);
    grid.setPen(QPen(ColorFromValue(FrameColor), 1));
    grid.setBrush(Qt::NoBrush);
    grid.drawRect(Left, Top, m_cellWidth - 1, m_cellHeight - 1);
}

void SpreadCell::GrabBlank()
{
    if (!CanDraw())
        return;
    // This copy of the grid under the cell is what Draw puts back for an empty cell.
    m_blank = Image->copy(Left, Top, m_cellWidth, m_cellHeight);
}

void SpreadCell::Highlight(int tool)
{
    if (!CanDraw())
        return;
    // The grid under the cell is saved before any box is drawn, so Unhighlight can put it back.
    m_under = Image->copy(Left, Top, m_cellWidth, m_cellHeight);
    // With tool 4 a thin box is drawn first, and the switch below then draws over it for every
    // kind except picked.
    if (tool == 4)
        DrawBox(PenColor, FillColor, 2, PlaceFontColor);
    switch (Kind) {
    case kEmpty:
        // A hovered empty cell gets a thin border, while the other kinds widen from the pen of 6
        // used by Draw to 12.
        DrawBox(PenColor, FillColor, 2, PlaceFontColor);
        break;
    case kPlace:
        DrawBox(PenColor, FillColor, 12, PlaceFontColor);
        break;
    case kNumbered:
    case kSignificator:
        DrawBox(PenColor, FillColor, 12, NumberFontColor);
        break;
    case kDescribed:
        DrawBox(PenColor, FillColor, 12, DescribedFontColor);
        break;
    default:
        break;
    }
}

void SpreadCell::Unhighlight(int tool)
{
    // Only tools 1 to 6 put the saved picture back.
    if (!CanDraw() || tool < 1 || tool > 6)
        return;
    QPainter grid(Image);
    grid.drawImage(Left, Top, m_under);
}

bool SpreadCell::ApplyTool(int tool)
{
    if (tool < 1 || tool > 6)
        return false;
    // Rows: current kind 0..5; columns: tools 1..6; -1 keeps the kind.
    static const int kNext[6][6] = {
        {1, 1, 1, 0, 1, 1},      // empty
        {-1, 2, -1, 0, 5, -1},   // place
        {3, 3, 3, 0, 3, 3},      // numbered
        {-1, -1, -1, 0, -1, -1}, // described
        {4, 4, 4, 0, 4, 4},      // picked
        {3, 3, 3, 0, 3, 3},      // significator
    };
    bool changed = false;
    // A kind outside 0 to 5 is never changed.
    if (Kind >= 0 && Kind <= 5) {
        // A place (1) with tool 2 becomes numbered (2) and with tool 5 a significator (5). Tool 4
        // makes every kind empty. A described cell keeps its kind for every other tool.
        const int next = kNext[Kind][tool - 1];
        if (next >= 0 && next != Kind) {
            Kind = next;
            changed = true;
        }
    }
    // The cell is redrawn even when its kind stayed the same.
    Draw();
    return changed;
}

void SpreadCell::ExchangePlaces(SpreadCell &other)
{
    // Only the grid placement and the two saved grid pictures move; kind, index, texts and layout
    // fields stay with each object.
    std::swap(Col, other.Col);
    std::swap(Row, other.Row);
    std::swap(Left, other.Left);
    std::swap(Top, other.Top);
    // Edge cells see other frame lines under them than inner ones.
    std::swap(m_blank, other.m_blank);
    std::swap(m_under, other.m_under);
}

void SpreadCell::ForgetDescription()
{
    PosText.clear();
    Angle = 0;
    PrintGroup = 1;
    PrintGroup2 = 1;
    // Kind and PIndex are left untouched, and Descs goes back to the shared empty list for the
    // cell's slot count.
    Descs = EmptyDescs(m_descCount);
}

// ---- Position files -----------------------------------------------------------------------

void SaveDescFile(const QString &path, const PositionMeanings &descs)
{
    // A detached non-visual cell with all kDescCount slots is set to described, so WriteText
    // writes the angle, both groups and all pairs.
    SpreadCell cell(false, -1, -1, 0, kDescCount);
    cell.Kind = SpreadCell::kDescribed;
    // Meanings past kDescCount are ignored, and a shorter list leaves the remaining slots empty.
    for (int i = 0; i < kDescCount && i < descs.size(); ++i)
        cell.Descs[i] = descs[i];
    SectionWriter writer;
    cell.WriteText(writer);
    QString error;
    // The error text filled in by WriteFileAtomic becomes the message of the thrown VtxError.
    if (!WriteFileAtomic(path, writer.Data(), &error))
        throw VtxError(error);
}

PositionMeanings LoadDescFile(const QString &path)
{
    SectionReader reader;
    if (!reader.Open(path))
        throw VtxError(QStringLiteral("Cannot open file \"%1\".").arg(path));
    SpreadCell cell(false, -1, -1, 0, kDescCount);
    // The kind comes from the file: if it is neither described nor significator, ReadText stops
    // early and the returned meanings are all empty.
    cell.ReadText(reader, kDescCount);
    return cell.Descs;
}

} // namespace vtx
