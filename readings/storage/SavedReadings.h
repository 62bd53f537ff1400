#pragma once
// Saved readings and clients in the readings database: the rows the dialogs show and write,
// the texts shown for them, and the paths by which a saved reading is opened again.

#include "vtxUtils.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

class QSqlRecord;
class TFormDMBugFix;

// One row of Arranging.
struct TSavedReading
{
    int ID = -1;
    QString Question;
    QDate Data;
    QTime Time;
    QString Deck;      // the deck's folder name under Cards
    QString Arranging; // the spread file below Arranging, "\" between folders
    int ClientID = 0;
};

// One row of Clients.
struct TClient
{
    int ID = -1;
    QString SurName;
    QString FirstName;
    QString LastName;
    QDate Data;
    QTime Time;
    QString SceneBirth;
    QString Address;
    QString Tel;
    QString TelMob;
    QString EMail;
};

// One row of Cards, in stored numbering.
struct TStoredCard
{
    int CardN = -1;
    int CardPos = 0;
    int Dop = 0;
    int DopCardPos = -1;
};

// Field lengths of the tables; the dialogs stop typing there.
inline constexpr int kQuestionLength = 100;
inline constexpr int kNameLength = 100;
inline constexpr int kAddressLength = 200;
inline constexpr int kSceneBirthLength = 255;
inline constexpr int kTelLength = 50;
inline constexpr int kEMailLength = 100;

// The three names, trimmed at the ends, and ", " with the address when it is not blank; at
// most 100 characters. Shown in the list of saved readings.
QString ClientDisplayName(const TClient &client);
// Each name followed by one blank, nothing trimmed. Shown in the save dialog.
QString ClientChoiceText(const TClient &client);

// The spread file path with the program's Arranging folder taken off the front (without
// regard to case), "\" between folders; a path outside that folder stays as it is.
QString SpreadRelativePath(const QString &programFolder, const QString &spreadPath);
// The deck's folder name from a stored Deck value ("Tarot" or "Tarot\Tarot.vxk").
QString DeckNameOfReading(const QString &deck);

// Where a saved reading opens from. deckStatePath is empty when the current deck is kept or
// the stored deck name cannot name a folder below Cards; spreadPath is empty when the stored
// spread cannot name a file below Arranging.
struct TReadingPaths
{
    QString deckStatePath;
    QString spreadPath;
};
TReadingPaths ReadingPaths(const QString &programFolder, const TSavedReading &reading,
                           bool keepCurrentDeck);
// "Файл расклада ... не найден" when the spread of a saved reading cannot be opened; empty
// when it can.
QString MissingSpreadMessage(const TReadingPaths &paths, const TSavedReading &reading);

// The rows of saved readings and clients, on the connection of the readings data module.
class TSavedReadings
{
public:
    explicit TSavedReadings(TFormDMBugFix &dm);

    // Writes the reading's row and, under its new ID, whatever saveCards writes, as one
    // transaction: when saveCards throws or returns false nothing is kept (and the error
    // goes on to the caller). Returns the new ID.
    int SaveReading(const TSavedReading &reading, const std::function<bool(int id)> &saveCards);
    std::optional<TSavedReading> Reading(int id);
    // Newest date first, as the open dialog lists them.
    std::vector<TSavedReading> Readings();
    // The reading's main cards by position, then its extra cards by position and index.
    std::vector<TStoredCard> Cards(int readingId);
    // The row and its cards, together.
    void DeleteReading(int id);

    std::optional<TClient> Client(int id);
    QHash<int, TClient> Clients();
    // Adds the client when its ID is below 0, otherwise changes the row with that ID.
    // Returns the client's ID, or −1 when no row had that ID.
    int SaveClient(const TClient &client);

    static TSavedReading ReadingFromRecord(const QSqlRecord &record);
    static TClient ClientFromRecord(const QSqlRecord &record);

private:
    TFormDMBugFix &m_dm;
};
