#pragma once
// The grid picture of the editor window; mouse events go to the window's handlers.

#include <QImage>
#include <QWidget>

#include <functional>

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const QImage *m_picture;
};

} // namespace vxeditor
