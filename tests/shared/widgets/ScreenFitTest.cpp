// Windows fitted into the free area of a screen, whatever size they were given.
#include "ScreenFit.h"
#include "shared/widgets/ScreenTestUtil.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace screentest;

namespace {

// Free area of the primary screen, which the cases are sized from.
QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Showing before checking lets the platform place the frame; an ASSERT in this void helper ends
// only the helper, and the calling test goes on.
void ShowAndWait(QWidget &window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

} // namespace

// Checks nothing unless VX_SCREEN is set.
TEST(ScreenFit, RunsOnTheConfiguredScreen)
{
    ExpectConfiguredScreen();
}

TEST(ScreenFit, LargeOrMisplacedWindowsEndInsideTheScreen)
{
    const QRect area = Available();
    struct Case
    {
        const char *name;
        QSize size;
        QPoint at; // where the program put it; (-1, -1): left to the platform
    };
    // Two cases are too large, two fit in size but start partly off the area: 400 of the third
    // window's 500 pixels lie past the right edge.
    const Case cases[] = {
        {"wider and taller", area.size() + QSize(600, 400), {-1, -1}},
        {"taller, placed", QSize(400, area.height() + 300), {50, 40}},
        {"past the right and bottom", QSize(500, 400), area.bottomRight() - QPoint(100, 50)},
        {"before the left and top", QSize(500, 400), area.topLeft() - QPoint(300, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setObjectName(QLatin1String(c.name));
        window.resize(c.size);
        if (c.at != QPoint(-1, -1))
            window.move(c.at);
        // Size must already be within the area right after the call; the position is judged only
        // after showing.
        vtx::FitToAvailableScreen(&window);
        EXPECT_LE(window.width(), area.width());
        EXPECT_LE(window.height(), area.height());
        ShowAndWait(window);
        ExpectInsideScreen(window);
        // Only what did not fit was cut.
        if (c.size.width() <= area.width() / 2) {
            // On an area at least 1000 wide this covers the three narrow cases, which were only
            // misplaced, so their width must stay.
            EXPECT_EQ(window.width(), c.size.width());
        }
    }
}

TEST(ScreenFit, AWindowThatFitsKeepsItsPlaceAndSize)
{
    const QRect area = Available();
    QWidget window;
    window.resize(300, 200);
    window.move(area.topLeft() + QPoint(100, 80));
    vtx::FitToAvailableScreen(&window);
    ShowAndWait(window);
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(window.pos(), area.topLeft() + QPoint(100, 80));
}

TEST(ScreenFit, ADialogKeptForTheRunFitsAgainWhenShownAgain)
{
    const QRect area = Available();
    QWidget owner;
    owner.resize(400, 300);
    ShowAndWait(owner);
    QDialog dialog(&owner);
    dialog.setObjectName("kept dialog");
    auto *layout = new QVBoxLayout(&dialog);
    // Asked through one of its controls: the control's window is fitted.
    auto *label = new QLabel("Расклады", &dialog);
    layout->addWidget(label);
    // Asked through the label: the dialog, the label's window, is what must fit.
    vtx::FitToAvailableScreen(label);
    ShowAndWait(dialog);
    ExpectInsideScreen(dialog);
    dialog.hide();

    // Grown meanwhile past the screen (a setting, a long text): the next showing fits it.
    dialog.resize(area.width() + 200, area.height() + 200);
    // Grown after the first showing, it must be fitted again when shown again.
    ShowAndWait(dialog);
    ExpectInsideScreen(dialog);
    // Fitting leaves one direct child named ScreenFitter; asking a second time must not add
    // another.
    EXPECT_EQ(dialog.findChildren<QObject *>("ScreenFitter", Qt::FindDirectChildrenOnly).size(), 1);
    vtx::FitToAvailableScreen(&dialog);
    EXPECT_EQ(dialog.findChildren<QObject *>("ScreenFitter", Qt::FindDirectChildrenOnly).size(), 1)
        << "asked twice, fitted by one watcher";
}
