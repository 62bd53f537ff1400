/*
 * Records each change of a data folder as a JSON intent file so that it can be replayed or
 * reversed after a kill. A run fills the plan fields, then calls Prepare (record written as
 * prepared), Execute (folders created, moves made) and Commit (record rewritten as committed). It
 * then changes the registry and calls Finish, or calls RollBack on failure.
 * FinishInterruptedInstalls, holding the data folder lock, undoes prepared records and redoes
 * committed ones together with their registry change. It then deletes stray working folders,
 * except those of records kept for another try. Every file-changing step first calls the test
 * hook.
 */
#include "InstallIntent.h"

#include "DataFolderLock.h"
#include "DeckRegistry.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <cstdio>

namespace {

// Hidden working folders of installs and removals, in the data folder and in "Cards".
const char *const kScratchPrefixes[] = {".vx-attach-", ".vx-replaced-", ".vx-removed-"};
// An intent record holds a few paths per file of a deck; anything far larger is no record.
constexpr qint64 kMaxRecordSize = qint64(64) << 20;

// Runs the test hook when one is set; each file change is preceded by this call, so a test can
// stop a run exactly there.
void Step()
{
    if (InstallStepHook())
        InstallStepHook()();
}

// Also counts a dangling symbolic link as present, which exists() alone misses because it follows
// the link.
bool Exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Uses std::rename on the encoded names; true only when it returns 0.
bool Rename(const QString &from, const QString &to)
{
    Step();
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A link or file is removed itself, and a folder is removed with its contents; a missing path does
// nothing. The link test comes first, so a link to a folder is removed as a link.
void RemoveTree(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile()) {
        Step();
        QFile::remove(path);
    } else if (info.isDir()) {
        Step();
        // Links inside are removed, never followed.
        QDir(path).removeRecursively();
    }
}

QJsonArray ToJson(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Non-string items become empty strings, and a value that is not an array gives an empty list.
QStringList FromJson(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

// Lets callers write return Fail(...) in one step; the message is set only when asked for.
bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// A single hook for the whole process, empty until a test sets it.
std::function<void()> &InstallStepHook()
{
    static std::function<void()> hook;
    return hook;
}

QString InstallIntent::RecordPrefix()
{
    return QStringLiteral(".vx-intent-");
}

InstallIntent::InstallIntent(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

InstallIntent::~InstallIntent() = default;

// m_phase changes only after the file has been written, so a failed write leaves it at its
// previous value.
bool InstallIntent::Write(Phase phase, QString *error)
{
    QJsonArray moveList;
    for (const IntentMove &m : moves)
        moveList.append(QJsonObject{{"from", m.from}, {"to", m.to}, {"backup", m.backup}});
    const QJsonObject record{
        {"phase", phase == Phase::Committed ? "committed" : "prepared"},
        {"createdFolders", ToJson(createdFolders)},
        {"moves", moveList},
        {"scratch", ToJson(scratch)},
        {"registerDecks", ToJson(registerDecks)},
        {"removeDeckId", removeDeckId},
        {"removeDeckDir", removeDeckDir},
    };
    Step();
    QString why;
    if (!vtx::WriteFileAtomic(m_path, QJsonDocument(record).toJson(QJsonDocument::Compact), &why))
        return Fail(error, QStringLiteral("Не удалось записать файл %1: %2")
                               .arg(QDir::toNativeSeparators(m_path), why));
    m_phase = phase;
    return true;
}

bool InstallIntent::Prepare(QString *error)
{
    // A new UUID gives each run its own record name; the .json suffix is required by
    // FinishInterruptedInstalls.
    m_path = m_programFolder + '/' + RecordPrefix() +
             QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json");
    m_open = true;
    return Write(Phase::Prepared, error);
}

bool InstallIntent::Execute(QString *error)
{
    for (const QString &folder : std::as_const(createdFolders)) {
        Step();
        // mkdir also fails when the folder already exists, and that case is accepted.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return Fail(error, QStringLiteral("Не удалось создать папку %1")
                                   .arg(QDir::toNativeSeparators(folder)));
    }
    for (const IntentMove &m : moves) {
        // With a backup, the entry at to is moved aside first, so from can take its place and
        // UndoMoves can bring the original back.
        if (!m.backup.isEmpty() && !Rename(m.to, m.backup))
            return Fail(
                error,
                QStringLiteral("Не удалось заменить %1").arg(QDir::toNativeSeparators(m.to)));
        if (!Rename(m.from, m.to))
            return Fail(
                error,
                QStringLiteral("Не удалось записать %1").arg(QDir::toNativeSeparators(m.to)));
    }
    return true;
}

bool InstallIntent::Commit(QString *error)
{
    return Write(Phase::Committed, error);
}

// Walks the moves in reverse and judges each one from the disk, so it works after a kill at any
// step. whole gathers failures without stopping, so every entry that can be put back is.
bool InstallIntent::UndoMoves() const
{
    bool whole = true;
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        // Example: move A to B with backup C, killed after B went to C but before A went to B. A
        // still exists, so this step is skipped; C exists and B is gone, so C returns to B.
        if (!Exists(it->from) && Exists(it->to))
            whole = Rename(it->to, it->from) && whole;
        if (!it->backup.isEmpty() && Exists(it->backup)) {
            // A to that is still present blocks the restore and marks the undo incomplete.
            whole = !Exists(it->to) && Rename(it->backup, it->to) && whole;
        }
    }
    // Reverse order removes inner folders first; rmdir removes only empty folders, so one that
    // still holds something stays.
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it) {
        if (QFileInfo(*it).isDir()) {
            Step();
            QDir().rmdir(*it);
        }
    }
    return whole;
}

// Finishes a committed change. Missing folders are recreated, and moves whose source is already
// gone count as made and are skipped.
bool InstallIntent::RedoMoves() const
{
    for (const QString &folder : createdFolders) {
        if (!QFileInfo(folder).isDir()) {
            Step();
            if (!QDir().mkdir(folder))
                return false;
        }
    }
    for (const IntentMove &m : moves) {
        if (!Exists(m.from))
            continue;
        // The backup rename is taken only when to exists and no backup is there yet, so a kill
        // between the two renames keeps the saved original.
        if (!m.backup.isEmpty() && Exists(m.to) && !Exists(m.backup) && !Rename(m.to, m.backup))
            return false;
        if (!Rename(m.from, m.to))
            return false;
    }
    return true;
}

void InstallIntent::RemoveScratch() const
{
    for (const QString &folder : scratch)
        RemoveTree(folder);
}

void InstallIntent::RemoveRecord()
{
    if (!m_path.isEmpty() && Exists(m_path)) {
        Step();
        QFile::remove(m_path);
    }
    // Cleared so that a later RollBack no longer rewrites the record.
    m_open = false;
}

// The record goes back to prepared first, then the moves are undone. Scratch and record are
// removed only once every entry is back.
void InstallIntent::RollBack()
{
    if (m_open && m_phase == Phase::Committed) {
        // The registry change failed after the commit point: the record must say
        // "prepared" again before anything is undone, or a kill now would finish it.
        if (!Write(Phase::Prepared, nullptr))
            return; // the next start finishes the change instead
    }
    if (!UndoMoves())
        return; // the next start tries again, with the originals still kept aside
    RemoveScratch();
    RemoveRecord();
}

void InstallIntent::Finish()
{
    RemoveScratch();
    RemoveRecord();
}

bool InstallIntent::Load(const QString &recordPath)
{
    QByteArray data;
    if (!vtx::ReadWholeFile(recordPath, data, kMaxRecordSize))
        return false;
    // Text that is not a JSON object gives an empty object, whose missing phase makes Load fail.
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    const QString phase = o.value("phase").toString();
    if (phase != QLatin1String("prepared") && phase != QLatin1String("committed"))
        return false;
    m_path = recordPath;
    m_open = true;
    m_phase = phase == QLatin1String("committed") ? Phase::Committed : Phase::Prepared;
    createdFolders = FromJson(o.value("createdFolders"));
    moves.clear();
    for (const QJsonValue &v : o.value("moves").toArray()) {
        const QJsonObject m = v.toObject();
        moves.push_back(
            {m.value("from").toString(), m.value("to").toString(), m.value("backup").toString()});
    }
    scratch = FromJson(o.value("scratch"));
    registerDecks = FromJson(o.value("registerDecks"));
    // Missing fields read as empty lists and strings, and the deck ID reads as -1.
    removeDeckId = o.value("removeDeckId").toInt(-1);
    removeDeckDir = o.value("removeDeckDir").toString();
    return true;
}

QStringList FinishInterruptedInstalls(const QString &programFolder)
{
    QStringList problems;
    if (!QFileInfo(programFolder).isDir())
        return problems;
    // When Acquire(0) fails, returns at once with no problems.
    DataFolderLock lock(programFolder);
    // A live install keeps the lock; what it left lying about is its own.
    if (!lock.Acquire(0))
        return problems;

    // Working folders of records that stay for another try are kept.
    QSet<QString> kept;
    const QDir folder(programFolder);
    const QStringList records =
        folder.entryList({InstallIntent::RecordPrefix() + '*'}, QDir::Files | QDir::Hidden);
    for (const QString &name : records) {
        const QString path = folder.filePath(name);
        InstallIntent intent(programFolder);
        // A file without .json, or one that does not load, is deleted as a change that never
        // began.
        if (!name.endsWith(QLatin1String(".json")) || !intent.Load(path)) {
            // A record whose writing was cut off: its change had not begun.
            Step();
            QFile::remove(path);
            continue;
        }
        // Reports the problem and shields that record's scratch folders from the sweep below,
        // since they may hold originals needed by the next try.
        const auto keep = [&](const QString &problem) {
            problems << problem;
            for (const QString &scratch : std::as_const(intent.scratch))
                kept.insert(QFileInfo(scratch).absoluteFilePath());
        };
        const QString unfinished = QStringLiteral("Не удалось завершить прерванную установку (%1)")
                                       .arg(QDir::toNativeSeparators(path));
        // A prepared record is undone; a committed one is redone and then its registry change is
        // made.
        if (intent.CurrentPhase() == InstallIntent::Phase::Prepared) {
            if (!intent.UndoMoves()) {
                keep(unfinished);
                continue;
            }
            intent.RemoveScratch();
            intent.RemoveRecord();
            continue;
        }
        if (!intent.RedoMoves()) {
            keep(unfinished);
            continue;
        }
        try {
            // The registry is opened only when the record asks for a registry change.
            if (!intent.registerDecks.isEmpty() || intent.removeDeckId >= 0) {
                DeckRegistry decks(programFolder);
                if (!intent.registerDecks.isEmpty())
                    decks.RegisterDeckFolders(intent.registerDecks);
                if (intent.removeDeckId >= 0) {
                    const DeckRow row = decks.ReadDeckRow(intent.removeDeckId);
                    // The row is removed only while its ID still names the recorded folder,
                    // compared without case. A row that is gone, or that now holds another folder,
                    // is left alone, so repeating this after a kill does no harm.
                    if (row.Id != -1 &&
                        row.DirName.compare(intent.removeDeckDir, Qt::CaseInsensitive) == 0)
                        decks.RemoveDeckRow(row.Id);
                }
            }
        } catch (const vtx::VtxError &e) {
            // The record stays, so that the next start tries again.
            keep(e.Text());
            continue;
        }
        // Scratch and record go only after the registry change has succeeded.
        intent.Finish();
    }

    // Working folders of runs that ended without a record, or before writing one.
    const QString cards = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Cards"));
    // Sweeps the data folder and Cards for every entry, hidden or system included, that carries a
    // scratch prefix, comparing absolute paths with the kept set.
    for (const QString &base : {programFolder, cards}) {
        const QDir dir(base);
        for (const char *prefix : kScratchPrefixes) {
            const QFileInfoList left = dir.entryInfoList({QLatin1String(prefix) + '*'},
                                                         QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo &entry : left)
                if (!kept.contains(entry.absoluteFilePath()))
                    RemoveTree(entry.filePath());
        }
    }
    return problems;
}
