#pragma once
// Backups of the readings program: one ZIP holding a consistent copy of "DB/Readings.db", the
// settings file and, when asked for, the user's own decks and spreads; the rotation of the
// automatic backups taken at exit, and the restore that checks an archive before it swaps
// the database.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vxbackup {

// Entry names inside a backup.
inline const char *const kDatabaseEntry = "DB/Readings.db";
inline const char *const kSettingsEntry = "Settings/Vaticinatorix.conf";

// Settings of the backups, in the program's "Params" group.
inline const char *const kKeepKey = "BackupKeep";
inline const char *const kAtExitKey = "BackupAtExit";
inline const char *const kWithDecksKey = "BackupWithDecks";
inline const char *const kLastDigestKey = "BackupLastDigest";
inline constexpr int kDefaultKeep = 10;

struct BackupOptions
{
    // Deck folders below Cards and files below Arranging that the installed content does not
    // hold (all of them when contentFolder is empty).
    bool decksAndSpreads = false;
    QString contentFolder;
};

// "Backups" beside "DB" in the data folder.
QString BackupFolder(const QString &programFolder);
// BackupFolder + "Vaticinatorix-YYYYMMDD-HHMMSS.zip" for the first second from at on whose
// name is free.
QString NewBackupPath(const QString &programFolder,
                      const QDateTime &at = QDateTime::currentDateTime());
// The backups of BackupFolder named as NewBackupPath names them, newest first.
QStringList ListBackups(const QString &programFolder);

// Writes the backup to zipPath (through a temporary file: a failure leaves an older file as
// it was). The database is copied by SQLite itself (VACUUM INTO) inside one read
// transaction, so a writer on another connection never leaves half a change in it. Throws
// vtx::VtxError with the reason; a data folder without a database is refused. Records the
// database's digest for DatabaseChangedSinceBackup.
void CreateBackup(const QString &programFolder, const QString &zipPath,
                  const BackupOptions &options = {});

// Removes the oldest backups of BackupFolder beyond the newest keep ones; returns how many.
int RotateBackups(const QString &programFolder, int keep);

// Whether the database file differs from what it was at the last backup (true when none
// was taken, false when there is no database).
bool DatabaseChangedSinceBackup(const QString &programFolder);

// The backup settings, the defaults where none is stored.
int KeepCount();
bool BackupAtExit();
bool BackupWithDecks();

// The automatic backup at exit: when it is on and the database changed, a new backup in
// BackupFolder and the rotation. Returns the new file, empty when none was needed. Throws
// vtx::VtxError when the backup fails.
QString BackupIfChanged(const QString &programFolder, const QString &contentFolder = {});

// What is wrong with the archive as a backup, or empty when it is sound: readable entries,
// a database that passes SQLite's integrity check and holds the tables of the readings
// database. Only reads the archive; unpacks into a temporary folder it removes again.
QString CheckBackup(const QString &programFolder, const QString &zipPath);

// "Резервная копия ... не восстановлена: reason. Ничего не изменено."
QString RefusalMessage(const QString &zipPath, const QString &reason);

// Restores the database and the program's settings from zipPath. The archive is checked
// first (CheckBackup); a refused archive throws vtx::VtxError with the reason and nothing
// changes. Then the current database (with any journal of it) is kept beside it as
// "Readings-before-restore-YYYYMMDD-HHMMSS.db", and the restored one takes its place.
// No connection to the database may be open in this process (refused otherwise); the
// restored database goes through the start-up upgrades when it is opened next. Returns the
// path of the kept copy (empty when there was no database).
QString RestoreBackup(const QString &programFolder, const QString &zipPath);

} // namespace vxbackup
