#pragma once
// Message boxes of the readings program: the sink that shows the model's messages as
// QMessageBox, and the guard every command runs in, so that an error ends the command and
// not the program.

#include "vtxUtils.h"

#include <QString>

#include <functional>

class QWidget;

namespace vtxapp {

// Shows the messages of the model in message boxes over parent (may be null).
class MessageBoxSink : public vtx::MessageSink
{
public:
    void Show(vtx::MessageKind kind, const QString &caption, const QString &text) override;
    vtx::Answer Ask(const QString &caption, const QString &text, bool withCancel) override;
};

// Runs work; VtxError and other exceptions are shown through the message sink as errors
// ("Ошибка") and swallowed. True when work finished.
bool Guarded(const std::function<void()> &work);

} // namespace vtxapp
