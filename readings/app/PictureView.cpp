/*
 * Shows one stored picture at the widget's top-left corner over the palette's window colour.
 * Presses and double-clicks become the Pressed and DoubleClicked signals; SetPicture stores the
 * picture and schedules a repaint.
 */
#include "PictureView.h"

#include <QMouseEvent>
#include <QPainter>

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PictureView::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureView::DrawFrames(QImage &picture, int width, int height)
{
    QPainter painter(&picture);
    const QColor colours[] = {Qt::black, QColor(192, 192, 192), Qt::black, QColor(192, 192, 192)};
    for (int i = 0; i < 4; ++i) {
        painter.setPen(colours[i]);
        // Each rectangle is one pixel further in on every side. For width 100 the outer frame
        // covers x 0..99 and the fourth covers x 3..96.
        painter.drawRect(i, i, width - 1 - 2 * i, height - 1 - 2 * i);
    }
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    emit Pressed(event->button());
}

void PictureView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DoubleClicked();
}
