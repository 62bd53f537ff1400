/*
 * Shows an image it does not own at the image's own size. Over it, it draws a dashed, rotated
 * outline for each filled cell of the attached spread whose angle is not a multiple of 360, with a
 * direction notch and a degree label. Mouse moves, left presses and leaving go to the optional
 * callbacks, and the widget repaints after each so changes the handlers make are shown.
 */
#include "GridImage.h"

#include "Spread.h"

#include <QMouseEvent>
#include <QPainterPath>

namespace vxeditor {

GridImage::GridImage(const QImage *picture, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Once FitPicture has matched the widget to the picture, every pixel is painted from the
    // picture, so Qt need not clear the background first.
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
    // Only the exposed rectangle is copied from the picture, while the angle overlay is drawn in
    // full each time.
    painter.drawImage(event->rect(), *m_picture, event->rect());
    PaintAngles(painter);
}

void GridImage::PaintAngles(QPainter &painter) const
{
    if (!m_spread)
        return;
    const QColor outline(0, 90, 200);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &column : m_spread->Cells) {
        for (const auto &cell : column) {
            // Angles of either sign are brought into 0..359: -90 gives 270 and 450 gives 90.
            // Multiples of 360 draw nothing.
            const int angle = ((cell->Angle % 360) + 360) % 360;
            if (cell->Kind == vtx::SpreadCell::kEmpty || angle == 0)
                continue;
            const QRectF box(cell->Left, cell->Top, cell->CellWidth(), cell->CellHeight());
            // The card as the reading table lays it: turned about its centre, clockwise.
            painter.save();
            painter.translate(box.center());
            painter.rotate(angle);
            // The card is inset 3 px on each side and centred on the origin, so the rotation turns
            // it about the cell's centre.
            const QRectF card(-box.width() / 2 + 3, -box.height() / 2 + 3, box.width() - 6,
                              box.height() - 6);
            QColor fill = outline;
            fill.setAlpha(40);
            painter.setPen(QPen(outline, 2, Qt::DashLine));
            painter.setBrush(fill);
            painter.drawRect(card);
            // A notch at the card's top edge shows which way it points.
            QPainterPath notch;
            notch.moveTo(-card.width() / 5, card.top() + card.height() / 6);
            notch.lineTo(0, card.top() + 2);
            notch.lineTo(card.width() / 5, card.top() + card.height() / 6);
            painter.setPen(QPen(outline, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(notch);
            painter.restore();

            QFont font = painter.font();
            // The label scales with the cell: a 120 px high cell gives 20 px text, and cells under
            // 48 px get the 8 px floor.
            font.setPixelSize(qMax(8, cell->CellHeight() / 6));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(outline);
            painter.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignRight | Qt::AlignBottom,
                             QString::number(angle) + QChar(0x00B0));
        }
    }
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
