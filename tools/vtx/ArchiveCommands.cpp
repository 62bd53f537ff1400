// vtx deck attach, vtx deck remove, vtx spread attach.
#include "ArchiveCommands.h"

#include "ArchiveAttach.h"
#include "DataFolderLock.h"
#include "DeckCommand.h"
#include "DeckRegistry.h"
#include "DeckRemoval.h"
#include "SpreadRegistry.h"
#include "SqlSupport.h"
#include "VtxCommands.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vtxcli {

// Kept outside the anonymous namespace so that the spread command can print the same usage text
// through the header.
const char *const kSpreadAttachUsage =
    "  vtx spread attach ZIP...\n"
    "                   installs the spreads of ZIP archives into Arranging, as \"Подключить\n"
    "                   расклад\" does, and registers them in the folders they came in\n";

namespace {

// Attaches the listed archives through one ArchiveAttacher while holding the data folder lock,
// then prints the attacher's log to standard output. It returns 1 when the lock is busy, when a
// VtxError is thrown, or when any archive's result is not attached; otherwise it returns 0.
int Attach(AttachMode mode, const QStringList &archives, bool replace = false)
{
    const QString home = vtx::DataFolder();
    try {
        // One wait for the whole list and the registry refresh after it.
        DataFolderLock lock(home);
        if (!lock.Acquire()) {
            Err(lock.BusyMessage() + '\n');
            return 1;
        }
        DeckRegistry decks(home);
        SpreadRegistry spreads(home);
        ArchiveAttacher attacher(decks, home, mode);
        // Without --replace, this callback prints where the existing deck lies and returns false,
        // which declines the replacement.
        if (!replace)
            attacher.ConfirmReplace = [&](const QString &folder) {
                Err(QStringLiteral("vtx deck attach: a deck named \"%1\" exists already:\n  %2\n"
                                   "Give --replace to replace it.\n")
                        .arg(folder, QDir::toNativeSeparators(
                                         vtx::ResolvePath(attacher.TargetFolder(), folder))));
                return false;
            };
        // The registry is brought up to date with each archive's spreads before they are
        // kept, so that a registry that cannot be changed leaves Arranging as it was.
        if (mode == AttachMode::Spreads)
            attacher.OnInstalled = [&spreads] {
                // Commit is reached only when both the ensure and the refresh return without
                // throwing.
                vxdb::Transaction transaction(spreads.Database());
                spreads.EnsureRegistry();
                spreads.RefreshRegistry(false, true);
                transaction.Commit();
            };
        QStringList absolute;
        // Paths are made absolute against the current directory before the attacher sees them.
        for (const QString &archive : archives)
            absolute << QFileInfo(archive).absoluteFilePath();
        QStringList log;
        const std::vector<AttachResult> results = attacher.AttachListedArchives(absolute, log);
        // The log is printed before the results are checked, so every archive's log lines appear
        // even when the exit code is 1.
        Out(log.join('\n') + '\n');
        for (const AttachResult &r : results)
            if (!r.attached)
                return 1;
        return 0;
    } catch (const vtx::VtxError &e) {
        Err(e.Text() + '\n');
        return 1;
    }
}

int RunDeckAttach(const QStringList &args)
{
    QStringList archives = args;
    // --replace may stand anywhere among the archives, and every copy of it is removed, so only
    // archive paths remain.
    const bool replace = archives.removeAll(QStringLiteral("--replace")) > 0;
    if (archives.isEmpty()) {
        Err(QStringLiteral("usage: vtx deck attach [--replace] ZIP...\n"));
        return 2;
    }
    return Attach(AttachMode::Decks, archives, replace);
}

// The deck the readings program has open, or opens at its next start.
QString LastDeck()
{
    // Reads the readings program's own settings store; it gives an empty string when no deck was
    // recorded.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("NoxGroup"),
                       QStringLiteral("Vaticinatorix"));
    return settings.value(QStringLiteral("Params/LastDeck")).toString();
}

int RunDeckRemove(const QStringList &args)
{
    if (args.size() != 1) {
        Err(QStringLiteral("usage: vtx deck remove NAME\n"));
        return 2;
    }
    const QString home = vtx::DataFolder();
    try {
        DeckRegistry decks(home);
        decks.EnsureDeckRegistry();
        const int id = decks.FindDeckId(args[0]);
        // FindDeckId gives -1 for a folder name that has no entry in the registry.
        if (id == -1) {
            Err(QStringLiteral("vtx deck remove: no registered deck in folder %1\n").arg(args[0]));
            return 1;
        }
        // Passing the last opened deck lets the removal answer InUse instead of removing that
        // deck.
        const RemoveResult result = RemoveDeckToArchive(decks, id, LastDeck());
        switch (result.outcome) {
        case RemoveOutcome::InUse:
            Err(QStringLiteral("vtx deck remove: %1 is the deck in use (the last one opened); "
                               "choose another deck first\n")
                    .arg(args[0]));
            return 1;
        case RemoveOutcome::Failed:
            Err(QStringLiteral("vtx deck remove: %1 kept: %2\n").arg(args[0], result.error));
            return 1;
        case RemoveOutcome::Removed:
            break;
        }
        // A Removed outcome with no archive path means there was no folder to pack.
        if (result.archivePath.isEmpty())
            Out(QStringLiteral("%1: its folder was missing; removed from the list\n").arg(args[0]));
        else
            Out(QStringLiteral("%1: archived to %2 and removed from the list\n")
                    .arg(args[0], QDir::toNativeSeparators(result.archivePath)));
        // A removal that succeeded can still carry an error text; it goes to standard error while
        // the exit code stays 0.
        if (!result.error.isEmpty())
            Err(result.error + '\n');
        return 0;
    } catch (const vtx::VtxError &e) {
        Err(e.Text() + '\n');
        return 1;
    }
}

// These registrations run when the file's namespace-scope constants are initialized, which adds
// attach and remove to the deck command.
const bool registeredAttach = RegisterDeckSubcommand(
    {"attach",
     "  vtx deck attach [--replace] ZIP...\n"
     "                   installs and registers the decks of ZIP archives, as \"Подключить\n"
     "                   колоду\" does; a bad archive changes nothing and exits with 1, and\n"
     "                   so does one that would replace an installed deck unless --replace\n",
     RunDeckAttach});
const bool registeredRemove = RegisterDeckSubcommand(
    {"remove",
     "  vtx deck remove NAME\n"
     "                   packs the deck folder Cards/NAME into Cards/NAME.zip (checked\n"
     "                   before anything is removed), then removes it from the list and disk\n",
     RunDeckRemove});

} // namespace

int RunSpreadAttach(const QStringList &args)
{
    // Spread attach takes no --replace, so Attach runs with replace false and installs the
    // declining ConfirmReplace callback.
    if (args.isEmpty()) {
        Err(QStringLiteral("usage:\n") + QString::fromUtf8(kSpreadAttachUsage));
        return 2;
    }
    return Attach(AttachMode::Spreads, args);
}

} // namespace vtxcli
