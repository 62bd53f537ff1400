#include "GridImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace vxeditor {

GridImage::GridImage(const QImage *picture, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GridImage::FitPicture()
{
    setFixedSize(m_picture->size());
    update();
}

void GridImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), *m_picture, event->rect());
}

void GridImage::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    update();
}

void GridImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press without a move before it (a touch, a test) still aims at the cell under it.
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    if (OnMouseDown)
        OnMouseDown();
    update();
}

void GridImage::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (OnLeave)
        OnLeave();
    update();
}

} // namespace vxeditor
