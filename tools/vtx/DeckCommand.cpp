// vtx deck: dispatches to the deck sub-commands.
#include "DeckCommand.h"

#include <map>

namespace vtxcli {
namespace {

std::map<QString, DeckSubcommand> &Subcommands()
{
    static std::map<QString, DeckSubcommand> subcommands;
    return subcommands;
}

QString Usage()
{
    QString text;
    for (const auto &[name, sub] : Subcommands())
        text += sub.usage;
    return text;
}

int RunDeck(const QStringList &args)
{
    if (args.isEmpty()) {
        Err(QStringLiteral("vtx deck needs a sub-command:\n") + Usage());
        return 2;
    }
    const auto found = Subcommands().find(args[0]);
    if (found == Subcommands().end()) {
        Err(QStringLiteral("vtx deck: unknown sub-command \"%1\"; see vtx --help\n").arg(args[0]));
        return 2;
    }
    return found->second.run(args.mid(1));
}

} // namespace

bool RegisterDeckSubcommand(const DeckSubcommand &subcommand)
{
    Subcommands()[subcommand.name] = subcommand;
    // The help text of "deck" lists every sub-command registered so far.
    return RegisterCommand({QStringLiteral("deck"), Usage(), RunDeck});
}

} // namespace vtxcli
