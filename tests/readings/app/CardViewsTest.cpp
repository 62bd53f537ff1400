/*
 * Tests the three card windows, CardDescriptionView, LargeCardView and SpreadInfoView, each
 * reached through Instance() as one shared window. A card picture that is red above and blue below
 * shows whether it is drawn turned, by the colour just inside the frames at its top. On a reversed
 * card the first click turns the picture upright and the next click closes the window. A left
 * click on the large view opens the description, and closing the description with the right button
 * brings the large view back. TearDown removes every window after each test, so no turned state or
 * text carries into the next test.
 */
#include "CardDescriptionView.h"
#include "Deck.h"
#include "LargeCardView.h"
#include "PictureView.h"
#include "SpreadInfoView.h"
#include "shared/deck/QStringPrint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include <functional>

namespace {

const QRgb kTop = qRgb(200, 0, 0);
const QRgb kBottom = qRgb(0, 0, 200);

// A card whose upper half is red and lower half blue, so that a turned picture shows.
CardDescription TwoColourCard(bool normal)
{
    // A 60 by 100 picture: rows 0 to 49 are kTop and rows 50 to 99 are kBottom.
    QImage picture(60, 100, QImage::Format_RGB32);
    picture.fill(kTop);
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, y, kBottom);
    CardDescription card;
    card.Picture = vtx::CardPicture::FromImage(picture);
    card.Name = QStringLiteral("Проба");
    card.Normal = normal;
    card.Description = QStringLiteral("Описание картинки.");
    return card;
}

// Each channel may differ by up to 39, so a colour that drawing has changed slightly still counts
// as the same.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// The colour a few pixels inside the frames at the top of a shown picture.
QRgb TopColour(const PictureView *view)
{
    // Middle column, row 8: past the four one-pixel frames that LargeViewStaysInsideTheTable
    // checks.
    return view->Picture().pixel(view->Picture().width() / 2, 8);
}

class CardViews : public ::testing::Test
{
protected:
    // Destroy and delete drop the shared windows so each test builds new ones; delete does nothing
    // when Existing() returns null.
    void TearDown() override
    {
        CardDescriptionView::Destroy();
        delete LargeCardView::Existing();
        delete SpreadInfoView::Existing();
    }
};

} // namespace

TEST_F(CardViews, ReversedCardOpensTurnedAndTheFirstClickTurnsItUpright)
{
    CardDescriptionView &description = CardDescriptionView::Instance();
    // The last argument allows reversed cards; with it true, a card whose Normal is false opens
    // turned with blue on top and a tooltip, and the next test passes false and gets it upright.
    description.ShowCardDescription(TwoColourCard(false), QString(), true);
    EXPECT_TRUE(description.DescShowsTurned());
    EXPECT_TRUE(Near(TopColour(description.Image()), kBottom));
    EXPECT_EQ(description.Image()->toolTip(), "Нажать для прямого отображения");

    QTest::mouseClick(description.Image(), Qt::LeftButton);
    EXPECT_FALSE(description.DescShowsTurned());
    EXPECT_TRUE(Near(TopColour(description.Image()), kTop));
    EXPECT_TRUE(description.Image()->toolTip().isEmpty());
    EXPECT_TRUE(description.isVisible());
    QTest::mouseClick(description.Image(), Qt::LeftButton);
    EXPECT_FALSE(description.isVisible());

    // The large view the same way, with the right button.
    LargeCardView &large = LargeCardView::Instance();
    large.ShowCardLarge(0, 0, 2000, true, QString(), TwoColourCard(false), 2000);
    EXPECT_TRUE(large.LargeShowsTurned());
    EXPECT_TRUE(Near(TopColour(large.Picture()), kBottom));
    QTest::mouseClick(large.Picture(), Qt::RightButton);
    EXPECT_TRUE(Near(TopColour(large.Picture()), kTop));
    EXPECT_TRUE(large.isVisible());
    QTest::mouseClick(large.Picture(), Qt::RightButton);
    EXPECT_FALSE(large.isVisible());
}

TEST_F(CardViews, ReversedCardWithoutReversedCardsInPlayIsUpright)
{
    CardDescriptionView &description = CardDescriptionView::Instance();
    description.ShowCardDescription(TwoColourCard(false), QString(), false);
    EXPECT_FALSE(description.DescShowsTurned());
    EXPECT_TRUE(Near(TopColour(description.Image()), kTop));

    LargeCardView &large = LargeCardView::Instance();
    large.ShowCardLarge(0, 0, 2000, true, QString(), TwoColourCard(false), 2000);
    // The second call on the same window must not keep the turn from the first call, so one right
    // click closes the upright card.
    large.ShowCardLarge(0, 0, 2000, false, QString(), TwoColourCard(false), 2000);
    EXPECT_FALSE(large.LargeShowsTurned()) << "nothing is left from the card before";
    EXPECT_TRUE(Near(TopColour(large.Picture()), kTop));
    QTest::mouseClick(large.Picture(), Qt::RightButton);
    EXPECT_FALSE(large.isVisible()) << "an upright card closes at the first right click";
}

TEST_F(CardViews, DescriptionOpensOnTheInterpretationWhenThereIsOne)
{
    // A non-empty interpretation opens page 0; an empty one or one of only spaces and line breaks
    // opens page 1.
    const struct
    {
        QString interpretation;
        int page;
    } cases[] = {{"{\\b Позиция карты 1.}", 0}, {"", 1}, {" \r\n ", 1}};
    CardDescriptionView &description = CardDescriptionView::Instance();
    for (const auto &c : cases) {
        CardDescription card = TwoColourCard(true);
        card.Spare1 = c.interpretation;
        description.ShowCardDescription(card, "{\\rtf1 Описание расклада.}", true);
        EXPECT_EQ(description.Pages()->currentIndex(), c.page) << c.interpretation.toStdString();
    }
    // Seven tabs with exactly these captions, in this order.
    EXPECT_EQ(description.Pages()->count(), 7);
    const char *captions[] = {"Толкование",   "Описание",      "Смысл карты", "Прямое полжение",
                              "Перевёрнутое", "Дополнительно", "О раскладе"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(description.Pages()->tabText(i), QString::fromUtf8(captions[i]));
    EXPECT_EQ(description.findChild<QLabel *>("cxLabelCardName")->text(), "Проба");
    // Page 1 holds the card's description and page 6 the plain text of the spread's RTF.
    EXPECT_EQ(description.PageText(1)->toPlainText().trimmed(), "Описание картинки.");
    EXPECT_EQ(description.PageText(6)->toPlainText().trimmed(), "Описание расклада.");
    EXPECT_EQ(description.windowTitle(), "Расширенное описание карты");
}

TEST_F(CardViews, LargeViewStaysInsideTheTable)
{
    // Width is 60% of the screen height. With a height of 1000 the width is 600: a slot at x 5
    // gives x 0, at 2990 gives 3000 − 600 = 2400, at 1000 gives 700, and a slot at y 2900 gives y
    // 2000.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const int width = screenHeight * 60 / 100;
    LargeCardView &large = LargeCardView::Instance();

    large.ShowCardLarge(5, 0, 3000, false, QString(), TwoColourCard(true), 3000);
    EXPECT_EQ(large.x(), 0) << "a slot near the left edge";
    large.ShowCardLarge(2990, 0, 3000, false, QString(), TwoColourCard(true), 3000);
    EXPECT_EQ(large.x(), 3000 - width) << "flush with the right edge";
    EXPECT_EQ(large.height(), screenHeight);
    large.ShowCardLarge(1000, 2900, 3000, false, QString(), TwoColourCard(true), 3000);
    EXPECT_EQ(large.x(), 1000 - width / 2);
    EXPECT_EQ(large.y(), 3000 - screenHeight);

    // The four frames: black, silver, black, silver from the outside.
    const QImage &picture = large.Picture()->Picture();
    // Read from the outside in: columns 0 to 3 at mid height on the left, and the last four
    // columns at rows 10 to 13 on the right.
    const QRgb frames[] = {qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(0, 0, 0), qRgb(192, 192, 192)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(picture.pixel(i, picture.height() / 2), frames[i]) << i;
        EXPECT_EQ(picture.pixel(picture.width() - 1 - i, i + 10), frames[i]) << i;
    }
}

TEST_F(CardViews, EachViewOpensTheOther)
{
    LargeCardView &large = LargeCardView::Instance();
    // A left click on the large view closes it and opens the description still turned, with the
    // spread text on page 6.
    large.ShowCardLarge(0, 0, 2000, true, "{\\rtf1 Расклад.}", TwoColourCard(false), 2000);
    QTest::mouseClick(large.Picture(), Qt::LeftButton);
    EXPECT_FALSE(large.isVisible());
    CardDescriptionView *description = CardDescriptionView::Existing();
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->isVisible());
    EXPECT_TRUE(description->DescShowsTurned());
    EXPECT_EQ(description->PageText(6)->toPlainText().trimmed(), "Расклад.");

    // Turned upright in the description, the large view shows it upright too.
    QTest::mouseClick(description->Image(), Qt::LeftButton);
    QTest::mouseClick(description->Image(), Qt::RightButton);
    EXPECT_FALSE(description->isVisible());
    EXPECT_TRUE(large.isVisible());
    EXPECT_FALSE(large.LargeShowsTurned());
}

TEST_F(CardViews, InformationWindowReplacesItsText)
{
    SpreadInfoView &info = SpreadInfoView::Instance();
    info.ShowRtf("{\\rtf1 Первый.}");
    // The second text replaces the first instead of being added to it.
    info.ShowRtf("{\\rtf1\\b Второй.\\b0}");
    EXPECT_TRUE(info.isVisible());
    EXPECT_EQ(info.windowTitle(), "Информация");
    EXPECT_EQ(info.Text()->toPlainText().trimmed(), "Второй.");
}

TEST_F(CardViews, EscapeClosesEachView)
{
    CardDescriptionView &description = CardDescriptionView::Instance();
    LargeCardView &large = LargeCardView::Instance();
    SpreadInfoView &info = SpreadInfoView::Instance();
    // Each entry pairs a window with the call that opens it; Escape goes to the focused widget, or
    // to the window itself when nothing has focus.
    const std::pair<QWidget *, std::function<void()>> views[] = {
        {&description, [&] { description.ShowCardDescription(TwoColourCard(true), {}, true); }},
        {&large, [&] { large.ShowCardLarge(0, 0, 2000, true, {}, TwoColourCard(true), 2000); }},
        {&info, [&] { info.ShowRtf("{\\rtf1 Текст.}"); }},
    };
    for (const auto &[view, open] : views) {
        open();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view)) << view->objectName().toStdString();
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(view->isVisible()) << view->objectName().toStdString();
    }
}

TEST_F(CardViews, DescriptionShowsEveryTabWithinTheScreen)
{
    // Run on a 1366 x 768 screen as well (see CMakeLists): there the tabs barely fit.
    CardDescriptionView &description = CardDescriptionView::Instance();
    description.ShowCardDescription(TwoColourCard(true), {}, true);
    // Waiting lets pending events run so the geometry is settled before the frame is compared with
    // the available screen area.
    QTest::qWait(0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(description.frameGeometry()));
    const QTabBar *tabs = description.Pages()->tabBar();
    // A tab bar at least as tall as its size hint shows its tabs without cutting them.
    EXPECT_LE(tabs->sizeHint().height(), tabs->height()) << "a tab is cut or scrolled away";
}
