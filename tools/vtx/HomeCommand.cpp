// vtx home: what lives in the data folder.
#include "VtxCommands.h"
#include "vtxUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace vtxcli {
namespace {

// Builds the whole report in one string and prints it with a single Out call, so nothing is
// printed if an earlier step stops the command.
int RunHome(const QStringList &args)
{
    // Any argument at all is a usage error with exit code 2, the same code vtx deck render uses
    // for wrong usage.
    if (!args.isEmpty()) {
        Err(QStringLiteral("vtx home takes no arguments\n"));
        return 2;
    }
    const QString home = vtx::DataFolder();
    // A missing data folder is still reported, marked "(missing)", and the report goes on: QDir
    // and QDirIterator on a missing folder list nothing, so both counts come out as 0.
    QString text =
        QStringLiteral("Data folder: %1%2\n")
            .arg(home, QFileInfo(home).isDir() ? QString() : QStringLiteral(" (missing)"));
    const QString cards = vtx::ResolvePath(home, "Cards");
    text += QStringLiteral("Generic card texts: %1\n")
                .arg(QFileInfo::exists(vtx::ResolvePath(home, "Cards\\Info.dat")) ? "present"
                                                                                  : "missing");
    const QStringList decks = QDir(cards).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    text += QStringLiteral("Deck folders in Cards: %1\n").arg(decks.size());
    for (const QString &d : decks)
        text += QStringLiteral("  %1\n").arg(d);
    const QString arranging = vtx::ResolvePath(home, "Arranging");
    QStringList spreads;
    // Spreads are looked for in every subfolder of Arranging and shown relative to it, so a spread
    // in a subfolder prints with its folder in front; the list is sorted afterwards because
    // QDirIterator gives no fixed order.
    QDirIterator it(arranging, {"*.vxa"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        spreads << QDir(arranging).relativeFilePath(it.next());
    spreads.sort();
    text += QStringLiteral("Spreads in Arranging: %1\n").arg(spreads.size());
    for (const QString &s : spreads)
        text += QStringLiteral("  %1\n").arg(s);
    Out(text);
    return 0;
}

const bool registered = RegisterCommand(
    {"home", "  vtx home         what the data folder holds (decks, spreads, texts)\n", RunHome});

} // namespace
} // namespace vtxcli
