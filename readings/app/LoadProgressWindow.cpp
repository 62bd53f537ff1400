/*
 * Shows load progress in a small, frameless, always-on-top tool window of fixed size, with a
 * caption above a bar that has no text. ShowLoadProgress places the window and shows it, SetRange
 * sets the bar's bounds, and SetLoadProgress moves the bar only while the window is visible. The
 * explicit repaints paint each change immediately rather than on the next event-loop pass.
 */
#include "LoadProgressWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

LoadProgressWindow::LoadProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormLoadProgress"));
    setFixedSize(224, 58);
    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(0, 0, 224, 58);
    m_caption = new QLabel(panel);
    m_caption->setGeometry(16, 8, 193, 16);
    m_bar = new QProgressBar(panel);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setGeometry(16, 24, 193, 21);
    m_bar->setTextVisible(false);
}

void LoadProgressWindow::ShowLoadProgress(const QString &caption)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Left edge of the screen, bottom 40 pixels above the screen's bottom. A screen 1080 high
        // and a window 58 high give y = 1080 - 58 - 40 = 982.
        move(area.left(), area.bottom() + 1 - height() - 40);
    }
    m_caption->setText(caption);
    show();
    raise();
    repaint();
}

void LoadProgressWindow::SetLoadProgress(int percent)
{
    if (!isVisible())
        return;
    m_bar->setValue(percent);
    m_bar->repaint();
}

void LoadProgressWindow::SetRange(int maximum, int position)
{
    // A negative maximum becomes 0, and a 0..0 range makes QProgressBar show a busy indicator.
    m_bar->setRange(0, std::max(0, maximum));
    m_bar->setValue(position);
}
