// The table on a screen of several device pixels per logical pixel: its pictures have the
// device's size and reach the screen pixel for pixel, the pointer lands on the same card,
// the pile is sized for the device. Runs as it is and once more with QT_SCALE_FACTOR=2.
#include "AppTestUtil.h"
#include "CardDescriptionView.h"
#include "CardHint.h"
#include "CardsTable.h"
#include "PileBox.h"

#include <QLabel>
#include <QScreen>

using namespace apptest;

class HiDpiTable : public DataFolder
{
};

TEST_F(HiDpiTable, TableIsDrawnOnePicturePixelPerDevicePixel)
{
    MainWindow &window = Start();
    window.ShowInfoOnActivate = false;
    const qreal ratio = window.devicePixelRatioF();
    if (qgetenv("QT_SCALE_FACTOR") == "2") {
        ASSERT_EQ(ratio, 2);
    }
    PaintBox &surface = window.Surface();
    EXPECT_EQ(surface.Scale(), ratio);
    EXPECT_EQ(surface.SurfaceWidth(), qRound(surface.width() * ratio));
    EXPECT_EQ(surface.SurfaceHeight(), qRound(surface.height() * ratio));
    const int deviceScreen = qRound(window.screen()->geometry().height() * ratio);
    EXPECT_EQ(window.CurrentDeck().PileBackHeight(), Deck::PileBackHeightFor(deviceScreen));
    EXPECT_EQ(window.Pile().Step(), PileBox::StepFor(deviceScreen));

    window.LoadSpread(PathOf("Arranging\\celtic.vxa"));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(Surface(), Qt::Key_1, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Surface(), Qt::Key_Return);
    ASSERT_EQ(window.Table().NextIndex(), 3);
    QTest::keyClick(Surface(), Qt::Key_Tab);
    ASSERT_TRUE(window.Hint().IsShown());
    QTest::qWait(window.Hint().ShowPause() + 50);
    QApplication::processEvents();

    // What the widget shows is the front picture itself, not a magnified one.
    QImage shown = Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    ASSERT_EQ(shown.size(), surface.Front().size());
    EXPECT_TRUE(shown == surface.Front());

    // A click at a logical point lands on the card drawn under it.
    const QRect card = window.Table().Slot(2).CardRect();
    const QPoint logical = surface.ToWidget(QRect(card.center(), QSize(1, 1))).topLeft();
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, logical);
    ASSERT_NE(CardDescriptionView::Existing(), nullptr);
    EXPECT_EQ(CardDescriptionView::Existing()->findChild<QLabel *>("cxLabelCardName")->text(),
              window.Table().Slot(2).Card.Name);
}
