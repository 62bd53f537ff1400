#pragma once
// What every window of the spread editor shares: the guard around handlers, the message
// boxes behind the message sink, replaceable file dialogs and the memo text conversion.

#include "vtxUtils.h"

#include <QString>

#include <functional>

class QIcon;
class QWidget;

namespace vxeditor {

// Runs a handler; errors that reach it are shown in an error box and the program goes on.
void Guarded(const std::function<void()> &handler);

// The message sink of the running program: QMessageBox with the caption and icon of each
// kind. A question captioned "Предупреждение" shows a warning icon and preselects No.
class EditorMessageSink : public vtx::MessageSink
{
public:
    void Show(vtx::MessageKind kind, const QString &caption, const QString &text) override;
    vtx::Answer Ask(const QString &caption, const QString &text, bool withCancel) override;
};

// File dialogs; tests replace them. Filters are Qt filters ("Name (*.ext)"). An empty
// result means cancelled. The save dialog asks before overwriting and adds suffix to a name
// without one.
struct FileDialogOpeners
{
    std::function<QString(QWidget *parent, const QString &fileName, const QString &filter)> Open;
    std::function<QString(QWidget *parent, const QString &fileName, const QString &filter,
                          const QString &suffix)>
        Save;
};
FileDialogOpeners &CurrentFileDialogs();
// Puts back the dialogs of the running program.
void ResetFileDialogs();

// Texts are kept with CR LF line ends; text boxes work with LF.
QString ToMemoText(const QString &text);
QString FromMemoText(const QString &text);

// The program's own icon.
QIcon ProgramIcon();

} // namespace vxeditor
