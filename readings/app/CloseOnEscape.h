#pragma once
// The views that open over the table close with Escape, as dialogs do.

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

inline void CloseOnEscape(QWidget *window)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
