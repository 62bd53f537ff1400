#pragma once
// The loading-progress window: a caption and a bar at the bottom left of the screen while a
// deck opens or the spread folders are scanned.

#include <QWidget>

class QLabel;
class QProgressBar;

class LoadProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LoadProgressWindow(QWidget *parent = nullptr);

    // Places the window, sets the caption, shows and paints it at once.
    void ShowLoadProgress(const QString &caption);
    // Only while visible: the bar's position, painted at once.
    void SetLoadProgress(int percent);
    void SetRange(int maximum, int position);

    QProgressBar *Bar() const { return m_bar; }
    QLabel *Caption() const { return m_caption; }

private:
    QLabel *m_caption = nullptr;
    QProgressBar *m_bar = nullptr;
};
