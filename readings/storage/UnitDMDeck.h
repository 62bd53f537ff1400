#pragma once
// The deck registry AADecks ("Cards/Decks.db"): one row per installed deck folder, with the
// deck's name, its place in the chooser and its settings.

#include "vtxUtils.h"

#include <QSqlDatabase>
#include <QString>

// A registry entry of a deck, with the path and flag by which to open it.
struct TInfoDeck
{
    QString DirName;
    QString DeckName;
    QString BackgroundPath;
    bool PossibleTurned = false;
    bool NotFound = true; // no row matched; the other fields are then not set
    bool IsDeckFile = false;
    bool HasBackground = false;
    QString OpenPath;
    int CardCount = 0;
};

class TFormDMDeck
{
public:
    explicit TFormDMDeck(const QString &programFolder = vtx::DataFolder());
    ~TFormDMDeck();
    TFormDMDeck(const TFormDMDeck &) = delete;
    TFormDMDeck &operator=(const TFormDMDeck &) = delete;

    // The connection, opened on first use. Throws vtx::VtxError naming the file when it
    // cannot be opened.
    QSqlDatabase AADecks();
    // Program folder + Cards, as it exists on disk.
    QString CardsFolder() const;
    QString DatabasePath() const;

    // Creates the table and registers every deck below Cards unless the registry exists.
    void EnsureDeckRegistry();
    // Registers every deck folder below folder, recursively.
    void ScanDeckFolders(const QString &folder);
    // Adds the folder's row, or updates its name and flag, when the folder holds a deck.
    void RegisterDeckFolder(const QString &path);
    // The entry of the deck whose folder name is that of path (a folder, a deck file or a
    // state file).
    TInfoDeck GetDeckInfo(const QString &path);
    // The folder of the first registered deck that exists; otherwise the last one tried,
    // or "NoDeck" for an empty registry.
    QString FirstDeckFolder();
    // −1 when no row has that folder name (compared without regard to case).
    int FindDeckId(const QString &folderName);
    void DeleteDeck(int id);
    // Exchanges the list places a and b.
    void SwapDeckPositions(int a, int b);

    // The statements.
    static QString QueryCreateTable();
    static QString QueryGetMaxPOS_N();
    static QString QueryAddDeck();
    static QString QueryUpdateDeck();
    static QString QuerySwep();
    static QString QueryDelDeck();
    static QString QueryGetFirstDeck();
    // The folder-name look-ups compare in the program, not in SQL: SQLite's Upper() knows
    // only Latin letters, and deck folders are often named in Cyrillic.
    static QString QueryDeckFolders();

private:
    QString m_programFolder;
    QString m_connection;
};
