#include "PictureView.h"

#include <QMouseEvent>
#include <QPainter>

TPictureView::TPictureView(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TPictureView::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TPictureView::DrawFrames(QImage &picture, int width, int height)
{
    QPainter painter(&picture);
    const QColor colours[] = {Qt::black, QColor(192, 192, 192), Qt::black, QColor(192, 192, 192)};
    for (int i = 0; i < 4; ++i) {
        painter.setPen(colours[i]);
        painter.drawRect(i, i, width - 1 - 2 * i, height - 1 - 2 * i);
    }
}

void TPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

void TPictureView::mousePressEvent(QMouseEvent *event)
{
    emit Pressed(event->button());
}

void TPictureView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DoubleClicked();
}
