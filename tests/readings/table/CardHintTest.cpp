// The card hint: its place on both sides of a card, growing upwards in the lower half, the
// narrower hint without a picture, truncated and separated bodies, the grey credit line, and
// showing, hiding and showing again from the cache.
#include "CardHint.h"
#include "PaintBox.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include <algorithm>

namespace {

const QRgb kTable = qRgb(20, 90, 40);

class Hint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.resize(1000, 800);
        box.Loaded();
        QImage table(1000, 800, QImage::Format_RGB32);
        table.fill(kTable);
        box.DrawOnBoth(0, 0, table);
        hint.SetImMain(&box);
        hint.SetShowPause(0);
        card = QImage(60, 100, QImage::Format_RGB32);
        card.fill(Qt::red);
    }

    void Prepare(const QString &body, bool withPicture = true)
    {
        hint.SetCaption(QStringLiteral("Позиция карты 1"));
        hint.SetHeading(QString());
        hint.SetBody(body);
        hint.SetPicture(withPicture ? card : QImage(), QSize(60, 100), false);
    }

    // Darkest channel over a band of body rows, inside the border.
    static int Darkest(const QImage &body, int top, int bottom)
    {
        int darkest = 255;
        for (int y = std::max(1, top); y < std::min(bottom, body.height() - 1); ++y)
            for (int x = 1; x < body.width() - 1; ++x) {
                const QRgb p = body.pixel(x, y);
                darkest = std::min({darkest, qRed(p), qGreen(p), qBlue(p)});
            }
        return darkest;
    }

    PaintBox box;
    CardHint hint;
    QImage card;
    QImage cache;
    QPoint place;
};

} // namespace

TEST_F(Hint, StandsRightOfACardInTheUpperLeftAndLeftOfOneInTheLowerRight)
{
    Prepare(QStringLiteral("Короткий текст."));
    const QRect upperLeft(100, 100, 80, 130);
    hint.ShowNear(upperLeft, cache, place);
    // width = 1000 div 2 - 3 × 4 - 80 div 2 = 448
    EXPECT_EQ(hint.HintSize().width(), 448);
    EXPECT_EQ(place, QPoint(180, 165));
    EXPECT_EQ(hint.PicX(), 5);
    EXPECT_EQ(hint.PicY(), 5);
    EXPECT_EQ(hint.TextX(), 65);
    EXPECT_EQ(cache.size(), hint.HintSize() - QSize(4, 4));
    hint.Hide();

    Prepare(QStringLiteral("Короткий текст."));
    const QRect lowerRight(800, 600, 80, 130);
    hint.ShowNear(lowerRight, cache, place);
    const QSize size = hint.HintSize();
    EXPECT_EQ(place.x(), 800 + 4 - 448);
    // It grows upwards and ends at the card's middle (plus the shadow).
    EXPECT_EQ(place.y() + size.height(), 600 + 65 + 4);
    EXPECT_EQ(hint.PicX(), 448 - 60 - 4 - 5);
    EXPECT_EQ(hint.PicY(), size.height() - 100 - 4 - 5);
    EXPECT_EQ(hint.TextX(), 5);
    hint.Hide();
}

TEST_F(Hint, WithoutAPictureIsNarrowerByThePicturesWidth)
{
    Prepare(QStringLiteral("Текст."), false);
    EXPECT_EQ(hint.PicReserve(), 60);
    hint.ShowNear(QRect(100, 100, 80, 130), cache, place);
    EXPECT_EQ(hint.HintSize().width(), 448 - 60);
    EXPECT_EQ(hint.TextX(), 5);
    hint.Hide();
}

TEST_F(Hint, LongBodyEndsWithAnEllipsisAndTheSeparatorBecomesOne)
{
    QString longText;
    for (int i = 0; i < 600; ++i)
        longText += QStringLiteral("слово ");
    Prepare(longText);
    hint.ShowNear(QRect(100, 100, 80, 130), cache, place);
    EXPECT_EQ(hint.HintSize().height(), 800 / 2 - 40 + 4);
    ASSERT_FALSE(hint.DrawnLines().isEmpty());
    EXPECT_TRUE(hint.DrawnLines().last().endsWith(QStringLiteral("…  ")))
        << hint.DrawnLines().last().toStdString();
    const int lineH = QFontMetrics(QFont(QStringLiteral("Times New Roman"), 10)).height();
    EXPECT_LE(int(hint.DrawnLines().size()) * lineH, hint.Body().height());
    hint.Hide();

    Prepare(QStringLiteral("Позиция.\r\n\r\n<br>"));
    hint.ShowNear(QRect(100, 100, 80, 130), cache, place);
    ASSERT_FALSE(hint.DrawnLines().isEmpty());
    EXPECT_EQ(hint.DrawnLines().last(), QStringLiteral("…"));
    hint.Hide();
}

TEST_F(Hint, CreditLineAndWhatFollowsAreGrey)
{
    Prepare(QStringLiteral("Значение карты в этой позиции.\r\n© Автор расклада"), false);
    hint.ShowNear(QRect(100, 100, 80, 130), cache, place);
    const int captionH = QFontMetrics(QFont(QStringLiteral("Times New Roman"), 10)).height();
    const int lineH = captionH;
    const int y0 = captionH + 10 + 0 + 10;
    // The first line is black text, the credit line grey text on the light gradient.
    EXPECT_LT(Darkest(cache, y0, y0 + lineH), 60);
    const int grey = Darkest(cache, y0 + lineH, y0 + 2 * lineH);
    EXPECT_GE(grey, 100);
    EXPECT_LT(grey, 180);
    hint.Hide();
}

TEST_F(Hint, AppearsAfterThePauseAndLeavesTheTableAsItWas)
{
    const QImage before = box.Front().copy();
    Prepare(QStringLiteral("Текст подсказки."));
    hint.ShowNear(QRect(100, 100, 80, 130), cache, place);
    EXPECT_TRUE(hint.IsShown());
    EXPECT_EQ(box.Front(), before); // not before the timer fires
    hint.Reveal();
    const QImage shown = box.Front().copy();
    EXPECT_NE(shown, before);
    // The body at the hint's place, the shadow darkening the table at its right.
    EXPECT_GT(qRed(shown.pixel(place.x() + 10, place.y() + 1)), 240);
    EXPECT_NE(shown.pixel(place.x() + hint.HintSize().width() - 2, place.y() + 20), kTable);
    // Further shows do nothing while shown.
    QImage other;
    QPoint otherPlace(-1, -1);
    hint.ShowNear(QRect(700, 600, 80, 130), other, otherPlace);
    EXPECT_TRUE(other.isNull());
    hint.Hide();
    EXPECT_FALSE(hint.IsShown());
    EXPECT_EQ(box.Front(), before);

    hint.ShowCached(place, cache);
    hint.Reveal();
    EXPECT_EQ(box.Front(), shown);
    hint.Hide();
    EXPECT_EQ(box.Front(), before);
}

TEST_F(Hint, RevealsThroughItsTimer)
{
    hint.SetShowPause(10);
    Prepare(QStringLiteral("Текст."));
    const QImage before = box.Front().copy();
    hint.ShowNear(QRect(100, 100, 80, 130), cache, place);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint.IsVisible(); }, 2000));
    EXPECT_NE(box.Front(), before);
    hint.Hide();
    EXPECT_EQ(box.Front(), before);
}
