/*
 * Tests the generated card pictures by examining their pixels. Pip cards are checked by
 * flood-filling connected areas of the suit colour and counting them, every face is compared with
 * every other, and the back is compared with its own 180° rotation. Card numbers run 0–21 for the
 * major arcana and then in suits of 14 from 22, which is how the loops index them. Descriptions
 * are checked for Russian phrases naming what is drawn. The two deck styles are compared where
 * they place Strength and Justice at different numbers.
 */
#include "CardArt.h"
#include "DemoContent.h"

#include <gtest/gtest.h>

#include <QRect>

#include <vector>

using namespace vtxcontent;

namespace {

// Compares each colour channel separately by absolute difference. Alpha is ignored.
bool Near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Connected areas of (nearly) the given colour inside box, ignoring specks.
int CountBlobs(const QImage &image, const QRect &box, QColor color)
{
    // One flag per pixel of the box. index maps picture coordinates to a row-major offset: with
    // kPipArea, pixel (41,163) maps to 1*520+1 = 521.
    std::vector<char> seen(size_t(box.width()) * box.height(), 0);
    auto index = [&](int x, int y) {
        return size_t(y - box.top()) * box.width() + (x - box.left());
    };
    int blobs = 0;
    // The flood fill uses an explicit stack instead of recursion and follows the four direct
    // neighbours only, so areas touching only at a corner count as separate areas.
    std::vector<QPoint> stack;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // A pixel within 6 per channel of the colour counts as part of a symbol.
            if (seen[index(x, y)] || !Near(image.pixel(x, y), color, 6))
                continue;
            int size = 0;
            stack.push_back({x, y});
            // Pixels are marked when pushed rather than when popped, so no pixel enters the stack
            // twice.
            seen[index(x, y)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (!box.contains(q) || seen[index(q.x(), q.y())] ||
                        !Near(image.pixel(q), color, 6))
                        continue;
                    seen[index(q.x(), q.y())] = 1;
                    stack.push_back(q);
                }
            }
            // Areas under 40 pixels are specks and are not counted.
            if (size >= 40)
                ++blobs;
        }
    return blobs;
}

// Everything between the corner marks and the title banner.
const QRect kPipArea(40, 162, 520, 690);

} // namespace

TEST(CardArt, PipCardsShowTheirNumberOfSuitSymbols)
{
    const DeckStyle style = FolderDeckStyle();
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 10; ++rank) {
            // For example, suit 2 and rank 4 give card 22+28+4 = 54, which must show 5 symbols.
            // Ranks 10–13, the court cards, are not checked.
            const int card = 22 + suit * 14 + rank;
            const QImage face = DrawCardFace(card, style);
            EXPECT_EQ(CountBlobs(face, kPipArea, SuitColor(suit)), rank + 1) << "card " << card;
        }
}

TEST(CardArt, PicturesHaveTheCardSizeAndDifferFromEachOther)
{
    const DeckStyle style = FolderDeckStyle();
    std::vector<QImage> faces;
    for (int card = 0; card < 78; ++card) {
        faces.push_back(DrawCardFace(card, style));
        EXPECT_EQ(faces.back().size(), QSize(kCardPictureWidth, kCardPictureHeight));
    }
    // Compares every unordered pair once: 78*77/2 = 3003 comparisons.
    for (int a = 0; a < 78; ++a)
        for (int b = a + 1; b < 78; ++b)
            EXPECT_NE(faces[a], faces[b]) << a << " " << b;
    for (const QImage &other : {DrawCardBack(style), DrawBoxFront(style), DrawBoxBack(style),
                                DrawBlankCard(style, 0), DrawBlankCard(style, 1)}) {
        EXPECT_EQ(other.size(), QSize(kCardPictureWidth, kCardPictureHeight));
        EXPECT_NE(other, faces[0]);
    }
    EXPECT_NE(DrawBlankCard(style, 0), DrawBlankCard(style, 1));
    // The table background has its own size, unlike the card-sized pictures.
    EXPECT_EQ(DrawTableBackground().size(), QSize(1280, 960));
}

TEST(CardArt, JusticeAndStrengthFollowTheDeckNumbering)
{
    // The scene inside the frame depends only on the arcanum it shows.
    const QRect scene(80, 170, 440, 660);
    // Inside the scene rectangle the file style's card 8 must equal the folder style's card 11,
    // and the file style's 11 must equal the folder style's 8.
    const QImage folderStrength = DrawCardFace(8, FolderDeckStyle()).copy(scene);
    const QImage folderJustice = DrawCardFace(11, FolderDeckStyle()).copy(scene);
    const QImage fileEight = DrawCardFace(8, FileDeckStyle()).copy(scene);
    const QImage fileEleven = DrawCardFace(11, FileDeckStyle()).copy(scene);
    EXPECT_EQ(fileEight, folderJustice);
    EXPECT_EQ(fileEleven, folderStrength);
    EXPECT_NE(fileEight, folderStrength);
    // The numeral stays with the place in the deck.
    const QRect numeral(60, 52, 480, 100);
    EXPECT_EQ(DrawCardFace(8, FileDeckStyle()).copy(numeral).size(), numeral.size());
    // Card 8 in the same style must carry a different numeral from card 11, even though the scenes
    // are swapped.
    EXPECT_NE(DrawCardFace(8, FileDeckStyle()).copy(numeral),
              DrawCardFace(11, FileDeckStyle()).copy(numeral));
    EXPECT_TRUE(DescribeCardFace(8, FileDeckStyle()).contains("«Справедливость»"));
    EXPECT_TRUE(DescribeCardFace(8, FileDeckStyle()).contains("весы"));
    EXPECT_TRUE(DescribeCardFace(11, FileDeckStyle()).contains("«Сила»"));
    EXPECT_TRUE(DescribeCardFace(8, FolderDeckStyle()).contains("«Сила»"));
}

TEST(CardArt, DescriptionsNameWhatIsDrawn)
{
    const DeckStyle style = FileDeckStyle();
    EXPECT_TRUE(DescribeCardFace(0, style).contains("римская цифра 0"));
    EXPECT_TRUE(DescribeCardFace(21, style).contains("XXI"));
    EXPECT_TRUE(DescribeCardFace(22, style).contains("один жезл"));
    EXPECT_TRUE(DescribeCardFace(23, style).contains("два жезла"));
    EXPECT_TRUE(DescribeCardFace(40, style).contains("пять кубков"));
    EXPECT_TRUE(DescribeCardFace(59, style).contains("десять мечей"));
    EXPECT_TRUE(DescribeCardFace(77, style).contains("корона с пятью зубцами"));
    EXPECT_TRUE(DescribeCardFace(77, style).contains("«Король Денариев»"));
    // Numbers outside 0–77 yield an empty description.
    EXPECT_TRUE(DescribeCardFace(78, style).isEmpty());
    EXPECT_TRUE(DescribeCardFace(-1, style).isEmpty());
}

TEST(CardArt, BackLooksTheSameUpsideDown)
{
    // Otherwise a reversed card could be told by its back.
    const QImage back = DrawCardBack(FolderDeckStyle());
    const QImage turned = back.mirrored(true, true);
    // The total is a long long because the sum of up to 765 per pixel over a whole card could
    // exceed an int.
    long long difference = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb a = back.pixel(x, y), b = turned.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
        }
    // The average difference per pixel, summed over the three channels, must stay under 2, which
    // allows small asymmetries but no visible motif.
    EXPECT_LT(double(difference) / (back.width() * back.height()), 2.0);
}
