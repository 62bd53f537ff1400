/*
 * Reads, exports and erases one client's records in the readings database. ClientReadings fetches
 * the client's rows of Arranging, and NotesOf fetches the optional ReadingNotes row of one reading
 * by ArrID. ClientJson combines the client row, each reading, its cards and its notes into one
 * indented JSON document, which ExportClient writes atomically. EraseClient deletes, inside one
 * transaction, the Cards rows and the rows of per-reading tables for the client's readings, then
 * those readings, then the client row. It returns how many readings there were.
 */
#include "ClientRecords.h"

#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vxclients {
namespace {

const char *const kNotesTable = "ReadingNotes";

bool HasTable(const QSqlDatabase &db, const QString &table)
{
    return db.tables().contains(table, Qt::CaseInsensitive);
}

// Double quotes inside the name are doubled, so a table named My"T becomes "My""T" and cannot
// break out of the identifier.
QString Quoted(const QString &identifier)
{
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The tables kept per reading beside Cards: the notes and any journal keyed by ArrID.
QStringList TablesByReading(const QSqlDatabase &db)
{
    QStringList tables;
    for (const QString &table : db.tables()) {
        const bool notes = table.compare(QLatin1String(kNotesTable), Qt::CaseInsensitive) == 0;
        const bool journal = table.startsWith(QLatin1String("Journal"), Qt::CaseInsensitive);
        if ((notes || journal) && db.record(table).indexOf(QStringLiteral("ArrID")) >= 0)
            tables << table;
    }
    return tables;
}

Client RequireClient(ReadingsDatabase &dm, int clientId)
{
    // Ids of zero or below are never looked up and throw the same "not found" error.
    const std::optional<Client> client = clientId > 0 ? dm.FindClient(clientId) : std::nullopt;
    if (!client)
        throw vtx::VtxError(QStringLiteral("Клиент %1 не найден.").arg(clientId));
    return *client;
}

QString DateText(const QDate &date)
{
    // Invalid dates and times become empty strings in the JSON rather than a placeholder text.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString TimeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

ReadingNotes NotesOf(const QSqlDatabase &db, int readingId)
{
    ReadingNotes notes;
    // Without the ReadingNotes table, or without a row for the reading, all four fields stay
    // empty. Only the first matching row is read.
    if (!HasTable(db, QLatin1String(kNotesTable)))
        return notes;
    QSqlQuery query =
        vxdb::Exec(db, QStringLiteral("Select * from ReadingNotes where ArrID= :ArrID"),
                   {{QStringLiteral("ArrID"), readingId}});
    if (!query.next())
        return notes;
    const QSqlRecord row = query.record();
    notes.notes = row.value(QStringLiteral("Notes")).toString();
    notes.notesChanged = row.value(QStringLiteral("NotesChanged")).toString();
    notes.outcome = row.value(QStringLiteral("Outcome")).toString();
    notes.outcomeChanged = row.value(QStringLiteral("OutcomeChanged")).toString();
    return notes;
}

std::vector<SavedReading> ClientReadings(ReadingsDatabase &dm, int clientId)
{
    std::vector<SavedReading> readings;
    // Sorting by Data, then Time, then ID keeps readings made at the same moment in the order they
    // were saved.
    QSqlQuery query = vxdb::Exec(
        dm.Database(),
        QStringLiteral("Select * from Arranging where ClientID= :ClientID order by Data, Time, ID"),
        {{QStringLiteral("ClientID"), clientId}});
    while (query.next())
        readings.push_back(ReadingsDatabase::ReadingFromRecord(query.record()));
    return readings;
}

QByteArray ClientJson(ReadingsDatabase &dm, int clientId)
{
    // An unknown client throws before any reading is read.
    const Client client = RequireClient(dm, clientId);
    QJsonObject person{{"ID", client.ID},
                       {"SurName", client.SurName},
                       {"FirstName", client.FirstName},
                       {"LastName", client.LastName},
                       {"BirthDate", DateText(client.Data)},
                       {"BirthTime", TimeText(client.Time)},
                       {"SceneBirth", client.SceneBirth},
                       {"Address", client.Address},
                       {"Tel", client.Tel},
                       {"TelMob", client.TelMob},
                       {"EMail", client.EMail}};
    QJsonArray readings;
    for (const SavedReading &reading : ClientReadings(dm, clientId)) {
        QJsonArray cards;
        for (const StoredCard &card : dm.Cards(reading.ID))
            cards.append(QJsonObject{{"CardN", card.CardN},
                                     {"CardPos", card.CardPos},
                                     {"Reversed", card.Dop != 0},
                                     {"DopCardPos", card.DopCardPos}});
        const ReadingNotes notes = NotesOf(dm.Database(), reading.ID);
        readings.append(QJsonObject{{"ID", reading.ID},
                                    {"Question", reading.Question},
                                    {"Date", DateText(reading.Data)},
                                    {"Time", TimeText(reading.Time)},
                                    {"Deck", reading.Deck},
                                    {"Arranging", reading.Arranging},
                                    {"Cards", cards},
                                    {"Notes", notes.notes},
                                    {"NotesChanged", notes.notesChanged},
                                    {"Outcome", notes.outcome},
                                    {"OutcomeChanged", notes.outcomeChanged}});
    }
    return QJsonDocument(QJsonObject{{"Client", person}, {"Readings", readings}})
        .toJson(QJsonDocument::Indented);
}

void ExportClient(ReadingsDatabase &dm, int clientId, const QString &path)
{
    const QByteArray json = ClientJson(dm, clientId);
    QString error;
    // WriteFileAtomic reports its failure through error, which is passed on in the thrown message.
    if (!vtx::WriteFileAtomic(path, json, &error))
        throw vtx::VtxError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, error));
}

QString EraseQuestion(const Client &client, int readingCount)
{
    return QStringLiteral("Удалить клиента «%1» со всеми его раскладами? Будет удалено "
                          "раскладов: %2.")
        .arg(ClientDisplayName(client))
        .arg(readingCount);
}

int EraseClient(ReadingsDatabase &dm, int clientId)
{
    const QSqlDatabase db = dm.Database();
    vxdb::Transaction transaction(db);
    RequireClient(dm, clientId);
    const QVariantMap id{{QStringLiteral("ClientID"), clientId}};
    // The count is taken before the deletes, because afterwards the same query would return zero.
    const int count =
        vxdb::Scalar(db, QStringLiteral("Select count(*) from Arranging where ClientID= :ClientID"),
                     id)
            .toInt();
    // The subquery is reused for every per-reading table. The child rows therefore have to be
    // deleted before the Arranging rows, since afterwards the subquery would match nothing.
    const QString readings = QStringLiteral("(Select ID from Arranging where ClientID= :ClientID)");
    QStringList tables = TablesByReading(db);
    // Cards is always cleared first; the notes and journal tables follow only when they exist with
    // an ArrID column.
    tables.prepend(QStringLiteral("Cards"));
    for (const QString &table : tables)
        vxdb::Exec(db,
                   QStringLiteral("delete from %1 where ArrID in %2").arg(Quoted(table), readings),
                   id);
    vxdb::Exec(db, QStringLiteral("delete from Arranging where ClientID= :ClientID"), id);
    vxdb::Exec(db, QStringLiteral("delete from Clients where ID= :ClientID"), id);
    // The counted readings, the client and all their rows are committed together at this single
    // point.
    transaction.Commit();
    return count;
}

} // namespace vxclients
