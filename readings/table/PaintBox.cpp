/*
 * Implements the two-picture drawing surface and the pixel routines that draw cards with shadows.
 * Drawing calls write into Front, Clean or both through a source-mode painter. Each then either
 * asks the widget to repaint the changed rectangle or adds it to the dirty rectangle for
 * FlushDirty; nothing is scheduled while the update counter is above 0. paintEvent only copies
 * Front onto the widget, mapping picture pixels to logical ones when the scale is not 1. Mouse
 * events are turned into picture coordinates before the callbacks see them, and an
 * application-wide event filter keeps the active flag current.
 */
#include "PaintBox.h"

#include "VtxRounding.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Returns the picture unchanged when it is already RGB32, so the scanline loops can read every
// pixel as one QRgb.
QImage Rgb32(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

// Channel quotients for the three darkening factors, so the pixel loops stay integer.
struct DarkTable
{
    // Precomputes every channel value divided by factor. For factor 1.5, 255 becomes 170 and 100
    // becomes 67 (66.67 rounded).
    explicit DarkTable(double factor)
    {
        for (int c = 0; c < 256; ++c)
            value[std::size_t(c)] = std::uint8_t(vtx::Round(c / factor));
    }
    // qRgb builds an opaque pixel, so alpha is not carried over.
    QRgb operator()(QRgb p) const
    {
        return qRgb(value[qRed(p)], value[qGreen(p)], value[qBlue(p)]);
    }
    std::array<std::uint8_t, 256> value{};
};

// The tables are built once, on first use. Only an exact 1.3 or 1.2 picks its own table and any
// other factor gets the 1.5 one; the factors DrawWithShadow and CardShapeInto pass are just these
// three.
const DarkTable &DarkFor(double factor)
{
    static const DarkTable by15(1.5);
    static const DarkTable by13(1.3);
    static const DarkTable by12(1.2);
    if (factor == 1.3)
        return by13;
    if (factor == 1.2)
        return by12;
    return by15;
}

// The card of PaintCardShape with its shadow; front and clean may be the same picture.
void CardShapeInto(QImage &front, const QImage &clean, QImage *cleanOut, int x, int y,
                   const vtx::CardHitMask &mask, const QImage &card)
{
    // The scan covers the mask plus 3 pixels for the shadow offset, but stops 3 pixels short of
    // front's right and bottom edges. Example: a mask 100 wide at x = 700 on an 800-wide front
    // gives min(103, 97) = 97 columns.
    const int width = front.width();
    const int height = front.height();
    const int rows = std::min(mask.MaskHeight + 3, height - y - 3);
    const int columns = std::min(mask.MaskWidth + 3, width - x - 3);
    const QImage picture = Rgb32(card);
    const DarkTable &dark = DarkFor(1.5);
    for (int r = 0; r < rows; ++r) {
        const int ty = y + r;
        // Rows and columns above or left of the picture are skipped, so a card partly off the top
        // or left still draws its visible part.
        if (ty < 0)
            continue;
        auto *frontLine = reinterpret_cast<QRgb *>(front.scanLine(ty));
        const auto *cleanLine = reinterpret_cast<const QRgb *>(clean.constScanLine(ty));
        auto *cleanOutLine = cleanOut ? reinterpret_cast<QRgb *>(cleanOut->scanLine(ty)) : nullptr;
        const bool cardRow = r < picture.height();
        const auto *cardLine =
            cardRow ? reinterpret_cast<const QRgb *>(picture.constScanLine(r)) : nullptr;
        for (int c = 0; c < columns; ++c) {
            const int tx = x + c;
            if (tx < 0)
                continue;
            // A mask pixel takes the card's own pixel on front, and on cleanOut when one is given;
            // a pixel outside the mask whose point 3 up and 3 left lies inside it gets the shadow,
            // on front only.
            if (mask.Contains(c, r)) {
                // Mask pixels beyond the card picture keep what front already has.
                if (cardLine && c < picture.width()) {
                    frontLine[tx] = cardLine[c];
                    if (cleanOutLine)
                        cleanOutLine[tx] = cardLine[c];
                }
            } else if (mask.Contains(c - 3, r - 3)) {
                // From the clean table, so a shadow painted again never darkens twice.
                frontLine[tx] = dark(cleanLine[tx]);
            }
        }
    }
}

} // namespace

namespace vtx {

// Computes each channel directly instead of through a DarkTable, so any factor works.
QRgb Darken(QRgb pixel, double factor)
{
    return qRgb(Round(qRed(pixel) / factor), Round(qGreen(pixel) / factor),
                Round(qBlue(pixel) / factor));
}

void DrawWithShadow(const QImage &sourceIn, const QImage &backgroundIn, QImage &destination,
                    int len, QPoint destPoint, QPoint backgroundPoint, QRect sourceRect)
{
    // Nothing is drawn when either picture is empty. destination is brought to RGB32 first because
    // the loop writes raw QRgb values into its scanlines.
    if (destination.isNull() || sourceIn.isNull())
        return;
    if (destination.format() != QImage::Format_RGB32)
        destination = destination.convertToFormat(QImage::Format_RGB32);
    const QImage source = Rgb32(sourceIn);
    const QImage background = backgroundIn.isNull() ? QImage() : Rgb32(backgroundIn);
    len = std::max(0, len);
    // sourceRect is clipped to the source; the drawn area is then the clipped rectangle plus len
    // to the right and below, cut down by the room left in source (plus len), background and
    // destination. Example: an 80×120 source at (0,0), len 3, a destination 200 wide and
    // destPoint.x 150 give w = min(83, 50) = 50.
    sourceRect = sourceRect.intersected(source.rect());
    if (sourceRect.isEmpty())
        return;
    const int sw = sourceRect.width();
    const int sh = sourceRect.height();
    int w = sw + len;
    int h = sh + len;
    w = std::min(w, source.width() + len - sourceRect.left());
    h = std::min(h, source.height() + len - sourceRect.top());
    if (!background.isNull()) {
        w = std::min(w, background.width() - backgroundPoint.x());
        h = std::min(h, background.height() - backgroundPoint.y());
    }
    w = std::min(w, destination.width() - destPoint.x());
    h = std::min(h, destination.height() - destPoint.y());
    if (w <= 0 || h <= 0)
        return;
    for (int j = 0; j < h; ++j) {
        const int dy = destPoint.y() + j;
        // Negative rows and columns are skipped one by one rather than clipped beforehand, so a
        // negative destPoint only hides the part above or left of the picture.
        if (dy < 0)
            continue;
        auto *dst = reinterpret_cast<QRgb *>(destination.scanLine(dy));
        const int by = backgroundPoint.y() + j;
        const QRgb *bg = (!background.isNull() && by >= 0)
                             ? reinterpret_cast<const QRgb *>(background.constScanLine(by))
                             : nullptr;
        // Rows below the source rectangle have no source line; only background is read there.
        const QRgb *src =
            j < sh ? reinterpret_cast<const QRgb *>(source.constScanLine(sourceRect.top() + j)) +
                         sourceRect.left()
                   : nullptr;
        for (int i = 0; i < w; ++i) {
            const int dx = destPoint.x() + i;
            if (dx < 0)
                continue;
            // Inside the source rectangle the source pixel is copied as it is.
            if (i < sw && j < sh) {
                dst[dx] = src[i];
                continue;
            }
            const int bx = backgroundPoint.x() + i;
            // Without a background, or left of it, the shadow area keeps destination's own pixel.
            if (!bg || bx < 0)
                continue;
            const QRgb under = bg[bx];
            // The first 2 × len rows and columns from the top left, and three pixels at the band's
            // outer corners, take the background unchanged.
            const bool corner = (i == w - 1 && j == 2 * len) || (j == h - 1 && i == 2 * len) ||
                                (i == w - 1 && j == h - 1);
            if (i < 2 * len || j < 2 * len || corner) {
                dst[dx] = under;
                continue;
            }
            // The darkening fades toward the outer edge: the last row or column divides by 1.2,
            // the one before it by 1.3, the rest by 1.5. Example with w = 83: column 82 uses 1.2,
            // column 81 uses 1.3 and column 80 uses 1.5.
            double factor = 1.5;
            if (i == w - 1 || j == h - 1)
                factor = 1.2;
            else if (i == w - 2 || j == h - 2)
                factor = 1.3;
            dst[dx] = DarkFor(factor)(under);
        }
    }
}

} // namespace vtx

PaintBox::PaintBox(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent covers every exposed pixel from Front, so the widget is marked opaque. Mouse
    // tracking delivers move events with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The filter on the application catches its state changes for the active flag; it is installed
    // only when an application object exists.
    if (qApp)
        qApp->installEventFilter(this);
    m_appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Sizes Front and Clean to the new widget at once.
    Loaded();
}

PaintBox::~PaintBox() = default;

void PaintBox::Loaded()
{
    // A surface inside a window is on the screen; a standalone one is a picture of its own
    // size (the command line draws tables that way).
    m_scale = parentWidget() ? std::max<qreal>(1, devicePixelRatioF()) : 1;
    // Example: a 400×300 widget at ratio 1.5 gets 600×450 pictures; a zero-sized widget still gets
    // 1×1, so the pictures never become null.
    const QSize wanted =
        QSize(qRound(width() * m_scale), qRound(height() * m_scale)).expandedTo(QSize(1, 1));
    // When both pictures already fit, nothing changes and OnResize is not called.
    if (m_front.size() == wanted && m_clean.size() == wanted)
        return;
    // Old content stays at the top left and new area is black until the owner redraws through
    // OnResize. The dirty rectangle is dropped because it referred to the old pictures.
    auto resized = [&](const QImage &old) {
        QImage picture(wanted, QImage::Format_RGB32);
        picture.fill(Qt::black);
        if (!old.isNull()) {
            QPainter p(&picture);
            p.drawImage(0, 0, old);
        }
        return picture;
    };
    m_front = resized(m_front);
    m_clean = resized(m_clean);
    m_dirtyRect = QRect();
    if (OnResize)
        OnResize(*this);
}

// The counter nests, so two on calls need two off calls. Extra off calls at 0 leave it at 0, but
// each still repaints the whole widget.
void PaintBox::SetUpdating(bool on)
{
    if (on)
        ++m_updateDepth;
    else if (m_updateDepth > 0)
        --m_updateDepth;
    if (m_updateDepth == 0)
        update();
}

void PaintBox::DrawInto(QImage &target, int x, int y, const QImage &graphic)
{
    QPainter p(&target);
    // Source mode copies graphic's pixels as they are instead of blending them over the old ones.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, graphic);
}

void PaintBox::ShowRect(const QRect &rect)
{
    // While frozen, nothing is scheduled here; the change waits for SetUpdating to reach 0, which
    // repaints everything.
    if (m_updateDepth == 0 && !rect.isEmpty())
        update(ToWidget(rect));
}

QPoint PaintBox::ToSurface(const QPointF &point) const
{
    // Example at scale 2: widget point (10.7, 3.2) becomes picture pixel (21, 6).
    if (m_scale == 1)
        return point.toPoint();
    // The picture pixel whose area holds the point.
    return QPoint(int(std::floor(point.x() * m_scale)), int(std::floor(point.y() * m_scale)));
}

QRect PaintBox::ToWidget(const QRect &rect) const
{
    if (m_scale == 1)
        return rect;
    // Every widget pixel that shows a part of rect.
    const int left = int(std::floor(rect.left() / m_scale));
    const int top = int(std::floor(rect.top() / m_scale));
    const int right = int(std::ceil((rect.right() + 1) / m_scale));
    const int bottom = int(std::ceil((rect.bottom() + 1) / m_scale));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void PaintBox::BlitToFront(int x, int y, const QImage &bitmap)
{
    DrawInto(m_front, x, y, bitmap);
    // Only Front changes, so Clean still holds the table without this bitmap.
    ShowRect(QRect(QPoint(x, y), bitmap.size()));
}

void PaintBox::DrawOnBoth(int x, int y, const QImage &graphic)
{
    DrawInto(m_clean, x, y, graphic);
    DrawInto(m_front, x, y, graphic);
    ShowRect(QRect(QPoint(x, y), graphic.size()));
}

void PaintBox::Track(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    // The dirty rectangle only grows, as the bounding box of every tracked rectangle, until
    // FlushDirty clears it.
    m_dirtyRect = m_dirtyRect.isEmpty() ? rect : m_dirtyRect.united(rect);
}

void PaintBox::DrawOnBothTracked(int x, int y, const QImage &graphic)
{
    DrawInto(m_clean, x, y, graphic);
    DrawInto(m_front, x, y, graphic);
    Track(QRect(QPoint(x, y), graphic.size()));
}

void PaintBox::DrawOnFrontTracked(int x, int y, const QImage &graphic)
{
    DrawInto(m_front, x, y, graphic);
    Track(QRect(QPoint(x, y), graphic.size()));
}

void PaintBox::AddDirty(const QRect &rect)
{
    Track(rect);
}

void PaintBox::FlushDirty()
{
    // The rectangle is cleared even when frozen, since the full repaint at unfreezing covers it.
    ShowRect(m_dirtyRect);
    m_dirtyRect = QRect();
}

void PaintBox::PaintCardShape(int x, int y, const vtx::CardHitMask &mask, const QImage &cardPicture)
{
    // Clean is both the shadow source and a target for the card pixels, so the card lands on both
    // pictures while the shadow lands only on Front.
    CardShapeInto(m_front, m_clean, &m_clean, x, y, mask, cardPicture);
    // The shown rectangle is 4 pixels larger than the mask each way, to cover the 3-pixel shadow.
    ShowRect(QRect(x, y, mask.MaskWidth + 4, mask.MaskHeight + 4));
}

void PaintBox::RenderCardShape(QImage &target, int x, int y, const vtx::CardHitMask &mask,
                               const QImage &cardPicture) const
{
    // A target of any other size is replaced by a white one.
    if (target.size() != m_front.size()) {
        target = QImage(m_front.size(), QImage::Format_RGB32);
        target.fill(Qt::white);
    } else if (target.format() != QImage::Format_RGB32) {
        target = target.convertToFormat(QImage::Format_RGB32);
    }
    // The shadow darkens target's own pixels: read them before the card covers any.
    const QImage before = target.copy();
    CardShapeInto(target, before, nullptr, x, y, mask, cardPicture);
}

void PaintBox::DoActivate()
{
    if (OnActivate)
        OnActivate(*this);
}

void PaintBox::DoMouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void PaintBox::DoMouseExit()
{
    if (OnMouseExit)
        OnMouseExit(*this);
}

void PaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_scale == 1) {
        // At scale 1 the exposed rectangle is copied pixel for pixel.
        painter.drawImage(event->rect(), m_front, event->rect());
        return;
    }
    // One picture pixel to one device pixel.
    const QRectF target(event->rect());
    // Example at scale 2: an exposed 20×20 widget rectangle at (10,10) reads the 40×40 picture
    // rectangle at (20,20).
    const QRectF source(target.topLeft() * m_scale, target.size() * m_scale);
    painter.drawImage(target, m_front, source);
}

void PaintBox::resizeEvent(QResizeEvent *)
{
    Loaded();
}

void PaintBox::enterEvent(QEnterEvent *)
{
    m_mouseInside = true;
    DoMouseEnter();
}

void PaintBox::leaveEvent(QEvent *)
{
    m_mouseInside = false;
    DoMouseExit();
}

void PaintBox::mousePressEvent(QMouseEvent *event)
{
    // A press counts as inside even when no enter event came first.
    m_mouseInside = true;
    const QPoint p = ToSurface(event->position());
    if (OnMouseDown)
        OnMouseDown(*this, event->button(), event->modifiers(), p.x(), p.y());
}

void PaintBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = ToSurface(event->position());
    // Inside is judged on the widget's logical rectangle, because moves keep arriving outside the
    // widget while a button is held.
    m_mouseInside = rect().contains(event->position().toPoint());
    if (OnMouseMove)
        OnMouseMove(*this, event->modifiers(), p.x(), p.y());
}

void PaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = ToSurface(event->position());
    if (OnMouseUp)
        OnMouseUp(*this, event->button(), event->modifiers(), p.x(), p.y());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = ToSurface(event->position());
    if (OnDblClick)
        OnDblClick(*this, p.x(), p.y());
}

bool PaintBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only the application's state change is handled, and DoActivate runs on every change, to
    // active or not; the event still goes on to the base filter.
    if (watched == qApp && event->type() == QEvent::ApplicationStateChange) {
        m_appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        DoActivate();
    }
    return QWidget::eventFilter(watched, event);
}
