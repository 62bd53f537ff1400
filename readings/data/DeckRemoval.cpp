/*
 * Removes an installed deck from the data folder, leaving a zip archive of its folder under Cards
 * and taking its row off the registry list. RemoveDeckToArchive holds the data folder's install
 * lock, first finishes installs that were interrupted, and refuses a deck that this program or a
 * running readings program has open. It then deletes the row inside an open transaction, packs the
 * folder into a scratch folder, and hands the file moves to an InstallIntent. The transaction is
 * committed only after the intent commits, and a failure at any later step rolls back both.
 * DeleteFolderTree and DeleteContents remove a folder tree by hand without following links.
 */
#include "DeckRemoval.h"

#include "DataFolderLock.h"
#include "DeckRegistry.h"
#include "InstallIntent.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

bool SetError(QString *error, const QString &text)
{
    // Always returns false, so callers can return SetError(...) directly.
    if (error)
        *error = text;
    return false;
}

bool SameFolder(const QString &a, const QString &b)
{
    // Compares the text after cleaning the path, without regard to case; links are not resolved
    // here.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// Deletes what is inside folder, depth first; links are removed, not followed.
bool DeleteContents(const QString &folder, QString *error)
{
    // Owner read, write and enter rights are added first so a read-only folder can be listed and
    // emptied; a failure here is not checked.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadOwner);
    // Hidden and system entries are included, or they would leave the folder non-empty and rmdir
    // would fail.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        // A link to a folder falls to the else branch, where only the link itself is removed.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!DeleteContents(path, error))
                return false;
            if (!QDir().rmdir(path))
                return SetError(error, QStringLiteral("Не удалось удалить папку %1")
                                           .arg(QDir::toNativeSeparators(path)));
        } else if (!QFile::remove(path)) {
            return SetError(
                error,
                QStringLiteral("Не удалось удалить файл %1").arg(QDir::toNativeSeparators(path)));
        }
    }
    return true;
}

// Whether currentDeckPath lies in the folder cardsFolder/dirName, compared without regard to
// case.
bool OpensDeckIn(const QString &currentDeckPath, const QString &cardsFolder, const QString &dirName)
{
    if (currentDeckPath.isEmpty() || dirName.isEmpty())
        return false;
    // The folder holding the deck file or state file: "Cards/X/X.vxk" gives "Cards/X".
    const QString folder = QFileInfo(currentDeckPath).absolutePath();
    const QString deckFolder = cardsFolder + '/' + dirName;
    if (SameFolder(folder, deckFolder))
        return true;
    // The same folder reached through another path (a link to the data folder).
    const QString a = QFileInfo(folder).canonicalFilePath();
    const QString b = QFileInfo(vtx::ResolvePath(cardsFolder, dirName)).canonicalFilePath();
    // A path that does not exist has an empty canonical path; the check stops two missing paths
    // from comparing as the same.
    return !a.isEmpty() && SameFolder(a, b);
}

} // namespace

bool IsDeckInUse(const QString &currentDeckPath, const QString &cardsFolder, const QString &dirName)
{
    if (dirName.isEmpty())
        return false;
    // The caller's own open deck is checked first, then the deck published by a readings program
    // running on the parent of cardsFolder.
    if (OpensDeckIn(currentDeckPath, cardsFolder, dirName))
        return true;
    // The deck a readings program has open, whichever program asks.
    return OpensDeckIn(OpenDeckOfRunningProgram(QFileInfo(cardsFolder).absolutePath()), cardsFolder,
                       dirName);
}

bool ArchiveDeckFolder(const QString &archivePath, const QString &folder, QString *error,
                       const vtx::ZipProgress &progress)
{
    return vtx::PackFolderToZip(archivePath, folder, QFileInfo(folder).fileName(), error, progress);
}

bool DeleteFolderTree(const QString &cardsFolder, const QString &name, QString *error)
{
    // "." would name the Cards folder itself.
    if (!vxdb::IsSafeFolderName(name) || name == QLatin1String("."))
        return SetError(error, QStringLiteral("Недопустимое имя папки: «%1»").arg(name));
    const QString folder = cardsFolder + '/' + name;
    const QFileInfo info(folder);
    // Checked before isDir, which follows links.
    if (info.isSymLink())
        return SetError(error, QStringLiteral("Папка %1 является символической ссылкой")
                                   .arg(QDir::toNativeSeparators(folder)));
    if (!info.isDir())
        return SetError(
            error, QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(folder)));
    const QString parent = QFileInfo(info.canonicalFilePath()).absolutePath();
    // The real parent must be the real Cards folder, so a name that resolves elsewhere through a
    // link is refused. Here the paths must match exactly, case included.
    if (parent != QFileInfo(cardsFolder).canonicalFilePath())
        return SetError(
            error,
            QStringLiteral("Папка %1 лежит вне папки колод").arg(QDir::toNativeSeparators(folder)));
    if (!DeleteContents(folder, error))
        return false;
    if (!QDir().rmdir(folder))
        return SetError(
            error,
            QStringLiteral("Не удалось удалить папку %1").arg(QDir::toNativeSeparators(folder)));
    return true;
}

RemoveResult RemoveDeckToArchive(DeckRegistry &decks, int id, const QString &currentDeckPath,
                                 const vtx::ZipProgress &progress)
{
    RemoveResult result;
    // The lock is on the data folder (the parent of Cards) and is held until this function
    // returns.
    DataFolderLock lock(QFileInfo(decks.CardsFolder()).absolutePath());
    if (!lock.Acquire()) {
        result.error = lock.BusyMessage();
        return result;
    }
    // A run killed earlier is finished or undone before this one looks at the registry.
    FinishInterruptedInstalls(QFileInfo(decks.CardsFolder()).absolutePath());
    const DeckRow row = decks.ReadDeckRow(id);
    if (row.Id == -1) {
        result.error = QStringLiteral("Колода не найдена в списке.");
        return result;
    }
    const QString cards = decks.CardsFolder();
    if (IsDeckInUse(currentDeckPath, cards, row.DirName)) {
        result.outcome = RemoveOutcome::InUse;
        return result;
    }
    if (!vxdb::IsSafeFolderName(row.DirName) || row.DirName.trimmed() == QLatin1String(".")) {
        result.error = QStringLiteral("Недопустимое имя папки колоды: «%1»").arg(row.DirName);
        return result;
    }
    const QString folder = vtx::ResolvePath(cards, row.DirName);
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        result.error =
            QStringLiteral("%1 не является папкой колоды").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    if (!info.exists()) {
        // Nothing on disk to keep: only the row goes.
        decks.DeleteDeck(id);
        result.outcome = RemoveOutcome::Removed;
        return result;
    }

    const QString folderName = info.fileName();
    // The archive takes the folder's name as spelled on disk.
    const QString archivePath = cards + '/' + folderName + QStringLiteral(".zip");
    const QFileInfo archiveInfo(archivePath);
    // A folder there would block the move and is refused; an existing file or link is kept aside
    // instead (see below).
    if (archiveInfo.isDir() && !archiveInfo.isSymLink()) {
        result.error = QStringLiteral("%1 является папкой; колода оставлена.")
                           .arg(QDir::toNativeSeparators(archivePath));
        return result;
    }
    // QTemporaryDir deletes this folder, with a partly written packed.zip, on any return until
    // setAutoRemove(false) below.
    QTemporaryDir aside(cards + QStringLiteral("/.vx-removed-XXXXXX"));
    if (!aside.isValid()) {
        result.error = QStringLiteral("Не удалось создать временную папку в %1; колода оставлена.")
                           .arg(QDir::toNativeSeparators(cards));
        return result;
    }

    // The registry goes first, inside a transaction: a database that cannot be changed
    // (read-only, locked, a column missing) stops the removal before any file is touched.
    // It stays open across the commit point, so that a kill before it keeps the row.
    std::optional<vxdb::Transaction> transaction;
    try {
        // Held in an optional so it outlives the try block and undo can end it uncommitted.
        // RemoveDeckRow opens its own transaction inside it.
        transaction.emplace(decks.Database());
        decks.RemoveDeckRow(id);
    } catch (const vtx::VtxError &e) {
        result.error = e.Text();
        return result;
    }
    // Packed beside, then moved into place together with the folder going aside.
    const QString packed = aside.path() + QStringLiteral("/packed.zip");
    QString error;
    // A failure here returns with the transaction uncommitted, so the row is kept and the deck
    // files are untouched.
    if (!ArchiveDeckFolder(packed, folder, &error, progress)) {
        result.error = error;
        return result;
    }
    InstallIntent intent(QFileInfo(cards).absolutePath());
    // Each move is source, target and a place for what the target held. The deck folder goes
    // aside, the packed archive goes to Cards, and an older archive goes to "older.zip".
    intent.moves.push_back({folder, aside.path() + '/' + folderName, {}});
    // An older archive of that name is kept aside until the removal has succeeded.
    intent.moves.push_back({packed, archivePath,
                            archiveInfo.exists() || archiveInfo.isSymLink()
                                ? aside.path() + QStringLiteral("/older.zip")
                                : QString()});
    intent.scratch = {aside.path()};
    intent.removeDeckId = id;
    intent.removeDeckDir = row.DirName;
    // From here the scratch folder may hold the moved deck, so it must outlive this object.
    aside.setAutoRemove(false);
    const auto undo = [&](const QString &why) {
        // The row's deletion is dropped before the files are moved back.
        transaction.reset();
        intent.RollBack();
        result.error = why + QStringLiteral("; колода оставлена.");
        return result;
    };
    // Both steps report their failure through error.
    if (!intent.Prepare(&error) || !intent.Execute(&error))
        return undo(error);
    try {
        // The file moves are committed before the registry; a throw from either commit goes to
        // undo.
        if (!intent.Commit(&error))
            throw vtx::VtxError(error);
        transaction->Commit();
    } catch (const vtx::VtxError &e) {
        return undo(e.Text());
    }
    intent.Finish();
    result.archivePath = archivePath;
    result.outcome = RemoveOutcome::Removed;
    // The outcome stays Removed with the archive path set; the message names the scratch folder
    // that is still on disk.
    if (QFileInfo::exists(aside.path()))
        result.error = QStringLiteral("Колода заархивирована и удалена из списка, но не все её "
                                      "файлы удалось стереть: %1")
                           .arg(QDir::toNativeSeparators(aside.path()));
    return result;
}
