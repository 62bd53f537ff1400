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

// One row of Arranging.
struct SavedReading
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
struct Client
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
struct StoredCard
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
QString ClientDisplayName(const Client &client);
// Each name followed by one blank, nothing trimmed. Shown in the save dialog.
QString ClientChoiceText(const Client &client);

// The spread file path with the program's Arranging folder taken off the front (without
// regard to case), "\" between folders; a path outside that folder stays as it is.
QString SpreadRelativePath(const QString &programFolder, const QString &spreadPath);
// The deck's folder name from a stored Deck value ("Tarot" or "Tarot\Tarot.vxk").
QString DeckNameOfReading(const QString &deck);

// Where a saved reading opens from. deckStatePath is empty when the current deck is kept or
// the stored deck name cannot name a folder below Cards; spreadPath is empty when the stored
// spread cannot name a file below Arranging.
struct ReadingPaths
{
    QString deckStatePath;
    QString spreadPath;
};
ReadingPaths PathsOfReading(const QString &programFolder, const SavedReading &reading,
                            bool keepCurrentDeck);
// "Файл расклада ... не найден" when the spread of a saved reading cannot be opened; empty
// when it can.
QString MissingSpreadMessage(const ReadingPaths &paths, const SavedReading &reading);
