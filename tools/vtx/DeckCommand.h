#pragma once
// vtx deck SUBCOMMAND ...: the deck sub-commands register themselves here from their own
// files.

#include "VtxCommands.h"

namespace vtxcli {

using DeckSubcommand = Subcommand;

inline bool RegisterDeckSubcommand(const DeckSubcommand &subcommand)
{
    return RegisterSubcommand(QStringLiteral("deck"), subcommand);
}

} // namespace vtxcli
