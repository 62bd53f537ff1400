// vtx seed: the first start of the programs, by hand — copies the demo content into a data
// folder that has no generic card texts yet.
#include "ContentSeed.h"
#include "VtxCommands.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>

namespace vtxcli {
namespace {

} // namespace

// Returns true when the data folder can be used: either nothing was needed or the demo content was
// copied. It returns false when the folder still has no card texts. Every outcome except NotNeeded
// prints a note on standard error.
bool SeedDataFolderOnFirstUse()
{
    const QString home = vtx::DataFolder();
    QStringList copied;
    QString error;
    switch (vtxcontent::SeedDataFolder(home, &copied, &error)) {
    case vtxcontent::SeedResult::NotNeeded:
        return true;
    case vtxcontent::SeedResult::Seeded:
        Err(QStringLiteral("vtx: %1 had no card texts; copied %2 files of the demo content "
                           "into it\n")
                .arg(home)
                .arg(copied.size()));
        return true;
    case vtxcontent::SeedResult::NoContent:
        Err(QStringLiteral("vtx: %1 has no card texts and no demo content was found to copy "
                           "(see vtx seed)\n")
                .arg(home));
        return false;
    // Failed leaves the switch and reaches the message with the error text. Any result not listed
    // would end there too.
    case vtxcontent::SeedResult::Failed:
        break;
    }
    Err(QStringLiteral("vtx: %1 has no card texts; copying the demo content failed: %2\n")
            .arg(home, error));
    return false;
}

namespace {

// Accepts at most one argument, the content folder. Without it, FindContentFolder looks for one.
int RunSeed(const QStringList &args)
{
    if (args.size() > 1) {
        Err(QStringLiteral("usage: vtx seed [CONTENT_FOLDER]\n"));
        return 2;
    }
    const QString home = vtx::DataFolder();
    // A folder that already has its card texts is left alone, even when a content folder was
    // named, and the exit code is 0.
    if (!vtxcontent::NeedsSeeding(home)) {
        Out(QStringLiteral("%1 already has its card texts; nothing copied.\n").arg(home));
        return 0;
    }
    const QString content = args.isEmpty() ? vtxcontent::FindContentFolder() : args[0];
    // A content folder counts only if it holds Cards/Info.dat. An empty result from the search
    // gets the message without a folder name.
    if (content.isEmpty() || !QFileInfo(QDir(content).filePath("Cards/Info.dat")).isFile()) {
        Err(QStringLiteral("vtx seed: no demo content found%1\n")
                .arg(content.isEmpty() ? QString() : " in " + content));
        return 1;
    }
    QStringList copied;
    QString error;
    const bool ok = vtxcontent::CopyContent(content, home, &copied, &error);
    // The count is printed even when copying stopped partway, so the user sees how many files were
    // copied before the error and exit code 1.
    Out(QStringLiteral("Copied %1 files from %2 to %3\n").arg(copied.size()).arg(content, home));
    if (!ok) {
        Err(QStringLiteral("vtx seed: %1\n").arg(error));
        return 1;
    }
    return 0;
}

// The help line says existing files are kept, and RunSeed refuses to run at all once
// Cards/Info.dat is present.
const bool registered = RegisterCommand(
    {"seed",
     "  vtx seed [DIR]   copy the demo content (found beside vtx, or DIR) into a data folder\n"
     "                   that has no Cards/Info.dat yet; existing files are kept\n",
     RunSeed});

} // namespace
} // namespace vtxcli
