/*
 * Keeps the deck registry table in "Cards/Decks.db" and the rows for the deck folders installed
 * below Cards. The connection opens on first use, and EnsureDeckRegistry creates the table and
 * fills it by scanning folders when the file or the table is missing. RegisterFolder reads a
 * deck's name and reversal flag from its .vxk file or its Info.dat, then adds a row at the end of
 * the list or updates the row that already has that folder name. Folder names are always matched
 * in the program, without regard to case. List places (POS_N) are exchanged through the spare
 * value −10, and a removed row is first moved to the end so the rows below it move up.
 * RegisterFolder, SwapDeckPositions and RemoveDeckRow each open a vxdb::Transaction of their own,
 * even when a caller already holds one.
 */
#include "DeckRegistry.h"

#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "SqlSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Plain folders only: hidden folders and links to folders are not entered (a link could
// lead in a circle).
QFileInfoList SubFolders(const QString &folder)
{
    // Sorted by name without regard to case, so a first scan gives decks list places in
    // alphabetical order within each folder.
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                      QDir::Name | QDir::IgnoreCase);
}

// Columns are read by name, so any "Select *" column order works; a missing column comes back as
// 0, empty or false.
DeckRow RowOf(const QSqlQuery &query)
{
    DeckRow row;
    row.Id = query.value(QStringLiteral("ID")).toInt();
    row.PosN = query.value(QStringLiteral("POS_N")).toInt();
    row.DirName = query.value(QStringLiteral("DIR_NAME")).toString();
    row.DeckName = query.value(QStringLiteral("DECK_NAME")).toString();
    row.PossibleTurned = query.value(QStringLiteral("POSSIBLE_TURNED")).toBool();
    row.BgPath = query.value(QStringLiteral("BG_PATH")).toString();
    return row;
}

} // namespace

DeckRegistry::DeckRegistry(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

DeckRegistry::~DeckRegistry()
{
    vxdb::CloseConnection(m_connection);
}

QString DeckRegistry::CardsFolder() const
{
    return QDir::cleanPath(vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("Cards")));
}

QString DeckRegistry::DatabasePath() const
{
    return CardsFolder() + QStringLiteral("/Decks.db");
}

QSqlDatabase DeckRegistry::Database()
{
    // The connection name is remembered after the first open, and later calls only look it up. The
    // Cards folder is made first so the database file has a folder to be created in.
    if (m_connection.isEmpty()) {
        const QString folder = CardsFolder();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw vtx::VtxError(QStringLiteral("Не удалось создать папку «%1».")
                                    .arg(QDir::toNativeSeparators(folder)));
        m_connection = vxdb::OpenConnection(QStringLiteral("AADecks"), DatabasePath());
    }
    return QSqlDatabase::database(m_connection, false);
}

QString DeckRegistry::QueryCreateTable()
{
    return vxdb::Lines({"CREATE TABLE Decks (", "    ID INTEGER PRIMARY KEY AUTOINCREMENT,",
                        "    POS_N INTEGER,", "    DIR_NAME CHAR(100),", "    DECK_NAME CHAR(100),",
                        "    POSSIBLE_TURNED boolean,", "    DECK_INFO CHAR(255),",
                        "    BG_PATH TEXT,", "    DOP_I_1 INTEGER,", "    DOP_S_1 CHAR(255))"});
}

QString DeckRegistry::QueryGetMaxPOS_N()
{
    // For positions 0, 1 and 2 this gives 3. An empty table gives NULL, which RegisterFolder turns
    // into position 0.
    return QStringLiteral("Select max(POS_N)+1 from Decks");
}

QString DeckRegistry::QueryAddDeck()
{
    return vxdb::Lines({"Insert into Decks ", "(POS_N, ", "DIR_NAME,", "DECK_NAME,",
                        "POSSIBLE_TURNED)", "Values", "(:POS_N, ", ":DIR_NAME,", ":DECK_NAME,",
                        ":POSSIBLE_TURNED)"});
}

QString DeckRegistry::QueryUpdateDeck()
{
    return vxdb::Lines({"Update Decks ", "Set", "DECK_NAME= :DECK_NAME,",
                        "POSSIBLE_TURNED= :POSSIBLE_TURNED", "Where ID  = :ID"});
}

QString DeckRegistry::QuerySwep()
{
    // Moves every row at place Old to place New; SwapDeckPositions runs it three times.
    return vxdb::Lines({"Update Decks", "Set Pos_N=:New", "where Pos_N= :Old"});
}

QString DeckRegistry::QueryDelDeck()
{
    return vxdb::Lines({"Delete from Decks ", "Where ID=:ID"});
}

QString DeckRegistry::QueryGetFirstDeck()
{
    return vxdb::Lines({"Select * from Decks ", "Order by Pos_N"});
}

QString DeckRegistry::QueryDeckFolders()
{
    return vxdb::Lines({"Select * from Decks ", "Order by ID"});
}

void DeckRegistry::EnsureDeckRegistry()
{
    // Must be read before Database(), because opening the connection creates the file.
    const bool fileExisted = QFileInfo(DatabasePath()).isFile();
    const QSqlDatabase db = Database();
    // A file without the table is what a first start that failed half-way leaves.
    if (fileExisted && db.tables().contains(QStringLiteral("Decks"), Qt::CaseInsensitive))
        return;
    // Creating the table and the scan are committed together.
    vxdb::Transaction transaction(db);
    if (!db.tables().contains(QStringLiteral("Decks"), Qt::CaseInsensitive))
        vxdb::Exec(db, QueryCreateTable());
    ScanDeckFolders(CardsFolder());
    transaction.Commit();
}

void DeckRegistry::ScanDeckFolders(const QString &folder)
{
    // Every plain subfolder at every depth is offered for registration; RegisterFolder itself
    // skips those that hold no deck.
    for (const QFileInfo &entry : SubFolders(folder)) {
        if (entry.isHidden())
            continue;
        RegisterDeckFolder(entry.filePath());
        ScanDeckFolders(entry.filePath());
    }
}

void DeckRegistry::RegisterDeckFolder(const QString &path)
{
    RegisterFolder(path, nullptr);
}

void DeckRegistry::RegisterFolder(const QString &path, QHash<QString, int> *ids)
{
    const QString name = vtx::DeckFolderName(path);
    // A name that is not one plain folder name is never registered.
    if (!vxdb::IsSafeFolderName(name))
        return;
    const QString deckFile = vtx::ResolvePath(path, name + QStringLiteral(".vxk"));
    const bool hasDeckFile = QFileInfo(deckFile).isFile();
    // A folder counts as a deck only when it holds "<name>.vxk" or "BackL.jpg"; any other folder
    // is skipped without a row.
    if (!hasDeckFile && !QFileInfo::exists(vtx::ResolvePath(path, QStringLiteral("BackL.jpg"))))
        return;

    QString deckName;
    bool possibleTurned = true;
    if (hasDeckFile) {
        try {
            // PeekName fills deckName and possibleTurned from the deck file's header.
            vtx::DeckContainer::PeekName(deckFile, deckName, possibleTurned);
        } catch (const vtx::VtxError &) {
            // A damaged deck file is still listed, under its folder name; opening it
            // reports it. The scan goes on.
            deckName.clear();
            possibleTurned = true;
        }
    } else {
        const QString info = vtx::ResolvePath(path, QStringLiteral("Info.dat"));
        deckName = vtx::CapName(
            vtx::DescriptionFile::ReadSectionOfFile(info, QStringLiteral("[DeckName]")));
        // Only "F" switches reversals off; "FALSE" does not.
        const QString flag = vtx::TrimRightBlanks(vtx::DescriptionFile::ReadSectionOfFile(
                                                      info, QStringLiteral("[POSSIBLE_TURNED]")))
                                 .toUpper();
        // Examples: "f " is trimmed and raised to "F", so reversals are off; "FALSE" or an empty
        // section leaves them on.
        possibleTurned = flag != QLatin1String("F");
    }
    // A deck without a name of its own (or whose file could not be read) is listed under
    // its folder's name rather than as an empty line.
    if (vtx::IsBlank(deckName))
        deckName = name;

    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    // The next free place is worked out before the look-up. It is used only for a new row, so an
    // existing deck keeps its place.
    const QVariant next = vxdb::Scalar(db, QueryGetMaxPOS_N());
    const int pos = next.isValid() ? next.toInt() : 0;
    // With the map, the case-folded name gives the ID and −1 when the name is absent. Without the
    // map, FindDeckId reads the table.
    const int id = ids ? ids->value(name.toCaseFolded(), -1) : FindDeckId(name);
    if (id == -1) {
        const QSqlQuery added = vxdb::Exec(db, QueryAddDeck(),
                                           {{QStringLiteral("POS_N"), pos},
                                            {QStringLiteral("DIR_NAME"), name},
                                            {QStringLiteral("DECK_NAME"), deckName},
                                            {QStringLiteral("POSSIBLE_TURNED"), possibleTurned}});
        // The new ID goes into the map, so a second folder of the same name in one batch updates
        // this row instead of adding another.
        if (ids)
            ids->insert(name.toCaseFolded(), added.lastInsertId().toInt());
    } else {
        // Only the name and the flag change; the list place and the background path stay as they
        // were.
        vxdb::Exec(db, QueryUpdateDeck(),
                   {{QStringLiteral("DECK_NAME"), deckName},
                    {QStringLiteral("POSSIBLE_TURNED"), possibleTurned},
                    {QStringLiteral("ID"), id}});
    }
    transaction.Commit();
}

int DeckRegistry::FindDeckId(const QString &folderName)
{
    // Rows are read in ID order, so among rows that share a folder name the one with the lowest ID
    // is found.
    QSqlQuery query = vxdb::Exec(Database(), QueryDeckFolders());
    while (query.next()) {
        if (query.value(QStringLiteral("DIR_NAME"))
                .toString()
                .compare(folderName, Qt::CaseInsensitive) == 0)
            return query.value(QStringLiteral("ID")).toInt();
    }
    return -1;
}

DeckInfo DeckRegistry::GetDeckInfo(const QString &path)
{
    DeckInfo info;
    // Both sides are raised to upper case in the program. The first row in ID order with that name
    // decides the result.
    const QString dir = vtx::DeckFolderName(path).toUpper();
    QSqlQuery query = vxdb::Exec(Database(), QueryDeckFolders());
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
            // IsDeckFile is whatever PeekInfo returns; the card count and background flag come
            // from the file.
            info.IsDeckFile =
                vtx::DeckContainer::PeekInfo(deckFile, nullptr, arcanaCount, hasBackground);
            info.CardCount = arcanaCount;
            info.HasBackground = hasBackground;
            info.OpenPath = deckFile;
        } else {
            info.OpenPath = vtx::ResolvePath(cards, dirName + QStringLiteral("\\DeckState.dat"));
            info.IsDeckFile = false;
            // A folder deck is opened through its state file and reports a fixed 78 cards without
            // reading the folder.
            info.CardCount = 78;
        }
        info.NotFound = false;
        return info;
    }
    return info;
}

QString DeckRegistry::FirstDeckFolder()
{
    QString result = QStringLiteral("NoDeck");
    const QString cards = CardsFolder();
    QSqlQuery query = vxdb::Exec(Database(), QueryGetFirstDeck());
    while (query.next()) {
        const QString dirName = query.value(QStringLiteral("DIR_NAME")).toString();
        // Rows are read in list order; unsafe names are skipped and do not become the result.
        if (!vxdb::IsSafeFolderName(dirName))
            continue;
        result = vtx::ResolvePath(cards, dirName);
        // The first existing folder ends the walk. Otherwise result keeps the path of the last
        // safe row tried, even though that folder does not exist.
        if (QFileInfo(result).isDir())
            break;
    }
    return result;
}

void DeckRegistry::DeleteDeck(int id)
{
    vxdb::Exec(Database(), QueryDelDeck(), {{QStringLiteral("ID"), id}});
}

void DeckRegistry::SwapDeckPositions(int a, int b)
{
    // −10 is a place no row uses; the three updates stand or fall together, so no row is
    // ever left there.
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    // For a=2, b=5: the row at 2 goes to −10, the row at 5 goes to 2, and then the row at −10 goes
    // to 5. Rows sharing a place move together; a==b leaves everything as it was.
    const int steps[3][2] = {{-10, a}, {a, b}, {b, -10}};
    for (const auto &step : steps)
        vxdb::Exec(db, QuerySwep(),
                   {{QStringLiteral("New"), step[0]}, {QStringLiteral("Old"), step[1]}});
    transaction.Commit();
}

QString DeckRegistry::QueryDeckList()
{
    return vxdb::Lines({"Select * from Decks", "Order By POS_N"});
}

QString DeckRegistry::QueryDeckById()
{
    return vxdb::Lines({"Select * from Decks", "Where ID=:ID"});
}

QString DeckRegistry::QueryUpdateDeckParams()
{
    return vxdb::Lines({"Update Decks", "Set", "DECK_NAME= :DECK_NAME,",
                        "POSSIBLE_TURNED= :POSSIBLE_TURNED,", "BG_PATH= :BG_PATH",
                        "Where ID  = :ID"});
}

std::vector<DeckRow> DeckRegistry::ReadDeckList()
{
    std::vector<DeckRow> rows;
    QSqlQuery query = vxdb::Exec(Database(), QueryDeckList());
    while (query.next())
        rows.push_back(RowOf(query));
    return rows;
}

DeckRow DeckRegistry::ReadDeckRow(int id)
{
    QSqlQuery query = vxdb::Exec(Database(), QueryDeckById(), {{QStringLiteral("ID"), id}});
    return query.next() ? RowOf(query) : DeckRow{};
}

void DeckRegistry::UpdateDeckParams(int id, const QString &deckName, bool possibleTurned,
                                    const QString &backgroundPath)
{
    const QString stored = QFileInfo(backgroundPath).isFile() ? backgroundPath : QString();
    vxdb::Exec(Database(), QueryUpdateDeckParams(),
               {{QStringLiteral("DECK_NAME"), deckName},
                {QStringLiteral("POSSIBLE_TURNED"), possibleTurned},
                {QStringLiteral("BG_PATH"), stored},
                {QStringLiteral("ID"), id}});
}

void DeckRegistry::RemoveDeckRow(int id)
{
    vxdb::Transaction transaction(Database());
    // To the end of the list first, so that every deck below moves up one place.
    const std::vector<DeckRow> rows = ReadDeckList();
    size_t at = 0;
    while (at < rows.size() && rows[at].Id != id)
        ++at;
    // Positions 0,1,2,3 with the row at 1: swaps (1,2) then (2,3) carry it to 3 while the others
    // move up one. Gaps in the numbering are kept because the snapshot's own values are swapped.
    for (size_t k = at; k + 1 < rows.size(); ++k)
        SwapDeckPositions(rows[k].PosN, rows[k + 1].PosN);
    // An ID that is not in the list gets no swaps, and the delete matches no row.
    DeleteDeck(id);
    transaction.Commit();
}

QStringList DeckRegistry::RegisterDeckFolders(const QStringList &folders)
{
    const QString cards = CardsFolder();
    vxdb::Transaction transaction(Database());
    QHash<QString, int> ids;
    {
        // The map is built once from the table, so the batch does not read the table again for
        // each folder.
        QSqlQuery query = vxdb::Exec(Database(), QueryDeckFolders());
        while (query.next()) {
            const QString key = query.value(QStringLiteral("DIR_NAME")).toString().toCaseFolded();
            // The first row of a name is the one FindDeckId finds.
            if (!ids.contains(key))
                ids.insert(key, query.value(QStringLiteral("ID")).toInt());
        }
    }
    QStringList registered;
    for (const QString &given : folders) {
        // The name as it exists under "Cards" (an older folder may differ in case).
        const QString folder = QFileInfo(vtx::ResolvePath(cards, given)).fileName();
        RegisterFolder(cards + '/' + folder, &ids);
        // RegisterFolder returns without a row for a folder with no deck or with an unsafe name.
        // This check turns that into an error, so the uncommitted transaction registers none of
        // the batch.
        if (!ids.contains(folder.toCaseFolded()))
            throw vtx::VtxError(QStringLiteral("Колода %1 не зарегистрирована").arg(folder));
        registered << folder;
    }
    transaction.Commit();
    return registered;
}
