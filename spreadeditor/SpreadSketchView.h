#pragma once
// The sketch window: the spread laid out as the reading table would show it.

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

namespace vxeditor {

class SpreadSketchView : public QWidget
{
    Q_OBJECT
public:
    explicit SpreadSketchView(QWidget *parent = nullptr);

    // Draws a picture of the given size; called again whenever the window is resized.
    using Renderer = std::function<QImage(QSize)>;
    void SetRenderer(Renderer renderer);
    // The size of the picture area.
    QSize ImageSize() const;
    const QImage &Picture() const { return m_picture; }
    // Shows the window without blocking the main window.
    void ShowSketchWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Render();

    QLabel *m_sketchLabel;
    Renderer m_renderer;
    QImage m_picture;
};

} // namespace vxeditor
