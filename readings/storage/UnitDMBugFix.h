#pragma once
// The readings database AADB ("DB/Readings.db"): saved readings, their cards and the clients,
// with the start-up upgrades that widen older tables and the one-time repair of the card
// numbers 8 and 11.

#include "vtxUtils.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class TFormDMBugFix
{
public:
    explicit TFormDMBugFix(const QString &programFolder = vtx::DataFolder());
    ~TFormDMBugFix();
    TFormDMBugFix(const TFormDMBugFix &) = delete;
    TFormDMBugFix &operator=(const TFormDMBugFix &) = delete;

    // Opens AADB; creates the folder, the file and the three tables when they are missing.
    // Throws vtx::VtxError with the file's name when the database cannot be opened.
    void Open();
    bool IsOpen() const { return !m_connection.isEmpty(); }
    // The open connection (opens it first when needed).
    QSqlDatabase AADB();
    QString DatabasePath() const;

    // Start-up upgrades, in this order, before anything else reads the tables.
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
