/*
 * Keeps the deck registry, the table Decks in Cards/Decks.db with one row per deck folder, on a
 * connection that AADecks opens on first use and the destructor closes. EnsureDeckRegistry builds
 * the table on a first start and walks the Cards tree through ScanDeckFolders, which hands each
 * folder to RegisterDeckFolder before descending into it. RegisterDeckFolder reads the deck's name
 * and reversal flag from its .vxk file or from Info.dat and adds or updates the folder's row. The
 * look-ups read all rows and compare folder names in C++ without regard to case. The statement
 * texts come from the static Query methods.
 */
#include "UnitDMDeck.h"

#include "DescriptionFile.h"
#include "StorageDb.h"
#include "VtxDeckIO.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Plain folders only: hidden folders and links to folders are not entered (a link could
// lead in a circle).
QFileInfoList SubFolders(const QString &folder)
{
    // Siblings come sorted by name without regard to case. Each new row takes the next free place,
    // so this order sets the chooser order of a first scan.
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                      QDir::Name | QDir::IgnoreCase);
}

} // namespace

TFormDMDeck::TFormDMDeck(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

TFormDMDeck::~TFormDMDeck()
{
    // m_connection stays empty when AADecks was never called.
    vxdb::CloseConnection(m_connection);
}

QString TFormDMDeck::CardsFolder() const
{
    // cleanPath folds doubled separators and "." or ".." parts, so every path built from
    // CardsFolder uses one spelling.
    return QDir::cleanPath(vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("Cards")));
}

QString TFormDMDeck::DatabasePath() const
{
    return CardsFolder() + QStringLiteral("/Decks.db");
}

QSqlDatabase TFormDMDeck::AADecks()
{
    // Only the first call creates the Cards folder and opens the connection; later calls reuse the
    // stored connection name.
    if (m_connection.isEmpty()) {
        const QString folder = CardsFolder();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw vtx::VtxError(QStringLiteral("Не удалось создать папку «%1».")
                                    .arg(QDir::toNativeSeparators(folder)));
        m_connection = vxdb::OpenConnection(QStringLiteral("AADecks"), DatabasePath());
    }
    // false: returns the registered connection without opening it again.
    return QSqlDatabase::database(m_connection, false);
}

QString TFormDMDeck::QueryCreateTable()
{
    // No statement in this file writes BG_PATH; GetDeckInfo only reads it.
    return vxdb::Lines({"CREATE TABLE Decks (", "    ID INTEGER PRIMARY KEY AUTOINCREMENT,",
                        "    POS_N INTEGER,", "    DIR_NAME CHAR(100),", "    DECK_NAME CHAR(100),",
                        "    POSSIBLE_TURNED boolean,", "    DECK_INFO CHAR(255),",
                        "    BG_PATH TEXT,", "    DOP_I_1 INTEGER,", "    DOP_S_1 CHAR(255))"});
}

QString TFormDMDeck::QueryGetMaxPOS_N()
{
    // On an empty table max() yields NULL, and RegisterDeckFolder then starts at place 0. With
    // rows at places 0, 1 and 4, the next deck gets 5.
    return QStringLiteral("Select max(POS_N)+1 from Decks");
}

QString TFormDMDeck::QueryAddDeck()
{
    return vxdb::Lines({"Insert into Decks ", "(POS_N, ", "DIR_NAME,", "DECK_NAME,",
                        "POSSIBLE_TURNED)", "Values", "(:POS_N, ", ":DIR_NAME,", ":DECK_NAME,",
                        ":POSSIBLE_TURNED)"});
}

QString TFormDMDeck::QueryUpdateDeck()
{
    // POS_N and DIR_NAME are left alone, so registering a folder again keeps its place in the
    // chooser.
    return vxdb::Lines({"Update Decks ", "Set", "DECK_NAME= :DECK_NAME,",
                        "POSSIBLE_TURNED= :POSSIBLE_TURNED", "Where ID  = :ID"});
}

QString TFormDMDeck::QuerySwep()
{
    // Moves every row at place Old to place New; SwapDeckPositions chains three of these.
    return vxdb::Lines({"Update Decks", "Set Pos_N=:New", "where Pos_N= :Old"});
}

QString TFormDMDeck::QueryDelDeck()
{
    return vxdb::Lines({"Delete from Decks ", "Where ID=:ID"});
}

QString TFormDMDeck::QueryGetFirstDeck()
{
    // FirstDeckFolder walks the decks in chooser order.
    return vxdb::Lines({"Select * from Decks ", "Order by Pos_N"});
}

QString TFormDMDeck::QueryDeckFolders()
{
    // Ordered by ID, so when two rows' folder names differ only in case, the older row is found
    // first.
    return vxdb::Lines({"Select * from Decks ", "Order by ID"});
}

void TFormDMDeck::EnsureDeckRegistry()
{
    // Checked before AADecks, because opening the connection may leave a new empty file behind.
    const bool fileExisted = QFileInfo(DatabasePath()).isFile();
    const QSqlDatabase db = AADecks();
    // A file without the table is what a first start that failed half-way leaves.
    if (fileExisted && db.tables().contains(QStringLiteral("Decks"), Qt::CaseInsensitive))
        return;
    // Creating the table and the whole scan are committed together, only after the scan has
    // returned.
    vxdb::Transaction transaction(db);
    if (!db.tables().contains(QStringLiteral("Decks"), Qt::CaseInsensitive))
        vxdb::Exec(db, QueryCreateTable());
    // The scan starts below Cards: Cards itself is never registered, only the folders within it.
    ScanDeckFolders(CardsFolder());
    transaction.Commit();
}

void TFormDMDeck::ScanDeckFolders(const QString &folder)
{
    for (const QFileInfo &entry : SubFolders(folder)) {
        if (entry.isHidden())
            continue;
        RegisterDeckFolder(entry.filePath());
        // Depth first, parent before children: a deck folder gets a lower place than the decks
        // nested inside it. Folders that are not decks are still searched.
        ScanDeckFolders(entry.filePath());
    }
}

void TFormDMDeck::RegisterDeckFolder(const QString &path)
{
    // Rows are keyed by the bare folder name, so two deck folders of the same name at different
    // depths share one row, and the later one updates it.
    const QString name = vtx::DeckFolderName(path);
    if (!vxdb::IsSafeFolderName(name))
        return;
    const QString deckFile = vtx::ResolvePath(path, name + QStringLiteral(".vxk"));
    const bool hasDeckFile = QFileInfo(deckFile).isFile();
    // A folder counts as a deck only when it holds <name>.vxk or BackL.jpg.
    if (!hasDeckFile && !QFileInfo::exists(vtx::ResolvePath(path, QStringLiteral("BackL.jpg"))))
        return;

    QString deckName;
    bool possibleTurned = true;
    if (hasDeckFile) {
        try {
            vtx::TVtxDeckIO::PeekName(deckFile, deckName, possibleTurned);
        } catch (const vtx::VtxError &) {
            // A damaged deck file is still listed, under its folder name; opening it
            // reports it. The scan goes on.
            deckName.clear();
            possibleTurned = true;
        }
    } else {
        const QString info = vtx::ResolvePath(path, QStringLiteral("Info.dat"));
        deckName = vtx::TDescriptionFile::ReadSectionOfFile(info, QStringLiteral("[DeckName]"));
        // Only "F" switches reversals off; "FALSE" does not.
        const QString flag = vtx::TrimRightBlanks(vtx::TDescriptionFile::ReadSectionOfFile(
                                                      info, QStringLiteral("[POSSIBLE_TURNED]")))
                                 .toUpper();
        // Example: a section "f " is trimmed on the right to "f" and raised to "F", which turns
        // reversals off. A leading blank, as in " F", or any other text, empty included, leaves
        // them on.
        possibleTurned = flag != QLatin1String("F");
    }
    // A deck without a name of its own (or whose file could not be read) is listed under
    // its folder's name rather than as an empty line.
    if (vtx::IsBlank(deckName))
        deckName = name;

    const QSqlDatabase db = AADecks();
    vxdb::Transaction transaction(db);
    // The next place is read inside the transaction, so a new deck goes after every row, including
    // rows added earlier in the same scan. An updated row ignores it.
    const QVariant next = vxdb::Scalar(db, QueryGetMaxPOS_N());
    const int pos = next.isValid() ? next.toInt() : 0;
    // FindDeckId uses the same connection, so it sees rows added earlier in this transaction.
    const int id = FindDeckId(name);
    if (id == -1) {
        vxdb::Exec(db, QueryAddDeck(),
                   {{QStringLiteral("POS_N"), pos},
                    {QStringLiteral("DIR_NAME"), name},
                    {QStringLiteral("DECK_NAME"), deckName},
                    {QStringLiteral("POSSIBLE_TURNED"), possibleTurned}});
    } else {
        vxdb::Exec(db, QueryUpdateDeck(),
                   {{QStringLiteral("DECK_NAME"), deckName},
                    {QStringLiteral("POSSIBLE_TURNED"), possibleTurned},
                    {QStringLiteral("ID"), id}});
    }
    transaction.Commit();
}

int TFormDMDeck::FindDeckId(const QString &folderName)
{
    // Reads every row and compares in C++; the cost grows with the number of decks.
    QSqlQuery query = vxdb::Exec(AADecks(), QueryDeckFolders());
    while (query.next()) {
        if (query.value(QStringLiteral("DIR_NAME"))
                .toString()
                .compare(folderName, Qt::CaseInsensitive) == 0)
            return query.value(QStringLiteral("ID")).toInt();
    }
    return -1;
}

TInfoDeck TFormDMDeck::GetDeckInfo(const QString &path)
{
    TInfoDeck info;
    // Both sides are raised with QString::toUpper, which handles Cyrillic as well as Latin
    // letters.
    const QString dir = vtx::DeckFolderName(path).toUpper();
    QSqlQuery query = vxdb::Exec(AADecks(), QueryDeckFolders());
    while (query.next()) {
        const QString dirName = query.value(QStringLiteral("DIR_NAME")).toString();
        if (dirName.toUpper() != dir)
            continue;
        // A name that is not one plain folder name cannot be opened safely: no entry.
        if (!vxdb::IsSafeFolderName(dirName))
            return info;
        info.DirName = dirName;
        info.DeckName = query.value(QStringLiteral("DECK_NAME")).toString();
        info.BackgroundPath = query.value(QStringLiteral("BG_PATH")).toString();
        info.PossibleTurned = query.value(QStringLiteral("POSSIBLE_TURNED")).toBool();
        const QString cards = CardsFolder();
        const QString deckFile =
            vtx::ResolvePath(cards, dirName + QLatin1Char('\\') + dirName + QStringLiteral(".vxk"));
        if (QFileInfo(deckFile).isFile()) {
            int arcanaCount = 0;
            bool hasBackground = false;
            // IsDeckFile is whatever PeekInfo reports; the count and the background flag come from
            // the same call.
            info.IsDeckFile =
                vtx::TVtxDeckIO::PeekInfo(deckFile, nullptr, arcanaCount, hasBackground);
            info.CardCount = arcanaCount;
            info.HasBackground = hasBackground;
            info.OpenPath = deckFile;
        } else {
            // Without a deck file, the deck is opened through its DeckState.dat and the count is
            // fixed at 78.
            info.OpenPath = vtx::ResolvePath(cards, dirName + QStringLiteral("\\DeckState.dat"));
            info.IsDeckFile = false;
            info.CardCount = 78;
        }
        info.NotFound = false;
        return info;
    }
    return info;
}

QString TFormDMDeck::FirstDeckFolder()
{
    QString result = QStringLiteral("NoDeck");
    const QString cards = CardsFolder();
    QSqlQuery query = vxdb::Exec(AADecks(), QueryGetFirstDeck());
    while (query.next()) {
        const QString dirName = query.value(QStringLiteral("DIR_NAME")).toString();
        if (!vxdb::IsSafeFolderName(dirName))
            continue;
        // The path is kept even when the folder is missing, so when no folder exists, the last
        // safe name tried is returned.
        result = vtx::ResolvePath(cards, dirName);
        if (QFileInfo(result).isDir())
            break;
    }
    return result;
}

void TFormDMDeck::DeleteDeck(int id)
{
    // RegisterDeckFolder does not reuse the freed place; it always takes the highest place plus
    // one.
    vxdb::Exec(AADecks(), QueryDelDeck(), {{QStringLiteral("ID"), id}});
}

void TFormDMDeck::SwapDeckPositions(int a, int b)
{
    // −10 is a place no row uses; the three updates stand or fall together, so no row is
    // ever left there.
    const QSqlDatabase db = AADecks();
    vxdb::Transaction transaction(db);
    // Example a = 2, b = 5: the row at 2 moves to −10, the row at 5 moves to 2, then the row at
    // −10 moves to 5. With a == b, every row ends where it started.
    const int steps[3][2] = {{-10, a}, {a, b}, {b, -10}};
    for (const auto &step : steps)
        vxdb::Exec(db, QuerySwep(),
                   {{QStringLiteral("New"), step[0]}, {QStringLiteral("Old"), step[1]}});
    transaction.Commit();
}
