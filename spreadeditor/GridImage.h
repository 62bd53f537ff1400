#pragma once
// The grid picture of the editor window; mouse events go to the window's handlers.

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace vtx {
class Spread;
}

namespace vxeditor {

class GridImage : public QWidget
{
public:
    GridImage(const QImage *picture, QWidget *parent);

    std::function<void(int x, int y)> OnMouseMove;
    std::function<void()> OnMouseDown;
    std::function<void()> OnLeave;

    // Takes the picture's size.
    void FitPicture();
    // The spread whose turned positions are drawn at their angles over the picture.
    void SetSpread(const vtx::Spread *spread) { m_spread = spread; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void PaintAngles(QPainter &painter) const;

    const QImage *m_picture;
    const vtx::Spread *m_spread = nullptr;
};

} // namespace vxeditor
