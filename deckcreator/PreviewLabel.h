#pragma once
// The picture preview of the page "Изображения" and the enlarged preview that shows how a
// picture looks after JPEG compression at the chosen quality.

#include <QImage>
#include <QWidget>

// Shows a picture centred; a click is reported while it shows one.
class PreviewLabel : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewLabel(QWidget *parent = nullptr);
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

// A borderless window as high as the screen's work area, the picture with a frame of four
// one-pixel rectangles (black, silver, black, silver). A click closes it.
class EnlargedPreviewView : public QWidget
{
    Q_OBJECT
public:
    EnlargedPreviewView(const QImage &picture, QWidget *parent);
    // Centre on the left edge of the panel at anchor, top at its top, kept on the screen.
    void Place(const QPoint &anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};
