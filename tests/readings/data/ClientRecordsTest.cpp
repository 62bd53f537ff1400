/*
 * Tests of vxclients: the erase question, erasing a client with all their readings, and exporting
 * a client to JSON. The fixture builds two clients, a reading with no client, notes, a journal tag
 * table and an unrelated table that also has an ArrID column. Rows lists every row and can leave
 * out one client and chosen readings, which yields the state expected after an erase. Each reading
 * gets four cards, so card counts show whether readings survived.
 */
#include "StorageTestUtil.h"

#include "ClientRecords.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using storagetest::ProgramFolder;

// Two clients with readings, a reading without a client, notes for some readings, a journal
// table and an unrelated table that also has an ArrID column.
class ClientRecords : public ProgramFolder
{
protected:
    void SetUp() override
    {
        // IF NOT EXISTS because the database may already have made ReadingNotes.
        Exec("CREATE TABLE IF NOT EXISTS ReadingNotes (ArrID INTEGER PRIMARY KEY, Notes TEXT NOT "
             "NULL DEFAULT "
             "'', NotesChanged TEXT, Outcome TEXT NOT NULL DEFAULT '', OutcomeChanged TEXT)");
        Exec("CREATE TABLE JournalTags (ArrID INTEGER, Tag TEXT)");
        Exec("CREATE TABLE Other (ArrID INTEGER, Value TEXT)");
        m_anna = AddClient("Петрова", "Анна");
        m_ivan = AddClient("Сидоров", "Иван");
        m_annaReadings = {AddReading(m_anna, "Сменить ли работу?", 2),
                          AddReading(m_anna, "Переезд", 1)};
        m_ivanReading = AddReading(m_ivan, "Здоровье", 3);
        // ClientID 0 marks a reading that belongs to no client.
        m_nobody = AddReading(0, "Без клиента", 4);
        Exec(QString("INSERT INTO ReadingNotes (ArrID, Notes, NotesChanged, Outcome) VALUES "
                     "(%1, 'Просила перезвонить', '2025-03-06T10:00:00', 'Сменила работу')")
                 .arg(m_annaReadings[0]));
        // Ivan's note must survive Anna's erase.
        Exec(QString("INSERT INTO ReadingNotes (ArrID, Notes) VALUES (%1, 'чужая')")
                 .arg(m_ivanReading));
        // Tags and Other rows go to Anna's second reading, Ivan's and the client-less one; only
        // the Other rows must outlive an erase.
        for (int id : {m_annaReadings[1], m_ivanReading, m_nobody}) {
            Exec(QString("INSERT INTO JournalTags VALUES (%1, 'тег')").arg(id));
            Exec(QString("INSERT INTO Other VALUES (%1, 'x')").arg(id));
        }
    }

    void Exec(const QString &sql) { vxdb::Exec(m_dm.Database(), sql); }

    int AddClient(const QString &surname, const QString &name)
    {
        Client client;
        client.SurName = surname;
        client.FirstName = name;
        client.Data = QDate(1985, 3, 14);
        return m_dm.SaveClient(client);
    }

    int AddReading(int clientId, const QString &question, int day)
    {
        SavedReading r;
        r.Question = question;
        r.Data = QDate(2025, 3, day);
        r.Time = QTime(9, 30);
        r.Deck = "Demo";
        r.Arranging = "three.vxa";
        r.ClientID = clientId;
        // Three cards numbered day*3+pos, the one at position 1 reversed, plus card 70 with
        // DopCardPos 0: four cards per reading.
        return m_dm.SaveReading(r, [&](int id) {
            for (int pos = 0; pos < 3; ++pos)
                ReadingsDatabase::InsertCard(m_dm.Database(), id,
                                             {day * 3 + pos, pos, pos == 1, -1});
            ReadingsDatabase::InsertCard(m_dm.Database(), id, {70, 1, 0, 0});
            return true;
        });
    }

    // Every row of every table; rows of the given readings and client left out when asked.
    QStringList Rows(const QList<int> &withoutReadings = {}, int withoutClient = -1)
    {
        QStringList rows;
        QStringList tables = m_dm.Database().tables();
        tables.sort();
        for (const QString &table : tables) {
            // The search index follows the tables through its triggers.
            if (table.startsWith("sqlite_") || table.startsWith("JournalSearch"))
                continue;
            QSqlQuery query =
                vxdb::Exec(m_dm.Database(), "Select * from " + table + " order by 1, 2");
            while (query.next()) {
                const QSqlRecord rec = query.record();
                // Other is not a reading table even though it has ArrID; its rows stay in the
                // expected list.
                const bool tableOfReadings =
                    table != "Arranging" && table != "Clients" && table != "Other";
                // Arranging keys readings by ID, the other reading tables by ArrID.
                const int arrId = rec.value(table == "Arranging" ? "ID" : "ArrID").toInt();
                if (table == "Clients" && rec.value("ID").toInt() == withoutClient)
                    continue;
                if ((table == "Arranging" || tableOfReadings) && withoutReadings.contains(arrId))
                    continue;
                QStringList values{table};
                for (int i = 0; i < rec.count(); ++i)
                    values << rec.value(i).toString();
                rows << values.join('|');
            }
        }
        return rows;
    }

    // Built at fixture construction from the base class's Folder(), so SetUp and every helper
    // share this one connection.
    ReadingsDatabase m_dm{Folder()};
    int m_anna = 0;
    int m_ivan = 0;
    QList<int> m_annaReadings;
    int m_ivanReading = 0;
    int m_nobody = 0;
};

TEST_F(ClientRecords, EraseRemovesExactlyOneClientWithTheirReadings)
{
    // The question names the client as surname then first name and gives the reading count, here
    // 2.
    EXPECT_EQ(
        vxclients::EraseQuestion(*m_dm.FindClient(m_anna), 2),
        QStringLiteral("Удалить клиента «Петрова Анна» со всеми его раскладами? Будет удалено "
                       "раскладов: 2."));
    // Rows of other tables that only happen to have an ArrID column stay.
    QStringList expected = Rows(m_annaReadings, m_anna);
    const QStringList before = Rows();
    // Guards against a trivially equal expectation: Anna's rows must exist before the erase.
    ASSERT_GT(before.size(), expected.size());

    // EraseClient returns the number of readings removed.
    EXPECT_EQ(vxclients::EraseClient(m_dm, m_anna), 2);
    EXPECT_EQ(Rows(), expected);
    EXPECT_FALSE(m_dm.FindClient(m_anna).has_value());
    EXPECT_EQ(m_dm.Cards(m_ivanReading).size(), 4u);
    EXPECT_EQ(vxclients::NotesOf(m_dm.Database(), m_ivanReading).notes, QStringLiteral("чужая"));

    // An unknown client, and the readings without a client (ID 0), are refused.
    const QStringList after = Rows();
    EXPECT_THROW(vxclients::EraseClient(m_dm, m_anna), vtx::VtxError);
    // ID 0 is refused even though readings with ClientID 0 exist.
    EXPECT_THROW(vxclients::EraseClient(m_dm, 0), vtx::VtxError);
    EXPECT_EQ(Rows(), after);
}

TEST_F(ClientRecords, EraseThatFailsPartWayKeepsEverything)
{
    // Every delete from Clients now fails; an unchanged Rows() shows that none of the erase's
    // other deletes remained.
    Exec("CREATE TRIGGER KeepClients BEFORE DELETE ON Clients BEGIN SELECT RAISE(ABORT, 'kept'); "
         "END");
    const QStringList before = Rows();
    EXPECT_THROW(vxclients::EraseClient(m_dm, m_anna), vtx::VtxError);
    EXPECT_EQ(Rows(), before);
}

TEST_F(ClientRecords, EraseWorksWithoutNotesOrJournalTables)
{
    // As a database some other copy of the program wrote before the journal came.
    QStringList triggers;
    QSqlQuery query =
        vxdb::Exec(m_dm.Database(), "Select name from sqlite_master where type = 'trigger'");
    while (query.next())
        triggers << query.value(0).toString();
    for (const QString &trigger : triggers)
        Exec("DROP TRIGGER " + trigger);
    Exec("DROP TABLE ReadingNotes");
    Exec("DROP TABLE JournalTags");
    // One reading erased; Anna's reading still has its four cards.
    EXPECT_EQ(vxclients::EraseClient(m_dm, m_ivan), 1);
    EXPECT_TRUE(m_dm.Cards(m_ivanReading).empty());
    EXPECT_EQ(m_dm.Cards(m_annaReadings[0]).size(), 4u);
}

TEST_F(ClientRecords, ExportHoldsTheClientAndEveryReadingWithNotes)
{
    const QString path = PathOf("anna.json");
    vxclients::ExportClient(m_dm, m_anna, path);
    QByteArray bytes;
    ASSERT_TRUE(vtx::ReadWholeFile(path, bytes));
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject client = root["Client"].toObject();
    EXPECT_EQ(client["SurName"].toString(), QStringLiteral("Петрова"));
    EXPECT_EQ(client["BirthDate"].toString(), "1985-03-14");
    const QJsonArray readings = root["Readings"].toArray();
    ASSERT_EQ(readings.size(), 2);
    // Oldest first: the reading of the 1st, then the one of the 2nd.
    const QJsonObject first = readings[0].toObject();
    const QJsonObject second = readings[1].toObject();
    EXPECT_EQ(first["Question"].toString(), QStringLiteral("Переезд"));
    // No ReadingNotes row for this reading gives empty notes.
    EXPECT_EQ(first["Notes"].toString(), QString());
    EXPECT_EQ(second["Question"].toString(), QStringLiteral("Сменить ли работу?"));
    EXPECT_EQ(second["Date"].toString(), "2025-03-02");
    EXPECT_EQ(second["Time"].toString(), "09:30:00");
    EXPECT_EQ(second["Notes"].toString(), QStringLiteral("Просила перезвонить"));
    EXPECT_EQ(second["Outcome"].toString(), QStringLiteral("Сменила работу"));
    const QJsonArray cards = second["Cards"].toArray();
    ASSERT_EQ(cards.size(), 4);
    // Card 1 of the reading of the 2nd is 2*3+1 = 7, reversed because pos == 1.
    EXPECT_EQ(cards[1].toObject()["CardN"].toInt(), 7);
    EXPECT_TRUE(cards[1].toObject()["Reversed"].toBool());
    EXPECT_EQ(cards[3].toObject()["DopCardPos"].toInt(), 0);

    // An unknown client throws and no file is written.
    EXPECT_THROW(vxclients::ExportClient(m_dm, 999, PathOf("none.json")), vtx::VtxError);
    EXPECT_FALSE(QFileInfo::exists(PathOf("none.json")));
    // Export still gives a JSON object when ReadingNotes is missing.
    Exec("DROP TABLE ReadingNotes");
    EXPECT_TRUE(QJsonDocument::fromJson(vxclients::ClientJson(m_dm, m_anna)).isObject());
}

} // namespace
