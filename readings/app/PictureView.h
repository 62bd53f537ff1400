#pragma once
// A control that shows one picture at (0, 0) and reports mouse presses: the picture areas
// of the card views and of the manual card choice.

#include <QImage>
#include <QWidget>

class PictureView : public QWidget
{
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);

    // Four nested one-pixel rectangles round the area (0, 0, width, height), from the
    // outside: black, silver, black, silver.
    static void DrawFrames(QImage &picture, int width, int height);

signals:
    void Pressed(Qt::MouseButton button);
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};
