/*
 * Attaches a zip of decks or spreads to the program folder while holding a lock on the data
 * folder. The zip is unpacked into a staging folder next to the target, and the files that form
 * decks or spreads are selected. InstallPlan then turns them into moves recorded in an
 * InstallIntent. The intent is prepared, executed and committed, and any failure rolls it back, so
 * either all files arrive or none do. Deck folders are registered in the database inside a
 * transaction that is committed only after the intent commits.
 */
#include "ArchiveAttach.h"

#include "DataFolderLock.h"
#include "DeckRegistry.h"
#include "InstallIntent.h"
#include "SpreadRegistry.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

bool Exists(const QString &path)
{
    const QFileInfo info(path);
    // A link counts even when it is broken.
    return info.exists() || info.isSymLink();
}

QString FirstComponent(const QString &relative)
{
    // For example, "Tarot/BackL.jpg" gives "Tarot", and a top-level "readme.txt" gives an empty
    // string, so a loose file never forms a deck.
    const qsizetype slash = relative.indexOf('/');
    return slash < 0 ? QString() : relative.left(slash);
}

// What the deck registry takes for a deck.
bool HoldsDeck(const QString &folder, const QString &name)
{
    return QFileInfo(vtx::ResolvePath(folder, QStringLiteral("BackL.jpg"))).isFile() ||
           QFileInfo(vtx::ResolvePath(folder, name + QStringLiteral(".vxk"))).isFile();
}

// What the spread registry takes for a spread file.
bool IsSpreadFileAt(const QString &folder, const QString &relative)
{
    // The cheap name check runs before the registry opens the file.
    return relative.contains(QLatin1String(".vxa")) &&
           SpreadRegistry::IsSpreadFile(folder + '/' + relative);
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    // Always false, so a caller can write return Fail(...).
    return false;
}

} // namespace

// ---- InstallPlan -------------------------------------------------------------------------

namespace {

// Plans the moves from a staging folder into a target folder. Each folder of the target is
// listed once, however many files go into it, so that planning stays linear in the files.
class InstallPlan
{
public:
    InstallPlan(const QString &staging, const QString &target, const QString &backup,
                InstallIntent &intent)
        : m_staging(staging)
        , m_target(target)
        , m_backup(backup)
        , m_intent(intent)
    {
    }

    // The entry name below folder as it exists (exact case first, then any case), else as given.
    QString Child(const QString &folder, const QString &name)
    {
        const Listing &listing = ListingOf(folder);
        // For example, if the folder holds "Tarot", a planned "tarot" maps to folder/Tarot. When
        // names differ only in case, the lower map keeps the last one listed.
        if (listing.exact.contains(name))
            return folder + '/' + name;
        const auto it = listing.lower.constFind(name.toLower());
        return folder + '/' + (it == listing.lower.constEnd() ? name : *it);
    }

    // target/relative, its missing folders planned; false with the reason when a part of
    // the path is a link or a file.
    bool Folder(const QStringList &parts, qsizetype count, QString &path, QString *error)
    {
        path = m_target;
        for (qsizetype i = 0; i < count; ++i) {
            const QString next = Child(path, parts[i]);
            // A path already checked or planned is not examined on disk again.
            if (m_planned.contains(next)) {
                path = next;
                continue;
            }
            const QFileInfo info(next);
            if (info.isSymLink())
                return Fail(error, QStringLiteral("Папка %1 является символической ссылкой")
                                       .arg(QDir::toNativeSeparators(next)));
            if (!info.exists()) {
                Plan(path, parts[i], next);
                // Recorded so that a rollback can remove the folders this run created.
                m_intent.createdFolders << next;
            } else if (!info.isDir()) {
                return Fail(error, QStringLiteral("%1 уже существует и не является папкой")
                                       .arg(QDir::toNativeSeparators(next)));
            } else {
                m_planned.insert(next);
            }
            path = next;
        }
        return true;
    }

    bool MakeFolder(const QString &relative, QString *error)
    {
        const QStringList parts = relative.split('/');
        QString path;
        return Folder(parts, parts.size(), path, error);
    }

    // Moves staging/relative to its place; an entry there is kept aside until the end.
    bool Move(const QString &relative, QString *error)
    {
        const QStringList parts = relative.split('/');
        QString path;
        if (!Folder(parts, parts.size() - 1, path, error))
            return false;
        IntentMove move{m_staging + '/' + relative, Child(path, parts.last()), {}};
        const QFileInfo existing(move.to);
        // A folder that this plan created itself is not refused here; it is reported as a
        // duplicate below.
        if (existing.isDir() && !existing.isSymLink() && !m_planned.contains(move.to))
            return Fail(error, QStringLiteral("%1 уже существует и является папкой")
                                   .arg(QDir::toNativeSeparators(move.to)));
        if (m_planned.contains(move.to))
            return Fail(error, QStringLiteral("%1 встречается в архиве дважды")
                                   .arg(QDir::toNativeSeparators(move.to)));
        if (existing.exists() || existing.isSymLink())
            move.backup = m_backup + '/' + QString::number(m_intent.moves.size());
        else
            Plan(path, parts.last(), move.to);
        m_planned.insert(move.to);
        m_intent.moves.push_back(move);
        return true;
    }

    // A whole folder of the staging goes to a place that does not exist yet, in one rename.
    void MoveWhole(const QString &name, const QString &to)
    {
        // The new path gets an empty listing, so later lookups under it do not read the disk.
        Plan(m_target, name, to);
        m_intent.moves.push_back({m_staging + '/' + name, to, {}});
    }

    int FileCount() const { return int(m_intent.moves.size()); }

private:
    struct Listing
    {
        QSet<QString> exact;
        QHash<QString, QString> lower;
    };

    Listing &ListingOf(const QString &folder)
    {
        // Each folder is read from disk at most once, including hidden and system entries, so a
        // later case lookup sees every name.
        auto it = m_listings.find(folder);
        if (it == m_listings.end()) {
            Listing listing;
            const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
            for (const QString &name : names) {
                listing.exact.insert(name);
                listing.lower.insert(name.toLower(), name);
            }
            it = m_listings.insert(folder, listing);
        }
        return *it;
    }

    // name becomes an entry of folder at path.
    void Plan(const QString &folder, const QString &name, const QString &path)
    {
        Listing &listing = ListingOf(folder);
        listing.exact.insert(name);
        listing.lower.insert(name.toLower(), name);
        m_listings.insert(path, Listing());
        m_planned.insert(path);
    }

    QString m_staging;
    QString m_target;
    QString m_backup;
    InstallIntent &m_intent;
    QHash<QString, Listing> m_listings;
    QSet<QString> m_planned;
};

} // namespace

// ---- ArchiveAttacher ---------------------------------------------------------------------

const char *const ArchiveAttacher::kSeparatorLine = "***********";

ArchiveAttacher::ArchiveAttacher(DeckRegistry &decks, const QString &programFolder, AttachMode mode)
    : m_decks(decks)
    , m_programFolder(programFolder)
    , m_mode(mode)
{
}

QString ArchiveAttacher::TargetFolder() const
{
    // The subfolder is Cards for decks and Arranging for spreads.
    return QDir::cleanPath(vxdb::ProgramSubfolder(
        m_programFolder,
        m_mode == AttachMode::Decks ? QStringLiteral("Cards") : QStringLiteral("Arranging")));
}

AttachResult ArchiveAttacher::AttachArchive(const QString &zipPath, QStringList &log,
                                            const vtx::ZipProgress &progress)
{
    AttachResult result;
    const QString name = QFileInfo(zipPath).fileName();
    const bool decks = m_mode == AttachMode::Decks;
    const QString notFound = decks ? QStringLiteral("Ошибка. В файле %1 колода не найдена.")
                                   : QStringLiteral("Ошибка. В файле %1 расклад не найден.");
    log << QLatin1String(kSeparatorLine);
    // Logs either that nothing was found or that the file was not attached, then the reason if
    // there is one. It returns the result so a caller can return it directly.
    const auto reject = [&](const QString &reason, bool nothingFound) {
        result.reason = reason;
        if (nothingFound)
            log << notFound.arg(name);
        else
            log << QStringLiteral("Ошибка. Файл %1 не подключен.").arg(name);
        if (!reason.isEmpty())
            log << reason;
        return result;
    };

    // Another install at the same time would mix its files with these.
    DataFolderLock lock(m_programFolder);
    if (!lock.Acquire())
        return reject(lock.BusyMessage(), false);
    // A run killed earlier is finished or undone before this one looks at the folders.
    FinishInterruptedInstalls(m_programFolder);
    m_decks.EnsureDeckRegistry();
    const QString target = TargetFolder();
    if (!QDir().mkpath(target))
        return reject(
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(target)),
            false);
    // Beside the target, so that moving into place is a rename on the same disk.
    QTemporaryDir staging(m_programFolder + QStringLiteral("/.vx-attach-XXXXXX"));
    QTemporaryDir backup(m_programFolder + QStringLiteral("/.vx-replaced-XXXXXX"));
    if (!staging.isValid() || !backup.isValid())
        return reject(QStringLiteral("Не удалось создать временную папку в %1")
                          .arg(QDir::toNativeSeparators(m_programFolder)),
                      false);

    QStringList files;
    QString error;
    if (!vtx::UnpackZipSafely(zipPath, staging.path(), &files, &error, progress))
        return reject(error + QStringLiteral(". Ничего не изменено."), false);
    if (files.isEmpty())
        return reject(QStringLiteral("Архив не содержит ни одного файла."), true);

    QStringList install;
    if (decks) {
        QSet<QString> found;
        QSet<QString> deckFolders;
        for (const QString &file : files) {
            const QString top = FirstComponent(file);
            if (top.isEmpty() || found.contains(top))
                continue;
            found.insert(top);
            // Only top-level folders with an acceptable name that the registry would take for a
            // deck are kept. Every file under those folders is then installed.
            if (vxdb::IsSafeFolderName(top) && HoldsDeck(staging.path() + '/' + top, top)) {
                result.deckFolders << top;
                deckFolders.insert(top);
            }
        }
        for (const QString &file : files)
            if (deckFolders.contains(FirstComponent(file)))
                install << file;
    } else if (files.last().contains(QLatin1String(".vxa"))) {
        for (const QString &file : files)
            if (IsSpreadFileAt(staging.path(), file))
                install << file;
    }
    if (install.isEmpty())
        return reject({}, true);

    InstallIntent intent(m_programFolder);
    InstallPlan plan(staging.path(), target, backup.path(), intent);
    const auto failed = [&](const QString &why) {
        result.deckFolders.clear();
        return reject(why + QStringLiteral(". Ничего не изменено."), false);
    };
    if (decks) {
        QSet<QString> replaced;
        for (const QString &folder : std::as_const(result.deckFolders)) {
            const QString installed = plan.Child(target, folder);
            // A deck not yet installed needs no per-file backups and moves in one rename.
            if (!Exists(installed)) {
                // A new deck arrives whole in one rename.
                plan.MoveWhole(folder, installed);
                intent.registerDecks << QFileInfo(installed).fileName();
                continue;
            }
            // A declined replacement rejects the whole archive, so no deck from it is installed.
            if (ConfirmReplace && !ConfirmReplace(folder)) {
                // folder lives in the list that is cleared: the message is made first.
                const QString why = QStringLiteral("Колода %1 уже подключена и не заменена. "
                                                   "Ничего не изменено.")
                                        .arg(folder);
                result.deckFolders.clear();
                return reject(why, false);
            }
            replaced.insert(folder);
            intent.registerDecks << QFileInfo(installed).fileName();
        }
        // Only replaced decks move file by file, so each file they overwrite is kept aside for a
        // rollback.
        for (const QString &file : std::as_const(install))
            if (replaced.contains(FirstComponent(file)) && !plan.Move(file, &error))
                return failed(error);
        // Empty folders of a replaced deck come along too, so that the deck is whole again.
        const QDir top(staging.path());
        for (const QString &folder : std::as_const(replaced)) {
            QDirIterator it(staging.path() + '/' + folder, QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                if (!plan.MakeFolder(top.relativeFilePath(it.next()), &error))
                    return failed(error);
        }
    } else {
        for (const QString &file : std::as_const(install))
            if (!plan.Move(file, &error))
                return failed(error);
    }

    // From here on the record, not these objects, says what the working folders hold.
    intent.scratch = {staging.path(), backup.path()};
    // From here on the intent owns the scratch folders. Earlier returns let QTemporaryDir remove
    // them.
    staging.setAutoRemove(false);
    backup.setAutoRemove(false);
    if (!intent.Prepare(&error)) {
        intent.RollBack();
        return failed(error);
    }
    if (!intent.Execute(&error)) {
        intent.RollBack();
        return failed(error);
    }
    try {
        // Held open across the commit point: a kill before it leaves no registration.
        std::optional<vxdb::Transaction> transaction;
        if (decks) {
            // The registration stays inside the transaction. The database commit comes only after
            // the intent has committed, and an error before that rolls the files back.
            transaction.emplace(m_decks.Database());
            result.deckFolders = m_decks.RegisterDeckFolders(result.deckFolders);
        }
        if (OnInstalled)
            OnInstalled();
        if (!intent.Commit(&error))
            throw vtx::VtxError(error);
        if (transaction)
            transaction->Commit();
    } catch (const vtx::VtxError &e) {
        intent.RollBack();
        return failed(e.Text());
    }
    intent.Finish();
    result.attached = true;
    // The count covers every selected file, including those of new decks that moved in one rename.
    result.fileCount = int(install.size());
    log << (decks ? QStringLiteral("Колода из файла %1 подключена успешно. Извлечено файлов: %2")
                  : QStringLiteral("Расклады из файла %1 подключены успешно. Извлечено файлов: %2"))
               .arg(name)
               .arg(result.fileCount);
    return result;
}

std::vector<AttachResult>
ArchiveAttacher::AttachListedArchives(const QStringList &archives, QStringList &log,
                                      const vtx::ZipProgress &progress,
                                      const std::function<void()> &beforeEach)
{
    // The log is cleared once, and each archive appends its own block. A failure of one archive
    // does not stop the others, and the results keep the order of the list.
    log.clear();
    std::vector<AttachResult> results;
    for (const QString &archive : archives) {
        if (beforeEach)
            beforeEach();
        results.push_back(AttachArchive(archive, log, progress));
    }
    return results;
}
