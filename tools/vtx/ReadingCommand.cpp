// vtx reading: dispatches to the reading sub-commands.
#include "ReadingCommand.h"

#include <map>

namespace vtxcli {
namespace {

std::map<QString, ReadingSubcommand> &Subcommands()
{
    static std::map<QString, ReadingSubcommand> subcommands;
    return subcommands;
}

QString Usage()
{
    QString text;
    for (const auto &[name, sub] : Subcommands())
        text += sub.usage;
    return text;
}

int RunReading(const QStringList &args)
{
    if (args.isEmpty()) {
        Err(QStringLiteral("vtx reading needs a sub-command:\n") + Usage());
        return 2;
    }
    const auto found = Subcommands().find(args[0]);
    if (found == Subcommands().end()) {
        Err(QStringLiteral("vtx reading: unknown sub-command \"%1\"; see vtx --help\n")
                .arg(args[0]));
        return 2;
    }
    return found->second.run(args.mid(1));
}

} // namespace

bool RegisterReadingSubcommand(const ReadingSubcommand &subcommand)
{
    Subcommands()[subcommand.name] = subcommand;
    // The help text of "reading" lists every sub-command registered so far.
    return RegisterCommand({QStringLiteral("reading"), Usage(), RunReading});
}

} // namespace vtxcli
