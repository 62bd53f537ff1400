#pragma once
// The About window; during start-up it stands in the middle of the screen as the splash.

#include <QDialog>

class QLabel;

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    // splash: borderless, with "Загрузка программы ..." and no button.
    explicit AboutDialog(bool splash, QWidget *parent = nullptr);
    QLabel *StatusLabel() const { return m_status; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_splash;
    QLabel *m_status = nullptr;
};
