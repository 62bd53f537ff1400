#pragma once
// The application object of the readings program: the last net for errors that reach the
// event loop (they are shown, and the program goes on), and the program-wide set-up.

#include <QApplication>

class VtxApplication : public QApplication
{
public:
    VtxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Russian locale, names, icon theme and its search paths, the window icon.
    static void SetUpProgram();
};
