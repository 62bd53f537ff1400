/*
 * Shows a picture preview and an enlarged view of it. PreviewLabel keeps one image, paints it
 * centred on the window colour, and emits clicked on a left-button release, but only while it
 * holds a picture. EnlargedPreviewView is a frameless tool window that deletes itself when closed.
 * Place sizes it to the full height of the screen's work area while keeping the picture's
 * proportions. The view paints the picture stretched over its whole area with a four-pixel frame,
 * and any click closes it.
 */
#include "PreviewLabel.h"

#include "vtxUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

PreviewLabel::PreviewLabel(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(
        QStringLiteral("Щелчок показывает изображение крупно, в выбранном качестве экспорта"));
}

void PreviewLabel::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PreviewLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_picture.isNull())
        return;
    // The offsets are negative when the picture is larger than the widget, so it is cropped evenly
    // on both sides; with a widget 200 pixels wide and a picture 100 wide, the picture starts at x
    // 50.
    p.drawImage((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2, m_picture);
}

void PreviewLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_picture.isNull())
        emit clicked();
}

EnlargedPreviewView::EnlargedPreviewView(const QImage &picture, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_picture(picture)
{
    setObjectName(QStringLiteral("FormBigPreview"));
    // The view is created with new and never deleted explicitly; close() at a click then frees it.
    setAttribute(Qt::WA_DeleteOnClose);
}

void EnlargedPreviewView::Place(const QPoint &anchor)
{
    const QScreen *screen = this->screen();
    // Without a screen, a 1024 by 768 area stands in so the size arithmetic still has positive
    // values.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int h = area.height();
    // The width follows the picture's proportions at full work-area height: with h 1000 and a 600
    // by 900 picture, 1000·600/900 = 666.7, which vtx::Round turns into an integer. A null picture
    // gives a square, and the max keeps the width at least 1.
    const int w = m_picture.isNull()
                      ? h
                      : std::max(1, vtx::Round(double(h) * m_picture.width() / m_picture.height()));
    int left = std::max(area.left(), anchor.x() - w / 2);
    // QRect::right() is left + width − 1, hence the +1: the view is shifted left until its right
    // edge fits, but never past the area's left edge.
    if (left + w > area.right() + 1)
        left = std::max(area.left(), area.right() + 1 - w);
    int top = anchor.y();
    // Because h equals the area's height, any anchor below the area's top makes top + h overflow,
    // so the view then starts at the area's top.
    if (top + h > area.bottom() + 1)
        top = area.bottom() + 1 - h;
    setGeometry(left, top, w, h);
}

void EnlargedPreviewView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_picture);
    const QColor colours[4] = {Qt::black, QColor(192, 192, 192), Qt::black, QColor(192, 192, 192)};
    // Rectangle i is inset by i pixels on each side; the −1 is needed because a one-pixel pen
    // outlines width+1 by height+1 pixels.
    for (int i = 0; i < 4; ++i) {
        p.setPen(colours[i]);
        p.drawRect(QRect(i, i, width() - 2 * i - 1, height() - 2 * i - 1));
    }
}

void EnlargedPreviewView::mouseReleaseEvent(QMouseEvent *)
{
    close();
}
