// vtx deck build FOLDER-OR-PACKAGE OUT: what the deck creator's "Создать колоду" does,
// without a window.
#include "DataFolderLock.h"
#include "DeckBuild.h"
#include "DeckCommand.h"
#include "DeckContainer.h"
#include "DeckFolderIO.h"
#include "DescriptionFile.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>

namespace vtxcli {
namespace {

using namespace vtx;

// Removes the option and its value from args and returns the value. When the option is absent or
// is the last argument, it returns an empty string and leaves args unchanged. For example, {in,
// out, --name, X} gives "X" and leaves {in, out}. In contrast, {in, out, --name} gives "" and
// keeps "--name", so the count check in RunBuild then fails with exit code 2.
QString TakeOption(QStringList &args, const QString &option)
{
    const int at = args.indexOf(option);
    if (at < 0 || at + 1 >= args.size())
        return {};
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

// Reads a folder or a deck file into one DeckContainer, fixes its unique file name, and refuses a
// deck with build problems. Only then does it take the data folder lock for OUT, check what would
// be replaced, and write the finished deck. Usage errors exit with 2 and every other failure exits
// with 1.
int RunBuild(const QStringList &argsIn)
{
    QStringList args = argsIn;
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    const QString name = TakeOption(args, QStringLiteral("--name"));
    QString generic = TakeOption(args, QStringLiteral("--generic"));
    if (args.size() != 2) {
        Err(QStringLiteral("usage: vtx deck build FOLDER-OR-PACKAGE OUT [--name NAME] [--replace] "
                           "[--generic INFO.DAT]\n"));
        return 2;
    }
    const QString input = args[0];
    const QString out = args[1];
    DeckContainer io;
    QString error;
    // A folder's picture names come from the generic Info.dat: the --generic file, else the data
    // folder's Cards\Info.dat when it is a file, else no names at all.
    if (QFileInfo(input).isDir()) {
        if (generic.isEmpty())
            generic = ResolvePath(DataFolder(), QStringLiteral("Cards\\Info.dat"));
        const QStringList fileNames =
            QFileInfo(generic).isFile() ? GenericPictureFileNames(generic) : QStringList();
        if (!PackDeckFolder(input, fileNames, io, &error)) {
            Err(QStringLiteral("vtx deck build: %1\n").arg(error));
            return 1;
        }
        DeckFileHeader header = io.FileHeader();
        // Without --name, the unique name is the folder's last component; cleanPath drops a
        // trailing separator, so "decks/Moon/" gives "Moon".
        header.SetFileName(name.isEmpty() ? QFileInfo(QDir::cleanPath(input)).fileName() : name);
        ReplaceFileHeader(io, header);
    } else {
        try {
            // A false result exits with 1 and adds no message here; a thrown VtxError is reported
            // as not being a deck file.
            if (!io.ReadDeckFile(input))
                return 1;
        } catch (const VtxError &) {
            Err(QStringLiteral("vtx deck build: %1\n").arg(QString::fromUtf8(kMsgNotADeckFile)));
            return 1;
        }
        // A deck file keeps the unique name in its header unless --name is given.
        if (!name.isEmpty()) {
            DeckFileHeader header = io.FileHeader();
            header.SetFileName(name);
            ReplaceFileHeader(io, header);
        }
    }
    // The hint for missing pictures depends on the input: for a folder, put the files there; for a
    // package, add them to it or build from a folder.
    const QString picturesHint =
        QFileInfo(input).isDir()
            ? QStringLiteral("Положите эти файлы в папку %1.").arg(QDir::toNativeSeparators(input))
            : QStringLiteral("В пакете %1 нет этих изображений: добавьте их в пакет или "
                             "соберите колоду из папки с этими файлами.")
                  .arg(QDir::toNativeSeparators(input));
    const QString problems = BuildProblems(io, picturesHint);
    if (!problems.isEmpty()) {
        Err(QStringLiteral("vtx deck build: the deck cannot be built:\n%1\n")
                .arg(QString(problems).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        return 1;
    }
    // Text kinds filled for only some cards give a warning only; the build goes on.
    const QStringList partial = PartlyFilledTextKinds(io);
    if (!partial.isEmpty())
        Err(QStringLiteral("vtx deck build: warning: some text kinds are filled for only part of "
                           "the cards; the others will show no generic meaning either:\n  %1\n")
                .arg(partial.join(QStringLiteral("\n  "))));
    const QString fileName = TrimBlanks(io.FileHeader().FileName());
    // A build into the data folder installs there, as an attach does.
    DataFolderLock lock(DataFolder());
    // The lock is taken only after every check of the deck itself, so a deck that cannot be built
    // never waits for the data folder.
    if (!lock.AcquireFor(out)) {
        Err(QStringLiteral("vtx deck build: %1\n").arg(lock.BusyMessage()));
        return 1;
    }
    // A non-empty list means existing decks would be replaced; without --replace, the build stops
    // here before anything is written.
    const QStringList replaced = ReplacedByBuild(out, fileName, DataFolder());
    if (!replaced.isEmpty() && !replace) {
        Err(QStringLiteral("vtx deck build: a deck named \"%1\" exists already:\n  %2\n"
                           "Give another name with --name, or --replace to replace it.\n")
                .arg(fileName, replaced.join(QStringLiteral("\n  "))));
        return 1;
    }
    DeckBuildPaths paths;
    // WriteFinishedDeck fills paths with the deck file and the archive it wrote, and both are
    // printed on success.
    if (!WriteFinishedDeck(io, out, &paths, &error)) {
        Err(QStringLiteral("vtx deck build: %1\n").arg(error));
        return 1;
    }
    Out(QStringLiteral("Wrote %1\nArchive %2 (attach it with \"Подключить колоду\")\n")
            .arg(QDir::toNativeSeparators(paths.deckFile),
                 QDir::toNativeSeparators(paths.archive)));
    return 0;
}

const bool registeredBuild = RegisterDeckSubcommand(
    {"build",
     "  vtx deck build FOLDER-OR-PACKAGE OUT [--name NAME] [--replace] [--generic INFO.DAT]\n"
     "                   builds a finished deck as the deck creator does: OUT/NAME/NAME.vxk\n"
     "                   and the archive OUT/NAME.zip; NAME is the package's unique name or\n"
     "                   the folder's name. Refuses a deck with missing pictures or names,\n"
     "                   and one that would replace an existing deck unless --replace.\n",
     RunBuild});

} // namespace
} // namespace vtxcli
