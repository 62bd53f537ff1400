// The spread editor's tools on the half-card grid: hovering, laying out, numbering,
// significators, describing, removing and moving cells.
#include "Spread.h"

#include "vtxUtils.h"

#include <utility>

namespace vtx {

namespace {

// Numbered positions are 1..99; 100 on are significators.
const int kMaxNumbered = 99;

// Decides which cells a click acts on: laying out needs an empty cell, numbering and significators
// a card place, describing a numbered, described or significator cell, removing any non-empty
// cell, and moving any cell.
bool ToolFitsKind(int tool, int kind)
{
    switch (tool) {
    case Spread::kToolLayOut:
        return kind == SpreadCell::kEmpty;
    case Spread::kToolNumber:
    case Spread::kToolSign:
        return kind == SpreadCell::kPlace;
    case Spread::kToolDescribe:
        return kind == SpreadCell::kNumbered || kind == SpreadCell::kDescribed ||
               kind == SpreadCell::kSignificator;
    case Spread::kToolRemove:
        return kind != SpreadCell::kEmpty;
    case Spread::kToolMove:
        return true;
    default:
        return false;
    }
}

// The grid step that holds a coordinate, the lower one on a boundary; -1 outside.
int StepAt(int value, int step, int count)
{
    // With step 10 and count 5, value 0 gives 0, values 1 to 10 give 0, 15 gives 1, 50 gives 4 and
    // 51 gives -1.
    if (value < 0 || step <= 0)
        return -1;
    int n = value / step;
    if (n > 0 && value % step == 0)
        --n;
    return n < count ? n : -1;
}

} // namespace

void Spread::SetToolMode(int mode)
{
    // Leaving the move tool while a cell is picked gives that cell back its own kind and redraws
    // it.
    if (ToolMode == kToolMove) {
        if (SpreadCell *picked = Cell(PickedCell.x(), PickedCell.y())) {
            picked->Kind = PickedKind;
            picked->Draw();
        }
        PickedCell = QPoint(-1, -1);
    }
    ToolMode = mode;
}

void Spread::HoverAt(int x, int y)
{
    if (ToolMode == kToolNone)
        return;
    // The steps are half a card wide and high, matching the half-card grid.
    const int col = StepAt(x, Div(Width, 2), CountX);
    const int row = StepAt(y, Div(Height, 2), CountY);
    // Outside the grid HitCell keeps the last cell hit, so a click there acts on that cell.
    if (col >= 0 && row >= 0)
        HitCell = QPoint(col, row);
    if (HitCell == HoverCell)
        return;
    // The old cell's picture is put back before the new cell is highlighted, so each cell restores
    // only what it saved itself.
    if (SpreadCell *hover = Cell(HoverCell.x(), HoverCell.y()))
        hover->Unhighlight(ToolMode);
    HoverCell = HitCell;
    if (SpreadCell *hover = Cell(HoverCell.x(), HoverCell.y()))
        hover->Highlight(ToolMode);
}

void Spread::LeaveHover()
{
    if (SpreadCell *hover = Cell(HoverCell.x(), HoverCell.y()))
        hover->Unhighlight(ToolMode);
    HoverCell = QPoint(-1, -1);
}

void Spread::ForgetHover()
{
    LeaveHover();
    HitCell = QPoint(-1, -1);
}

bool Spread::HasNoPositions() const
{
    // Any cell with an index counts as a position, whether numbered or significator.
    for (const auto &column : Cells)
        for (const auto &cell : column)
            if (cell->PIndex != -1)
                return false;
    return true;
}

void Spread::ClickCell()
{
    SpreadCell *cell = Cell(HitCell.x(), HitCell.y());
    if (!cell || !ToolFitsKind(ToolMode, cell->Kind))
        return;
    if (SpreadCell *hover = Cell(HoverCell.x(), HoverCell.y()))
        hover->Unhighlight(ToolMode);

    if (ToolMode == kToolRemove) {
        const int index = cell->PIndex;
        // Numbered cells hold 1 to NumberedCount and significators 101 to 100 + SignCount, so only
        // the highest of each can be removed: with NumberedCount 3, only index 3 is removable.
        if (index >= 0 && index < 100 && index != NumberedCount) {
            ShowInformation(
                QStringLiteral("Убирать нумерованные карты можно только начиная с последней."));
            return;
        }
        if (index >= 100 && index != SignCount + 100) {
            ShowInformation(
                QStringLiteral("Убирать сигнификаторы можно только начиная с последнего."));
            return;
        }
        // Removing a described cell asks first, because ForgetDescription drops its texts.
        if (cell->Kind == SpreadCell::kDescribed &&
            AskYesNo(QString::fromUtf8(kCaptionWarning),
                     QStringLiteral("Возможно эта карта уже имеет описание.\r\nВся информация "
                                    "будет утеряна.\r\nПродолжить?")) != Answer::Yes)
            return;
    }
    // The 100th numbered position is refused, since 100 would start the significator range.
    if (ToolMode == kToolNumber && NumberedCount >= kMaxNumbered) {
        ShowInformation(QStringLiteral("В раскладе не может быть больше 99 позиций."));
        return;
    }

    // The change notice goes out before the tool is applied, even when the description editor is
    // then cancelled.
    if (OnChanged)
        OnChanged();

    switch (ToolMode) {
    case kToolLayOut:
        cell->ApplyTool(kToolLayOut);
        break;
    case kToolNumber:
        ++NumberedCount;
        // The count goes up first, so the first numbered cell gets 1.
        cell->PIndex = NumberedCount;
        cell->ApplyTool(kToolNumber);
        break;
    case kToolDescribe: {
        if (!DescriptionEditor)
            break;
        int angle = cell->Angle;
        int printGroup = cell->PrintGroup;
        QString posText = cell->PosText;
        // The editor works on copies, and the cell takes them over only when it returns 0.
        PositionMeanings descs = cell->Descs;
        if (DescriptionEditor(cell->PIndex, Turned, Major, DeckKind, DescCount, angle, printGroup,
                              PGCount, posText, descs, Minor) == 0) {
            cell->Descs = descs;
            cell->PosText = posText;
            cell->PrintGroup = printGroup;
            cell->Angle = angle;
            cell->ApplyTool(kToolDescribe);
        }
        break;
    }
    case kToolRemove:
        // The matching counter goes down so the next number or significator reuses the freed
        // index.
        if (cell->PIndex >= 0 && cell->PIndex < 100)
            --NumberedCount;
        else if (cell->PIndex >= 100)
            --SignCount;
        cell->PIndex = -1;
        cell->ForgetDescription();
        cell->ApplyTool(kToolRemove);
        break;
    case kToolSign:
        ++SignCount;
        // The first significator gets 101, which PositionLabel shows as "S1".
        cell->PIndex = 100 + SignCount;
        cell->ApplyTool(kToolSign);
        break;
    case kToolMove:
        // The first click picks the cell and marks it as picked; the second click drops it.
        if (!Cell(PickedCell.x(), PickedCell.y())) {
            PickedCell = HitCell;
            PickedKind = cell->Kind;
            cell->Kind = SpreadCell::kPicked;
            cell->Draw();
        } else {
            const QPoint from = PickedCell;
            const QPoint to = HitCell;
            SpreadCell *picked = Cell(from.x(), from.y());
            picked->Kind = PickedKind;
            if (from != to) {
                // The Cells pointers are swapped, then ExchangePlaces swaps the coordinates and
                // saved grid pictures, so each object's Col, Row, Left and Top match its new slot;
                // dropping on the picked cell itself only restores its kind.
                std::swap(Cells[from.x()][from.y()], Cells[to.x()][to.y()]);
                picked->ExchangePlaces(*cell);
                cell->Draw();
            }
            picked->Draw();
            PickedCell = QPoint(-1, -1);
        }
        break;
    default:
        break;
    }

    // The hover is cleared, so the next HoverAt highlights the cell again with its new look.
    HoverCell = QPoint(-1, -1);
    RepaintCells();
}

} // namespace vtx
