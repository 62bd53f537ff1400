/*
 * Keeps the register of spread files in Arranging.db inside the program's Arranging folder. It
 * holds one table of spreads (file name relative to that folder, shown name, group and position)
 * and one of groups. Database opens the connection lazily and creates the folder if needed.
 * EnsureRegistry builds the tables, two starting groups and the entries of a recursive scan when
 * they are not there. RefreshRegistry later brings the spread table in line with the files on
 * disk, adding new ones and forgetting entries whose files are gone. Shown names are read from the
 * spread files themselves, according to their detected format, and refresh progress goes through
 * the optional On…Progress callbacks.
 */
#include "SpreadRegistry.h"

#include "Spread.h"
#include "SpreadText.h"
#include "SqlSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSqlQuery>

namespace {

// POS_N orders rows within the list, and GROUP_ID is matched with Groups.ID in QuerySpreadList.
// FILE_NAME holds the name relative to the Arranging folder, with backslashes.
const char *const kCreateArranging = "CREATE TABLE Arranging (\n"
                                     "    ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "    POS_N INTEGER,\n"
                                     "    GROUP_ID INTEGER,\n"
                                     "    FILE_NAME CHAR(255),\n"
                                     "    ARR_NAME CHAR(100),\n"
                                     "    BG_PATH TEXT,\n"
                                     "    DOP_I_1 INTEGER,\n"
                                     "    DOP_S_1 CHAR(255))";
const char *const kCreateGroups = "CREATE TABLE Groups (\n"
                                  "    ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                  "    POS_N INTEGER,\n"
                                  "    GROUP_NAME CHAR(100),\n"
                                  "    DOP_I_1 INTEGER,\n"
                                  "    DOP_S_1 CHAR(255))";

// Columns not named here, such as BG_PATH and the DOP_ columns, are left NULL.
const char *const kAddSpread = "Insert into Arranging (POS_N, GROUP_ID, FILE_NAME, ARR_NAME)\n"
                               "Values (:POS_N, :GROUP_ID, :FILE_NAME, :ARR_NAME)";
const char *const kFindSpread = "Select id from Arranging where FILE_NAME= :FILE_NAME";
const char *const kRenameSpread = "Update Arranging Set ARR_NAME= :ARR_NAME Where ID = :ID";
// Moves every row at position Old to position New; SwapSpreadPositions chains three of these.
const char *const kSwapPositions = "Update Arranging Set Pos_N=:New where Pos_N= :Old";
const char *const kDeleteSpread = "Delete from Arranging Where ID=:ID";
const char *const kAllSpreads = "Select * from Arranging Order by Pos_N";
const char *const kAddGroup = "Insert into Groups (POS_N, GROUP_NAME) Values (:POS_N, :GROUP_NAME)";
const char *const kFindGroup = "Select id from Groups where GROUP_NAME= :GROUP_NAME";
const char *const kSpreadsOfGroup = "Select id from Arranging where GROUP_ID= :GROUP_ID";
const char *const kDeleteGroup = "Delete from Groups Where ID=:ID";
const char *const kRenameGroup = "Update Groups Set GROUP_NAME=:GROUP_NAME Where ID=:ID";
const char *const kMoveSpread = "Update Arranging Set GROUP_ID= :GROUP_ID Where ID = :ID";
// Deletes every row whose FILE_NAME equals the given stored text exactly.
const char *const kForgetFile = "Delete from Arranging Where FILE_NAME = :FILE_NAME";

// Matched as a substring, not as a suffix, so "a.vxa.bak" passes this test. IsSpreadFile then
// checks the file's contents.
const char *const kSpreadExtension = ".vxa";

QString Sql(const char *text)
{
    return QString::fromUtf8(text);
}

// Entries the scans descend into: plain folders. Hidden folders and links to folders are
// left alone, as folders with further attributes are; a link could also lead in a circle.
bool IsPlainFolder(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink() && !info.isHidden();
}

// Hidden and system entries are listed too, sorted by name without regard to case, so scans and
// lists follow that order. IsPlainFolder later keeps hidden folders out, but hidden files still
// take part.
QFileInfoList FolderEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                          QDir::System,
                                      QDir::Name | QDir::IgnoreCase);
}

} // namespace

// Nothing is opened here; the first call to Database opens the connection.
SpreadRegistry::SpreadRegistry(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

SpreadRegistry::~SpreadRegistry()
{
    // Closes the connection that m_connection names.
    vxdb::CloseConnection(m_connection);
}

// cleanPath leaves forward slashes and no trailing separator; RelativeName depends on this when it
// compares prefixes.
QString SpreadRegistry::ArrangingFolder() const
{
    return QDir::cleanPath(vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("Arranging")));
}

QString SpreadRegistry::DatabasePath() const
{
    return ArrangingFolder() + QStringLiteral("/Arranging.db");
}

// The connection opens on first use. Later calls return the same named connection; the false
// argument asks Qt not to open it again.
QSqlDatabase SpreadRegistry::Database()
{
    if (m_connection.isEmpty()) {
        const QString folder = ArrangingFolder();
        // The folder is created when missing. If that fails, it throws with the folder in native
        // separators.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw vtx::VtxError(QStringLiteral("Не удалось создать папку «%1».")
                                    .arg(QDir::toNativeSeparators(folder)));
        m_connection = vxdb::OpenConnection(QStringLiteral("AAArranging"), DatabasePath());
    }
    return QSqlDatabase::database(m_connection, false);
}

// Does nothing when no callback is set; the same holds for SetLoadProgress.
void SpreadRegistry::ShowLoadProgress(const QString &caption)
{
    if (OnShowLoadProgress)
        OnShowLoadProgress(caption);
}

void SpreadRegistry::SetLoadProgress(int percent)
{
    if (OnSetLoadProgress)
        OnSetLoadProgress(percent);
}

// Table names are compared without regard to case, and each missing table is created on its own.
void SpreadRegistry::CreateMissingTables()
{
    const QSqlDatabase db = Database();
    const QStringList tables = db.tables();
    if (!tables.contains(QStringLiteral("Arranging"), Qt::CaseInsensitive))
        vxdb::Exec(db, Sql(kCreateArranging));
    if (!tables.contains(QStringLiteral("Groups"), Qt::CaseInsensitive))
        vxdb::Exec(db, Sql(kCreateGroups));
}

// The file's presence is checked before Database opens the connection. The build that follows is
// safe to repeat: AddGroup returns a group that already exists, and RegisterSpread only renames an
// entry it finds again.
void SpreadRegistry::EnsureRegistry()
{
    const bool fileExisted = QFileInfo(DatabasePath()).isFile();
    const QSqlDatabase db = Database();
    const QStringList tables = db.tables();
    // A file without its tables is what a first start that failed half-way leaves; it is
    // built again rather than taken for a registry.
    if (fileExisted && tables.contains(QStringLiteral("Arranging"), Qt::CaseInsensitive) &&
        tables.contains(QStringLiteral("Groups"), Qt::CaseInsensitive))
        return;
    vxdb::Transaction transaction(db);
    CreateMissingTables();
    AddGroup(QStringLiteral("Новые"));
    AddGroup(QStringLiteral("Избранное"));
    ScanFolder(ArrangingFolder());
    transaction.Commit();
}

// With root "C:/P/Arranging", the path "C:/P/Arranging/Sub/x.vxa" gives "Sub\x.vxa", or
// "SUB\X.VXA" when upper-cased. The root itself gives an empty name, not nullopt.
// "C:/P/ArrangingX/y" gives nullopt because the character after the root is not '/'.
std::optional<QString> SpreadRegistry::RelativeName(const QString &path, bool upperCase) const
{
    const QString root = ArrangingFolder();
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rel;
    if (clean.compare(root, Qt::CaseInsensitive) == 0) {
        rel.clear();
    } else if (clean.size() > root.size() + 1 &&
               clean.left(root.size()).compare(root, Qt::CaseInsensitive) == 0 &&
               clean.at(root.size()) == QLatin1Char('/')) {
        rel = clean.mid(root.size() + 1);
    } else {
        return std::nullopt;
    }
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return upperCase ? rel.toUpper() : rel;
}

// Callers take an empty result to mean the stored name cannot be turned into a path below the
// Arranging folder.
QString SpreadRegistry::PathOfEntry(const QString &fileName) const
{
    return vxdb::ResolveInside(ArrangingFolder(), fileName);
}

// Positions 0, 1 and 4 give 5. On an empty table max is NULL, and an invalid result gives 0. The
// table name is joined into the SQL text, so only the literal names "Groups" and "Arranging" are
// passed.
int SpreadRegistry::NextPosition(const QString &table)
{
    const QVariant next =
        vxdb::Scalar(Database(), QStringLiteral("Select max(POS_N)+1 from ") + table);
    return next.isValid() ? next.toInt() : 0;
}

int SpreadRegistry::FindGroupId(const QString &name)
{
    // GroupForFile of a spread lying directly in the Arranging folder asks for the empty name and
    // ends up here.
    if (name.isEmpty())
        return kGroupFavourite;
    const QVariant id =
        vxdb::Scalar(Database(), Sql(kFindGroup), {{QStringLiteral("GROUP_NAME"), name}});
    // When names repeat, the first row found gives the ID; an unknown name gives -1.
    return id.isValid() ? id.toInt() : -1;
}

// An existing name returns its ID without inserting. Otherwise the group goes in at the next
// position, and its ID is read back by name.
int SpreadRegistry::AddGroup(const QString &name)
{
    int id = FindGroupId(name);
    if (id != -1)
        return id;
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    vxdb::Exec(db, Sql(kAddGroup),
               {{QStringLiteral("POS_N"), NextPosition(QStringLiteral("Groups"))},
                {QStringLiteral("GROUP_NAME"), name}});
    id = FindGroupId(name);
    transaction.Commit();
    return id;
}

// Only the group row is removed. Spreads still carrying its ID drop out of QuerySpreadList, whose
// join keeps only rows that have a group.
void SpreadRegistry::DeleteGroup(int id)
{
    vxdb::Exec(Database(), Sql(kDeleteGroup), {{QStringLiteral("ID"), id}});
}

void SpreadRegistry::RenameGroup(int id, const QString &name)
{
    vxdb::Exec(Database(), Sql(kRenameGroup),
               {{QStringLiteral("GROUP_NAME"), name}, {QStringLiteral("ID"), id}});
}

// True when no spread row carries this GROUP_ID.
bool SpreadRegistry::GroupIsEmpty(int id)
{
    QSqlQuery query =
        vxdb::Exec(Database(), Sql(kSpreadsOfGroup), {{QStringLiteral("GROUP_ID"), id}});
    return !query.next();
}

void SpreadRegistry::MoveSpreadToGroup(int spreadId, int groupId)
{
    vxdb::Exec(Database(), Sql(kMoveSpread),
               {{QStringLiteral("GROUP_ID"), groupId}, {QStringLiteral("ID"), spreadId}});
}

int SpreadRegistry::FindSpreadId(const QString &relativeName)
{
    const QVariant id =
        vxdb::Scalar(Database(), Sql(kFindSpread), {{QStringLiteral("FILE_NAME"), relativeName}});
    return id.isValid() ? id.toInt() : -1;
}

void SpreadRegistry::SwapSpreadPositions(int a, int b)
{
    // −10 is a place no row uses; the three updates stand or fall together, so no row is
    // ever left there.
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    // For a=3 and b=5: the row at 3 goes to -10, the row at 5 goes to 3, and the row at -10 goes
    // to 5.
    const int steps[3][2] = {{-10, a}, {a, b}, {b, -10}};
    for (const auto &step : steps)
        vxdb::Exec(db, Sql(kSwapPositions),
                   {{QStringLiteral("New"), step[0]}, {QStringLiteral("Old"), step[1]}});
    transaction.Commit();
}

void SpreadRegistry::DeleteSpread(int id)
{
    vxdb::Exec(Database(), Sql(kDeleteSpread), {{QStringLiteral("ID"), id}});
}

// The group is named after the file's folder relative to the Arranging folder, keeping its case,
// and is created when missing. It gives -1 when that folder is not a directory or lies outside the
// Arranging folder.
int SpreadRegistry::GroupForFile(const QString &path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return -1;
    const std::optional<QString> name = RelativeName(folder.absoluteFilePath(), false);
    if (!name)
        return -1;
    return AddGroup(*name);
}

// Files that are missing, not spreads, or outside the folder are skipped without a word. A new
// file goes in at the next position; an existing entry only gets its name read again, keeping its
// group and position. The name falls back to the relative name.
void SpreadRegistry::RegisterSpread(const QString &path, int groupId)
{
    if (!QFileInfo(path).isFile() || !IsSpreadFile(path))
        return;
    const std::optional<QString> rel = RelativeName(path);
    if (!rel)
        return;
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    const int pos = NextPosition(QStringLiteral("Arranging"));
    const int id = FindSpreadId(*rel);
    const QString name = ReadSpreadName(path, QStringLiteral("[RaskladName]"), *rel);
    if (id == -1) {
        vxdb::Exec(db, Sql(kAddSpread),
                   {{QStringLiteral("POS_N"), pos},
                    {QStringLiteral("GROUP_ID"), groupId},
                    {QStringLiteral("FILE_NAME"), *rel},
                    {QStringLiteral("ARR_NAME"), name}});
    } else {
        vxdb::Exec(db, Sql(kRenameSpread),
                   {{QStringLiteral("ARR_NAME"), name}, {QStringLiteral("ID"), id}});
    }
    transaction.Commit();
}

// Each spread takes the group of its own folder, so every subfolder becomes a group.
// RegisterSpread checks that the entry is a file and reads its contents.
void SpreadRegistry::ScanFolder(const QString &folder)
{
    for (const QFileInfo &entry : FolderEntries(folder)) {
        if (IsPlainFolder(entry))
            ScanFolder(entry.filePath());
        else if (entry.filePath().contains(QLatin1String(kSpreadExtension)))
            RegisterSpread(entry.filePath(), GroupForFile(entry.filePath()));
    }
}

// Collects the same candidates as ScanFolder, but only those that are files and that IsSpreadFile
// accepts.
void SpreadRegistry::ListSpreadFiles(const QString &folder, QStringList &list)
{
    for (const QFileInfo &entry : FolderEntries(folder)) {
        if (IsPlainFolder(entry))
            ListSpreadFiles(entry.filePath(), list);
        else if (entry.filePath().contains(QLatin1String(kSpreadExtension)) && entry.isFile() &&
                 IsSpreadFile(entry.filePath()))
            list << entry.filePath();
    }
}

// Gives paths in POS_N order. Names that cannot resolve are skipped; whether the file exists is
// not checked.
void SpreadRegistry::ListRegisteredFiles(QStringList &list)
{
    QSqlQuery query = vxdb::Exec(Database(), Sql(kAllSpreads));
    while (query.next()) {
        const QString path = PathOfEntry(query.value(QStringLiteral("FILE_NAME")).toString());
        if (!path.isEmpty())
            list << path;
    }
}

// Returns the first resolvable entry whose file exists. If none exists, it returns the last
// resolvable entry, and the fallback only when no entry resolves.
QString SpreadRegistry::FirstSpreadFile(const QString &fallback)
{
    QString result = fallback;
    QSqlQuery query = vxdb::Exec(Database(), Sql(kAllSpreads));
    while (query.next()) {
        const QString path = PathOfEntry(query.value(QStringLiteral("FILE_NAME")).toString());
        if (path.isEmpty())
            continue;
        result = path;
        if (QFileInfo(path).isFile())
            break;
    }
    return result;
}

bool SpreadRegistry::IsSpreadFile(const QString &path)
{
    // Relies on the order of the format values: every format above kNotASpread counts as a spread.
    return vtx::Spread::DetectFormat(path) > vtx::kNotASpread;
}

QString SpreadRegistry::ReadSpreadName(const QString &path, const QString &section,
                                       const QString &def)
{
    QString name;
    switch (vtx::Spread::DetectFormat(path)) {
    case vtx::kTextSpread: {
        vtx::SectionReader reader;
        // A text spread counts only when its first line, decoded from CP1251 and trimmed, equals
        // kTextMagic; otherwise the name stays empty.
        if (reader.Open(path) &&
            vtx::FromCp1251(reader.ReadLine()).trimmed() == QLatin1String(vtx::kTextMagic))
            name = reader.ReadSection(section);
        break;
    }
    case vtx::kChunkSpread: {
        vtx::Spread spread;
        QImage scratch;
        // LoadFromFile is given a local image to load into; the image is dropped once the name has
        // been read.
        spread.ImMain = &scratch;
        try {
            spread.LoadFromFile(path);
            name = spread.SpreadName.trimmed();
        } catch (const vtx::VtxError &) {
            // A damaged spread is still listed, under its file name; opening it reports it.
            name.clear();
        }
        break;
    }
    default:
        // Any other format gives an empty string, not def.
        return {};
    }
    return name.isEmpty() ? def : name;
}

// Lists the files on disk and the stored names, works out which files are new and which names are
// missing, then writes both changes in one transaction. Progress is reported at 0, 20, 40, 60, 80
// and 100 percent.
void SpreadRegistry::RefreshRegistry(bool showProgress, bool groupByFolder)
{
    if (showProgress) {
        SetLoadProgress(0);
        ShowLoadProgress(QStringLiteral("Обработка списка раскладов"));
    }
    auto progress = [&](int percent) {
        if (showProgress)
            SetLoadProgress(percent);
    };

    QStringList found;
    ListSpreadFiles(ArrangingFolder(), found);
    progress(20);

    // Stored names rather than paths, so that an entry whose name cannot be a path is still
    // met and forgotten.
    QStringList known;
    {
        QSqlQuery query = vxdb::Exec(Database(), Sql(kAllSpreads));
        while (query.next())
            known << query.value(QStringLiteral("FILE_NAME")).toString();
    }
    progress(40);

    QHash<QString, QString> newFiles; // upper-case name -> path
    QStringList newOrder;
    for (const QString &path : found) {
        const std::optional<QString> rel = RelativeName(path);
        // A file found twice under the same relative name is registered only once, at its first
        // place.
        if (rel && !newFiles.contains(*rel)) {
            newFiles.insert(*rel, path);
            newOrder << *rel;
        }
    }
    QStringList missing;
    for (const QString &name : known) {
        const QString upper = name.toUpper();
        // A stored name whose file is found is taken off the new list, so known entries keep their
        // stored name and are not read again. The original case is kept in missing, so that
        // kForgetFile matches FILE_NAME exactly.
        if (newFiles.contains(upper)) {
            newFiles.remove(upper);
            newOrder.removeAll(upper);
        } else {
            missing << name;
        }
    }
    progress(60);

    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    for (const QString &rel : newOrder) {
        const QString &path = newFiles[rel];
        // groupByFolder files each new spread under its folder's group; otherwise it goes into
        // kGroupNew.
        RegisterSpread(path, groupByFolder ? GroupForFile(path) : kGroupNew);
    }
    progress(80);
    for (const QString &name : missing) {
        const QString path = PathOfEntry(name);
        // An entry is forgotten only when it cannot resolve or nothing exists at its path. A file
        // that still exists but was not listed, for example one below a hidden folder, keeps its
        // entry.
        if (path.isEmpty() || !QFileInfo::exists(path))
            vxdb::Exec(db, Sql(kForgetFile), {{QStringLiteral("FILE_NAME"), name}});
    }
    transaction.Commit();
    progress(100);

    if (showProgress && OnHideLoadProgress)
        OnHideLoadProgress();
    // Pending application events are handled before returning, whether or not progress was shown.
    QCoreApplication::processEvents();
}

QString SpreadRegistry::QuerySpreadList()
{
    // The right outer join yields every group, empty ones included, with NULL spread columns. Rows
    // are ordered by the group's position, then by the spread's.
    return vxdb::Lines({"SELECT Arranging.ID, Arranging.POS_N, Arranging.GROUP_ID, "
                        "Arranging.FILE_NAME, Arranging.ARR_NAME, Arranging.BG_PATH, "
                        "Arranging.DOP_I_1, Arranging.DOP_S_1, Groups.GROUP_NAME, Groups.ID as "
                        "G_ID, Groups.POS_N as G_POS_N",
                        "FROM Arranging", "   RIGHT OUTER JOIN Groups",
                        "   ON  (Groups.ID = Arranging.GROUP_ID)  ",
                        "ORDER BY G_POS_N, Arranging.POS_N"});
}

std::vector<SpreadListRow> SpreadRegistry::ReadSpreadList()
{
    std::vector<SpreadListRow> rows;
    QSqlQuery query = vxdb::Exec(Database(), QuerySpreadList());
    while (query.next()) {
        SpreadListRow row;
        // For an empty group the spread ID is NULL and becomes 0, and the file and shown names are
        // empty. The group ID comes from G_ID, so it is always filled.
        row.id = query.value(QStringLiteral("ID")).toInt();
        row.groupId = query.value(QStringLiteral("G_ID")).toInt();
        row.fileName = query.value(QStringLiteral("FILE_NAME")).toString();
        row.name = query.value(QStringLiteral("ARR_NAME")).toString();
        row.groupName = query.value(QStringLiteral("GROUP_NAME")).toString();
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::pair<QString, int>> SpreadRegistry::ReadGroups()
{
    std::vector<std::pair<QString, int>> groups;
    // No ORDER BY is given, so the groups come in the order SQLite returns them.
    QSqlQuery query = vxdb::Exec(Database(), QStringLiteral("SELECT * FROM Groups"));
    while (query.next())
        groups.emplace_back(query.value(QStringLiteral("GROUP_NAME")).toString(),
                            query.value(QStringLiteral("ID")).toInt());
    return groups;
}
