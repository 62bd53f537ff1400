// The editor's tools on the grid of a spread, without a window: hover, lay out, number,
// significators, describe, remove, move.
#include "SpreadFixtures.h"

#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using vtx::Spread;
using vtx::SpreadCell;

class SpreadEditing : public ::testing::Test
{
protected:
    // Each test starts with a visual 10 x 8 grid drawn into grid, the lay-out tool chosen, and
    // changes counting every OnChanged call.
    void SetUp() override
    {
        spread.Visual = true;
        spread.ImMain = &grid;
        spread.SetupGrid(10, 8, spreadtest::kWorkArea);
        spread.OnChanged = [this] { ++changes; };
        spread.SetToolMode(Spread::kToolLayOut);
    }

    // A click on the middle of the half cell that makes (col, row) the hit cell.
    void Click(int tool, int col, int row)
    {
        // Choosing the tool again would put a picked cell back.
        if (spread.ToolMode != tool)
            spread.SetToolMode(tool);
        // With hw = Width / 2, a hover at x picks column c when c·hw < x ≤ (c+1)·hw, and column 0
        // also takes x = 0; so c·hw + 5 lands in column c while a half cell is at least 5 pixels
        // wide.
        spread.HoverAt(col * (spread.Width / 2) + 5, row * (spread.Height / 2) + 5);
        // ClickCell acts on the hit cell this hover has just set.
        spread.ClickCell();
    }

    // After a move the object at a place can change, so each use looks the cell up again.
    SpreadCell &At(int col, int row) { return *spread.Cells[col][row]; }

    // A member, so it records every message shown during a test, which the tests then read.
    vtx::RecordingSink sink;
    QImage grid;
    Spread spread;
    int changes = 0;
};

TEST_F(SpreadEditing, HoverFindsTheHalfCellAndKeepsTheLastHitOutsideTheGrid)
{
    const int hw = spread.Width / 2;
    const int hh = spread.Height / 2;
    struct Case
    {
        int x, y;
        QPoint hit;
    };
    // A boundary belongs to the lower step: x = hw gives column 0 and hw + 1 column 1, and 10·hw
    // is still column 9; outside the grid, negative points included, the last hit is kept.
    const Case cases[] = {
        {0, 0, {0, 0}},           {hw, hh, {0, 0}},          // on a boundary: the lower step
        {hw + 1, hh + 1, {1, 1}}, {10 * hw, 8 * hh, {9, 7}}, // last boundary still inside
        {10 * hw + 1, 5, {9, 7}},                            // outside: the hit cell stays
        {-3, -3, {9, 7}},
    };
    for (const Case &c : cases) {
        spread.HoverAt(c.x, c.y);
        EXPECT_EQ(spread.HitCell, c.hit) << c.x << "," << c.y;
        EXPECT_EQ(spread.HoverCell, c.hit);
    }
    // LeaveHover clears only the highlighted cell; the hit cell stays until ForgetHover.
    spread.LeaveHover();
    EXPECT_EQ(spread.HoverCell, QPoint(-1, -1));
    EXPECT_EQ(spread.HitCell, QPoint(9, 7));
    spread.ForgetHover();
    EXPECT_EQ(spread.HitCell, QPoint(-1, -1));

    // With no tool, hovering hits nothing.
    spread.SetToolMode(Spread::kToolNone);
    spread.HoverAt(hw + 1, hh + 1);
    EXPECT_EQ(spread.HitCell, QPoint(-1, -1));
}

TEST_F(SpreadEditing, ToolsOnlyActOnFittingKinds)
{
    // On an empty cell, numbering, describing, removing and marking a significator all do nothing
    // and never call OnChanged.
    Click(Spread::kToolNumber, 1, 1); // empty: numbering needs a place
    Click(Spread::kToolDescribe, 1, 1);
    Click(Spread::kToolRemove, 1, 1);
    Click(Spread::kToolSign, 1, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(At(1, 1).Kind, SpreadCell::kEmpty);

    Click(Spread::kToolLayOut, 1, 1);
    // An accepted click ends the highlight; the next move highlights again.
    EXPECT_EQ(spread.HoverCell, QPoint(-1, -1));
    // A second lay-out click on a place changes nothing, so changes stays 1; a place has index -1
    // and does not count as a position.
    Click(Spread::kToolLayOut, 1, 1); // already a place
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(At(1, 1).Kind, SpreadCell::kPlace);
    EXPECT_EQ(At(1, 1).PIndex, -1);
    EXPECT_TRUE(spread.HasNoPositions());
}

TEST_F(SpreadEditing, NumberedPlacesAreRemovedFromTheLastNumberOn)
{
    // Numbers are given in click order, 1 to 3.
    for (int col : {0, 2, 4})
        Click(Spread::kToolLayOut, col, 0);
    for (int col : {0, 2, 4})
        Click(Spread::kToolNumber, col, 0);
    EXPECT_EQ(At(0, 0).PIndex, 1);
    EXPECT_EQ(At(2, 0).PIndex, 2);
    EXPECT_EQ(At(4, 0).PIndex, 3);
    EXPECT_FALSE(spread.HasNoPositions());

    // Removing a number other than the last is refused with an information message and leaves the
    // cell as it was.
    Click(Spread::kToolRemove, 2, 0);
    EXPECT_EQ(sink.Texts(),
              QStringList{"Убирать нумерованные карты можно только начиная с последней."});
    EXPECT_EQ(sink.entries.back().caption, "Информация");
    EXPECT_EQ(At(2, 0).PIndex, 2);

    Click(Spread::kToolRemove, 4, 0);
    Click(Spread::kToolRemove, 2, 0);
    EXPECT_EQ(At(4, 0).Kind, SpreadCell::kEmpty);
    EXPECT_EQ(At(2, 0).Kind, SpreadCell::kEmpty);
    // Removing 3 and then 2 leaves NumberedCount at 1, so the next numbered place gets 2.
    EXPECT_EQ(spread.NumberedCount, 1);

    Click(Spread::kToolLayOut, 6, 0);
    Click(Spread::kToolNumber, 6, 0);
    EXPECT_EQ(At(6, 0).PIndex, 2);
}

TEST_F(SpreadEditing, SignificatorsCountFromS1AndLeaveFromTheLast)
{
    for (int col : {0, 2})
        Click(Spread::kToolLayOut, col, 2);
    // Significators are numbered from 101, shown as S1, and like numbers they can only be removed
    // from the last.
    Click(Spread::kToolSign, 0, 2);
    Click(Spread::kToolSign, 2, 2);
    EXPECT_EQ(At(0, 2).PIndex, 101);
    EXPECT_EQ(At(2, 2).PIndex, 102);
    EXPECT_EQ(At(0, 2).Kind, SpreadCell::kSignificator);
    EXPECT_EQ(vtx::PositionLabel(At(0, 2).PIndex), "S1");
    EXPECT_EQ(vtx::PositionLabel(At(2, 2).PIndex), "S2");

    Click(Spread::kToolRemove, 0, 2);
    EXPECT_EQ(sink.Texts(),
              QStringList{"Убирать сигнификаторы можно только начиная с последнего."});
    Click(Spread::kToolRemove, 2, 2);
    EXPECT_EQ(At(2, 2).Kind, SpreadCell::kEmpty);
    EXPECT_EQ(spread.SignCount, 1);
}

TEST_F(SpreadEditing, DescribingTakesTheEditorsValuesOnlyWhenAccepted)
{
    Click(Spread::kToolLayOut, 3, 3);
    Click(Spread::kToolSign, 3, 3);
    // result is what the editor returns: -1 first, which leaves the cell as it was; then 0, after
    // which the editor's angle, group, text and pairs are copied and the cell becomes described.
    int result = -1;
    int calls = 0;
    spread.Turned = true;
    spread.PGCount = 4;
    // The editor receives the cell's index 101, the spread's Turned and PGCount, and the full pair
    // count.
    spread.DescriptionEditor = [&](int index, bool turned, bool, int, int descCount, int &angle,
                                   int &group, int pgCount, QString &text,
                                   vtx::PositionMeanings &descs, bool) {
        ++calls;
        EXPECT_EQ(index, 101);
        EXPECT_TRUE(turned);
        EXPECT_EQ(descCount, vtx::kDescCount);
        EXPECT_EQ(pgCount, 4);
        angle = 270;
        group = 3;
        text = QStringLiteral("Сам спрашивающий");
        descs[0] = {QStringLiteral("Шут прямо"), QStringLiteral("Шут наоборот")};
        return result;
    };
    Click(Spread::kToolDescribe, 3, 3);
    EXPECT_EQ(At(3, 3).Kind, SpreadCell::kSignificator);
    EXPECT_TRUE(At(3, 3).PosText.isEmpty());

    result = 0;
    Click(Spread::kToolDescribe, 3, 3);
    EXPECT_EQ(calls, 2);
    const SpreadCell &cell = At(3, 3);
    EXPECT_EQ(cell.Kind, SpreadCell::kDescribed);
    EXPECT_EQ(cell.PIndex, 101);
    EXPECT_EQ(cell.Angle, 270);
    EXPECT_EQ(cell.PrintGroup, 3);
    EXPECT_EQ(cell.PosText, "Сам спрашивающий");
    EXPECT_EQ(cell.Descs[0].Turned, "Шут наоборот");
}

TEST_F(SpreadEditing, RemovingADescribedCellAsksAndForgetsItsTexts)
{
    Click(Spread::kToolLayOut, 1, 1);
    Click(Spread::kToolNumber, 1, 1);
    spread.DescriptionEditor = [](int, bool, bool, int, int, int &angle, int &, int, QString &text,
                                  vtx::PositionMeanings &descs, bool) {
        angle = 90;
        text = QStringLiteral("Прошлое");
        descs[5].Normal = QStringLiteral("Жрец");
        return 0;
    };
    Click(Spread::kToolDescribe, 1, 1);
    ASSERT_EQ(At(1, 1).Kind, SpreadCell::kDescribed);

    // Removing a described cell asks a question first; the scripted No keeps the cell and calls no
    // OnChanged, and the later Yes empties it.
    sink.answers = {vtx::Answer::No};
    const int before = changes;
    Click(Spread::kToolRemove, 1, 1);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].caption, "Предупреждение");
    EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Question);
    EXPECT_EQ(At(1, 1).Kind, SpreadCell::kDescribed);
    EXPECT_EQ(changes, before);

    sink.answers = {vtx::Answer::Yes};
    Click(Spread::kToolRemove, 1, 1);
    EXPECT_EQ(At(1, 1).Kind, SpreadCell::kEmpty);
    EXPECT_EQ(spread.NumberedCount, 0);
    // Laid out and numbered again, the place starts without the old description.
    Click(Spread::kToolLayOut, 1, 1);
    Click(Spread::kToolNumber, 1, 1);
    // An emptied place starts over: its text, angle and pairs are gone once it is laid out and
    // numbered again.
    EXPECT_TRUE(At(1, 1).PosText.isEmpty());
    EXPECT_EQ(At(1, 1).Angle, 0);
    EXPECT_TRUE(At(1, 1).Descs[5].Normal.isEmpty());
}

TEST_F(SpreadEditing, MovingCarriesThePositionAndItsTextsToTheNewPlace)
{
    Click(Spread::kToolLayOut, 2, 2);
    Click(Spread::kToolNumber, 2, 2);
    At(2, 2).Descs[7].Normal = QStringLiteral("Колесница");
    // The cell object's address, to show that the move carries the same object to its new place.
    SpreadCell *moved = &At(2, 2);

    Click(Spread::kToolMove, 2, 2);
    EXPECT_EQ(At(2, 2).Kind, SpreadCell::kPicked);
    EXPECT_EQ(spread.PickedCell, QPoint(2, 2));
    // The picked card is framed in red.
    EXPECT_EQ(grid.pixelColor(At(2, 2).Left + 1, At(2, 2).Top + 1), QColor(255, 0, 0));

    // Far from the old place, so nothing of its frame overlaps the new one.
    Click(Spread::kToolMove, 8, 6);
    // The same object now sits at (8, 6), with Left and Col updated to the new place, while (2, 2)
    // holds an empty cell and nothing is picked.
    EXPECT_EQ(&At(8, 6), moved);
    EXPECT_EQ(At(8, 6).Kind, SpreadCell::kNumbered);
    EXPECT_EQ(At(8, 6).PIndex, 1);
    EXPECT_EQ(At(8, 6).Descs[7].Normal, "Колесница");
    EXPECT_EQ(At(8, 6).Left, 8 * (spread.Width / 2));
    EXPECT_EQ(At(8, 6).Col, 8);
    EXPECT_EQ(At(2, 2).Kind, SpreadCell::kEmpty);
    EXPECT_EQ(spread.PickedCell, QPoint(-1, -1));
    // The old place shows the empty grid again: white inside, no box.
    EXPECT_EQ(grid.pixelColor(At(2, 2).Left + 6, At(2, 2).Top + 6), QColor(Qt::white));
}

TEST_F(SpreadEditing, LeavingTheMoveToolPutsThePickedKindBack)
{
    Click(Spread::kToolLayOut, 4, 4);
    Click(Spread::kToolSign, 4, 4);
    Click(Spread::kToolMove, 4, 4);
    ASSERT_EQ(At(4, 4).Kind, SpreadCell::kPicked);
    // What saving does with the move tool active.
    spread.SetToolMode(Spread::kToolLayOut);
    // Leaving the move tool returns the picked cell to its kind before the pick, so a save made
    // afterwards keeps it as significator 101.
    spread.SetToolMode(Spread::kToolMove);
    EXPECT_EQ(At(4, 4).Kind, SpreadCell::kSignificator);
    Spread reread;
    reread.LoadChunkedData(spread.SaveToBytes());
    EXPECT_EQ(reread.Cells[4][4]->Kind, SpreadCell::kSignificator);
    EXPECT_EQ(reread.Cells[4][4]->PIndex, 101);
}

TEST_F(SpreadEditing, NumberingStopsBeforeTheSignificatorRange)
{
    Click(Spread::kToolLayOut, 0, 0);
    // With 99 numbers given, the next would be 100, the first significator index (label S0), so
    // numbering is refused with one message and the place stays unnumbered.
    spread.NumberedCount = 99;
    Click(Spread::kToolNumber, 0, 0);
    EXPECT_EQ(At(0, 0).Kind, SpreadCell::kPlace);
    EXPECT_EQ(At(0, 0).PIndex, -1);
    EXPECT_EQ(sink.entries.size(), 1u);
}

} // namespace
