#pragma once
// vtx reading SUBCOMMAND ...: the reading sub-commands register themselves here from their own
// files.

#include "VtxCommands.h"

namespace vtxcli {

using ReadingSubcommand = Subcommand;

inline bool RegisterReadingSubcommand(const ReadingSubcommand &subcommand)
{
    return RegisterSubcommand(QStringLiteral("reading"), subcommand);
}

} // namespace vtxcli
