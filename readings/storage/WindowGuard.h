#pragma once
// No exception may leave a slot: the storage dialogs run their commands through this, which
// shows the error's text through the message sink and lets the dialog go on.

#include "vtxUtils.h"

#include <exception>

template <class Command> void GuardedCommand(Command &&command)
{
    try {
        command();
    } catch (const vtx::VtxError &e) {
        vtx::ShowError(e.Text());
    } catch (const std::exception &e) {
        vtx::ShowError(QString::fromLocal8Bit(e.what()));
    }
}
