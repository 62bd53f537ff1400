/*
 * These tests check the vxdb helpers. The name checks decide whether a stored relative name or a
 * folder name stays inside its folder. ResolveInside maps a stored name onto the real file under a
 * base folder. OpenConnection reports errors and cleans up after a failure, Exec reports a locked
 * database, and Transaction objects nest. A connection is opened by a base name, used through
 * QSqlDatabase::database with the name returned, and closed with CloseConnection only after the
 * inner block's QSqlDatabase handles have gone out of scope.
 */
#include "SqlSupport.h"
#include "StorageTestUtil.h"

#include <QSqlQuery>

using namespace storagetest;

TEST(StoredNames, OnlyNamesInsideTheFolderAreSafe)
{
    struct Case
    {
        const char *name;
        bool safe;
        bool folder;
    };
    // A folder name must be a single part: "SUB\\B.VXA" is a valid relative name but not a valid
    // folder name. "." passes only as a relative name, and names with a drive letter, a leading
    // separator, ".." or only blanks pass neither check.
    const Case cases[] = {
        {"Tarot", true, true},
        {"SUB\\B.VXA", true, false},
        {"Sub/b.vxa", true, false},
        {"My.Deck", true, true},
        {"..", false, false},
        {"..\\..\\etc\\passwd", false, false},
        {"Sub\\..\\..\\x.vxa", false, false},
        {"../x", false, false},
        {"/etc/passwd", false, false},
        {"\\Windows\\x", false, false},
        {"C:\\x.vxa", false, false},
        {"C:x", false, false},
        {"", false, false},
        {"   ", false, false},
        {".", true, false},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // The raw name is streamed into each failure message, so a failing case shows which entry
        // broke.
        EXPECT_EQ(vxdb::IsSafeRelativeName(name), c.safe) << c.name;
        EXPECT_EQ(vxdb::IsSafeFolderName(name), c.folder) << c.name;
    }
}

// The fixture gives each test its own temporary folder, which holds the database files the tests
// create.
class SqlSupport : public ProgramFolder
{
};

TEST_F(SqlSupport, ResolveInsideRefusesEscapesAndMatchesCase)
{
    WriteFile(PathOf("Arranging/Sub/b.vxa"), "x");
    const QString base = PathOf("Arranging");
    // The stored upper-case name is matched against the files on disk, and the real on-disk
    // spelling is returned.
    EXPECT_EQ(vxdb::ResolveInside(base, "SUB\\B.VXA"), PathOf("Arranging/Sub/b.vxa"));
    // The ".." is refused even though the path comes back into the base folder.
    EXPECT_TRUE(vxdb::ResolveInside(base, "..\\Arranging\\Sub\\b.vxa").isEmpty());
    // An absolute path is refused even when it points at a file inside the base folder.
    EXPECT_TRUE(vxdb::ResolveInside(base, PathOf("Arranging/Sub/b.vxa")).isEmpty());
}

TEST_F(SqlSupport, FileThatIsNoDatabaseGivesAClearError)
{
    // The file is 4096 bytes of 'j', a file that exists but holds no database.
    WriteFile(PathOf("junk.db"), QByteArray(4096, 'j'));
    try {
        vxdb::OpenConnection("T", PathOf("junk.db"));
        FAIL() << "no error";
    } catch (const vtx::VtxError &e) {
        EXPECT_TRUE(e.Text().startsWith("Не удалось открыть базу данных")) << e.what();
        EXPECT_TRUE(e.Text().contains("junk.db")) << e.what();
    }
    // The failed connection is not left registered.
    for (const QString &name : QSqlDatabase::connectionNames())
        EXPECT_FALSE(name.startsWith("T#")) << name.toStdString();
}

TEST_F(SqlSupport, FileInAMissingFolderGivesAClearError)
{
    EXPECT_THROW(vxdb::OpenConnection("T", PathOf("no/such/folder/x.db")), vtx::VtxError);
}

TEST_F(SqlSupport, LockedDatabaseGivesAClearError)
{
    const QString path = PathOf("locked.db");
    const QString name = vxdb::OpenConnection("T", path);
    // The two connections share one file, so a lock held by one blocks writes from the other.
    const QString lockerName = vxdb::OpenConnection("Locker", path);
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        vxdb::Exec(db, "CREATE TABLE t (a INTEGER)");
        QSqlDatabase locker = QSqlDatabase::database(lockerName);
        QSqlQuery lock(locker);
        // BEGIN EXCLUSIVE makes the locker hold the file, so the insert below fails instead of
        // waiting.
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        try {
            vxdb::Exec(db, "INSERT INTO t VALUES (1)");
            FAIL() << "no error";
        } catch (const vtx::VtxError &e) {
            EXPECT_TRUE(e.Text().contains("занята другой программой")) << e.what();
        }
        // The rollback ends the exclusive transaction and releases the file.
        lock.exec("ROLLBACK");
        // Once the lock is gone the same connection works again.
        EXPECT_NO_THROW(vxdb::Exec(db, "INSERT INTO t VALUES (1)"));
    }
    // The connections are closed only after the block above, once its QSqlDatabase and QSqlQuery
    // objects have been destroyed.
    vxdb::CloseConnection(lockerName);
    vxdb::CloseConnection(name);
}

TEST_F(SqlSupport, TransactionsNestAndRollBackWhole)
{
    const QString name = vxdb::OpenConnection("T", PathOf("t.db"));
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        vxdb::Exec(db, "CREATE TABLE t (a INTEGER)");
        {
            vxdb::Transaction outer(db);
            vxdb::Exec(db, "INSERT INTO t VALUES (1)");
            {
                vxdb::Transaction inner(db);
                vxdb::Exec(db, "INSERT INTO t VALUES (2)");
                // The inner commit does not commit the outer transaction. When the outer object is
                // destroyed uncommitted, both inserts are undone and the count below is 0.
                inner.Commit();
            }
            // outer is not committed
        }
        EXPECT_EQ(vxdb::Scalar(db, "SELECT count(*) FROM t").toInt(), 0);
        {
            vxdb::Transaction outer(db);
            vxdb::Exec(db, "INSERT INTO t VALUES (1)");
            outer.Commit();
        }
        // A committed outer transaction keeps its single row.
        EXPECT_EQ(vxdb::Scalar(db, "SELECT count(*) FROM t").toInt(), 1);
    }
    vxdb::CloseConnection(name);
}
