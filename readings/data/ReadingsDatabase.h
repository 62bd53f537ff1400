#pragma once
// The readings database Database ("DB/Readings.db"): saved readings, their cards and the clients,
// with the start-up upgrades that widen older tables and the one-time repair of the card
// numbers 8 and 11.

#include "SavedReadings.h"
#include "vtxUtils.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class QSqlRecord;

class ReadingsDatabase
{
public:
    explicit ReadingsDatabase(const QString &programFolder = vtx::DataFolder());
    ~ReadingsDatabase();
    ReadingsDatabase(const ReadingsDatabase &) = delete;
    ReadingsDatabase &operator=(const ReadingsDatabase &) = delete;

    // Opens Database; creates the folder, the file and the three tables when they are missing.
    // Throws vtx::VtxError with the file's name when the database cannot be opened.
    void Open();
    bool IsOpen() const { return !m_connection.isEmpty(); }
    // Closes the connection (a restore swaps the file only while none is open); the next
    // use opens it again under a new connection name.
    void Close();
    // What is wrong with the database file, naming it: not a file, not a database, a table
    // or a column missing (the two columns the start-up upgrades add may be missing). Empty
    // when the file is sound or not there at all. Only reads: nothing is created or changed.
    QString CheckFile() const;
    // The open connection (opens it first when needed).
    QSqlDatabase Database();
    QString DatabasePath() const;

    // The start-up upgrade of an older database: every entry point (the program's start,
    // each vtx command on the readings) opens the database through it once, before anything
    // else reads the tables. Runs every step below in order; each step of a database that
    // has it already only probes. A file CheckFile finds fault with is not opened: throws
    // vtx::VtxError with that, as Open does when the file cannot be opened.
    void Upgrade();

    // The steps of Upgrade, in this order.
    void UpgradeCardsTable();
    void UpgradeReadingsTable();

    // The StrengthIsEight flag of a deck file, or nothing when it cannot be read.
    using StrengthReader = std::function<std::optional<bool>(const QString &deckFile)>;
    // Exchanges the cards 8 and 11 of the readings made on decks whose deck file has
    // StrengthIsEight off since shortly before the deck was installed. Returns how many
    // readings were changed. Without a reader, the deck file reader is used.
    int FixOldCardNumbers(const StrengthReader &reader = {});

    // The time by which the repair recognises readings made since a deck file was
    // installed: the state file's birth time where the file system keeps one, its
    // modification time otherwise; local time, cut to even seconds.
    static QDateTime DeckStateFileTime(const QString &path);

    // Deleting a saved reading removes its cards and its row together.
    void DeleteReading(int readingId);

    // Saved readings and clients.

    // Writes the reading's row and, under its new ID, whatever saveCards writes, as one
    // transaction: when saveCards throws or returns false nothing is kept (and the error
    // goes on to the caller). Returns the new ID.
    int SaveReading(const SavedReading &reading, const std::function<bool(int id)> &saveCards);
    std::optional<SavedReading> Reading(int id);
    // Newest date first, as the open dialog lists them.
    std::vector<SavedReading> Readings();
    // The reading's main cards by position, then its extra cards by position and index.
    std::vector<StoredCard> Cards(int readingId);
    std::optional<Client> FindClient(int id);
    QHash<int, Client> AllClients();
    // Adds the client when its ID is below 0, otherwise changes the row with that ID.
    // Returns the client's ID, or −1 when no row had that ID.
    int SaveClient(const Client &client);

    static SavedReading ReadingFromRecord(const QSqlRecord &record);
    static Client ClientFromRecord(const QSqlRecord &record);

    // The cards of a reading on a connection of this database, for the reading table, which
    // writes them inside the transaction that saves the reading's row. Dop is 1 for a
    // reversed card; DopCardPos is −1 for a main card, else the extra card's index.
    static void InsertCard(const QSqlDatabase &db, int readingId, const StoredCard &card);
    static std::vector<StoredCard> ReadCards(const QSqlDatabase &db, int readingId);

    // Statements of the readings dialogs and of the reading table.
    static QString SqlReadingsList();
    static QString SqlClients();
    static QString SqlClientsBySurname();
    static QString SqlDeleteCards();
    static QString SqlDeleteReading();
    static QString SqlInsertMainCard(int readingId, int card, int position, int reversed);
    static QString SqlInsertExtraCard(int readingId, int card, int position, int reversed,
                                      int extra);
    static QString SqlSelectMainCards(int readingId);
    static QString SqlSelectExtraCards(int readingId);

private:
    void CreateMissingTables();
    // Runs a probe; false when it failed because the column is missing.
    bool ProbeColumn(const QString &sql);

    QString m_programFolder;
    QString m_connection;
};
