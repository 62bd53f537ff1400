// The back pictures and stand-ins that a deck makes when it opens.
#include "Deck.h"

#include <gtest/gtest.h>

namespace {

QImage Filled(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

} // namespace

TEST(MakePileBack, HeightFollowsTheScreenHeight)
{
    struct Case
    {
        int screen;
        int height;
    };
    // The height steps up at screen heights 768, 864, 1024 and 1200: below 768 a pile is 128 high,
    // and from 1200 up it is 256. Each boundary value takes the higher step.
    const Case cases[] = {{600, 128},  {767, 128},  {768, 165},  {863, 165},  {864, 185},
                          {1023, 185}, {1024, 216}, {1199, 216}, {1200, 256}, {2160, 256}};
    const QImage back = Filled(700, 1200, qRgb(0, 0, 255));
    for (const Case &c : cases) {
        const QImage pile = Deck::MakePileBack(back, c.screen);
        EXPECT_EQ(pile.height(), c.height) << c.screen;
        // The width keeps the back's proportions with integer division: 700 × 165 / 1200 = 96.
        EXPECT_EQ(pile.width(), 700 * c.height / 1200) << c.screen; // truncated
    }
}

TEST(MakePileBack, ShrunkAndFramed)
{
    // A 300 × 600 back at screen height 1024 gives height 216 and width 300 × 216 / 600 = 108.
    const QImage pile = Deck::MakePileBack(Filled(300, 600, qRgb(0, 0, 255)), 1024);
    ASSERT_EQ(pile.size(), QSize(108, 216));
    // The outer ring of pixels is black and the next ring is grey 192, framing the shrunk picture
    // on every side.
    EXPECT_EQ(pile.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(pile.pixel(107, 215), qRgb(0, 0, 0));
    EXPECT_EQ(pile.pixel(54, 0), qRgb(0, 0, 0));
    EXPECT_EQ(pile.pixel(1, 1), qRgb(192, 192, 192));
    EXPECT_EQ(pile.pixel(106, 100), qRgb(192, 192, 192));
    EXPECT_EQ(pile.pixel(54, 100), qRgb(0, 0, 254)); // box-filtered blue
    // The deck's own screen height decides.
    Deck deck;
    // 1023 and 1024 lie on either side of a step, so the member overload must use the height set
    // on the deck.
    deck.SetScreenHeight(1023);
    EXPECT_EQ(deck.MakePileBack(Filled(300, 600, qRgb(0, 0, 255))).height(), 185);
    deck.SetScreenHeight(1024);
    EXPECT_EQ(deck.MakePileBack(Filled(300, 600, qRgb(0, 0, 255))).height(), 216);
    EXPECT_TRUE(Deck::MakePileBack(QImage(), 1024).isNull());
}

TEST(Lighten, PaleNearlyGreyCopy)
{
    struct Case
    {
        QRgb in;
        QRgb out;
    };
    // Lightness (max + min) × 240 + 255 div 510, plus 70, saturation 1.
    const Case cases[] = {
        {qRgb(0, 0, 0), qRgb(74, 74, 74)},          // L 0 → 70
        {qRgb(255, 255, 255), qRgb(255, 255, 255)}, // L 240 → 310: clamped
        {qRgb(128, 128, 128), qRgb(202, 202, 202)}, // L 120 → 190
        {qRgb(255, 0, 0), qRgb(202, 202, 202)},     // red: hue 0, L 120 → 190
        {qRgb(0, 0, 100), qRgb(124, 124, 124)},     // L 47 → 117
    };
    // With saturation 1 the output is grey, so pure red and mid-grey both come out as 202.
    for (const Case &c : cases) {
        const QImage out = Deck::Lighten(Filled(2, 2, c.in));
        const QRgb px = out.pixel(1, 1);
        EXPECT_EQ(px, c.out) << std::hex << c.in << " gave " << qRed(px) << "," << qGreen(px) << ","
                             << qBlue(px);
    }
}

TEST(ResizeTableBack, ResampledToTheSizeThenEmbossed)
{
    Deck deck;
    QImage back = Filled(100, 160, qRgb(100, 50, 200));
    deck.SetFullBack(back);
    // Odd target sizes make the output differ in both dimensions from the 100 × 160 source.
    deck.ResizeTableBack(37, 61);
    const QImage table = deck.TableBack();
    ASSERT_EQ(table.size(), QSize(37, 61));
    // Flat colour: (c + 255 − c) div 2 = 127 everywhere, and the last column is 127.
    for (int y = 0; y < 61; y += 5)
        for (int x = 0; x < 37; ++x)
            EXPECT_EQ(table.pixel(x, y), qRgb(127, 127, 127));

    // A step from dark to light: the pixel before the step takes (light + 255 − dark) div 2.
    QImage step(40, 10, QImage::Format_RGB32);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 10; ++y)
            step.setPixel(x, y, x < 20 ? qRgb(0, 0, 0) : qRgb(200, 200, 200));
    deck.SetFullBack(step);
    deck.ResizeTableBack(40, 10);
    // Flat areas and the last column give 127; only column 19, just before the step, differs: (200
    // + 255 − 0) / 2 = 227.
    EXPECT_EQ(qRed(deck.TableBack().pixel(5, 5)), 127);
    EXPECT_EQ(qRed(deck.TableBack().pixel(19, 5)), (200 + 255 - 0) / 2);
    EXPECT_EQ(qRed(deck.TableBack().pixel(39, 5)), 127);
}

TEST(PlaceholderPicture, SizeAndText)
{
    // The placeholder has a fixed 200 × 400 size with a white corner; the text must be dark in two
    // bands near the top left, and nothing dark may appear from row 100 down.
    const QImage p = Deck::PlaceholderPicture(QStringLiteral("Рубашка карты"));
    ASSERT_EQ(p.size(), QSize(200, 400));
    EXPECT_EQ(p.pixel(199, 399), qRgb(255, 255, 255));
    // Something dark is written in the two text lines near the top left.
    auto darkIn = [&p](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 10; x < 150; ++x)
                if (qRed(p.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(10, 28));
    EXPECT_TRUE(darkIn(30, 48));
    EXPECT_FALSE(darkIn(100, 400));
}

TEST(DrawCardEdge, FramesTheWholeBitmap)
{
    QImage img = Filled(20, 30, qRgb(0, 0, 255));
    Deck::DrawCardEdge(img);
    // The corners are grey 160, the inner ring is 240, and pixels from (2, 2) inward keep the
    // original blue.
    for (QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 29), QPoint(19, 29)})
        EXPECT_EQ(img.pixel(corner), qRgb(160, 160, 160));
    EXPECT_EQ(img.pixel(1, 1), qRgb(240, 240, 240));
    EXPECT_EQ(img.pixel(18, 28), qRgb(240, 240, 240));
    EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 255));
    QImage tiny = Filled(1, 1, qRgb(0, 0, 255));
    // A 1 × 1 image and a null image must pass without crashing; their pixels are not checked.
    Deck::DrawCardEdge(tiny);
    QImage none;
    Deck::DrawCardEdge(none);
}
