#pragma once
// The reading table's surface: a widget with two off-screen pictures of its own size. Front
// is what the screen shows; Clean is the same table without transient marks (shadows of
// moving cards, the hint). Drawing goes into the pictures; the screen receives only the
// changed rectangles, or the whole Front when the freeze counter returns to 0.

#include "PictureHelpers.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class PaintBox : public QWidget
{
    Q_OBJECT

public:
    explicit PaintBox(QWidget *parent = nullptr);
    ~PaintBox() override;

    // Brings Front and Clean to the widget's size (content kept at the top left, the rest
    // black). Runs on every resize; call it after resize() on a widget that is not shown.
    void Loaded();

    QImage &Front() { return m_front; }
    const QImage &Front() const { return m_front; }
    QImage &Clean() { return m_clean; }
    const QImage &Clean() const { return m_clean; }
    QRect DirtyRect() const { return m_dirtyRect; }
    int UpdateDepth() const { return m_updateDepth; }
    bool MouseInside() const { return m_mouseInside; }
    bool AppActive() const { return m_appActive; }
    // Size of the pictures: the widget's size in device pixels after Loaded, so that the
    // table is drawn at the screen's own resolution.
    int SurfaceWidth() const { return m_front.width(); }
    int SurfaceHeight() const { return m_front.height(); }
    // Pictures' pixels per logical pixel of the widget: the device pixel ratio at Loaded for
    // a surface inside a window, 1 for a standalone one.
    qreal Scale() const { return m_scale; }
    // A widget point in the pictures' pixels, and a rectangle of the pictures on the widget.
    QPoint ToSurface(const QPointF &point) const;
    QRect ToWidget(const QRect &rect) const;

    // on: the counter goes up; off: down, never below 0. Whenever it is then 0 the whole
    // Front goes to the screen.
    void SetUpdating(bool on);
    bool Frozen() const { return m_updateDepth > 0; }

    // Copies bitmap into Front at (x, y); onto the screen when not frozen.
    void BlitToFront(int x, int y, const QImage &bitmap);
    // Into Clean and Front; onto the screen when not frozen.
    void DrawOnBoth(int x, int y, const QImage &graphic);
    // The same, adding the graphic's rectangle to DirtyRect instead of touching the screen.
    void DrawOnBothTracked(int x, int y, const QImage &graphic);
    void DrawOnFrontTracked(int x, int y, const QImage &graphic);
    // Adds a rectangle of Front that was changed directly.
    void AddDirty(const QRect &rect);
    // When not frozen, DirtyRect goes to the screen; DirtyRect becomes empty in any case.
    void FlushDirty();
    // Marks a rectangle for the screen when not frozen (used after direct changes to Front).
    void ShowRect(const QRect &rect);

    // A turned card with its shadow 3 pixels right and below, into Front and Clean.
    // cardPicture is the turned card composed over the table, the size of the mask; the
    // shadow darkens Clean's pixels, so it never darkens twice.
    void PaintCardShape(int x, int y, const vtx::CardHitMask &mask, const QImage &cardPicture);
    // The same onto target, which becomes a white picture of the surface's size when its
    // size differs; the shadow darkens target's own pixels.
    void RenderCardShape(QImage &target, int x, int y, const vtx::CardHitMask &mask,
                         const QImage &cardPicture) const;

    // Events besides the widget's own: fired by the Do... operations.
    std::function<void(PaintBox &sender)> OnActivate;
    std::function<void(PaintBox &sender)> OnMouseEnter;
    std::function<void(PaintBox &sender)> OnMouseExit;
    // Mouse input in surface coordinates (the widget's logical pixels).
    std::function<void(PaintBox &sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       int x, int y)>
        OnMouseDown;
    std::function<void(PaintBox &sender, Qt::KeyboardModifiers modifiers, int x, int y)>
        OnMouseMove;
    std::function<void(PaintBox &sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       int x, int y)>
        OnMouseUp;
    std::function<void(PaintBox &sender, int x, int y)> OnDblClick;
    // After the pictures took a new size (their content is then stale).
    std::function<void(PaintBox &sender)> OnResize;

protected:
    virtual void DoActivate();
    virtual void DoMouseEnter();
    virtual void DoMouseExit();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DrawInto(QImage &target, int x, int y, const QImage &graphic);
    void Track(const QRect &rect);

    QImage m_front;
    QImage m_clean;
    QRect m_dirtyRect;
    qreal m_scale = 1;
    int m_updateDepth = 0;
    bool m_mouseInside = false;
    bool m_appActive = false;
};

namespace vtx {

// Copies sourceRect of source to destPoint of destination with a shadow len pixels wide
// right of and below it, computed from background (at backgroundPoint for the same area).
// The shadow starts 2 × len from the corner and fades at its outer edge. Everything is
// clipped to the three pictures.
void DrawWithShadow(const QImage &source, const QImage &background, QImage &destination, int len,
                    QPoint destPoint, QPoint backgroundPoint, QRect sourceRect);

// Each channel of the pixel divided by factor, rounded half to even.
QRgb Darken(QRgb pixel, double factor);

} // namespace vtx
