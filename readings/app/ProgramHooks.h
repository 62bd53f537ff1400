#pragma once
// The commands of the main window that live in the storage part of the program: saved
// readings and clients, printing and export, exchange files, the deck and spread choosers
// and attaching archives. The dialogs are created on first use and kept for the run.

#include "MainWindow.h"

#include <QString>

#include <functional>

class QWidget;

namespace vtxapp {

// The file dialogs of these commands; tests replace them. save: a save dialog that asks
// before overwriting and adds suffix when none is typed. An empty result means cancelled.
struct FileDialogRequest
{
    bool save = false;
    QString caption;
    QString filter;
    QString suffix;
};
extern std::function<QString(QWidget *parent, const FileDialogRequest &request)> FileDialogOpener;

// The hooks of the program's commands for window.
MainWindowHooks ProgramHooks(MainWindow &window);

} // namespace vtxapp
