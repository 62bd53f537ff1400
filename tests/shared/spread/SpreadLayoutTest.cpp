#include "Spread.h"
#include "SpreadFixtures.h"

#include <gtest/gtest.h>

using namespace vtx;
using namespace spreadtest;

namespace {

struct Placed
{
    int col, row, index, angle;
};

void Build(Spread &spread, int countX, int countY, const std::vector<Placed> &cells)
{
    spread.SetupGrid(countX, countY, kWorkArea);
    for (const Placed &p : cells) {
        auto &cell = MakePosition(
            spread, p.col, p.row,
            p.index >= 100 ? SpreadCell::kSignificator : SpreadCell::kNumbered, p.index, p.angle);
        cell.PosText = QStringLiteral("pos %1").arg(p.index);
        cell.PrintGroup = p.index % 7;
        cell.Descs[3] = {QStringLiteral("up %1").arg(p.index), QString()};
    }
}

QRect LaidOut(const Spread &spread, int col, int row)
{
    const SpreadCell &c = *spread.Cells[col][row];
    return QRect(c.LayoutLeft, c.LayoutTop, c.LayoutWidth, c.LayoutHeight);
}

} // namespace

TEST(SpreadLayout, WorkedExamplesOfTurnedAndUprightPositions)
{
    struct Case
    {
        const char *what;
        std::vector<Placed> cells;
        int col, row;
        QRect expected;
    };
    const Case cases[] = {
        // hw 55, hh 88; totals 110 x 176; offsets 445, 262; 98 x 158 centred.
        {"one upright", {{3, 2, 1, 0}}, 3, 2, QRect(451, 271, 100, 160)},
        // Turned by 90 the column keeps 55: the offsets stay 445, 262 and the 158 x 98
        // bounding box is centred over the two steps.
        {"one across", {{3, 2, 1, 90}}, 3, 2, QRect(421, 301, 100, 160)},
        // Turned by 45 the first column grows to 200 - 55 and the row to 200 - 88:
        // offsets 400, 250; the 181 x 181 box is centred: Round(9.5) = 10.
        {"one at 45", {{3, 2, 1, 45}}, 3, 2, QRect(410, 260, 100, 160)},
        // Upright at column 4 after a 45 in the first column: total width 145 + 5 x 55,
        // offset 290, x = 145 + 3 x 55 + 6; the row grown to 112 puts y at 250 + 21.
        {"first column widened", {{0, 0, 1, 45}, {4, 0, 2, 0}}, 4, 0, QRect(606, 271, 100, 160)},
        // A 45 in a middle column does not widen it: total 6 x 55, offset 335, x = 4 x 55 + 6.
        {"middle column kept",
         {{0, 0, 1, 0}, {2, 0, 2, 45}, {4, 0, 3, 0}},
         4,
         0,
         QRect(561, 271, 100, 160)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Spread spread;
        Build(spread, 6, 5, c.cells);
        spread.ComputeLayout(100, 160, 1000, 700);
        EXPECT_EQ(spread.PositionCount, int(c.cells.size()));
        EXPECT_EQ(LaidOut(spread, c.col, c.row), c.expected);
        EXPECT_EQ(spread.LaidCardWidth, 100);
        EXPECT_EQ(spread.LaidCardHeight, 160);
    }
}

TEST(SpreadLayout, TooWideShrinksTheHalfWidthAndTheHeightFollows)
{
    // Columns 0 and 8: ten grid steps of 55 = 550 > 500. Round 1: dW = Trunc(50 / 10 / 2 +
    // 1.5) = 4, hw 51, hh 51 x 160 div 100 = 81; round 2: 510 > 500, dW = 2, hw 49, hh 78;
    // 490 fits. Cards 89 x 142, offsets 5 and 272.
    Spread spread;
    Build(spread, 10, 3, {{0, 1, 1, 0}, {8, 1, 2, 0}});
    spread.ComputeLayout(100, 160, 500, 700);
    EXPECT_EQ(LaidOut(spread, 0, 1), QRect(11, 280, 89, 142));
    EXPECT_EQ(LaidOut(spread, 8, 1), QRect(403, 280, 89, 142));
    EXPECT_EQ(spread.LaidCardWidth, 89);
    EXPECT_EQ(spread.LaidCardHeight, 142);
}

TEST(SpreadLayout, ShrinkingStopsAtTheSmallestCard)
{
    struct Case
    {
        const char *what;
        int areaWidth, areaHeight;
    };
    // Too wide, too high, both, and an area of nothing at all.
    const Case cases[] = {{"wide", 60, 2000}, {"high", 2000, 60}, {"both", 30, 30}, {"none", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Spread spread;
        Build(spread, 40, 30, {{0, 0, 1, 0}, {38, 28, 2, 45}, {20, 10, 3, 90}});
        spread.ComputeLayout(100, 160, c.areaWidth, c.areaHeight);
        EXPECT_EQ(spread.PositionCount, 3);
        EXPECT_GE(spread.LaidCardWidth, 8);
        EXPECT_GE(spread.LaidCardHeight, 12);
        EXPECT_LE(spread.LaidCardWidth, 100);
    }
}

TEST(SpreadLayout, PositionsInDealingOrderWithSignificatorLabels)
{
    Spread spread;
    Build(spread, 8, 4, {{6, 0, 102, 0}, {0, 0, 2, 0}, {2, 2, 1, 90}, {4, 0, 101, 0}});
    spread.ComputeLayout(100, 160, 1000, 700);
    EXPECT_EQ(spread.PositionCount, 4);
    EXPECT_EQ(spread.LaidSignCount, 2);
    const struct
    {
        int n;
        const char *label;
        int order;
        int col, row;
    } expected[] = {
        {0, "1", 0, 2, 2}, {1, "2", 1, 0, 0}, {2, "S1", 100, 4, 0}, {3, "S2", 101, 6, 0}};
    for (const auto &e : expected) {
        LaidPosition p;
        spread.GetPosition(e.n, p);
        const SpreadCell &cell = *spread.Cells[e.col][e.row];
        EXPECT_EQ(p.Label, QString::fromLatin1(e.label));
        EXPECT_EQ(p.OrderIndex, e.order);
        EXPECT_EQ(p.Left, cell.LayoutLeft);
        EXPECT_EQ(p.Top, cell.LayoutTop);
        EXPECT_EQ(p.CardWidth, 100);
        EXPECT_EQ(p.CardHeight, 160);
        EXPECT_EQ(p.Angle, cell.Angle);
        EXPECT_EQ(p.PosText, cell.PosText);
        EXPECT_EQ(p.PrintGroup, cell.PrintGroup);
        EXPECT_EQ(p.Descs, cell.Descs);
    }

    // A single significator is "S".
    Spread one;
    Build(one, 4, 4, {{0, 0, 1, 0}, {2, 0, 101, 0}});
    one.ComputeLayout(100, 160, 1000, 700);
    LaidPosition p;
    one.GetPosition(1, p);
    EXPECT_EQ(p.Label, QStringLiteral("S"));
    EXPECT_EQ(p.OrderIndex, 100);
    // An index no cell holds leaves the record as it was.
    one.GetPosition(5, p);
    EXPECT_EQ(p.Label, QStringLiteral("S"));
}

TEST(SpreadLayout, AGapInTheNumberingTakesThePreviousPlace)
{
    Spread spread;
    Build(spread, 4, 4, {{0, 0, 1, 90}, {2, 0, 3, 0}, {3, 3, 4, 0}, {1, 1, 101, 0}});
    spread.ComputeLayout(100, 160, 1000, 700);
    const std::vector<LaidPosition> laid = spread.LaidPositions();
    ASSERT_EQ(laid.size(), 4u);
    const char *labels[] = {"1", "2", "3", "S"};
    for (std::size_t i = 0; i < laid.size(); ++i)
        EXPECT_EQ(laid[i].Label, QLatin1String(labels[i])) << i;
    // Position 2 has no cell: the first one's place and angle, its own number, no texts.
    EXPECT_EQ(QRect(laid[1].Left, laid[1].Top, laid[1].CardWidth, laid[1].CardHeight),
              LaidOut(spread, 0, 0));
    EXPECT_EQ(laid[1].Angle, 90);
    EXPECT_EQ(laid[1].OrderIndex, 1);
    EXPECT_TRUE(laid[1].PosText.isEmpty());
    EXPECT_TRUE(laid[1].Descs[3].Normal.isEmpty());
    EXPECT_EQ(laid[2].PosText, QStringLiteral("pos 3"));
    EXPECT_EQ(laid[3].OrderIndex, 100);
}

TEST(SpreadLayout, EmptySpreadAndSketch)
{
    Spread empty;
    empty.SetupGrid(3, 3, kWorkArea);
    empty.ComputeLayout(100, 160, 1000, 700);
    EXPECT_EQ(empty.PositionCount, 0);
    QImage sketch;
    empty.RenderSketch(sketch, QSize(100, 160), QSize(300, 200));
    EXPECT_EQ(sketch.size(), QSize(300, 200));
    EXPECT_EQ(sketch.pixelColor(150, 100), QColor(Qt::white));
}

TEST(SpreadLayout, SketchDrawsBoxesTurnedByTheirAngles)
{
    Spread spread;
    // Upright at (0,0) and across at (6,0) far apart.
    Build(spread, 10, 3, {{0, 0, 1, 0}, {6, 0, 2, 90}});
    QImage sketch;
    spread.RenderSketch(sketch, QSize(100, 160), QSize(1000, 700));
    ASSERT_EQ(sketch.size(), QSize(1000, 700));
    LaidPosition up;
    spread.GetPosition(0, up);
    // White edge, grey line, black inside.
    EXPECT_EQ(sketch.pixelColor(up.Left + 50, up.Top), QColor(Qt::white));
    EXPECT_EQ(sketch.pixelColor(up.Left + 50, up.Top + 1), QColor(128, 128, 128));
    EXPECT_EQ(sketch.pixelColor(up.Left + 5, up.Top + 5), QColor(Qt::black));
    EXPECT_EQ(sketch.pixelColor(up.Left - 3, up.Top + 5), QColor(Qt::white));
    // The turned card lies across: black 70 pixels right of its bounding box's centre,
    // white 70 pixels below it.
    LaidPosition across;
    spread.GetPosition(1, across);
    const QPoint centre(across.Left + 80, across.Top + 50);
    EXPECT_EQ(sketch.pixelColor(centre + QPoint(70, 0)), QColor(Qt::black));
    EXPECT_EQ(sketch.pixelColor(centre + QPoint(0, 70)), QColor(Qt::white));

    // With a background every box shows the framed picture on a light blue table.
    QImage background(50, 80, QImage::Format_RGB32);
    background.fill(QColor(200, 0, 0));
    spread.RenderSketch(sketch, QSize(100, 160), QSize(1000, 700), &background);
    EXPECT_EQ(sketch.pixelColor(5, 5), QColor(217, 234, 247));
    EXPECT_EQ(sketch.pixelColor(up.Left, up.Top + 5), QColor(Qt::black));
    EXPECT_EQ(sketch.pixelColor(up.Left + 1, up.Top + 5), QColor(192, 192, 192));
    EXPECT_EQ(sketch.pixelColor(up.Left + 5, up.Top + 5).red(), 200);
}
