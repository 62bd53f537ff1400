#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

const char *const kFitterName = "ScreenFitter";

// The frame around the window. Until the window manager has framed the window its margins
// read as zero, so a title bar and thin borders are assumed then.
QMargins FrameOf(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QWindow *handle = window->windowHandle();
    if (handle && (handle->isExposed() || !handle->frameMargins().isNull()))
        return handle->frameMargins();
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
    return {border, title, border, border};
}

QScreen *ScreenOf(const QWidget *window)
{
    QScreen *screen = window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

void Fit(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QScreen *screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize room = area.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));

    // A window not yet shown nor placed is placed by Qt (dialogs over their parent, inside
    // the screen) or by the window manager.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved))
        return;
    const QSize outer = window->size().grownBy(frame);
    const QPoint at = window->pos(); // the frame's corner
    const int x =
        std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width()));
    const int y =
        std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height()));
    if (QPoint(x, y) != at)
        window->move(x, y);
}

// Refits its window on every show, after Qt has laid it out and placed it.
class ScreenFitter : public QObject
{
public:
    explicit ScreenFitter(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QLatin1String(kFitterName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            Fit(m_window);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

namespace vtx {

QSize RoomOnScreen(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QScreen *screen = ScreenOf(window);
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return area.shrunkBy(FrameOf(window));
}

void FitToAvailableScreen(QWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->window();
    if (!window->findChild<QObject *>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly))
        new ScreenFitter(window);
    Fit(window);
}

} // namespace vtx
