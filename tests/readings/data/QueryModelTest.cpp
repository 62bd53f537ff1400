/*
 * Checks QueryModel over a People table made fresh for each test. SetUp opens connection "Q" on
 * q.db in the test folder, creates the table and gives the model its sorted statement. Each test
 * then reopens the model through ReopenAndLocate or ReopenKeepingRow and reads the row it returns.
 * TearDown clears the model before it closes the connection the model reads from.
 */
#include "QueryModel.h"
#include "SqlSupport.h"
#include "StorageTestUtil.h"

using namespace storagetest;

class QueryModelTest : public ProgramFolder
{
protected:
    void SetUp() override
    {
        m_name = vxdb::OpenConnection("Q", PathOf("q.db"));
        vxdb::Exec(Db(), "CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT)");
        m_model.SetStatement(Db(), "Select * from People\nOrder by Name");
    }
    void TearDown() override
    {
        m_model.clear();
        vxdb::CloseConnection(m_name);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name); }
    // Names run P000, P001, … padded to three digits, so sorting by Name keeps insertion order and
    // row i holds Pi. All inserts share one transaction.
    void AddPeople(int count)
    {
        vxdb::Transaction t(Db());
        for (int i = 0; i < count; ++i)
            vxdb::Exec(Db(), "INSERT INTO People (Name) VALUES (:Name)",
                       {{"Name", QString("P%1").arg(i, 3, 10, QChar('0'))}});
        t.Commit();
    }

    QString m_name;
    QueryModel m_model;
};

TEST_F(QueryModelTest, EmptyTableStaysOpenAndEmpty)
{
    const LocatedRow at = ReopenAndLocate(m_model, "Name", "P001");
    EXPECT_EQ(at.row, -1);
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(m_model.columnCount(), 2);
    EXPECT_FALSE(m_model.lastError().isValid());
}

TEST_F(QueryModelTest, LocatesRowsAndLeavesRoomBelowThem)
{
    AddPeople(300); // more than one fetch of the model
    struct Case
    {
        const char *value;
        int row;
        int scrollRow;
    };
    // The cases fit scrollRow as row plus eight, capped at the last row 299: P010 gives 18 and
    // P295 gives 299. A value that is not found gives row 0, unlike the -1 of an empty table.
    const Case cases[] = {
        {"P010", 10, 18}, {"P295", 295, 299}, {"P299", 299, 299},
        {"P000", 0, 8},   {"nobody", 0, 0},   {"p010", 0, 0}, // exact comparison
    };
    for (const Case &c : cases) {
        const LocatedRow at = ReopenAndLocate(m_model, "Name", c.value);
        EXPECT_EQ(at.row, c.row) << c.value;
        EXPECT_EQ(at.scrollRow, c.scrollRow) << c.value;
    }
    EXPECT_EQ(m_model.rowCount(), 300);
}

TEST_F(QueryModelTest, KeepingRowFollowsTheRecordNotTheIndex)
{
    AddPeople(5);
    LocatedRow at = ReopenAndLocate(m_model, "Name", "P003");
    ASSERT_EQ(at.row, 3);
    const QString id = m_model.FieldText(at.row, "ID");
    // A row that sorts before it moves it down.
    vxdb::Exec(Db(), "INSERT INTO People (Name) VALUES ('A')");
    // 'A' sorts before every P name, so P003 moves from row 3 to row 4 and is found again by its
    // ID.
    at = ReopenKeepingRow(m_model, at.row, "ID");
    EXPECT_EQ(at.row, 4);
    EXPECT_EQ(m_model.FieldText(at.row, "ID"), id);
    // Once it is gone the first row is current.
    vxdb::Exec(Db(), "DELETE FROM People WHERE ID=:ID", {{"ID", id.toInt()}});
    at = ReopenKeepingRow(m_model, at.row, "ID");
    EXPECT_EQ(at.row, 0);
}

TEST_F(QueryModelTest, FailingStatementThrows)
{
    m_model.SetStatement(Db(), "Select * from NoSuchTable");
    EXPECT_THROW(ReopenAndLocate(m_model, "ID", "1"), vtx::VtxError);
}
