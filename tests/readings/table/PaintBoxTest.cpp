// The table surface: card shapes with their shadow, the edges of the pictures, the freeze
// counter and the dirty rectangle, and the shadow of DrawWithShadow.
#include "PaintBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

namespace {

const QRgb kTable = qRgb(150, 90, 30);
const QRgb kCard = qRgb(250, 10, 10);
// The table darkened by 1.5, each channel rounded half to even: 150/1.5 = 100, 90/1.5 = 60,
// 30/1.5 = 20.
const QRgb kShadow = qRgb(100, 60, 20);

QImage Filled(int w, int h, QRgb colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Counts what reaches the screen.
class CountingBox : public PaintBox
{
public:
    int paints = 0;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
        PaintBox::paintEvent(event);
    }
};

class Surface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.resize(100, 80);
        box.Loaded();
        box.DrawOnBoth(0, 0, Filled(100, 80, kTable));
    }

    PaintBox box;
};

} // namespace

TEST_F(Surface, CardShadowLiesThreePixelsRightAndBelowAndNeverDarkensTwice)
{
    const vtx::CardHitMask mask(QRect(0, 0, 20, 30), 0);
    const QImage card = Filled(20, 30, kCard);
    for (int pass = 0; pass < 2; ++pass) {
        box.PaintCardShape(10, 10, mask, card);
        EXPECT_EQ(box.Front().pixel(10, 10), kCard);
        EXPECT_EQ(box.Clean().pixel(29, 39), kCard);
        // The shadow band: columns 30..32 from row 13 on, rows 40..42 from column 13 on.
        EXPECT_EQ(box.Front().pixel(31, 20), kShadow) << pass;
        EXPECT_EQ(box.Front().pixel(20, 41), kShadow) << pass;
        EXPECT_EQ(box.Front().pixel(32, 42), kShadow) << pass;
        // Above and left of the shadow's offset the table stays.
        EXPECT_EQ(box.Front().pixel(31, 11), kTable);
        EXPECT_EQ(box.Front().pixel(11, 41), kTable);
        EXPECT_EQ(box.Front().pixel(33, 20), kTable);
        // Clean never holds a shadow.
        EXPECT_EQ(box.Clean().pixel(31, 20), kTable);
    }
}

TEST_F(Surface, CardsAtTheEdgesWriteNothingOutsideThePictures)
{
    const vtx::CardHitMask mask(QRect(0, 0, 20, 30), 0);
    const QImage card = Filled(20, 30, kCard);
    // Reaching the bottom edge: the card and its shadow stop 3 pixels above it.
    box.PaintCardShape(40, 60, mask, card);
    EXPECT_EQ(box.Front().pixel(45, 76), kCard);
    for (int y = 77; y < 80; ++y)
        EXPECT_EQ(box.Front().pixel(45, y), kTable) << y;
    // Past every edge (the sanitizer reports a write outside).
    box.PaintCardShape(90, 75, mask, card);
    box.PaintCardShape(-15, -25, mask, card);
    box.PaintCardShape(200, 200, mask, card);
    EXPECT_EQ(box.Front().pixel(0, 0), kCard);
    EXPECT_EQ(box.Front().size(), QSize(100, 80));

    QImage target;
    box.RenderCardShape(target, 90, 75, mask, card);
    ASSERT_EQ(target.size(), QSize(100, 80));
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(92, 76), kCard);
}

TEST_F(Surface, RenderedShadowDarkensTheTargetsOwnPixels)
{
    const vtx::CardHitMask mask(QRect(0, 0, 20, 30), 0);
    QImage target = Filled(100, 80, kTable);
    box.RenderCardShape(target, 10, 10, mask, Filled(20, 30, kCard));
    EXPECT_EQ(target.pixel(31, 20), kShadow);
    EXPECT_EQ(target.pixel(15, 15), kCard);
    // The surface itself is untouched.
    EXPECT_EQ(box.Front().pixel(15, 15), kTable);
}

TEST_F(Surface, TrackedDrawingUnitesRectanglesUntilFlushed)
{
    box.DrawOnFrontTracked(10, 10, Filled(5, 5, kCard));
    EXPECT_EQ(box.DirtyRect(), QRect(10, 10, 5, 5));
    box.DrawOnBothTracked(30, 20, Filled(4, 6, kCard));
    EXPECT_EQ(box.DirtyRect(), QRect(10, 10, 24, 16));
    EXPECT_EQ(box.Clean().pixel(12, 12), kTable);
    EXPECT_EQ(box.Clean().pixel(31, 21), kCard);
    box.FlushDirty();
    EXPECT_TRUE(box.DirtyRect().isEmpty());
    box.SetUpdating(true);
    box.DrawOnFrontTracked(0, 0, Filled(2, 2, kCard));
    box.FlushDirty();
    EXPECT_TRUE(box.DirtyRect().isEmpty());
    box.SetUpdating(false);
}

TEST(SurfaceScreen, FreezeCounterHoldsTheScreenUntilItReturnsToZero)
{
    CountingBox box;
    box.resize(120, 90);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QApplication::processEvents();
    box.paints = 0;

    box.SetUpdating(true);
    box.SetUpdating(true);
    box.BlitToFront(5, 5, Filled(10, 10, kCard));
    box.SetUpdating(false);
    QApplication::processEvents();
    EXPECT_EQ(box.UpdateDepth(), 1);
    EXPECT_EQ(box.paints, 0);

    box.SetUpdating(false);
    QApplication::processEvents();
    EXPECT_EQ(box.UpdateDepth(), 0);
    EXPECT_EQ(box.paints, 1);
    EXPECT_EQ(box.painted.boundingRect(), box.rect());

    box.paints = 0;
    box.SetUpdating(false);
    QApplication::processEvents();
    EXPECT_EQ(box.UpdateDepth(), 0);
    EXPECT_EQ(box.paints, 1);

    // Unfrozen, a blit sends only its own rectangle.
    box.paints = 0;
    box.painted = QRegion();
    box.BlitToFront(20, 30, Filled(7, 8, kCard));
    QApplication::processEvents();
    EXPECT_EQ(box.paints, 1);
    EXPECT_EQ(box.painted.boundingRect(), QRect(20, 30, 7, 8));
}

TEST(DrawWithShadow, ShadowStartsTwiceTheLengthFromTheCornerAndFades)
{
    const QRgb grey = qRgb(200, 200, 200);
    const QImage source = Filled(10, 10, kCard);
    const QImage background = Filled(30, 30, grey);
    QImage dest = background.copy();
    vtx::DrawWithShadow(source, background, dest, 4, QPoint(0, 0), QPoint(0, 0), source.rect());
    const QRgb by15 = qRgb(133, 133, 133);
    const QRgb by13 = qRgb(154, 154, 154);
    const QRgb by12 = qRgb(167, 167, 167);
    struct Case
    {
        int x, y;
        QRgb expected;
    };
    const Case cases[] = {
        {0, 0, kCard},  {9, 9, kCard}, {10, 7, grey}, {10, 8, by15},  {11, 11, by15},
        {12, 9, by13},  {13, 9, by12}, {13, 8, grey}, {7, 10, grey},  {8, 10, by15},
        {8, 13, grey},  {9, 13, by12}, {9, 12, by13}, {13, 13, grey}, {12, 12, by13},
        {13, 12, by12}, {14, 9, grey}, {9, 14, grey},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dest.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

    // A destination smaller than the painted area is clipped, not overrun.
    QImage small = Filled(12, 11, grey);
    vtx::DrawWithShadow(source, background, small, 4, QPoint(5, 5), QPoint(0, 0), source.rect());
    EXPECT_EQ(small.pixel(11, 10), kCard);
    EXPECT_EQ(small.pixel(4, 4), grey);
}

// Runs as it is and once more with QT_SCALE_FACTOR=2.
TEST(SurfaceScale, InsideAWindowInDevicePixelsStandaloneItsOwnSize)
{
    QWidget window;
    const qreal ratio = window.devicePixelRatioF();
    if (qgetenv("QT_SCALE_FACTOR") == "2") {
        ASSERT_EQ(ratio, 2);
    }
    PaintBox inside(&window);
    inside.resize(301, 200);
    inside.Loaded();
    EXPECT_EQ(inside.Scale(), ratio);
    EXPECT_EQ(inside.SurfaceWidth(), qRound(301 * ratio));
    EXPECT_EQ(inside.SurfaceHeight(), qRound(200 * ratio));

    // A widget point and back: the picture pixel under it is covered by the shown rectangle.
    for (const QPointF point : {QPointF(0, 0), QPointF(10.25, 3.25), QPointF(300, 199)}) {
        const QPoint pixel = inside.ToSurface(point);
        EXPECT_TRUE(QRect(QPoint(0, 0), inside.Front().size()).contains(pixel)) << point.x();
        EXPECT_TRUE(inside.ToWidget(QRect(pixel, QSize(1, 1))).contains(point.toPoint()))
            << point.x();
    }
    // Every widget pixel that shows part of a picture rectangle is repainted with it.
    const QRect odd(3, 5, 7, 9);
    const QRect shown = inside.ToWidget(odd);
    EXPECT_TRUE(QRectF(shown.topLeft() * ratio, shown.size() * ratio).contains(QRectF(odd)));

    PaintBox alone;
    alone.resize(301, 200);
    alone.Loaded();
    EXPECT_EQ(alone.Scale(), 1);
    EXPECT_EQ(alone.Front().size(), QSize(301, 200)) << "a picture of the size asked for";
}
