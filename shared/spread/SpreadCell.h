#pragma once
// One cell of a spread's half-card grid: empty, a card place, a numbered or described
// position or a significator, with its texts; it reads and writes itself in the chunk and
// text forms of spread files and in position files (".vxc"), and draws itself on the
// editor grid.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

namespace vtx {

class SectionReader;
class SectionWriter;

// Meanings of one card in one position.
struct CardMeaning
{
    QString Normal; // upright
    QString Turned; // reversed

    bool operator==(const CardMeaning &) const = default;
};

// Per-card meanings of a position, one per card slot (0..77 the cards, 78 the 79th
// arcanum, 79 the blank card). Implicitly shared.
using PositionMeanings = QList<CardMeaning>;

// Slots per position in the files this system writes.
inline constexpr int kDescCount = 80;
// Slots per position read from text spread files.
inline constexpr int kTextFileDescCount = 78;

// Colours are kept as 0x00BBGGRR values, as stored with the spread.
QColor ColorFromValue(int value);

// Label of a position: the index for 0..99, "S" + (index - 100) from 100 on, nothing for
// a negative index.
QString PositionLabel(int index);

class SpreadCell
{
public:
    // Kinds (Kind field).
    enum : int {
        kEmpty = 0,
        kPlace = 1,
        kNumbered = 2,
        kDescribed = 3,
        kPicked = 4,
        kSignificator = 5
    };
    // Size of the record that starts a cell's chunk.
    static constexpr int kRecordSize = 56;

    SpreadCell(bool visual, int col, int row, int deckKind, int descCount);

    int Col;
    int Row;
    int Kind = kEmpty;
    int PIndex = -1;
    QString PosText;
    int Angle = 0;
    int PrintGroup = 1;
    int PrintGroup2 = 1;
    PositionMeanings Descs;
    int DeckKind;

    int Left = 0;
    int Top = 0;
    int FrameColor = 0;
    int ClearColor = 0xFFFFFF;
    int FillColor = 16247513;
    int PenColor = 0;
    int PlaceFontColor = 16247513;
    int NumberFontColor = 255;
    int DescribedFontColor = 32768;
    // The editor grid the cell draws on (not owned).
    QImage *Image = nullptr;

    int LayoutLeft = 0;
    int LayoutTop = 0;
    int LayoutWidth = 0;
    int LayoutHeight = 0;

    bool Visual() const { return m_visual; }
    int DescCount() const { return m_descCount; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    // Both resize the cell's bitmaps.
    void SetCellWidth(int width);
    void SetCellHeight(int height);
    const QImage &BoxImage() const { return m_box; }
    const QImage &BlankImage() const { return m_blank; }

    // Text form: one position block, pairCount per-card pairs.
    void ReadText(SectionReader &file, int pairCount);
    void WriteText(SectionWriter &file) const;

    // Chunk form: appends this cell, placed at (col, row), as one chunk to target.
    void WriteChunk(QByteArray &target, int col, int row) const;
    // Reads the n-th entry of a list; Col and Row come from the record.
    void ReadChunk(const QByteArray &list, int n);
    // The same from an entry's payload.
    void ReadChunkEntry(const QByteArray &entry);

    // Editor grid drawing; without Visual or Image these do nothing.
    void Draw();
    void DrawFrame();
    void GrabBlank();
    void Highlight(int tool);
    void Unhighlight(int tool);
    // The change a tool makes to the kind; true when the kind changed. The cell is redrawn.
    bool ApplyTool(int tool);
    // Moving in the editor: the two cells exchange their grid points, origins and the grid
    // pictures kept under them. Neither is redrawn.
    void ExchangePlaces(SpreadCell &other);
    // A removed position keeps none of its texts.
    void ForgetDescription();

private:
    void ResizeImages();
    void DrawBox(int penColor, int fillColor, int penWidth, int numberColor);
    bool CanDraw() const;

    bool m_visual;
    int m_descCount;
    int m_cellWidth = 20;
    int m_cellHeight = 30;
    QImage m_box;
    QImage m_blank;
    QImage m_under;
};

// Position files (".vxc"): one position block with all slots, written by a detached cell of
// kind 3. SaveDescFile is atomic and throws VtxError when the file cannot be written;
// LoadDescFile returns the meanings read (missing sections give empty texts) and throws on
// a non-numeric index or a file that cannot be read.
void SaveDescFile(const QString &path, const PositionMeanings &descs);
PositionMeanings LoadDescFile(const QString &path);

} // namespace vtx
