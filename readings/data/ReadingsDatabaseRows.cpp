// The rows of saved readings, their cards and the clients.
#include "ReadingsDatabase.h"

#include "SqlSupport.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

// Turns a text field into a string. A field the record lacks, or a NULL, converts through the
// invalid or null QVariant into an empty string.
QString Text(const QSqlRecord &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

// A table cursor on one table of the readings database; rows are posted by submitAll.
class TableCursor
{
public:
    // The model runs on db's connection, not the default one, so its reads and writes go through
    // the same connection as the surrounding vxdb::Transaction and LastInsertedId.
    TableCursor(const QSqlDatabase &db, const QString &table)
        : m_db(db)
        , m_model(nullptr, db)
    {
        m_model.setTable(table);
        // Inserted and changed rows stay in the model until Post calls submitAll, so a failed
        // insertRecord or setRecord writes nothing by itself.
        m_model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    }

    QSqlTableModel &Model() { return m_model; }

    // The filter is raw WHERE text without the keyword. A failed select throws through
    // vxdb::ThrowDbError, naming the table, so callers never see a half-loaded model.
    void Select(const QString &filter)
    {
        m_model.setFilter(filter);
        if (!m_model.select())
            vxdb::ThrowDbError(m_db, m_model.tableName(), m_model.lastError());
    }

    // Writes every pending change of the model at once; any failure throws in the same way Select
    // does.
    void Post()
    {
        if (!m_model.submitAll())
            vxdb::ThrowDbError(m_db, m_model.tableName(), m_model.lastError());
    }

private:
    // Kept only so that errors can be reported against this connection.
    QSqlDatabase m_db;
    QSqlTableModel m_model;
};

// last_insert_rowid belongs to the connection, so it must run on the connection that inserted, and
// before any further insert on it.
int LastInsertedId(const QSqlDatabase &db)
{
    return vxdb::Scalar(db, QStringLiteral("Select last_insert_rowid()")).toInt();
}

// Every text is cut to its field's length: a 120-character SurName keeps its first 100
// (kNameLength). Date and time are stored as vxdb text. ID is left to the caller: removed for an
// insert, kept for an update.
void SetClientFields(QSqlRecord &record, const Client &client)
{
    record.setValue(QStringLiteral("SurName"), client.SurName.left(kNameLength));
    record.setValue(QStringLiteral("FirstName"), client.FirstName.left(kNameLength));
    record.setValue(QStringLiteral("LastName"), client.LastName.left(kNameLength));
    record.setValue(QStringLiteral("Data"), vxdb::DateText(client.Data));
    record.setValue(QStringLiteral("Time"), vxdb::TimeText(client.Time));
    record.setValue(QStringLiteral("SceneBirth"), client.SceneBirth.left(kSceneBirthLength));
    record.setValue(QStringLiteral("Address"), client.Address.left(kAddressLength));
    record.setValue(QStringLiteral("Tel"), client.Tel.left(kTelLength));
    record.setValue(QStringLiteral("TelMob"), client.TelMob.left(kTelLength));
    record.setValue(QStringLiteral("EMail"), client.EMail.left(kEMailLength));
}

} // namespace

// The row is inserted through a TableCursor, its ID is read back, and then saveCards writes the
// cards under that ID. Commit is reached only when both succeed; a throw from any step, including
// the VtxError for a false saveCards, leaves the transaction uncommitted.
int ReadingsDatabase::SaveReading(const SavedReading &reading,
                                  const std::function<bool(int id)> &saveCards)
{
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    int id = -1;
    {
        TableCursor cursor(db, QStringLiteral("Arranging"));
        // The model's empty record carries every column of Arranging, so fields that are not set
        // here go in as NULL.
        QSqlRecord row = cursor.Model().record();
        row.setValue(QStringLiteral("Question"), reading.Question.left(kQuestionLength));
        row.setValue(QStringLiteral("Data"), vxdb::DateText(reading.Data));
        row.setValue(QStringLiteral("Time"), vxdb::TimeText(reading.Time));
        row.setValue(QStringLiteral("Deck"), reading.Deck);
        row.setValue(QStringLiteral("Arranging"), reading.Arranging);
        row.setValue(QStringLiteral("ClientID"), reading.ClientID);
        // RaskladType is always written as 0; ReadingFromRecord never reads it back.
        row.setValue(QStringLiteral("RaskladType"), 0);
        // ID is removed so that SQLite assigns it; LastInsertedId then reads the assigned value.
        row.remove(row.indexOf(QStringLiteral("ID")));
        // Index -1 appends the row to the model only; nothing reaches the table until Post.
        if (!cursor.Model().insertRecord(-1, row))
            vxdb::ThrowDbError(db, QStringLiteral("Arranging"), cursor.Model().lastError());
        cursor.Post();
        id = LastInsertedId(db);
    }
    // A null saveCards is allowed: only the reading's row is saved and committed.
    if (saveCards && !saveCards(id))
        throw vtx::VtxError(QStringLiteral("Карты расклада не удалось сохранить."));
    transaction.Commit();
    return id;
}

// Fields missing from the record come back as 0 or as empty text, date or time.
SavedReading ReadingsDatabase::ReadingFromRecord(const QSqlRecord &record)
{
    SavedReading reading;
    reading.ID = record.value(QStringLiteral("ID")).toInt();
    reading.Question = Text(record, "Question");
    reading.Data = vxdb::ReadDate(record.value(QStringLiteral("Data")));
    reading.Time = vxdb::ReadTime(record.value(QStringLiteral("Time")));
    reading.Deck = Text(record, "Deck");
    reading.Arranging = Text(record, "Arranging");
    reading.ClientID = record.value(QStringLiteral("ClientID")).toInt();
    return reading;
}

Client ReadingsDatabase::ClientFromRecord(const QSqlRecord &record)
{
    Client client;
    client.ID = record.value(QStringLiteral("ID")).toInt();
    client.SurName = Text(record, "SurName");
    client.FirstName = Text(record, "FirstName");
    client.LastName = Text(record, "LastName");
    client.Data = vxdb::ReadDate(record.value(QStringLiteral("Data")));
    client.Time = vxdb::ReadTime(record.value(QStringLiteral("Time")));
    client.SceneBirth = Text(record, "SceneBirth");
    client.Address = Text(record, "Address");
    client.Tel = Text(record, "Tel");
    client.TelMob = Text(record, "TelMob");
    client.EMail = Text(record, "EMail");
    return client;
}

// The ID is passed as a bound parameter. Only the first row is used, and no row gives nullopt
// rather than an error.
std::optional<SavedReading> ReadingsDatabase::Reading(int id)
{
    QSqlQuery query =
        vxdb::Exec(Database(), QStringLiteral("Select * from Arranging where ID= :ID"),
                   {{QStringLiteral("ID"), id}});
    if (!query.next())
        return std::nullopt;
    return ReadingFromRecord(query.record());
}

std::vector<SavedReading> ReadingsDatabase::Readings()
{
    std::vector<SavedReading> readings;
    QSqlQuery query = vxdb::Exec(Database(), ReadingsDatabase::SqlReadingsList());
    while (query.next())
        readings.push_back(ReadingFromRecord(query.record()));
    return readings;
}

std::vector<StoredCard> ReadingsDatabase::Cards(int readingId)
{
    return ReadCards(Database(), readingId);
}

// Two queries run in turn, main cards first and then extra cards, so main cards always come before
// extra ones. Order within each group comes from the Sql statements.
std::vector<StoredCard> ReadingsDatabase::ReadCards(const QSqlDatabase &db, int readingId)
{
    std::vector<StoredCard> cards;
    for (const QString &sql : {SqlSelectMainCards(readingId), SqlSelectExtraCards(readingId)}) {
        QSqlQuery query = vxdb::Exec(db, sql);
        while (query.next()) {
            const QSqlRecord rec = query.record();
            cards.push_back({rec.value(QStringLiteral("CardN")).toInt(),
                             rec.value(QStringLiteral("CardPos")).toInt(),
                             rec.value(QStringLiteral("Dop")).toInt(),
                             rec.value(QStringLiteral("DopCardPos")).toInt()});
        }
    }
    return cards;
}

// The sign of DopCardPos chooses the statement: -1 (a main card) uses SqlInsertMainCard, while 2
// uses SqlInsertExtraCard with 2 as the extra index.
void ReadingsDatabase::InsertCard(const QSqlDatabase &db, int readingId, const StoredCard &card)
{
    vxdb::Exec(db, card.DopCardPos < 0
                       ? SqlInsertMainCard(readingId, card.CardN, card.CardPos, card.Dop)
                       : SqlInsertExtraCard(readingId, card.CardN, card.CardPos, card.Dop,
                                            card.DopCardPos));
}

std::optional<Client> ReadingsDatabase::FindClient(int id)
{
    QSqlQuery query = vxdb::Exec(Database(), QStringLiteral("Select * from Clients where ID= :ID"),
                                 {{QStringLiteral("ID"), id}});
    if (!query.next())
        return std::nullopt;
    return ClientFromRecord(query.record());
}

// QHash::insert replaces a value already under a key, so if two rows shared an ID, the later row
// would win.
QHash<int, Client> ReadingsDatabase::AllClients()
{
    QHash<int, Client> clients;
    QSqlQuery query = vxdb::Exec(Database(), ReadingsDatabase::SqlClients());
    while (query.next()) {
        const Client client = ClientFromRecord(query.record());
        clients.insert(client.ID, client);
    }
    return clients;
}

// An ID below 0 inserts a new row and returns its assigned ID. Otherwise the row is selected by ID
// and overwritten in the model, then posted. Returning -1 for a missing row happens before Commit,
// and nothing has been written by then.
int ReadingsDatabase::SaveClient(const Client &client)
{
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    TableCursor cursor(db, QStringLiteral("Clients"));
    int id = client.ID;
    if (client.ID < 0) {
        QSqlRecord row = cursor.Model().record();
        SetClientFields(row, client);
        row.remove(row.indexOf(QStringLiteral("ID")));
        if (!cursor.Model().insertRecord(-1, row))
            vxdb::ThrowDbError(db, QStringLiteral("Clients"), cursor.Model().lastError());
        cursor.Post();
        id = LastInsertedId(db);
    } else {
        // The filter is built from an int, so it can only hold digits and a sign.
        cursor.Select(QStringLiteral("ID=%1").arg(client.ID));
        if (cursor.Model().rowCount() == 0)
            return -1;
        // record(0) holds the row's stored values, ID included, so setRecord overwrites that same
        // row; only the fields SetClientFields sets change.
        QSqlRecord row = cursor.Model().record(0);
        SetClientFields(row, client);
        if (!cursor.Model().setRecord(0, row))
            vxdb::ThrowDbError(db, QStringLiteral("Clients"), cursor.Model().lastError());
        cursor.Post();
    }
    transaction.Commit();
    return id;
}
