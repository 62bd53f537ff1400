#include "DeckRemoval.h"

#include "DataFolderLock.h"
#include "DeckRegistry.h"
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
    if (error)
        *error = text;
    return false;
}

bool SameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// Deletes what is inside folder, depth first; links are removed, not followed.
bool DeleteContents(const QString &folder, QString *error)
{
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadOwner);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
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
    const QString folder = QFileInfo(currentDeckPath).absolutePath();
    const QString deckFolder = cardsFolder + '/' + dirName;
    if (SameFolder(folder, deckFolder))
        return true;
    // The same folder reached through another path (a link to the data folder).
    const QString a = QFileInfo(folder).canonicalFilePath();
    const QString b = QFileInfo(vtx::ResolvePath(cardsFolder, dirName)).canonicalFilePath();
    return !a.isEmpty() && SameFolder(a, b);
}

} // namespace

bool IsDeckInUse(const QString &currentDeckPath, const QString &cardsFolder, const QString &dirName)
{
    if (dirName.isEmpty())
        return false;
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
    if (!vxdb::IsSafeFolderName(name) || name == QLatin1String("."))
        return SetError(error, QStringLiteral("Недопустимое имя папки: «%1»").arg(name));
    const QString folder = cardsFolder + '/' + name;
    const QFileInfo info(folder);
    if (info.isSymLink())
        return SetError(error, QStringLiteral("Папка %1 является символической ссылкой")
                                   .arg(QDir::toNativeSeparators(folder)));
    if (!info.isDir())
        return SetError(
            error, QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(folder)));
    const QString parent = QFileInfo(info.canonicalFilePath()).absolutePath();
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
    DataFolderLock lock(QFileInfo(decks.CardsFolder()).absolutePath());
    if (!lock.Acquire()) {
        result.error = lock.BusyMessage();
        return result;
    }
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
    const QString archivePath = cards + '/' + folderName + QStringLiteral(".zip");
    const QFileInfo archiveInfo(archivePath);
    if (archiveInfo.isDir() && !archiveInfo.isSymLink()) {
        result.error = QStringLiteral("%1 является папкой; колода оставлена.")
                           .arg(QDir::toNativeSeparators(archivePath));
        return result;
    }
    QTemporaryDir aside(cards + QStringLiteral("/.vx-removed-XXXXXX"));
    aside.setAutoRemove(false);
    if (!aside.isValid()) {
        result.error = QStringLiteral("Не удалось создать временную папку в %1; колода оставлена.")
                           .arg(QDir::toNativeSeparators(cards));
        return result;
    }
    const QString asideName = QFileInfo(aside.path()).fileName();
    const QString moved = aside.path() + '/' + folderName;
    const QString olderArchive = aside.path() + QStringLiteral("/older.zip");
    const auto rename = [](const QString &from, const QString &to) {
        return std::rename(QFile::encodeName(from).constData(),
                           QFile::encodeName(to).constData()) == 0;
    };
    bool hadArchive = false;
    bool archived = false;
    // Puts back whatever was changed on disk, so that a failure leaves the folder as it was.
    const auto undo = [&](const QString &error) -> RemoveResult {
        if (archived)
            QFile::remove(archivePath);
        if (hadArchive)
            rename(olderArchive, archivePath);
        QDir().rmdir(aside.path());
        result.error = error;
        return result;
    };

    // The registry goes first, inside a transaction: a database that cannot be changed
    // (read-only, locked, a column missing) stops the removal before any file is touched.
    std::optional<vxdb::Transaction> transaction;
    try {
        transaction.emplace(decks.Database());
        decks.RemoveDeckRow(id);
    } catch (const vtx::VtxError &e) {
        transaction.reset();
        return undo(e.Text());
    }
    // An older archive of that name is kept aside until the removal has succeeded.
    if (QFileInfo(archivePath).exists() || QFileInfo(archivePath).isSymLink()) {
        if (!rename(archivePath, olderArchive)) {
            transaction.reset();
            return undo(QStringLiteral("Не удалось заменить архив %1; колода оставлена.")
                            .arg(QDir::toNativeSeparators(archivePath)));
        }
        hadArchive = true;
    }
    QString error;
    if (!ArchiveDeckFolder(archivePath, folder, &error, progress)) {
        transaction.reset();
        return undo(error);
    }
    archived = true;
    // The folder goes aside, so that a failure of the commit can put it back whole.
    if (!rename(folder, moved)) {
        transaction.reset();
        return undo(QStringLiteral("Не удалось убрать папку %1; колода оставлена.")
                        .arg(QDir::toNativeSeparators(folder)));
    }
    try {
        transaction->Commit();
    } catch (const vtx::VtxError &e) {
        transaction.reset();
        rename(moved, folder);
        return undo(e.Text());
    }
    result.archivePath = archivePath;
    result.outcome = RemoveOutcome::Removed;
    if (!DeleteFolderTree(cards, asideName, &error))
        result.error = QStringLiteral("Колода заархивирована и удалена из списка, но не все её "
                                      "файлы удалось стереть: %1")
                           .arg(error);
    return result;
}
