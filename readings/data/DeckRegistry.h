#pragma once
// The deck registry Database ("Cards/Decks.db"): one row per installed deck folder, with the
// deck's name, its place in the chooser and its settings.

#include "vtxUtils.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// A registry entry of a deck, with the path and flag by which to open it.
struct DeckInfo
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

// One row of the deck list.
struct DeckRow
{
    int Id = -1;
    int PosN = 0;
    QString DirName;
    QString DeckName;
    bool PossibleTurned = false;
    QString BgPath;
};

class DeckRegistry
{
public:
    explicit DeckRegistry(const QString &programFolder = vtx::DataFolder());
    ~DeckRegistry();
    DeckRegistry(const DeckRegistry &) = delete;
    DeckRegistry &operator=(const DeckRegistry &) = delete;

    // The connection, opened on first use. Throws vtx::VtxError naming the file when it
    // cannot be opened.
    QSqlDatabase Database();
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
    DeckInfo GetDeckInfo(const QString &path);
    // The folder of the first registered deck that exists; otherwise the last one tried,
    // or "NoDeck" for an empty registry.
    QString FirstDeckFolder();
    // −1 when no row has that folder name (compared without regard to case).
    int FindDeckId(const QString &folderName);
    void DeleteDeck(int id);
    // Exchanges the list places a and b.
    void SwapDeckPositions(int a, int b);
    // Takes the row off the list, the decks below it moving up one place, in one
    // transaction.
    void RemoveDeckRow(int id);
    // Registers the deck folders (names below Cards, as given or in another case) in one
    // transaction and returns their names as they exist on disk. Throws vtx::VtxError, and
    // registers none, when one of them cannot be registered.
    QStringList RegisterDeckFolders(const QStringList &folders);

    // The rows of the deck list in list order ("Order By POS_N").
    std::vector<DeckRow> ReadDeckList();
    // The row with that ID; Id is −1 when there is none.
    DeckRow ReadDeckRow(int id);
    // "Редактировать данные о колоде": the name, the reversal flag and the background path
    // (stored only when that file exists, else cleared).
    void UpdateDeckParams(int id, const QString &deckName, bool possibleTurned,
                          const QString &backgroundPath);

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
    static QString QueryDeckList();
    static QString QueryDeckById();
    static QString QueryUpdateDeckParams();

private:
    // RegisterDeckFolder with the rows' IDs by case-folded folder name at hand (kept up to
    // date), so that registering many folders reads the table once; null looks each up.
    void RegisterFolder(const QString &path, QHash<QString, int> *ids);

    QString m_programFolder;
    QString m_connection;
};
