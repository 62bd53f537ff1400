/*
 * Tests of vxbackup: making archives, checking and restoring them, automatic backups and the
 * optional own decks and spreads. The Backups fixture points QSettings at a private folder and
 * fills the database with two clients holding five readings of three cards. Dump, Bytes and
 * FilesBelow capture the database's rows, a file's raw bytes and a folder's listing, so each test
 * can compare the state before and after a call. Tests cover a restore that keeps the replaced
 * database, refusal of damaged archives or an open database, and backups made while another thread
 * writes.
 */
#include "StorageTestUtil.h"

#include "Backup.h"
#include "ProgramSettings.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "ZipArchive.h"

#include <QDirIterator>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using storagetest::ProgramFolder;

// Every row of every table, as text, in key order: what "the same content" means.
QStringList Dump(const QString &path)
{
    QStringList rows;
    // The reads happen in an inner block so the QSqlDatabase handle and the query are gone before
    // the connection is closed.
    const QString name = vxdb::OpenConnection(QStringLiteral("Dump"), path);
    {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        QStringList tables = db.tables();
        tables.sort();
        for (const QString &table : tables) {
            QSqlQuery query =
                vxdb::Exec(db, QStringLiteral("Select * from %1 order by 1").arg(table));
            while (query.next()) {
                QStringList values{table};
                for (int i = 0; i < query.record().count(); ++i)
                    values << query.value(i).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
    }
    vxdb::CloseConnection(name);
    return rows;
}

QByteArray Bytes(const QString &path)
{
    QByteArray bytes;
    // A byte-for-byte check, stricter than Dump: it also catches changes that leave every row the
    // same.
    vtx::ReadWholeFile(path, bytes);
    return bytes;
}

QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are listed too, so leftover work files such as ".restore-*" would show up;
    // paths are relative and sorted to match literal lists.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class Backups : public ProgramFolder
{
protected:
    void SetUp() override
    {
        // ctest runs test programs side by side: a store of this test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        auto params = vxsettings::OpenParams();
        // An empty key removes every key, so no value from an earlier test stays.
        params->remove(QString());
        // The value a restore must bring back after the test changes it.
        params->setValue(QStringLiteral("LastDeck"), QStringLiteral("Cards\\Demo"));
        params->sync();
        // dm lives only inside SetUp; tests open their own ReadingsDatabase when they need one.
        ReadingsDatabase dm(Folder());
        m_first = AddClientWithReadings(dm, QStringLiteral("Петрова"), 2);
        m_second = AddClientWithReadings(dm, QStringLiteral("Сидоров"), 3);
    }
    void TearDown() override { vxsettings::OpenParams()->remove(QString()); }

    QTemporaryDir m_config;

    // Reading i is dated 2025-01-(1+i) at 10:i and gets three cards, card number pos+i at position
    // pos; the callback receives the new reading's ID and writes the cards.
    static int AddClientWithReadings(ReadingsDatabase &dm, const QString &surname, int readings)
    {
        Client client;
        client.SurName = surname;
        const int id = dm.SaveClient(client);
        for (int i = 0; i < readings; ++i) {
            SavedReading r;
            r.Question = QStringLiteral("Вопрос %1").arg(i);
            r.Data = QDate(2025, 1, 1 + i);
            r.Time = QTime(10, i);
            r.Deck = QStringLiteral("Demo");
            r.Arranging = QStringLiteral("three.vxa");
            r.ClientID = id;
            dm.SaveReading(r, [&](int readingId) {
                for (int pos = 0; pos < 3; ++pos)
                    ReadingsDatabase::InsertCard(dm.Database(), readingId, {pos + i, pos, 0, -1});
                return true;
            });
        }
        return id;
    }

    QString DatabasePath() const { return ReadingsDatabase(Folder()).DatabasePath(); }

    int m_first = 0;
    int m_second = 0;
};

TEST_F(Backups, RestoreBringsBackTheDatabaseAndSettingsAndKeepsTheCurrentOne)
{
    const QStringList before = Dump(DatabasePath());
    const QString zip =
        vxbackup::NewBackupPath(Folder(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(zip.endsWith(QStringLiteral("/Backups/Vaticinatorix-20260102-030405.zip")));
    vxbackup::CreateBackup(Folder(), zip);

    std::vector<vtx::ZipEntry> entries;
    ASSERT_TRUE(vtx::ListZipEntries(zip, entries));
    QStringList names;
    for (const vtx::ZipEntry &e : entries)
        if (!e.isFolder)
            names << e.name;
    names.sort();
    // Folder entries are skipped: the archive holds just the database and the settings file.
    EXPECT_EQ(names, QStringList({vxbackup::kDatabaseEntry, vxbackup::kSettingsEntry}));

    {
        ReadingsDatabase dm(Folder());
        // One reading added and reading 1 deleted: the count stays at five but the rows differ.
        AddClientWithReadings(dm, QStringLiteral("Новый"), 1);
        dm.DeleteReading(1);
    }
    vxsettings::OpenParams()->setValue(QStringLiteral("LastDeck"), QStringLiteral("Cards\\Other"));
    const QStringList changed = Dump(DatabasePath());
    ASSERT_NE(changed, before);

    // RestoreBackup returns the path where the replaced database was kept; it must hold the
    // changed rows and sit beside the live one.
    const QString kept = vxbackup::RestoreBackup(Folder(), zip);
    EXPECT_EQ(Dump(DatabasePath()), before);
    EXPECT_EQ(Dump(kept), changed);
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(DatabasePath()).absolutePath());
    EXPECT_EQ(vxsettings::OpenParams()->value(QStringLiteral("LastDeck")).toString(),
              QStringLiteral("Cards\\Demo"));
    // Nothing of the work is left in the data folder.
    QStringList expected{"Backups/Vaticinatorix-20260102-030405.zip", "DB/Readings.db",
                         "DB/" + QFileInfo(kept).fileName()};
    expected.sort();
    EXPECT_EQ(FilesBelow(Folder()), expected);
    // The restored database opens and goes through the start-up upgrades as any other.
    ReadingsDatabase dm(Folder());
    dm.UpgradeCardsTable();
    dm.UpgradeReadingsTable();
    // Five is the 2 + 3 readings from SetUp, as the backup held them.
    EXPECT_EQ(dm.Readings().size(), 5u);
}

// Each archive is refused before anything changes: the database, its folder and the settings
// stay byte for byte as they were.
TEST_F(Backups, DamagedBackupsAreRefusedAndChangeNothing)
{
    const QString good = PathOf("good.zip");
    vxbackup::CreateBackup(Folder(), good);
    const QByteArray goodBytes = Bytes(good);

    // A database whose pages are overwritten, and one without the Cards table, in otherwise
    // sound archives.
    auto packedDatabase = [&](const QString &name,
                              const std::function<void(const QString &)> &spoil) {
        // Builds an archive with the same DB/Readings.db layout from a spoiled copy of the live
        // database, leaving the live one untouched.
        const QString folder = PathOf(name + "-folder");
        QDir().mkpath(folder + "/DB");
        QFile::copy(DatabasePath(), folder + "/DB/Readings.db");
        spoil(folder + "/DB/Readings.db");
        const QString zip = PathOf(name + ".zip");
        EXPECT_TRUE(vtx::PackFolderToZip(zip, folder, QString()));
        return zip;
    };
    const QString brokenPages = packedDatabase("pages", [](const QString &db) {
        QByteArray bytes = Bytes(db);
        // Every 7th byte from 4196 on is overwritten: the first 4096 bytes, the SQLite header page
        // at the default page size, stay whole, so the file still looks like a database until its
        // pages are read.
        for (qsizetype i = 4096 + 100; i < bytes.size(); i += 7)
            bytes[i] = char(0x5a);
        storagetest::WriteFile(db, bytes);
    });
    const QString noCards = packedDatabase("nocards", [](const QString &db) {
        // A database whose pages are sound but whose schema lacks Cards.
        const QString name = vxdb::OpenConnection("Spoil", db);
        vxdb::Exec(QSqlDatabase::database(name), "DROP TABLE Cards");
        vxdb::CloseConnection(name);
    });

    // name labels the trace, bytes is the archive written to disk, reason is text the error must
    // contain.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    // One bit flipped in the middle of the database's packed bytes: the entry's checksum
    // fails. (A byte at a fixed share of the file may fall in a field nothing checks.)
    QByteArray altered = goodBytes;
    {
        // A ZIP local header is 30 fixed bytes followed by the file name, so the header starts 30
        // bytes before the first occurrence of the name.
        const qsizetype name = altered.indexOf("DB/Readings.db");
        ASSERT_GE(name, 30);
        const qsizetype header = name - 30;
        // Reads a little-endian field of size bytes at offset in that header.
        const auto field = [&](int offset, int size) {
            quint32 value = 0;
            for (int i = size - 1; i >= 0; --i)
                value = (value << 8) | quint8(altered[header + offset + i]);
            return qsizetype(value);
        };
        // Data starts after the header, the name (length at offset 26) and the extra field (length
        // at 28); e.g. name 14, extra 0 gives header + 44.
        const qsizetype data = header + 30 + field(26, 2) + field(28, 2);
        // Offset 18 holds the compressed size; the flipped byte lies halfway through the packed
        // data, e.g. 500 bytes in for a size of 1000.
        const qsizetype at = data + field(18, 4) / 2;
        ASSERT_LT(at, altered.size());
        altered[at] = char(altered[at] ^ 0x40);
    }
    const Case cases[] = {
        {"cut", goodBytes.left(goodBytes.size() / 2), "архив"},
        {"altered", altered, "архив повреждён"},
        {"not a zip", QByteArray("PK\x03\x04 nothing else"), "архив"},
        {"pages", Bytes(brokenPages), "повреждена"},
        {"no cards", Bytes(noCards), "Cards"},
    };
    auto settings = vxsettings::OpenParams();
    // Set and synced before the cases, so each case can check that a refused restore left this
    // value alone.
    settings->setValue(QStringLiteral("LastDeck"), QStringLiteral("Cards\\Now"));
    settings->sync();
    const QByteArray databaseBefore = Bytes(DatabasePath());
    const QStringList dbFolderBefore = FilesBelow(PathOf("DB"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = PathOf("case.zip");
        storagetest::WriteFile(zip, c.bytes);
        // CheckBackup gives a non-empty message for each damaged archive and an empty one for the
        // good archive at the end.
        EXPECT_FALSE(vxbackup::CheckBackup(Folder(), zip).isEmpty());
        try {
            vxbackup::RestoreBackup(Folder(), zip);
            ADD_FAILURE() << "restored";
        } catch (const vtx::VtxError &e) {
            // The message must name the cause and also say that nothing was changed.
            EXPECT_TRUE(e.Text().contains(QString::fromUtf8(c.reason))) << e.Text().toStdString();
            EXPECT_TRUE(e.Text().contains(QStringLiteral("Ничего не изменено")));
        }
        EXPECT_EQ(Bytes(DatabasePath()), databaseBefore);
        EXPECT_EQ(FilesBelow(PathOf("DB")), dbFolderBefore);
        EXPECT_EQ(vxsettings::OpenParams()->value(QStringLiteral("LastDeck")).toString(),
                  QStringLiteral("Cards\\Now"));
        // No restore work folder may be left in the data folder after a refusal.
        EXPECT_TRUE(
            QDir(Folder()).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
    EXPECT_TRUE(vxbackup::CheckBackup(Folder(), good).isEmpty());
}

TEST_F(Backups, RestoreIsRefusedWhileTheDatabaseIsOpen)
{
    const QString zip = PathOf("b.zip");
    vxbackup::CreateBackup(Folder(), zip);
    ReadingsDatabase dm(Folder());
    dm.Open();
    const QByteArray before = Bytes(DatabasePath());
    // With a connection open through dm, the restore throws and the DB folder still holds only
    // Readings.db.
    EXPECT_THROW(vxbackup::RestoreBackup(Folder(), zip), vtx::VtxError);
    EXPECT_EQ(Bytes(DatabasePath()), before);
    EXPECT_EQ(FilesBelow(PathOf("DB")), QStringList({"Readings.db"}));
}

// A writer on another connection adds readings of ten cards each, one transaction per
// reading: every backup holds whole readings only.
TEST_F(Backups, BackupWhileAnotherConnectionWritesHoldsWholeReadings)
{
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    QString writerError;
    // The writer opens its own connection inside its thread, since a Qt SQL connection may be used
    // only in the thread that created it.
    std::thread writer([&] {
        try {
            const QString name = vxdb::OpenConnection(QStringLiteral("Writer"), DatabasePath());
            {
                const QSqlDatabase db = QSqlDatabase::database(name, false);
                while (!stop) {
                    vxdb::Transaction t(db);
                    // Each writer reading has ClientID 0 and exactly ten cards, all in one
                    // transaction.
                    vxdb::Exec(db, "INSERT INTO Arranging (Question, ClientID) VALUES ('w', 0)");
                    const int id = vxdb::Scalar(db, "Select last_insert_rowid()").toInt();
                    for (int pos = 0; pos < 10; ++pos)
                        ReadingsDatabase::InsertCard(db, id, {pos, pos, 0, -1});
                    t.Commit();
                    ++written;
                    // A program saving readings, not a loop that never lets a reader in.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            vxdb::CloseConnection(name);
        } catch (const vtx::VtxError &e) {
            writerError = e.Text();
        }
    });
    // If an ASSERT leaves the test early, this guard stops and joins the writer; destroying a
    // joinable std::thread would call std::terminate.
    struct Join
    {
        std::atomic<bool> &stop;
        std::thread &thread;
        ~Join()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } join{stop, writer};
    // Waits until three readings are committed or the writer has failed, so every backup should
    // contain writer rows.
    while (written < 3 && writerError.isEmpty())
        std::this_thread::yield();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QString zip = PathOf(QStringLiteral("w%1.zip").arg(i));
        vxbackup::CreateBackup(Folder(), zip);
        QTemporaryDir out;
        ASSERT_TRUE(vtx::UnpackZipSafely(zip, out.path(), nullptr));
        const QString name = vxdb::OpenConnection("Check", out.path() + "/DB/Readings.db");
        {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            EXPECT_EQ(vxdb::Scalar(db, "PRAGMA integrity_check").toString(), "ok");
            EXPECT_GT(vxdb::Scalar(db, "Select count(*) from Arranging where Question='w'").toInt(),
                      0);
            // Counts writer readings whose card count is not ten: a backup taken mid-transaction
            // would show one.
            EXPECT_EQ(vxdb::Scalar(db, "Select count(*) from Arranging a where Question='w' and "
                                       "(Select count(*) from Cards c where c.ArrID=a.ID) <> 10")
                          .toInt(),
                      0);
        }
        vxdb::CloseConnection(name);
    }
    // Stopping and joining here lets writerError be checked; the guard then finds the thread
    // already joined.
    stop = true;
    writer.join();
    EXPECT_EQ(writerError, QString());
}

TEST_F(Backups, AutomaticBackupsFollowChangesAndKeepTheNewest)
{
    vxsettings::OpenParams()->setValue(vxbackup::kKeepKey, 3);
    // A database never backed up counts as changed; a second call with no change in between makes
    // no backup.
    EXPECT_TRUE(vxbackup::DatabaseChangedSinceBackup(Folder()));
    const QString first = vxbackup::BackupIfChanged(Folder());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(vxbackup::BackupIfChanged(Folder()), QString());

    // Older backups of the same folder, by name.
    for (int day = 1; day <= 4; ++day)
        storagetest::WriteFile(
            vxbackup::NewBackupPath(Folder(), QDateTime(QDate(2020, 1, day), QTime(12, 0))), "x");
    {
        ReadingsDatabase dm(Folder());
        dm.DeleteReading(1);
    }
    const QString second = vxbackup::BackupIfChanged(Folder());
    ASSERT_FALSE(second.isEmpty());
    // With a keep count of 3 and six archives, the list holds the two real backups and the newest
    // placeholder, 20200104, last in the list.
    const QStringList kept = vxbackup::ListBackups(Folder());
    ASSERT_EQ(kept.size(), 3);
    EXPECT_TRUE(kept.contains(first) && kept.contains(second));
    EXPECT_TRUE(kept[2].endsWith("Vaticinatorix-20200104-120000.zip"));

    // With the at-exit setting off, a change no longer leads to a backup.
    vxsettings::OpenParams()->setValue(vxbackup::kAtExitKey, "False");
    {
        ReadingsDatabase dm(Folder());
        dm.DeleteReading(2);
    }
    EXPECT_EQ(vxbackup::BackupIfChanged(Folder()), QString());
}

TEST_F(Backups, OwnDecksAndSpreadsGoAlongWhenAsked)
{
    const QString content = PathOf("content");
    storagetest::WriteFile(content + "/Cards/Demo/Demo.vxk", "demo");
    storagetest::WriteFile(content + "/Arranging/three.vxa", "three");
    storagetest::WriteFile(PathOf("Cards/Demo/Demo.vxk"), "demo");
    storagetest::WriteFile(PathOf("Cards/Mine/Mine.vxk"), "mine");
    storagetest::WriteFile(PathOf("Cards/Info.dat"), "generic");
    storagetest::WriteFile(PathOf("Arranging/three.vxa"), "three");
    storagetest::WriteFile(PathOf("Arranging/Own/cross.vxa"), "cross");
    storagetest::WriteFile(PathOf("Arranging/Arranging.db"), "registry");
    const QString zip = PathOf("d.zip");
    // content stands in for the installed decks and spreads; only Mine.vxk and Own/cross.vxa go
    // into the archive, while the deck and spread also found under content, Cards/Info.dat and
    // Arranging/Arranging.db stay out.
    vxbackup::CreateBackup(Folder(), zip, {true, content});
    QTemporaryDir out;
    ASSERT_TRUE(vtx::UnpackZipSafely(zip, out.path(), nullptr));
    EXPECT_EQ(FilesBelow(out.path()),
              QStringList({"Arranging/Own/cross.vxa", "Cards/Mine/Mine.vxk", "DB/Readings.db",
                           "Settings/Vaticinatorix.conf"}));
    EXPECT_EQ(Bytes(out.path() + "/Cards/Mine/Mine.vxk"), "mine");
}

} // namespace
