#pragma once
// No exception may leave a slot: the storage dialogs run their commands through this, which
// shows the error's text through the message sink and lets the dialog go on.

#include "vtxUtils.h"

#include <exception>

template <class Command> void GuardedCommand(Command &&command)
{
    vtx::RunShowingErrors(command);
}
