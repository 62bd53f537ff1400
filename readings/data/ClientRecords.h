#pragma once
// Everything the readings database holds about one client: the readings made for them with
// their cards, notes and outcome; written out as JSON, or erased together in one step.

#include "SavedReadings.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QSqlDatabase;
class ReadingsDatabase;

namespace vxclients {

// The notes and the outcome of a reading; empty when it has none (or the database has no
// table for them yet).
struct ReadingNotes
{
    QString notes;
    QString notesChanged;
    QString outcome;
    QString outcomeChanged;
};
ReadingNotes NotesOf(const QSqlDatabase &db, int readingId);

// The client's readings, oldest first.
std::vector<SavedReading> ClientReadings(ReadingsDatabase &dm, int clientId);

// The client's fields and every reading with its cards (stored numbering), notes and
// outcome, as an indented UTF-8 JSON document. Throws vtx::VtxError when there is no such
// client.
QByteArray ClientJson(ReadingsDatabase &dm, int clientId);
// Writes ClientJson to path through a temporary file renamed over it.
void ExportClient(ReadingsDatabase &dm, int clientId, const QString &path);

// The question asked before EraseClient, naming the client and how many readings go.
QString EraseQuestion(const Client &client, int readingCount);
inline const char *const kEraseCaption = "Удаление";

// Removes the client, their readings, the cards, notes and journal rows of those readings,
// in one transaction. Returns how many readings were removed. Throws vtx::VtxError when
// there is no such client (nothing is removed then).
int EraseClient(ReadingsDatabase &dm, int clientId);

} // namespace vxclients
