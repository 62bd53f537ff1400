#pragma once
// vtx deck SUBCOMMAND ...: the deck sub-commands register themselves here from their own
// files, like the top-level commands do.

#include "VtxCommands.h"

namespace vtxcli {

struct DeckSubcommand
{
    QString name;  // "info", "unpack" ...
    QString usage; // lines for vtx --help
    CommandFunction run;
};

// Called from a static object in each sub-command's file.
bool RegisterDeckSubcommand(const DeckSubcommand &subcommand);

} // namespace vtxcli
