#pragma once
// One spread in memory: the half-card grid of cells, the spread's texts and flags, an
// embedded picture and the optional exchange block of a finished reading; its two file
// formats, the editor grid, the layout on the reading table and the sketch picture.

#include "SpreadCell.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vtx {

// One card of a finished reading in an exchange block (24 bytes in files).
struct ExchangeRecord
{
    std::int32_t Position = 0; // 0-based, in the reading table's order
    std::int32_t Card = 0;     // stored card numbering
    std::int32_t Reversed = 0; // 1 when the card lies reversed
    std::int32_t Extra = -1;   // -1 the position's own card, 0..2 its extra cards
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 0;

    bool operator==(const ExchangeRecord &) const = default;
};
using ExchangeRecords = std::vector<ExchangeRecord>;
using ExchangeTexts = QStringList;

// One laid-out position handed to the reading table.
struct LaidPosition
{
    PositionMeanings Descs;
    int CardWidth = 0;
    int CardHeight = 0;
    int Left = 0;
    int Top = 0;
    int OrderIndex = 0;
    QString PosText;
    int PrintGroup = 0;
    QString Label;
    int Angle = 0;
};

// Cells[col][row].
using CellGrid = std::vector<std::vector<std::unique_ptr<SpreadCell>>>;

// File formats reported by DetectFormat.
enum SpreadFormat : int { kNotASpread = 0, kTextSpread = 1, kChunkSpread = 2 };

// Grids larger than this in either direction are refused as damaged.
inline constexpr int kMaxGridSide = 200;
// Print groups: one per card at most. A file claiming more is damaged (0 comes from short
// header records and prints no group).
inline constexpr int kMaxPrintGroups = 78;
// Spread and exchange files larger than this are refused before they are read: the biggest
// real ones (every position with texts for all 78 cards and a background picture) hold a
// few megabytes.
inline constexpr qint64 kMaxSpreadFileSize = qint64(16) << 20;
// Layout stops shrinking at these half sizes (grid steps with spacing): a card of 9 x 13.
inline constexpr int kMinLayoutHalfWidth = 5;
inline constexpr int kMinLayoutHalfHeight = 7;

inline const char *const kChunkMagic = "\r\nVaticinatorixArranging2!\r\n";
inline const char *const kChunkMagicWord = "VaticinatorixArranging2!";
inline const char *const kTextMagic = "RuriZarurarar!";
inline const int kHeaderSize = 324;

class Spread
{
public:
    Spread();
    ~Spread();
    Spread(const Spread &) = delete;
    Spread &operator=(const Spread &) = delete;

    // Properties.
    int ClearColor = 16777215;
    int ColorBg = 8421504;
    int ColorFg = 0;
    int CountX = 0;
    int CountY = 0;
    int Height = 30;
    int Width = 20;
    QImage *ImMain = nullptr; // the editor grid picture (not owned)
    std::function<void()> OnChanged;
    // Screen work area SetupGrid fits the grid into; empty = the primary screen's.
    QSize WorkArea;

    CellGrid Cells;
    QString SpreadName;
    QString SpreadDescription;
    QString Author;
    QString FileNameBgImage;
    QString ToSiteName;
    bool Turned = false;
    bool Major = true;
    bool Minor = true;
    bool Sign = false;
    bool ArrangingCardsOnly = false;
    int PGCount = 1;
    int DeckKind = 0;
    int DescCount = kDescCount;
    bool Visual = false;
    QByteArray BgImage; // JPEG data, kept unchanged
    int NumberedCount = 0;
    int SignCount = 0;
    int PositionCount = 0;

    // Exchange block.
    QString ExportDeckDir;
    QString ExportSpreadFile;
    int ExportCount = 0;
    ExchangeRecords ExportCards;
    ExchangeTexts ExportTexts;

    // Editor state.
    int ToolMode = 0;
    QPoint HoverCell{-1, -1};
    QPoint HitCell{-1, -1};
    QPoint PickedCell{-1, -1};
    int PickedKind = 0;
    // Opens the position description editor; 0 when accepted (the in/out arguments then
    // hold the edited values), -1 when cancelled.
    std::function<int(int index, bool turned, bool major, int deckKind, int descCount, int &angle,
                      int &printGroup, int pgCount, QString &posText, PositionMeanings &descs,
                      bool minor)>
        DescriptionEditor;

    // Results of ComputeLayout.
    int LaidSignCount = 0;
    int LaidCardWidth = 0;
    int LaidCardHeight = 0;

    // 0 no file or not a spread, 1 text format, 2 chunk format.
    static int DetectFormat(const QString &fileName);
    // Loads either format. Damaged files throw VtxError ("Index Out Of Bounds" or a
    // conversion error) and leave the spread cleared; files that are not spreads are
    // reported through the message sink and leave the spread unchanged.
    void LoadFromFile(const QString &fileName);
    void LoadChunkedData(const QByteArray &data);
    void LoadTextData(const QByteArray &data);
    // Writes the chunk format atomically; throws VtxError when the file cannot be written.
    void SaveToFile(const QString &fileName);
    QByteArray SaveToBytes();
    // The older text format, as its files held it (78 meaning pairs per cell). Only demo
    // content and test seeds write it; the programs save the chunk format.
    QByteArray SaveToTextBytes() const;

    void Clear();
    void SetupGrid(int countX, int countY);
    void SetupGrid(int countX, int countY, QSize workArea);
    void RepaintCells();
    QString GetDescriptionRtf() const;
    // Takes over both arrays (they are emptied).
    void SetExportData(ExchangeRecords &cards, ExchangeTexts &texts, const QString &deckDir,
                       const QString &spreadFile);
    void ClearExportData();

    // Layout on the reading table and the sketch.
    void ComputeLayout(int cardWidth, int cardHeight, int areaWidth, int areaHeight);
    void GetPosition(int n, LaidPosition &position) const;
    // Every position in dealing order, after ComputeLayout. A number that no cell holds (a
    // gap in a hand-made file) lies on the place of the position before it, with its own
    // label and no texts, so that a reading can still be finished.
    std::vector<LaidPosition> LaidPositions() const;
    void RenderSketch(QImage &target, QSize cardSize, QSize areaSize,
                      const QImage *background = nullptr);

    // The cell at a grid point, nullptr outside the grid.
    SpreadCell *Cell(int col, int row) const;

    // Editor tools (ToolMode values).
    enum : int {
        kToolNone = 0,
        kToolLayOut = 1,
        kToolNumber = 2,
        kToolDescribe = 3,
        kToolRemove = 4,
        kToolSign = 5,
        kToolMove = 6
    };
    // Editing on the grid. Leaving the move tool puts a picked cell back.
    void SetToolMode(int mode);
    // Highlights the cell under a point of ImMain and makes it the target of ClickCell.
    void HoverAt(int x, int y);
    void LeaveHover();
    // Also forgets the target of the next click.
    void ForgetHover();
    // Applies the tool to the hit cell; refusals go through the message sink. OnChanged
    // fires before a cell changes.
    void ClickCell();
    bool HasNoPositions() const;

private:
    // The cell index and the label of the n-th position in dealing order.
    int WantedIndex(int n, QString &label) const;
    const SpreadCell *CellWithIndex(int index) const;
    static void FillPosition(const SpreadCell &cell, int index, const QString &label,
                             LaidPosition &position);

    std::unique_ptr<SpreadCell> NewCell(int col, int row) const;
    void PlaceCell(SpreadCell &cell, int col, int row) const;
    void CountPositions();
};

} // namespace vtx
