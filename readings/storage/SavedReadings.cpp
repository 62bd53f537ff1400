/*
 * Stores and reads saved readings and clients on the connection from TFormDMBugFix::AADB(), and
 * provides the display texts and file paths used for them. Writes go through TableCursor, a
 * QSqlTableModel with manual submit, inside a vxdb::Transaction. A new ID is read with
 * last_insert_rowid right after the post, on the same connection. Reads run vxdb::Exec queries and
 * turn each record into a struct with ReadingFromRecord or ClientFromRecord. ReadingPaths resolves
 * a stored deck name and spread name below the program's Cards and Arranging folders.
 */
#include "SavedReadings.h"

#include "StorageDb.h"
#include "UnitDMBugFix.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

QString Text(const QSqlRecord &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

// Turns every forward slash into a backslash: "a/b" becomes "a\b".
QString Backslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A table cursor on one table of the readings database; rows are posted by submitAll.
class TableCursor
{
public:
    // Keeps its own copy of the database handle for error reports. The model has no parent and
    // lives only as long as the cursor.
    TableCursor(const QSqlDatabase &db, const QString &table)
        : m_db(db)
        , m_model(nullptr, db)
    {
        m_model.setTable(table);
        m_model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    }

    QSqlTableModel &Model() { return m_model; }

    // filter is the WHERE condition without the keyword. A failed select throws.
    void Select(const QString &filter)
    {
        m_model.setFilter(filter);
        if (!m_model.select())
            vxdb::ThrowDbError(m_db, m_model.tableName(), m_model.lastError());
    }

    // Writes every pending model change. On failure it throws with the table name and the model's
    // last error.
    void Post()
    {
        if (!m_model.submitAll())
            vxdb::ThrowDbError(m_db, m_model.tableName(), m_model.lastError());
    }

private:
    QSqlDatabase m_db;
    QSqlTableModel m_model;
};

// last_insert_rowid belongs to the connection, so it must run on the same db right after the
// insert is posted.
int LastInsertedId(const QSqlDatabase &db)
{
    return vxdb::Scalar(db, QStringLiteral("Select last_insert_rowid()")).toInt();
}

// Each text is cut to its column length before it goes into the record. Date and time are stored
// as vxdb text.
void SetClientFields(QSqlRecord &record, const TClient &client)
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

QString ClientDisplayName(const TClient &client)
{
    // Only the ends are trimmed. SurName "A", empty FirstName and LastName "C" give "A  C", with
    // two blanks. The 100-character cut applies after the address is added.
    QString name =
        (client.SurName + QLatin1Char(' ') + client.FirstName + QLatin1Char(' ') + client.LastName)
            .trimmed();
    if (!client.Address.trimmed().isEmpty())
        name += QStringLiteral(", ") + client.Address;
    return name.left(100);
}

QString ClientChoiceText(const TClient &client)
{
    return client.SurName + QLatin1Char(' ') + client.FirstName + QLatin1Char(' ') +
           client.LastName + QLatin1Char(' ');
}

QString SpreadRelativePath(const QString &programFolder, const QString &spreadPath)
{
    // Cleans the folder, switches it to backslashes and ends it with one. A folder "C:/Prog" gives
    // the prefix "C:\Prog\Arranging\".
    QString folder = Backslashes(QDir::cleanPath(programFolder));
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    const QString prefix = folder + QStringLiteral("Arranging\\");
    QString path = Backslashes(spreadPath);
    // Every occurrence goes, as the stored paths of older installations were made.
    bool removed = false;
    qsizetype at;
    // The search ignores case and restarts from the start after each removal.
    // "c:\prog\arranging\Love\three.spr" becomes "Love\three.spr".
    while ((at = path.indexOf(prefix, 0, Qt::CaseInsensitive)) >= 0) {
        path.remove(at, prefix.size());
        removed = true;
    }
    // An absolute path with no prefix comes back exactly as given, slashes included. A relative
    // one comes back with backslashes.
    if (!removed && QDir::isAbsolutePath(spreadPath))
        return spreadPath;
    return path;
}

QString DeckNameOfReading(const QString &deck)
{
    // A value without a dot is already a folder name. Otherwise the cut falls at the last
    // separator: "Tarot\Tarot.vxk" gives "Tarot", while "Tarot.vxk" gives an empty string.
    if (!deck.contains(QLatin1Char('.')))
        return deck;
    const qsizetype cut =
        std::max(deck.lastIndexOf(QLatin1Char('\\')), deck.lastIndexOf(QLatin1Char('/')));
    return cut >= 0 ? deck.left(cut) : QString();
}

TReadingPaths ReadingPaths(const QString &programFolder, const TSavedReading &reading,
                           bool keepCurrentDeck)
{
    TReadingPaths paths;
    const QString name = DeckNameOfReading(reading.Deck);
    // The deck state path is set only when the current deck is not kept and the name passes
    // IsSafeRelativeName; otherwise it stays empty.
    if (!keepCurrentDeck && vxdb::IsSafeRelativeName(name)) {
        const QString cards = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Cards"));
        paths.deckStatePath = vxdb::ResolveInside(cards, name) + QStringLiteral("/DeckState.dat");
    }
    const QString arranging = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Arranging"));
    paths.spreadPath = vxdb::ResolveInside(arranging, reading.Arranging);
    return paths;
}

QString MissingSpreadMessage(const TReadingPaths &paths, const TSavedReading &reading)
{
    // The message is empty only when the path is not empty and names an existing regular file.
    if (!paths.spreadPath.isEmpty() && QFileInfo(paths.spreadPath).isFile())
        return {};
    return QStringLiteral("Файл расклада «%1» не найден. Сохранённый расклад нельзя открыть.")
        .arg(reading.Arranging);
}

TSavedReadings::TSavedReadings(TFormDMBugFix &dm)
    : m_dm(dm)
{
}

int TSavedReadings::SaveReading(const TSavedReading &reading,
                                const std::function<bool(int id)> &saveCards)
{
    // The cursor lives in its own block and is destroyed before saveCards runs and before the
    // commit. ID is taken out of the record so the database assigns it, and RaskladType is written
    // as 0 every time.
    const QSqlDatabase db = m_dm.AADB();
    vxdb::Transaction transaction(db);
    int id = -1;
    {
        TableCursor cursor(db, QStringLiteral("Arranging"));
        QSqlRecord row = cursor.Model().record();
        row.setValue(QStringLiteral("Question"), reading.Question.left(kQuestionLength));
        row.setValue(QStringLiteral("Data"), vxdb::DateText(reading.Data));
        row.setValue(QStringLiteral("Time"), vxdb::TimeText(reading.Time));
        row.setValue(QStringLiteral("Deck"), reading.Deck);
        row.setValue(QStringLiteral("Arranging"), reading.Arranging);
        row.setValue(QStringLiteral("ClientID"), reading.ClientID);
        row.setValue(QStringLiteral("RaskladType"), 0);
        row.remove(row.indexOf(QStringLiteral("ID")));
        if (!cursor.Model().insertRecord(-1, row))
            vxdb::ThrowDbError(db, QStringLiteral("Arranging"), cursor.Model().lastError());
        cursor.Post();
        id = LastInsertedId(db);
    }
    // An empty saveCards saves only the row. A false result throws, so Commit is never reached.
    if (saveCards && !saveCards(id))
        throw vtx::VtxError(QStringLiteral("Карты расклада не удалось сохранить."));
    transaction.Commit();
    return id;
}

// A missing or null field yields an empty string or 0.
TSavedReading TSavedReadings::ReadingFromRecord(const QSqlRecord &record)
{
    TSavedReading reading;
    reading.ID = record.value(QStringLiteral("ID")).toInt();
    reading.Question = Text(record, "Question");
    reading.Data = vxdb::ReadDate(record.value(QStringLiteral("Data")));
    reading.Time = vxdb::ReadTime(record.value(QStringLiteral("Time")));
    reading.Deck = Text(record, "Deck");
    reading.Arranging = Text(record, "Arranging");
    reading.ClientID = record.value(QStringLiteral("ClientID")).toInt();
    return reading;
}

TClient TSavedReadings::ClientFromRecord(const QSqlRecord &record)
{
    TClient client;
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

// id is bound as the :ID parameter. No matching row gives nullopt.
std::optional<TSavedReading> TSavedReadings::Reading(int id)
{
    QSqlQuery query =
        vxdb::Exec(m_dm.AADB(), QStringLiteral("Select * from Arranging where ID= :ID"),
                   {{QStringLiteral("ID"), id}});
    if (!query.next())
        return std::nullopt;
    return ReadingFromRecord(query.record());
}

std::vector<TSavedReading> TSavedReadings::Readings()
{
    std::vector<TSavedReading> readings;
    QSqlQuery query = vxdb::Exec(m_dm.AADB(), TFormDMBugFix::SqlReadingsList());
    while (query.next())
        readings.push_back(ReadingFromRecord(query.record()));
    return readings;
}

std::vector<TStoredCard> TSavedReadings::Cards(int readingId)
{
    std::vector<TStoredCard> cards;
    // Main cards are queried first and extra cards second, and both are appended to one vector.
    for (const QString &sql : {TFormDMBugFix::SqlSelectMainCards(readingId),
                               TFormDMBugFix::SqlSelectExtraCards(readingId)}) {
        QSqlQuery query = vxdb::Exec(m_dm.AADB(), sql);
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

void TSavedReadings::DeleteReading(int id)
{
    m_dm.DeleteReading(id);
}

std::optional<TClient> TSavedReadings::Client(int id)
{
    QSqlQuery query = vxdb::Exec(m_dm.AADB(), QStringLiteral("Select * from Clients where ID= :ID"),
                                 {{QStringLiteral("ID"), id}});
    if (!query.next())
        return std::nullopt;
    return ClientFromRecord(query.record());
}

// Builds a map keyed by ID. If two records shared an ID, QHash::insert would keep the later one.
QHash<int, TClient> TSavedReadings::Clients()
{
    QHash<int, TClient> clients;
    QSqlQuery query = vxdb::Exec(m_dm.AADB(), TFormDMBugFix::SqlClients());
    while (query.next()) {
        const TClient client = ClientFromRecord(query.record());
        clients.insert(client.ID, client);
    }
    return clients;
}

int TSavedReadings::SaveClient(const TClient &client)
{
    const QSqlDatabase db = m_dm.AADB();
    vxdb::Transaction transaction(db);
    TableCursor cursor(db, QStringLiteral("Clients"));
    int id = client.ID;
    // A negative ID inserts a new row. Any other ID, 0 included, updates the existing row.
    if (client.ID < 0) {
        QSqlRecord row = cursor.Model().record();
        SetClientFields(row, client);
        row.remove(row.indexOf(QStringLiteral("ID")));
        if (!cursor.Model().insertRecord(-1, row))
            vxdb::ThrowDbError(db, QStringLiteral("Clients"), cursor.Model().lastError());
        cursor.Post();
        id = LastInsertedId(db);
    } else {
        cursor.Select(QStringLiteral("ID=%1").arg(client.ID));
        // Returns −1 before Commit, so this path commits nothing.
        if (cursor.Model().rowCount() == 0)
            return -1;
        // Changes row 0 of the filtered model in place, then posts it.
        QSqlRecord row = cursor.Model().record(0);
        SetClientFields(row, client);
        if (!cursor.Model().setRecord(0, row))
            vxdb::ThrowDbError(db, QStringLiteral("Clients"), cursor.Model().lastError());
        cursor.Post();
    }
    transaction.Commit();
    return id;
}
