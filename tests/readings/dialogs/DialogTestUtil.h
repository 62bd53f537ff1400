#pragma once
// Driving modal dialogs from a test: answering them once they are up, typing and clicking.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace dialogtest {

// Runs f once a new modal dialog is up; one that f leaves open is closed, so that a failing
// test cannot hang.
inline void WhenShown(std::function<void()> f)
{
    QWidget *before = QApplication::activeModalWidget();
    QTimer::singleShot(0, [f = std::move(f), before] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr &&
                    QApplication::activeModalWidget() != before);
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        f();
        if (QApplication::activeModalWidget() == dialog) {
            ADD_FAILURE() << "dialog left open: " << dialog->windowTitle().toStdString();
            static_cast<QDialog *>(dialog)->reject();
        }
    });
}

inline void Type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void Click(QWidget *dialog, const char *button)
{
    QList<QPushButton *> found = dialog->findChildren<QPushButton *>(QLatin1String(button));
    // The dialog's own button, not one of a dialog it owns.
    for (QPushButton *b : found) {
        if (b->window() == dialog) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << button;
}

} // namespace dialogtest
