/*
 * Keeps a deck container in memory and mirrors its items in the database table DeckName, one row
 * per block that has a picture file name, carrying the item's name, its five text kinds and a mark
 * for a held picture. OpenTable has to succeed before any other method, since every query goes
 * through the connection it opens. StartNew and LoadPackage replace the container, empty the table
 * and rebuild its rows. Texts move from the container's blocks into the rows through
 * LoadProjectTexts and back through StoreProjectTexts, which WritePackage runs before writing. The
 * picture and text import methods change blocks or rows and keep each row's mark in step.
 */
#include "DeckProject.h"

#include "DeckBuild.h"
#include "DescriptionFile.h"
#include "FormatText.h"
#include "JpegCodec.h"
#include "Lanczos.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

using namespace vtx;

namespace {

// The stored height limit of a chosen picture; taller pictures cost memory in the
// readings program and show no more detail at table size.
constexpr int kMaxPictureHeight = 800;

// Passing false asks Qt for the registered connection without opening it; every query here relies
// on OpenTable having opened it already.
QSqlDatabase Db(const QString &connection)
{
    return QSqlDatabase::database(connection, false);
}

// Reads the columns by position, so the indices must keep the column order of kSelectRows.
ProjectRow RowOf(const QSqlQuery &q)
{
    ProjectRow row;
    row.ID = q.value(0).toInt();
    row.Name = q.value(1).toString();
    row.FileName = q.value(2).toString();
    row.OriginalPath = q.value(3).toString();
    row.ID2 = q.value(4).toString();
    row.Description = q.value(5).toString();
    row.Sense = q.value(6).toString();
    row.TextNormal = q.value(7).toString();
    row.TextTurned = q.value(8).toString();
    row.Addition = q.value(9).toString();
    return row;
}

// RowOf reads this column list by index; adding or moving a column means changing both.
const char *const kSelectRows =
    "SELECT ID, Name, FileName, OriginalPath, ID2, Description, Sense, TextNormal, TextTurned, "
    "Addition FROM DeckName";

// An imported text keeps what stands before its source mark.
QString WithoutSource(const QString &text)
{
    const int mark = text.indexOf(QChar(0x00A9));
    return TrimRightBlanks(mark >= 0 ? text.left(mark) : text);
}

} // namespace

DeckProject::DeckProject(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

DeckProject::~DeckProject()
{
    // The lock file is destroyed after this body as a unique_ptr member, and destroying a
    // QLockFile unlocks it, so the folder is freed only after the connection is closed.
    vxdb::CloseConnection(m_connection);
}

QString DeckProject::TablePath() const
{
    // cleanPath folds doubled separators left where the subfolder path and the file name meet.
    return QDir::cleanPath(vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("DBDecks")) +
                           QStringLiteral("/DeckName.db"));
}

QString DeckProject::CreateTableStatement()
{
    // ID2 is three characters wide because it holds either a letter of ID2Of or a card number
    // padded to three places.
    return vxdb::Lines({"CREATE TABLE DeckName (", "    ID INTEGER PRIMARY KEY,",
                        "    Name VARCHAR(255),", "    FileName VARCHAR(255),",
                        "    OriginalPath VARCHAR(255),", "    ID2 CHAR(3),",
                        "    Description TEXT,", "    Sense TEXT,", "    TextNormal TEXT,",
                        "    TextTurned TEXT,", "    Addition TEXT)"});
}

bool DeckProject::OpenTable()
{
    const QString folder = QFileInfo(TablePath()).absolutePath();
    // A missing folder that cannot be created is the only case that returns false; any other
    // failure below throws.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    // A connection whose file has vanished is dropped, so that the check below reopens it and a
    // new, empty file is created.
    if (!QFileInfo(TablePath()).isFile() && !m_connection.isEmpty()) {
        // The file went away under an open connection: start over with a new one.
        vxdb::CloseConnection(m_connection);
        m_connection.clear();
    }
    if (!m_lock) {
        // The table holds the texts of the open project until it is saved: a second
        // creator emptying it for its own project would lose them.
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/DeckName.lock"));
        lock->setStaleLockTime(0);
        // tryLock(0) returns at once instead of waiting, so a second creator on the same folder
        // fails immediately with the message below.
        if (!lock->tryLock(0))
            throw VtxError(QStringLiteral("VX DeckCreator уже работает с папкой %1.\r\n"
                                          "Закройте его, прежде чем запускать ещё один.")
                               .arg(QDir::toNativeSeparators(m_programFolder)));
        // The lock stays held for the object's lifetime, so later calls skip this block.
        m_lock = std::move(lock);
    }
    if (m_connection.isEmpty()) {
        try {
            m_connection = vxdb::OpenConnection(QStringLiteral("AADBDecks"), TablePath());
        } catch (const VtxError &) {
            // A damaged working table holds nothing that a package does not: start afresh.
            if (!QFile::remove(TablePath()))
                throw;
            // A second failure after removing the file leaves this call without a handler, so the
            // VtxError reaches the caller.
            m_connection = vxdb::OpenConnection(QStringLiteral("AADBDecks"), TablePath());
        }
    }
    const QSqlDatabase db = Db(m_connection);
    // An existing table keeps its rows; only a missing one is created, empty.
    if (!db.tables().contains(QStringLiteral("DeckName")))
        vxdb::Exec(db, CreateTableStatement());
    return true;
}

QString DeckProject::ID2Of(int id)
{
    // The four special pictures are matched before the range test, so their letters win even if
    // their IDs lie above kBlockFirstCard.
    switch (id) {
    case kBlockCover:
        return QStringLiteral("A");
    case kBlockBack:
        return QStringLiteral("B");
    case kBlockBackground:
        return QStringLiteral("C");
    case kBlockBoxBack:
        return QStringLiteral("D");
    default:
        break;
    }
    if (id < kBlockFirstCard)
        return {};
    // The number is right-aligned in a three-wide field padded with spaces, e.g. kBlockFirstCard +
    // 7 gives "  7". Spaces and digits sort before capital letters, which puts cards ahead of
    // "A".."D" when rows are ordered by ID2.
    return QStringLiteral("%1").arg(id - kBlockFirstCard, 3);
}

// ---- Projects -----------------------------------------------------------------------------

void DeckProject::EmptyTable()
{
    // Opens or creates the table first, so the DELETE always finds it.
    OpenTable();
    vxdb::Exec(Db(m_connection), QStringLiteral("DELETE FROM DeckName"));
}

// Inserts one row per block with a non-empty picture file name, every text blank, and commits only
// after every insert.
void DeckProject::AddItemRows(bool withPictureMarks)
{
    const QSqlDatabase db = Db(m_connection);
    vxdb::Transaction t(db);
    const QString insert =
        QStringLiteral("INSERT INTO DeckName (ID, Name, FileName, OriginalPath, ID2, "
                       "Description, Sense, TextNormal, TextTurned, Addition) VALUES (:ID, "
                       ":Name, :FileName, :OriginalPath, :ID2, '', '', '', '', '')");
    for (int id = 0; id < m_deck.BlockCount(); ++id) {
        const QString fileName = DeckContainer::PictureFileName(id);
        if (fileName.isEmpty())
            continue;
        // A row is marked only when marks are asked for and the container holds a picture for that
        // block; a new project therefore gets no marks.
        const bool added = withPictureMarks && m_deck.PictureStream(id);
        vxdb::Exec(db, insert,
                   {{"ID", id},
                    {"Name", m_deck.CardTitle(id)},
                    {"FileName", fileName},
                    {"OriginalPath", added ? QString::fromUtf8(kAddedMark) : QString()},
                    {"ID2", ID2Of(id)}});
    }
    t.Commit();
}

// Resets the container before emptying the table, then applies the presets and default group names
// and adds unmarked rows for the new items.
void DeckProject::StartNew(const DeckFileHeader &presets)
{
    m_deck = DeckContainer();
    EmptyTable();
    m_deck.SetFileHeader(presets);
    m_deck.SetTextHeader(m_deck.TextHeader());
    m_deck.WriteGroupNames();
    AddItemRows(false);
}

bool DeckProject::LoadPackage(const QString &path)
{
    // Reading into a separate container leaves m_deck and the table untouched when the file is
    // refused or throws.
    DeckContainer read;
    try {
        // A false return means the reader refused the file and showed its own message.
        if (!read.ReadDeckFile(path))
            return false;
    } catch (const VtxError &) {
        // A file shorter than its blocks: refuse it like any other damaged file.
        ShowError(QString::fromUtf8(kMsgNotADeckFile));
        return false;
    }
    // Only after a full read are the container, the rows (with picture marks) and then their texts
    // replaced, in that order, since LoadProjectTexts updates existing rows.
    m_deck = read;
    EmptyTable();
    AddItemRows(true);
    LoadProjectTexts();
    return true;
}

QString DeckProject::PackagePath(const QString &folder) const
{
    // The header's file name with its surrounding blanks removed gives the package name, e.g. "
    // Tarot " in folder F becomes F/Tarot.vxo.
    return QDir(folder).filePath(TrimBlanks(m_deck.FileHeader().FileName()) +
                                 QStringLiteral(".vxo"));
}

bool DeckProject::WritePackage(const QString &folder)
{
    m_deck.SetTextHeader(m_deck.TextHeader());
    // All five text kinds go into the container before writing; they stay there even when the
    // write below fails.
    StoreProjectTexts(true);
    QString error;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        error = QStringLiteral("папка не создана");
    const QString path = PackagePath(folder);
    // A folder that cannot be created sets the reason here, and WriteDeckFile is then not called
    // at all.
    if (error.isEmpty() && m_deck.WriteDeckFile(path, &error))
        return true;
    ShowError(QStringLiteral("Пакет не сохранён: %1\r\n%2\r\nПрежний файл пакета не изменён.")
                  .arg(QDir::toNativeSeparators(path), error));
    return false;
}

// Builds, per text kind, one entry per block, blank by default, from the rows. A kind that is not
// taken stays blank for every block; e.g. with allKinds false and a header that brings only normal
// texts, the other four lists reach WriteCardTexts all empty. Names are always taken.
void DeckProject::StoreProjectTexts(bool allKinds)
{
    const int count = m_deck.BlockCount();
    // The order here must match take, texts and the argument order of WriteCardTexts.
    std::array<QStringList, 5> lists; // normal, turned, description, sense, addition
    for (QStringList &list : lists)
        list = QStringList(count, QString());
    QStringList names(count, QString());
    const DeckTextHeader &th = m_deck.TextHeader();
    const bool take[5] = {allKinds || th.HasTextNormal(), allKinds || th.HasTextTurned(),
                          allKinds || th.HasDescription(), allKinds || th.HasSense(),
                          allKinds || th.HasAddition()};
    for (const ProjectRow &row : Rows(RowFilter::All)) {
        // Rows whose ID lies outside the container's blocks are ignored rather than indexed out of
        // range.
        if (row.ID < 0 || row.ID >= count)
            continue;
        const QString texts[5] = {row.TextNormal, row.TextTurned, row.Description, row.Sense,
                                  row.Addition};
        for (int k = 0; k < 5; ++k)
            if (take[k])
                lists[k][row.ID] = texts[k];
        names[row.ID] = row.Name;
    }
    m_deck.WriteCardTexts(lists[0], lists[1], lists[2], lists[3], lists[4]);
    m_deck.WriteBlock(DeckContainer::WriteTextList(names), kBlockNames);
}

void DeckProject::LoadProjectTexts()
{
    // QStringList::value returns an empty string past the end, so rows beyond a short list get
    // blank texts and names.
    const DeckContainer::CardTexts texts = m_deck.ReadCardTexts();
    const QStringList names =
        DeckContainer::ReadTextList(m_deck.BlockStream(kBlockNames), m_deck.BlockCount());
    const QSqlDatabase db = Db(m_connection);
    vxdb::Transaction t(db);
    for (const ProjectRow &row : Rows(RowFilter::All)) {
        ProjectRow updated = row;
        updated.TextNormal = texts[kTextNormal].value(row.ID);
        updated.TextTurned = texts[kTextTurned].value(row.ID);
        updated.Description = texts[kTextDescription].value(row.ID);
        updated.Sense = texts[kTextSense].value(row.ID);
        updated.Addition = texts[kTextAddition].value(row.ID);
        const QString name = names.value(row.ID);
        // A blank stored name falls back to the item's title from the container.
        updated.Name = IsBlank(name) ? m_deck.CardTitle(row.ID) : name;
        UpdateRow(updated);
    }
    t.Commit();
}

void DeckProject::ReplaceFileHeader(const DeckFileHeader &header)
{
    ::ReplaceFileHeader(m_deck, header);
}

// ---- Pictures -----------------------------------------------------------------------------

void DeckProject::SetOriginalPath(int id, bool added)
{
    // Sets kAddedMark or clears the column; rows with no matching ID are left as they are.
    vxdb::Exec(Db(m_connection),
               QStringLiteral("UPDATE DeckName SET OriginalPath = :P WHERE ID = :ID"),
               {{"P", added ? QString::fromUtf8(kAddedMark) : QString()}, {"ID", id}});
}

namespace {

// Card faces, the back and the blank cards share one shape; covers and the table
// background have their own.
bool IsCardShaped(int id)
{
    // The back and every ID from kBlockFirstCard up count as card-shaped; the other special
    // pictures below kBlockFirstCard do not.
    return id == kBlockBack || id >= kBlockFirstCard;
}

// Decodes the whole picture (at a reduced scale), so that a damaged file or another
// format under a ".jpg" name is caught now rather than in a reading.
bool DecodesAsJpeg(const QByteArray &jpeg, QSize *size)
{
    // JpegSize fills size from the header; the decode to a 1×1 target must also yield a non-null
    // image, or the picture counts as unreadable.
    return JpegSize(jpeg, size) && !DecodeJpeg(jpeg, QSize(1, 1)).isNull();
}

// Width over height of a picture and of the deck's other card pictures differ by more
// than a quarter; without others, only strips far from any card shape count.
bool ProportionFar(QSize size, double reference)
{
    const double ratio = double(size.width()) / size.height();
    if (reference <= 0)
        return ratio < 0.25 || ratio > 4.0;
    // E.g. with reference 0.60, a 600×800 picture (0.75) gives 1.25 and passes, while 800×800
    // (1.00) gives about 1.67 and is flagged.
    return std::max(ratio, reference) / std::min(ratio, reference) > 1.25;
}

QString SizeText(QSize size)
{
    // E.g. "600×800" for width 600 and height 800.
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

} // namespace

double DeckProject::CardProportion(const std::vector<int> &except) const
{
    std::vector<double> ratios;
    for (int id = 0; id < m_deck.BlockCount(); ++id) {
        // IDs in except are left out; ChoosePicture passes the item itself so that a picture being
        // replaced does not count.
        if (!IsCardShaped(id) || std::find(except.begin(), except.end(), id) != except.end())
            continue;
        QSize size;
        // Only blocks that hold a picture whose JPEG size can be read contribute a ratio.
        if (const QByteArray *jpeg = m_deck.PictureStream(id); jpeg && JpegSize(*jpeg, &size))
            ratios.push_back(double(size.width()) / size.height());
    }
    if (ratios.empty())
        return 0;
    // nth_element reorders only the local copy; for an even count this picks the upper middle,
    // e.g. {0.5, 0.6, 0.7, 0.8} gives 0.7.
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

bool DeckProject::ChoosePicture(int id, const QString &path)
{
    QByteArray jpeg;
    if (!ReadWholeFile(path, jpeg))
        throw VtxError(
            QStringLiteral("Не удалось прочитать файл «%1».").arg(QDir::toNativeSeparators(path)));
    QSize size;
    if (!JpegSize(jpeg, &size))
        throw VtxError(QStringLiteral("Файл «%1» не является изображением JPEG.")
                           .arg(QDir::toNativeSeparators(path)));
    if (!DecodesAsJpeg(jpeg, &size))
        throw VtxError(QStringLiteral("Изображение «%1» не читается: файл повреждён.\r\n"
                                      "Изображение не добавлено.")
                           .arg(QDir::toNativeSeparators(path)));
    // Only card-shaped items get the proportion question; covers and the background are taken at
    // any shape.
    if (IsCardShaped(id)) {
        const double reference = CardProportion({id});
        // Any answer other than Yes returns false before the block or the mark is touched.
        if (ProportionFar(size, reference) &&
            AskYesNo(QString::fromUtf8(kCaptionWarning),
                     QStringLiteral("Пропорции изображения «%1» (%2) сильно отличаются от %3.\r\n"
                                    "В колоде оно будет выглядеть искажённым.\r\n"
                                    "Добавить его всё равно?")
                         .arg(QDir::toNativeSeparators(path), SizeText(size),
                              reference > 0 ? QStringLiteral("остальных изображений карт колоды "
                                                             "(ширина к высоте около %1)")
                                                  .arg(reference, 0, 'f', 2)
                                            : QStringLiteral("пропорций карты"))) != Answer::Yes)
            return false;
    }
    // E.g. 1200×1600 becomes Round(800 × 1200 / 1600) = 600 wide and 800 high; max(1, …) keeps
    // very narrow strips at least one pixel wide.
    if (size.height() > kMaxPictureHeight) {
        const QImage full = DecodeJpeg(jpeg);
        const int width =
            std::max(1, Round(double(kMaxPictureHeight) * size.width() / size.height()));
        const QImage resized = ResampleLanczos3(full, width, kMaxPictureHeight);
        jpeg = EncodeJpeg(resized, 100);
        // The checks come after encoding, but a failure still throws before the block is written,
        // so the old picture stays.
        if (full.isNull() || resized.isNull() || jpeg.isEmpty())
            throw VtxError(QStringLiteral("Не удалось уменьшить изображение «%1».")
                               .arg(QDir::toNativeSeparators(path)));
    }
    // The block and the row's mark are changed only once every check has passed.
    m_deck.WritePicture(jpeg, id);
    SetOriginalPath(id, true);
    return true;
}

void DeckProject::DeletePicture(int id)
{
    // An empty byte array clears the item's block.
    m_deck.WriteBlock(QByteArray(), id);
    SetOriginalPath(id, false);
}

int DeckProject::ImportOldPictures(const QString &folder, RowFilter filter)
{
    const QSqlDatabase db = Db(m_connection);
    vxdb::Transaction t(db);
    int taken = 0;
    QStringList unreadable;
    std::vector<std::pair<int, QSize>> cardSizes; // card-shaped pictures taken now
    // Each row resolves its FileName against folder; a file that does not exist adds no message,
    // leaves added false and clears the mark.
    for (const ProjectRow &row : Rows(filter)) {
        const QString file = ResolvePath(folder, row.FileName);
        bool added = false;
        if (QFileInfo(file).isFile()) {
            QByteArray jpeg;
            QSize size;
            if (ReadWholeFile(file, jpeg) && DecodesAsJpeg(jpeg, &size)) {
                m_deck.WritePicture(jpeg, row.ID);
                added = true;
                if (IsCardShaped(row.ID))
                    cardSizes.emplace_back(row.ID, size);
            } else {
                unreadable << QDir::toNativeSeparators(file);
            }
        }
        // Only files that were read and fully decoded are counted.
        taken += added;
        SetOriginalPath(row.ID, added);
    }
    // Commits the mark updates before any message is shown.
    t.Commit();
    if (!unreadable.isEmpty())
        ShowError(QStringLiteral("Эти файлы не читаются как изображения JPEG (повреждены или "
                                 "другого формата) и не добавлены (%1):\r\n    %2")
                      .arg(unreadable.size())
                      .arg(unreadable.join(QStringLiteral("\r\n    "))));
    // The median is taken after the import over every card picture now held, the new ones
    // included, and each newly taken card picture is compared with it.
    const double reference = CardProportion({});
    QStringList odd;
    for (const auto &[id, size] : cardSizes)
        if (ProportionFar(size, reference))
            odd << QStringLiteral("%1 (%2)").arg(DeckContainer::PictureFileName(id),
                                                 SizeText(size));
    if (!odd.isEmpty())
        ShowWarning(QStringLiteral("Пропорции этих изображений сильно отличаются от остальных "
                                   "изображений карт колоды (ширина к высоте около %1); в "
                                   "колоде они будут выглядеть искажёнными (%2):\r\n    %3")
                        .arg(reference, 0, 'f', 2)
                        .arg(odd.size())
                        .arg(odd.join(QStringLiteral("\r\n    "))));
    return taken;
}

// ---- Texts --------------------------------------------------------------------------------

bool DeckProject::ImportOldDescriptions(const QString &path)
{
    DescriptionFile file;
    if (!file.Open(path)) {
        ShowError(QString::fromUtf8(kMsgFileNotFound));
        return false;
    }
    // Default group names come first, so entries that the file does not supply keep them.
    m_deck.WriteGroupNames();
    m_deck.WriteText(file.ReadSection(QStringLiteral("[DeckName]")), kBlockDeckName);
    DeckTextHeader th = m_deck.TextHeader();
    th.SetPossibleTurned(IsTrue(file.ReadSection(QStringLiteral("[POSSIBLE_TURNED]"))));
    // The rights notice is cut to 255 characters.
    th.SetRightsNotice(file.ReadSection(QStringLiteral("[COPYRIGHT]")).left(255));
    th.SetHasDescription(IsTrue(file.ReadSection(QStringLiteral("[DeckDescription]"))));
    th.SetHasTextNormal(IsTrue(file.ReadSection(QStringLiteral("[DeckTextNormal]"))));
    th.SetHasTextTurned(IsTrue(file.ReadSection(QStringLiteral("[DeckTextTurned]"))));
    th.SetHasSense(IsTrue(file.ReadSection(QStringLiteral("[DeckSense]"))));
    th.SetHasAddition(IsTrue(file.ReadSection(QStringLiteral("[DeckAddition]"))));
    m_deck.SetTextHeader(th);
    QStringList groups = m_deck.ReadRawList(kBlockGroupNames);
    // Padding to seven entries makes indices 1 to 4 exist before the suit names are set; entry 0
    // and those past 4 keep their values.
    while (groups.size() < 7)
        groups << QString();
    const char *const suits[4] = {"[WANDS]", "[CUPS]", "[SWORDS]", "[COINS]"};
    for (int i = 0; i < 4; ++i)
        groups[i + 1] = file.ReadSection(QString::fromLatin1(suits[i]));
    m_deck.WriteRawList(groups, kBlockGroupNames);

    // Cards 0..77, the 79th arcana and the first two blanks, at ID n + 20.
    constexpr int kCardsRead = 81;
    struct Read
    {
        QString name, description, normal, turned, sense, addition;
    };
    std::vector<Read> read(kCardsRead);
    // Sections are named by number, e.g. "[CardName5]" and "[CardTextNormal5]"; a text kind whose
    // header flag is off is not read and stays empty.
    for (int n = 0; n < kCardsRead; ++n) {
        const QString num = QString::number(n);
        Read &r = read[n];
        r.name = file.ReadSection("[CardName" + num + "]");
        const auto take = [&](bool flag, const char *tag) {
            return flag ? WithoutSource(file.ReadSection(tag + num + "]")) : QString();
        };
        r.description = take(th.HasDescription(), "[CardDescription");
        r.normal = take(th.HasTextNormal(), "[CardTextNormal");
        r.turned = take(th.HasTextTurned(), "[CardTextTurned");
        r.sense = take(th.HasSense(), "[CardSense");
        r.addition = take(th.HasAddition(), "[CardAddition");
    }
    const QSqlDatabase db = Db(m_connection);
    vxdb::Transaction t(db);
    // Every row is rewritten: IDs below kBlockFirstCard give a negative n and rows past the 81
    // read cards get an empty Read, so their texts are cleared and their names fall back to the
    // item's title.
    for (ProjectRow row : Rows(RowFilter::All)) {
        const int n = row.ID - kBlockFirstCard;
        const Read r = n >= 0 && n < kCardsRead ? read[n] : Read();
        row.Description = r.description;
        row.TextNormal = r.normal;
        row.TextTurned = r.turned;
        row.Sense = r.sense;
        row.Addition = r.addition;
        row.Name = IsBlank(r.name) ? m_deck.CardTitle(row.ID) : r.name;
        UpdateRow(row);
    }
    t.Commit();
    return true;
}

// Blank texts are left exactly as they are; the rest are rewritten in place and every row under
// the filter is updated in one transaction.
void DeckProject::FormatCardTexts(RowFilter filter)
{
    const auto format = [](QString &text) {
        if (!IsBlank(text))
            text = FormatText(text, FormatTextVariant::DeckCreator);
    };
    const QSqlDatabase db = Db(m_connection);
    vxdb::Transaction t(db);
    for (ProjectRow row : Rows(filter)) {
        format(row.Description);
        format(row.TextNormal);
        format(row.TextTurned);
        format(row.Sense);
        format(row.Addition);
        UpdateRow(row);
    }
    t.Commit();
}

// ---- Rows ---------------------------------------------------------------------------------

QString DeckProject::FilterSql(RowFilter filter) const
{
    // An empty result means Rows adds no WHERE clause.
    if (filter == RowFilter::All)
        return {};
    // An empty "()" list would follow WHERE as broken SQL; "0" selects no row instead.
    const QString f = m_deck.IdFilter(int(filter));
    // A deck of another kind lists no pictures.
    return f == QStringLiteral("()") ? QStringLiteral("0") : f;
}

std::vector<ProjectRow> DeckProject::Rows(RowFilter filter) const
{
    QString sql = QString::fromLatin1(kSelectRows);
    const QString where = FilterSql(filter);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Ordering is on the text of ID2, so space-padded card numbers come before the letters of the
    // special pictures.
    sql += QStringLiteral(" ORDER BY ID2");
    QSqlQuery q = vxdb::Exec(Db(m_connection), sql);
    std::vector<ProjectRow> rows;
    while (q.next())
        rows.push_back(RowOf(q));
    return rows;
}

ProjectRow DeckProject::Row(int id) const
{
    QSqlQuery q = vxdb::Exec(Db(m_connection),
                             QString::fromLatin1(kSelectRows) + QStringLiteral(" WHERE ID = :ID"),
                             {{"ID", id}});
    // A missing row yields a default ProjectRow, whose ID 0 marks it as none.
    return q.next() ? RowOf(q) : ProjectRow();
}

void DeckProject::UpdateRow(const ProjectRow &row)
{
    // FileName, OriginalPath and ID2 are never written here; an ID with no row changes nothing.
    vxdb::Exec(Db(m_connection),
               QStringLiteral("UPDATE DeckName SET Name = :Name, Description = :Description, "
                              "Sense = :Sense, TextNormal = :TextNormal, TextTurned = "
                              ":TextTurned, Addition = :Addition WHERE ID = :ID"),
               {{"Name", row.Name},
                {"Description", row.Description},
                {"Sense", row.Sense},
                {"TextNormal", row.TextNormal},
                {"TextTurned", row.TextTurned},
                {"Addition", row.Addition},
                {"ID", row.ID}});
}

void DeckProject::SetName(int id, const QString &name)
{
    // Changes only the name, leaving the texts and the picture mark as they are.
    vxdb::Exec(Db(m_connection), QStringLiteral("UPDATE DeckName SET Name = :Name WHERE ID = :ID"),
               {{"Name", name}, {"ID", id}});
}
