// Commands made of sub-commands ("vtx deck info", "vtx reading deal"): the group command
// dispatches to the sub-commands registered under it.
#include "VtxCommands.h"

#include <map>

namespace vtxcli {
namespace {

std::map<QString, Subcommand> &Group(const QString &group)
{
    static std::map<QString, std::map<QString, Subcommand>> groups;
    return groups[group];
}

QString Usage(const QString &group)
{
    QString text;
    for (const auto &[name, sub] : Group(group))
        text += sub.usage;
    return text;
}

int RunGroup(const QString &group, const QStringList &args)
{
    if (args.isEmpty()) {
        Err(QStringLiteral("vtx %1 needs a sub-command:\n").arg(group) + Usage(group));
        return 2;
    }
    const auto found = Group(group).find(args[0]);
    if (found == Group(group).end()) {
        Err(QStringLiteral("vtx %1: unknown sub-command \"%2\"; see vtx --help\n")
                .arg(group, args[0]));
        return 2;
    }
    return found->second.run(args.mid(1));
}

} // namespace

bool RegisterSubcommand(const QString &group, const Subcommand &subcommand)
{
    Group(group)[subcommand.name] = subcommand;
    // The help text of the group lists every sub-command registered so far.
    return RegisterCommand(
        {group, Usage(group), [group](const QStringList &args) { return RunGroup(group, args); }});
}

} // namespace vtxcli
