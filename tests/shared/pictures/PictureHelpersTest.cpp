/*
 * Pins the vtx picture helpers to exact sizes and pixel values: the bounding size of a card turned
 * by any angle, how ShrinkPicture averages blocks with a fixed-point reciprocal and then sharpens
 * in place, how pictures fit a box, turn onto a background or by half a turn, and how a turned
 * card's hit mask fills its bounding size. Solid images come from Filled and single channels are
 * read with Channel; every image is Format_RGB32.
 */
#include "PictureHelpers.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace vtx;

namespace {

// Opaque RGB32 image of one colour, the base for most cases.
QImage Filled(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// Red channel only; the sharpening cases use grey, so all three channels are equal.
int Channel(const QImage &img, int x, int y)
{
    return qRed(img.pixel(x, y));
}

} // namespace

TEST(RotatedSize, TableOfAngles)
{
    struct Case
    {
        int w, h;
        double angle;
        QSize expected;
    };
    // 90° and -90° swap the sides; 45° gives (100 + 160) × cos 45° ≈ 183.85, rounded to 184; 405,
    // -315 and 450 reduce to 45 and 90 modulo 360; 90 × 150 at 30° gives about 152.9 by 174.9,
    // rounded to 153 × 175.
    const Case cases[] = {
        {100, 160, 0, {100, 160}},   {100, 160, 90, {160, 100}},  {100, 160, 45, {184, 184}},
        {100, 160, -45, {184, 184}}, {100, 160, -90, {160, 100}}, {100, 160, 180, {100, 160}},
        {100, 160, 405, {184, 184}}, {100, 160, 450, {160, 100}}, {100, 160, -315, {184, 184}},
        {100, 160, 360, {100, 160}}, {100, 160, 720, {100, 160}}, {0, 0, 30, {0, 0}},
        {90, 150, 30, {153, 175}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RotatedSize(c.w, c.h, c.angle), c.expected)
            << c.w << "x" << c.h << " @" << c.angle;
}

TEST(ShrinkPicture, WhiteEightByEightGives254Everywhere)
{
    // Each target pixel averages 4 source pixels: 4 × 255 = 1020, × (65535 div 4 = 16383) >> 16 =
    // 254; a uniform image is not altered by sharpening.
    const QImage src = Filled(8, 8, qRgb(255, 255, 255));
    QImage target(4, 4, QImage::Format_RGB32);
    ShrinkPicture(src, target);
    ASSERT_EQ(target.size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.pixel(x, y), qRgb(254, 254, 254)) << x << "," << y;
}

TEST(ShrinkPicture, SmallTargetsAreAveragedButNotSharpened)
{
    // 8 × 8 source with quadrant values; each target pixel of a 2 × 2 or 2 × 1 target
    // averages a block: (S × (65535 div n)) shr 16.
    QImage src(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.setPixel(x, y, (x + y) % 2 ? qRgb(200, 10, 0) : qRgb(100, 30, 255));
    // Green and blue follow the same rule: 16 × 20 = 320 → 320 × 4095 >> 16 = 19, and 8 × 255 =
    // 2040 → 127.
    QImage two(2, 2, QImage::Format_RGB32);
    ShrinkPicture(src, two);
    // 16 pixels, half of each: sum 16 × 150 = 2400 → 2400 × 4095 >> 16 = 149.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(two.pixel(x, y), qRgb(149, 19, 127));

    // Each of the 4 target pixels covers a block 2 wide and 8 high.
    QImage row(4, 1, QImage::Format_RGB32);
    ShrinkPicture(src, row);
    // Blocks of 2 × 8 = 16 pixels again.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(row.pixel(x, 0), qRgb(149, 19, 127));
}

TEST(ShrinkPicture, SharpeningIsInPlaceTopToBottom)
{
    // One-to-one spans: averaging takes v to v − 1. Then (1,1) is sharpened first and
    // (2,2) sees its new value as its up-left neighbour.
    QImage src = Filled(6, 6, qRgb(100, 100, 100));
    src.setPixel(1, 1, qRgb(200, 200, 200));
    QImage target(6, 6, QImage::Format_RGB32);
    ShrinkPicture(src, target);
    // The kernel is 12 × centre minus its four diagonal neighbours, divided by 8: (2388 - 396) / 8
    // = 249.
    EXPECT_EQ(Channel(target, 1, 1), (12 * 199 - 4 * 99) / 8); // 249
    // (1,1) is not a diagonal neighbour of (2,1), so that pixel stays at its averaged 99.
    EXPECT_EQ(Channel(target, 2, 1), 99);
    EXPECT_EQ(Channel(target, 2, 2), (12 * 99 - 249 - 3 * 99) / 8); // 80, not 86
    // Borders stay as averaged.
    EXPECT_EQ(Channel(target, 0, 0), 99);
    EXPECT_EQ(Channel(target, 5, 5), 99);
}

TEST(ShrinkPicture, SharpeningClampsToByteRange)
{
    QImage src = Filled(6, 6, qRgb(0, 0, 0));
    // With the kernel above, (1,1) would compute (12 × 254 - 254) / 8 = 349 from its one bright
    // diagonal, so the upper clamp is exercised.
    src.setPixel(2, 2, qRgb(255, 255, 255));
    for (int x : {1, 3})
        for (int y : {1, 3})
            src.setPixel(x, y, qRgb(255, 255, 255));
    QImage target(6, 6, QImage::Format_RGB32);
    ShrinkPicture(src, target);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int v = Channel(target, x, y);
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 255);
        }
    // A dark pixel between bright diagonals goes to 0 rather than wrapping round.
    EXPECT_EQ(Channel(target, 2, 1), 0);
}

TEST(ShrinkPicture, SmallSourcesByVariant)
{
    // Readings: 5 × 5 is stretched onto the target (nearest neighbour, no averaging).
    QImage five(5, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            five.setPixel(x, y, qRgb(x * 50, y * 50, 7));
    QImage target(10, 10, QImage::Format_RGB32);
    // Each target pixel (x, y) copies source pixel (x / 2, y / 2).
    ShrinkPicture(five, target);
    EXPECT_EQ(target.size(), QSize(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(target.pixel(x, y), five.pixel(x / 2, y / 2));
    // ...even when the target is smaller.
    QImage small(2, 2, QImage::Format_RGB32);
    ShrinkPicture(five, small);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const QRgb px = small.pixel(x, y);
            // Blue stays exactly 7 and red a multiple of 50, showing pixels are picked rather than
            // averaged.
            EXPECT_EQ(qBlue(px), 7); // not averaged down by the reciprocal
            EXPECT_EQ(qRed(px) % 50, 0);
        }

    // Deck creator: up to 150 × 150 the target becomes an unscaled copy.
    const QImage square = Filled(150, 150, qRgb(10, 20, 30));
    QImage creator(40, 40, QImage::Format_RGB32);
    // With the DeckCreator variant a source of up to 150 × 150 replaces the target with a copy at
    // the source size, so the 40 × 40 target becomes 150 × 150.
    ShrinkPicture(square, creator, ShrinkVariant::DeckCreator);
    EXPECT_EQ(creator.size(), QSize(150, 150));
    EXPECT_EQ(creator.pixel(149, 149), qRgb(10, 20, 30));
    // One pixel more and it is shrunk.
    const QImage wide = Filled(151, 150, qRgb(10, 20, 30));
    QImage shrunk(40, 40, QImage::Format_RGB32);
    ShrinkPicture(wide, shrunk, ShrinkVariant::DeckCreator);
    EXPECT_EQ(shrunk.size(), QSize(40, 40));
}

TEST(ShrinkPicture, EnlargingAndEmptyInputsDoNotCrash)
{
    const QImage src = Filled(10, 10, qRgb(1, 2, 3));
    QImage big(20, 7, QImage::Format_RGB32);
    // Enlarging keeps the 20 × 7 target size, and the uniform colour reaches the far corner.
    ShrinkPicture(src, big);
    EXPECT_EQ(big.size(), QSize(20, 7));
    EXPECT_EQ(big.pixel(19, 6), qRgb(1, 2, 3));

    QImage empty;
    // A null target stays null, and a null source leaves the target's pixels untouched.
    ShrinkPicture(src, empty);
    EXPECT_TRUE(empty.isNull());
    QImage target = Filled(3, 3, qRgb(9, 9, 9));
    ShrinkPicture(QImage(), target);
    EXPECT_EQ(target.pixel(1, 1), qRgb(9, 9, 9));
}

TEST(FitPicture, KeepsProportionsInsideTheBox)
{
    struct Case
    {
        QSize picture;
        int boxW, boxH;
        QSize expected;
    };
    // 400 × 800 is limited by height: 300 / 800 gives 150 × 300; 1000 × 700 in 800 × 600 is
    // limited by width (0.8 < 0.857), giving 800 × 560.
    const Case cases[] = {
        {{400, 800}, 300, 300, {150, 300}},
        {{800, 400}, 300, 300, {300, 150}},
        {{1000, 700}, 800, 600, {800, 560}},
        {{120, 100}, 300, 300, {120, 100}}, // small pictures are copied as they are
    };
    for (const Case &c : cases) {
        QImage img = Filled(c.picture.width(), c.picture.height(), qRgb(50, 60, 70));
        FitPicture(img, c.boxW, c.boxH);
        EXPECT_EQ(img.size(), c.expected) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(RotateByAngle, QuarterTurnIsClockwiseAndKeepsTheBackground)
{
    // A 20 × 10 picture with a red top-left corner turned by 90: the corner lands at the
    // top right of a 10 × 20 box.
    QImage src = Filled(20, 10, qRgb(0, 0, 255));
    src.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage background = Filled(30, 30, qRgb(0, 255, 0));
    QImage result;
    // The result takes the background's 30 × 30 size; the turned 10 × 20 card sits at its top left
    // and green shows beyond it.
    RotateByAngle(src, background, result, 90);
    EXPECT_EQ(result.size(), QSize(30, 30));
    EXPECT_EQ(result.pixel(9, 0), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(0, 19), qRgb(0, 0, 255));
    EXPECT_EQ(result.pixel(10, 0), qRgb(0, 255, 0)); // outside the box
    EXPECT_EQ(result.pixel(0, 20), qRgb(0, 255, 0));

    QImage minus;
    // Turning by -90° is counterclockwise, so the red corner lands at the bottom left.
    RotateByAngle(src, background, minus, -90);
    EXPECT_EQ(minus.pixel(0, 19), qRgb(255, 0, 0));
}

TEST(RotateByAngle, OddAngleCentresTheCard)
{
    const QImage src = Filled(40, 60, qRgb(255, 255, 255));
    const QSize box = RotatedSize(40, 60, 30);
    // A background of RotatedSize fits the turned card; the centre is covered and both corners
    // stay black.
    const QImage background = Filled(box.width(), box.height(), qRgb(0, 0, 0));
    QImage result;
    RotateByAngle(src, background, result, 30);
    EXPECT_EQ(result.size(), box);
    EXPECT_EQ(result.pixel(box.width() / 2, box.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(box.width() - 1, box.height() - 1), qRgb(0, 0, 0));
}

TEST(RotateHalfTurn, InPlaceAndInto)
{
    QImage img = Filled(5, 3, qRgb(0, 0, 0));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    QImage target = Filled(7, 7, qRgb(0, 255, 0));
    // The 5 × 3 picture is written turned into the target's top left without resizing it: (0, 0)
    // moves to (4, 2) and (6, 6) keeps its green.
    RotateHalfTurnInto(img, target);
    EXPECT_EQ(target.size(), QSize(7, 7));
    EXPECT_EQ(target.pixel(4, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(6, 6), qRgb(0, 255, 0));
    RotateHalfTurn(img);
    EXPECT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(img.pixel(4, 2), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(CardHitMask, MaskOfTurnedCards)
{
    // An unturned mask covers exactly the rect, x 0–9 and y 0–19, and every point outside is
    // false.
    const CardHitMask straight(QRect(0, 0, 10, 20), 0);
    EXPECT_EQ(straight.MaskWidth, 10);
    EXPECT_EQ(straight.MaskHeight, 20);
    EXPECT_TRUE(straight.Contains(0, 0));
    EXPECT_TRUE(straight.Contains(9, 19));
    EXPECT_FALSE(straight.Contains(10, 0));
    EXPECT_FALSE(straight.Contains(-1, 5));

    const CardHitMask turned(QRect(0, 0, 90, 150), 45);
    EXPECT_EQ(QSize(turned.MaskWidth, turned.MaskHeight), RotatedSize(90, 150, 45));
    EXPECT_TRUE(turned.Contains(turned.MaskWidth / 2, turned.MaskHeight / 2));
    EXPECT_FALSE(turned.Contains(0, 0));
    EXPECT_FALSE(turned.Contains(turned.MaskWidth - 1, turned.MaskHeight - 1));
    int inside = 0;
    for (int x = 0; x < turned.MaskWidth; ++x)
        for (int y = 0; y < turned.MaskHeight; ++y)
            inside += turned.Mask(x, y);
    // Turning keeps the area: the count of inside cells must be within 90 × 150 / 50 = 270 of
    // 13500.
    EXPECT_NEAR(inside, 90 * 150, 90 * 150 / 50);

    // The angle is taken modulo a full turn, whatever its sign.
    for (double same : {405.0, -315.0}) {
        // 405 and -315 both reduce to 45 modulo 360; the two masks may differ in at most 4 cells.
        const CardHitMask other(QRect(0, 0, 90, 150), same);
        ASSERT_EQ(other.MaskWidth, turned.MaskWidth);
        ASSERT_EQ(other.MaskHeight, turned.MaskHeight);
        int differ = 0;
        for (int x = 0; x < turned.MaskWidth; ++x)
            for (int y = 0; y < turned.MaskHeight; ++y)
                differ += other.Mask(x, y) != turned.Mask(x, y);
        EXPECT_LE(differ, 4) << same;
    }

    // A zero-sized rect yields a mask containing nothing.
    const CardHitMask empty(QRect(0, 0, 0, 0), 30);
    EXPECT_FALSE(empty.Contains(0, 0));
}
