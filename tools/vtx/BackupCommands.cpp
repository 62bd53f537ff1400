// vtx backup create | list | restore: backups of the data folder's readings database and
// settings.
#include "VtxCommands.h"

#include "Backup.h"
#include "ContentSeed.h"
#include "DataFolderLock.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace vtxcli {
namespace {

const char *const kCreateUsage =
    "  vtx backup create [FILE] [--decks]\n"
    "                   writes a backup of the readings database and the settings (--decks:\n"
    "                   with the decks and spreads that are not part of the installed content)\n"
    "                   to FILE, by default to Backups/Vaticinatorix-YYYYMMDD-HHMMSS.zip of\n"
    "                   the data folder\n";
const char *const kListUsage =
    "  vtx backup list  the backups in the data folder's Backups, newest first: file,\n"
    "                   size in bytes, separated by a tab\n";
const char *const kRestoreUsage =
    "  vtx backup restore FILE\n"
    "                   checks the backup, keeps the current database beside it and puts the\n"
    "                   backed-up database and settings in its place; a damaged backup is\n"
    "                   refused and nothing changes\n";

// Fail and Usage put "backup" and the sub-command name in front of the problem; what they return
// is the exit code the Run functions hand back.
int Fail(const char *command, const QString &problem)
{
    return CommandFailed("backup", command, problem);
}

int Usage(const char *command, const char *usage, const QString &problem)
{
    return CommandUsage("backup", command, problem, QString::fromUtf8(usage));
}

int RunCreate(const QStringList &args)
{
    QStringList files;
    vxbackup::BackupOptions options;
    // Only --decks is known; any other argument starting with -- is a usage error, and everything
    // else counts as a file.
    for (const QString &a : args) {
        if (a == QLatin1String("--decks"))
            options.decksAndSpreads = true;
        else if (a.startsWith(QLatin1String("--")))
            return Usage("create", kCreateUsage, QStringLiteral("unknown option %1").arg(a));
        else
            files << a;
    }
    if (files.size() > 1)
        return Usage("create", kCreateUsage, QStringLiteral("takes at most one file"));
    const QString home = vtx::DataFolder();
    // The installed content folder is looked up only for a backup with decks, where it separates
    // the installed decks and spreads from the others.
    if (options.decksAndSpreads)
        options.contentFolder = vtxcontent::FindContentFolder();
    // Without FILE, NewBackupPath picks a path under the data folder; a given FILE is made
    // absolute against the current directory.
    const QString path =
        files.isEmpty() ? vxbackup::NewBackupPath(home) : QFileInfo(files[0]).absoluteFilePath();
    try {
        vxbackup::CreateBackup(home, path, options);
    } catch (const vtx::VtxError &e) {
        return Fail("create", e.Text());
    }
    // On success, the path written is the only output.
    Out(QDir::toNativeSeparators(path) + QLatin1Char('\n'));
    return 0;
}

int RunList(const QStringList &args)
{
    if (!args.isEmpty())
        return Usage("list", kListUsage, QStringLiteral("takes no arguments"));
    // One line per backup, in the order ListBackups gives them: the native path, a tab, then the
    // size in bytes.
    for (const QString &path : vxbackup::ListBackups(vtx::DataFolder()))
        Out(QStringLiteral("%1\t%2\n")
                .arg(QDir::toNativeSeparators(path))
                .arg(QFileInfo(path).size()));
    return 0;
}

int RunRestore(const QStringList &args)
{
    // A lone argument starting with -- is refused too, so an option is never taken for the backup
    // file.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return Usage("restore", kRestoreUsage, QStringLiteral("needs one backup file"));
    const QString home = vtx::DataFolder();
    // The readings program keeps its database open while it runs.
    ReadingsProgramLock program(home);
    // The lock object lives until the function returns, so it covers the whole restore.
    if (!program.TryLock())
        return Fail("restore", QStringLiteral("the readings program is running on %1; close it "
                                              "first")
                                   .arg(QDir::toNativeSeparators(home)));
    try {
        const QString kept = vxbackup::RestoreBackup(home, QFileInfo(args[0]).absoluteFilePath());
        // An empty kept path prints nothing; otherwise the place of the previous database is
        // reported.
        if (!kept.isEmpty())
            Out(QStringLiteral("the previous database is kept as %1\n")
                    .arg(QDir::toNativeSeparators(kept)));
    } catch (const vtx::VtxError &e) {
        return Fail("restore", e.Text());
    }
    return 0;
}

const bool createRegistered = RegisterSubcommand(
    QStringLiteral("backup"), {"create", QString::fromUtf8(kCreateUsage), RunCreate});
const bool listRegistered =
    RegisterSubcommand(QStringLiteral("backup"), {"list", QString::fromUtf8(kListUsage), RunList});
const bool restoreRegistered = RegisterSubcommand(
    QStringLiteral("backup"), {"restore", QString::fromUtf8(kRestoreUsage), RunRestore});

} // namespace
} // namespace vtxcli
