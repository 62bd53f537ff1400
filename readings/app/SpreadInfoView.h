#pragma once
// The window "Информация": a rich text (the spread's description or the short help) with a
// close button. Not modal; a second call replaces the text.

#include <QWidget>

class QTextEdit;

class SpreadInfoView : public QWidget
{
    Q_OBJECT

public:
    explicit SpreadInfoView(QWidget *parent = nullptr);

    void ShowRtf(const QString &rtf);
    QTextEdit *Text() const { return m_text; }

    static SpreadInfoView &Instance();
    static SpreadInfoView *Existing();

private:
    QTextEdit *m_text = nullptr;
};
