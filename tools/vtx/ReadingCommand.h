#pragma once
// vtx reading SUBCOMMAND ...: the reading sub-commands register themselves here from their
// own files, like the deck sub-commands do.

#include "VtxCommands.h"

namespace vtxcli {

struct ReadingSubcommand
{
    QString name;  // "deal", "list" ...
    QString usage; // lines for vtx --help
    CommandFunction run;
};

// Called from a static object in each sub-command's file.
bool RegisterReadingSubcommand(const ReadingSubcommand &subcommand);

} // namespace vtxcli
