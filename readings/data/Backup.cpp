/*
 * Backs up and restores the readings database as ZIP archives. CreateBackup builds a temporary
 * staging folder inside BackupFolder and fills it with a VACUUM INTO copy of the database, the
 * settings file and, optionally, the user's own decks and spreads. It then packs that folder and
 * records the database's SHA-256 digest under kLastDigestKey. BackupIfChanged compares that digest
 * with the current file to decide whether an exit backup is due, then rotates old archives by
 * their timestamped names. RestoreBackup unpacks into a staging folder beside the database and
 * runs the same checks as CheckBackup. It then renames the current database and its journal files
 * aside, moves the restored file in by rename, and renames everything back if that last step
 * fails.
 */
#include "Backup.h"

#include "ProgramSettings.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "ZipArchive.h"
#include "vtxUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace vxbackup {
namespace {

// The stamp is zero-padded from year down to second, so sorting the names alphabetically also
// sorts them by time; ListBackups and RotateBackups depend on this ordering.
const char *const kNameFormat = "'Vaticinatorix-'yyyyMMdd-HHmmss'.zip'";
const char *const kStampFormat = "yyyyMMdd-HHmmss";

// Wraps a path in guillemets with native separators, for the user-facing messages only.
QString Quoted(const QString &path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

// Only the path reported by ReadingsDatabase is used here, so backup and restore act on the same
// file the rest of the program opens.
QString DatabaseFile(const QString &programFolder)
{
    return ReadingsDatabase(programFolder).DatabasePath();
}

// SHA-256 of the file's bytes, hex; empty when it cannot be read.
QString FileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error midway gives an empty digest. Once CreateBackup stores it, the next
    // DatabaseChangedSinceBackup sees an empty stored value and reports a change, so the file is
    // backed up again.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

void MakeFolder(const QString &path)
{
    // An existing directory is accepted as is; mkpath also creates missing parents. Any failure
    // throws instead of letting a later copy fail with a vaguer message.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw vtx::VtxError(QStringLiteral("Не удалось создать папку %1.").arg(Quoted(path)));
}

void CopyOneFile(const QString &from, const QString &to)
{
    MakeFolder(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite an existing destination, so any earlier file at that path
    // is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw vtx::VtxError(
            QStringLiteral("Не удалось скопировать %1 в резервную копию.").arg(Quoted(from)));
}

// Every regular file below folder, relative paths; symbolic links are left out, as the
// archive could not hold their targets.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and System are included so that dotfiles and system-flagged files of a deck are not
    // silently dropped. The result is sorted so the copy order does not depend on the file system.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (!info.isSymLink() && info.isFile())
            files << base.relativeFilePath(info.filePath());
    }
    files.sort();
    return files;
}

// True when the same relative path exists in the installed content folder; such items ship with
// the program and are left out of the backup. An empty contentFolder marks nothing as installed,
// so everything is copied.
bool InContent(const QString &contentFolder, const QString &relative)
{
    if (contentFolder.isEmpty())
        return false;
    return QFileInfo::exists(vtx::ResolvePath(contentFolder, relative));
}

void CopyOwnDecksAndSpreads(const QString &programFolder, const QString &staging,
                            const QString &contentFolder)
{
    // Only folders directly below Cards count as decks; loose files in Cards and symbolically
    // linked deck folders are not copied. A missing Cards folder simply yields an empty list.
    const QString cards = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Cards"));
    const QStringList decks =
        QDir(cards).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &deck : decks) {
        if (InContent(contentFolder, QStringLiteral("Cards/") + deck))
            continue;
        for (const QString &file : FilesBelow(cards + QLatin1Char('/') + deck))
            CopyOneFile(cards + QLatin1Char('/') + deck + QLatin1Char('/') + file,
                        staging + QStringLiteral("/Cards/") + deck + QLatin1Char('/') + file);
    }
    const QString spreads = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Arranging"));
    // Arranging may not exist yet, and then there are no spreads to save.
    if (!QFileInfo(spreads).isDir())
        return;
    for (const QString &file : FilesBelow(spreads)) {
        // The spread registry is rebuilt from the files; it is no part of the user's spreads.
        if (file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ||
            InContent(contentFolder, QStringLiteral("Arranging/") + file))
            continue;
        CopyOneFile(spreads + QLatin1Char('/') + file,
                    staging + QStringLiteral("/Arranging/") + file);
    }
}

// The settings object whose file becomes kSettingsEntry in the archive.
std::unique_ptr<QSettings> Store()
{
    return std::make_unique<QSettings>(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

// A read-only look at a database file: SQLite's integrity check; empty when it passes.
QString IntegrityProblem(const QString &path)
{
    // Each call gets a distinct connection name, such as BackupCheck#1 and then BackupCheck#2,
    // because Qt keeps connections in a process-wide registry by name. The counter is atomic so
    // that threads never get the same number.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("BackupCheck#%1").arg(++counter);
    QString problem;
    {
        // The inner scope destroys this handle before removeDatabase; otherwise Qt reports the
        // connection as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so the check cannot write to the unpacked file or create a journal beside it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA integrity_check"))) {
                problem = query.lastError().text();
            } else {
                QStringList lines;
                while (query.next())
                    lines << query.value(0).toString();
                // integrity_check returns exactly one row, "ok", for a sound file. Otherwise the
                // first three problem rows are joined into the reason.
                if (lines != QStringList{QStringLiteral("ok")})
                    problem = lines.mid(0, 3).join(QStringLiteral("; "));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

// Unpacks and checks the archive in staging; the reason when it is refused.
QString UnpackAndCheck(const QString &zipPath, const QString &staging)
{
    // The checks run from cheapest to costliest: the file exists, its listing is readable, and the
    // database entry is present. Only then is it unpacked, integrity-checked, and finally checked
    // by ReadingsDatabase.CheckFile opened on the staging folder.
    if (!QFileInfo(zipPath).isFile())
        return QStringLiteral("файл %1 не найден").arg(Quoted(zipPath));
    std::vector<vtx::ZipEntry> entries;
    QString error;
    if (!vtx::ListZipEntries(zipPath, entries, &error))
        return QStringLiteral("архив не читается (%1)").arg(error);
    const QString database = QString::fromLatin1(kDatabaseEntry);
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const vtx::ZipEntry &e) { return e.name == database; }))
        return QStringLiteral("в архиве нет базы раскладов %1").arg(database);
    if (!vtx::UnpackZipSafely(zipPath, staging, nullptr, &error))
        return QStringLiteral("архив повреждён (%1)").arg(error);
    const QString copy = staging + QLatin1Char('/') + database;
    const QString integrity = IntegrityProblem(copy);
    if (!integrity.isEmpty())
        return QStringLiteral("база раскладов в архиве повреждена (%1)").arg(integrity);
    return ReadingsDatabase(staging).CheckFile();
}

// A connection of this process to path, by name; empty when none is open.
QString OpenConnectionTo(const QString &path)
{
    // Paths are compared in absolute form, so a relative and an absolute name for the same file
    // match. Passing false to database() keeps closed connections closed, and closed connections
    // do not count.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && QFileInfo(db.databaseName()).absoluteFilePath() == wanted)
            return name;
    }
    return {};
}

// SQLite's rollback-journal and WAL companion files, which must always move together with the
// database file they belong to.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

// Only the Params group of the saved file is restored. The current store is cleared first (remove
// with an empty key removes every key under the current group), so keys absent from the backup do
// not survive. The current kLastDigestKey value is carried over instead of the saved one.
void RestoreSettings(const QString &file)
{
    QSettings saved(file, QSettings::IniFormat);
    saved.beginGroup(QStringLiteral("Params"));
    auto store = vxsettings::OpenParams();
    const QString digest = store->value(QLatin1String(kLastDigestKey)).toString();
    store->remove(QString());
    for (const QString &key : saved.allKeys())
        store->setValue(key, saved.value(key));
    store->setValue(QLatin1String(kLastDigestKey), digest);
    store->sync();
}

// The copy waits longer for a writer than a statement of the program does: at exit it may
// run while another program saves readings, and a refusal would lose the backup.
constexpr int kCopyBusyTimeoutMs = 10000;
// The copy is tried up to three times. Each attempt opens a fresh connection and closes it whether
// it succeeds or throws; only the third failure is rethrown to the caller.
constexpr int kCopyAttempts = 3;
constexpr int kDeflateLevel = 1;

// SQLite copies the database itself, inside one read transaction: the copy holds every
// change that was committed before it began and nothing of one that was not.
void CopyDatabase(const QString &database, const QString &copy)
{
    for (int attempt = 1;; ++attempt) {
        QString connection;
        try {
            connection = vxdb::OpenConnection(QStringLiteral("Backup"), database);
            {
                const QSqlDatabase db = QSqlDatabase::database(connection, false);
                vxdb::Exec(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(kCopyBusyTimeoutMs));
                // VACUUM INTO fails when the target file already exists and is not empty, so a
                // leftover copy from a failed attempt is removed first.
                QFile::remove(copy);
                vxdb::Exec(db, QStringLiteral("VACUUM INTO :File"),
                           {{QStringLiteral("File"), copy}});
            }
            vxdb::CloseConnection(connection);
            return;
        } catch (const vtx::VtxError &) {
            vxdb::CloseConnection(connection);
            if (attempt == kCopyAttempts)
                throw;
        }
    }
}

} // namespace

QString RefusalMessage(const QString &zipPath, const QString &reason)
{
    return QStringLiteral("Резервная копия %1 не восстановлена: %2. Ничего не изменено.")
        .arg(Quoted(zipPath), reason);
}

QString BackupFolder(const QString &programFolder)
{
    return vxdb::ProgramSubfolder(programFolder, QStringLiteral("Backups"));
}

QString NewBackupPath(const QString &programFolder, const QDateTime &at)
{
    const QString folder = BackupFolder(programFolder);
    QDateTime time = at;
    QString path;
    do {
        // When the name is taken, the next second is tried. For example, if the name ending 120000
        // exists, the name ending 120001 is returned.
        path = folder + QLatin1Char('/') + time.toString(QLatin1String(kNameFormat));
        time = time.addSecs(1);
    } while (QFileInfo::exists(path));
    return path;
}

QStringList ListBackups(const QString &programFolder)
{
    // The glob only narrows the listing. The expression then drops names the glob admits but
    // NewBackupPath never makes, such as one with extra text after the seconds.
    static const QRegularExpression name(QStringLiteral("^Vaticinatorix-\\d{8}-\\d{6}\\.zip$"));
    const QString folder = BackupFolder(programFolder);
    QStringList found;
    for (const QString &file :
         QDir(folder).entryList({QStringLiteral("Vaticinatorix-*.zip")}, QDir::Files, QDir::Name))
        if (name.match(file).hasMatch())
            found.prepend(folder + QLatin1Char('/') + file);
    return found;
}

void CreateBackup(const QString &programFolder, const QString &zipPath,
                  const BackupOptions &options)
{
    const QString database = DatabaseFile(programFolder);
    if (!QFileInfo(database).isFile())
        throw vtx::VtxError(
            QStringLiteral("Нет базы раскладов %1: сохранять нечего.").arg(Quoted(database)));
    const QString folder = BackupFolder(programFolder);
    MakeFolder(folder);
    // QTemporaryDir removes the staging folder when the function leaves, including when any later
    // step throws.
    QTemporaryDir staging(folder + QStringLiteral("/.backup-XXXXXX"));
    if (!staging.isValid())
        throw vtx::VtxError(
            QStringLiteral("Не удалось создать временную папку в %1.").arg(Quoted(folder)));
    // VACUUM INTO does not create directories, so the DB subfolder of kDatabaseEntry must exist
    // before the copy.
    MakeFolder(staging.path() + QStringLiteral("/DB"));

    // Taken before the copy: a change made meanwhile counts as not yet saved.
    const QString digest = FileDigest(database);
    CopyDatabase(database, staging.path() + QLatin1Char('/') + QLatin1String(kDatabaseEntry));

    {
        auto store = Store();
        store->sync();
        // Before anything is saved the settings file may not exist. The archive then has no
        // settings entry, and RestoreBackup skips that step.
        if (QFileInfo(store->fileName()).isFile())
            CopyOneFile(store->fileName(),
                        staging.path() + QLatin1Char('/') + QLatin1String(kSettingsEntry));
    }
    if (options.decksAndSpreads)
        CopyOwnDecksAndSpreads(programFolder, staging.path(), options.contentFolder);

    QString error;
    // The fastest level: the database's pages compress well anyway, and a backup at exit must
    // not keep the user waiting.
    if (!vtx::PackFolderToZip(zipPath, staging.path(), QString(), &error, {}, kDeflateLevel))
        throw vtx::VtxError(QStringLiteral("Не удалось записать резервную копию %1: %2")
                                .arg(Quoted(zipPath), error));
    // The digest is stored only after the archive was written. Any earlier failure throws first,
    // keeps the previous digest, and leaves the next exit backup still due.
    auto params = vxsettings::OpenParams();
    params->setValue(QLatin1String(kLastDigestKey), digest);
    params->sync();
}

int RotateBackups(const QString &programFolder, int keep)
{
    const QStringList backups = ListBackups(programFolder);
    int removed = 0;
    // The list is newest first, so every index from keep on is an older backup. For example, 12
    // backups with keep 10 remove indexes 10 and 11. A keep below 1 counts as 1, so the newest
    // backup is never removed. Failed removals are not counted.
    for (int i = std::max(keep, 1); i < backups.size(); ++i)
        if (QFile::remove(backups[i]))
            ++removed;
    return removed;
}

bool DatabaseChangedSinceBackup(const QString &programFolder)
{
    const QString database = DatabaseFile(programFolder);
    if (!QFileInfo(database).isFile())
        return false;
    const QString last = vxsettings::OpenParams()->value(QLatin1String(kLastDigestKey)).toString();
    // An empty stored digest means no backup was recorded, which counts as changed.
    return last.isEmpty() || FileDigest(database) != last;
}

int KeepCount()
{
    bool ok = false;
    const int keep =
        vxsettings::OpenParams()->value(QLatin1String(kKeepKey), kDefaultKeep).toInt(&ok);
    // A value that is not a number, or is zero or negative, falls back to kDefaultKeep.
    return ok && keep > 0 ? keep : kDefaultKeep;
}

bool BackupAtExit()
{
    const QVariant value = vxsettings::OpenParams()->value(QLatin1String(kAtExitKey));
    // An unset key reaches TextBool as an empty string together with true. BackupWithDecks passes
    // false in the same position.
    return vxsettings::TextBool(value.isValid() ? value.toString() : QString(), true);
}

bool BackupWithDecks()
{
    const QVariant value = vxsettings::OpenParams()->value(QLatin1String(kWithDecksKey));
    return vxsettings::TextBool(value.isValid() ? value.toString() : QString(), false);
}

QString BackupIfChanged(const QString &programFolder, const QString &contentFolder)
{
    if (!BackupAtExit() || !DatabaseChangedSinceBackup(programFolder))
        return {};
    const QString path = NewBackupPath(programFolder);
    // The backup is written before the rotation, so the new archive counts among the kept ones. A
    // failing backup throws before any older archive is removed.
    CreateBackup(programFolder, path, {BackupWithDecks(), contentFolder});
    RotateBackups(programFolder, KeepCount());
    return path;
}

QString CheckBackup(const QString &programFolder, const QString &zipPath)
{
    // The program folder must exist for the staging folder to be created inside it.
    MakeFolder(programFolder);
    QTemporaryDir staging(programFolder + QStringLiteral("/.restore-XXXXXX"));
    if (!staging.isValid())
        return QStringLiteral("не удалось создать временную папку в %1").arg(Quoted(programFolder));
    return UnpackAndCheck(zipPath, staging.path());
}

QString RestoreBackup(const QString &programFolder, const QString &zipPath)
{
    const QString database = DatabaseFile(programFolder);
    // Refused while this process still holds a connection to the file that is about to be renamed
    // away.
    const QString open = OpenConnectionTo(database);
    if (!open.isEmpty())
        throw vtx::VtxError(RefusalMessage(zipPath, QStringLiteral("база раскладов открыта")));

    MakeFolder(programFolder);
    // Beside the database, so that the restored file moves into place by a rename.
    QTemporaryDir staging(programFolder + QStringLiteral("/.restore-XXXXXX"));
    if (!staging.isValid())
        throw vtx::VtxError(RefusalMessage(
            zipPath,
            QStringLiteral("не удалось создать временную папку в %1").arg(Quoted(programFolder))));
    const QString problem = UnpackAndCheck(zipPath, staging.path());
    if (!problem.isEmpty())
        throw vtx::VtxError(RefusalMessage(zipPath, problem));

    const QString dbFolder = QFileInfo(database).absolutePath();
    MakeFolder(dbFolder);
    const QString incoming = staging.path() + QLatin1Char('/') + QLatin1String(kDatabaseEntry);

    // The kept name takes the first free second, in the same way NewBackupPath does.
    QString kept;
    if (QFileInfo::exists(database)) {
        QDateTime at = QDateTime::currentDateTime();
        do {
            kept = dbFolder + QStringLiteral("/Readings-before-restore-") +
                   at.toString(QLatin1String(kStampFormat)) + QStringLiteral(".db");
            at = at.addSecs(1);
        } while (QFileInfo::exists(kept));
        if (!QFile::rename(database, kept))
            throw vtx::VtxError(RefusalMessage(
                zipPath, QStringLiteral("базу %1 не удалось переименовать").arg(Quoted(database))));
        // A journal left by a crash belongs to the old file: beside the new one it would be
        // played into it.
        for (const char *suffix : kCompanions)
            if (QFileInfo::exists(database + QLatin1String(suffix)))
                QFile::rename(database + QLatin1String(suffix), kept + QLatin1String(suffix));
    }
    // If moving the restored file in fails, the old database and its companion files are renamed
    // back, so the data folder is left as it was.
    if (!QFile::rename(incoming, database)) {
        if (!kept.isEmpty()) {
            QFile::rename(kept, database);
            for (const char *suffix : kCompanions)
                if (QFileInfo::exists(kept + QLatin1String(suffix)))
                    QFile::rename(kept + QLatin1String(suffix), database + QLatin1String(suffix));
        }
        throw vtx::VtxError(RefusalMessage(
            zipPath, QStringLiteral("базу не удалось поместить в %1").arg(Quoted(dbFolder))));
    }

    // Settings are touched only after the database is in place; a refused or failed database swap
    // leaves them unchanged.
    const QString settings = staging.path() + QLatin1Char('/') + QLatin1String(kSettingsEntry);
    if (QFileInfo(settings).isFile())
        RestoreSettings(settings);
    // The restored database is what the last backup holds: no backup at exit for it alone.
    auto params = vxsettings::OpenParams();
    params->setValue(QLatin1String(kLastDigestKey), FileDigest(database));
    params->sync();
    return kept;
}

} // namespace vxbackup
