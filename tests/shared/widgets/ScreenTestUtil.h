#pragma once
// The screen the window tests run on, and the check that a window lies in its free area.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace screentest {

inline std::string Text(const QRect &r)
{
    return QStringLiteral("%1×%2 at %3,%4")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y())
        .toStdString();
}

// VX_SCREEN ("1366x768") names the screen the platform was configured with; the tests then
// make sure they really ran on it.
inline void ExpectConfiguredScreen()
{
    const QString wanted = qEnvironmentVariable("VX_SCREEN");
    if (wanted.isEmpty())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize size = screen->geometry().size();
    EXPECT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), wanted);
}

// The window, frame included, inside the available geometry of its screen.
inline void ExpectInsideScreen(const QWidget &window)
{
    QScreen *screen = window.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.objectName().toStdString() << ": " << Text(window.frameGeometry()) << " outside "
        << Text(area);
}

} // namespace screentest
