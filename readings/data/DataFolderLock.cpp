#include "DataFolderLock.h"

#include "vtxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <map>

#include <signal.h>

namespace {

// The folders this process holds, so that an install inside another one (a list of
// archives, a registry refresh after them) does not wait for itself.
struct HeldFolder
{
    std::unique_ptr<QLockFile> lock;
    int count = 0;
};

QMutex &HeldMutex()
{
    static QMutex mutex;
    return mutex;
}

std::map<QString, HeldFolder> &HeldFolders()
{
    static std::map<QString, HeldFolder> held;
    return held;
}

// A process on another machine (a shared folder) cannot be asked: it counts as running.
bool IsRunning(qint64 pid, const QString &hostName)
{
    if (!hostName.isEmpty() && hostName != QSysInfo::machineHostName())
        return true;
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

// ---- DataFolderLock ----------------------------------------------------------------------

DataFolderLock::DataFolderLock(const QString &programFolder)
    : m_folder(programFolder)
    , m_key(vtx::CanonicalPath(programFolder))
{
}

DataFolderLock::~DataFolderLock()
{
    if (!m_held)
        return;
    QMutexLocker locker(&HeldMutex());
    auto &held = HeldFolders();
    const auto it = held.find(m_key);
    if (it != held.end() && --it->second.count == 0)
        held.erase(it); // QLockFile unlocks as it goes
}

QString DataFolderLock::LockPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/.vx-install.lock");
}

bool DataFolderLock::Acquire(int waitMs)
{
    if (m_held)
        return true;
    QMutexLocker locker(&HeldMutex());
    auto &held = HeldFolders();
    const auto it = held.find(m_key);
    if (it != held.end()) {
        ++it->second.count;
        m_held = true;
        return true;
    }
    QDir().mkpath(m_folder);
    auto lock = std::make_unique<QLockFile>(LockPath(m_folder));
    // Only a holder that no longer runs is stale, however long an install takes.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(std::max(0, waitMs)))
        return false;
    held[m_key] = HeldFolder{std::move(lock), 1};
    m_held = true;
    return true;
}

bool DataFolderLock::AcquireFor(const QString &path, int waitMs)
{
    return !vtx::IsInsideFolder(path, m_folder) || Acquire(waitMs);
}

QString DataFolderLock::BusyMessage() const
{
    const QString folder = QDir::toNativeSeparators(m_folder);
    QLockFile lock(LockPath(m_folder));
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program)) {
        if (!QFileInfo(m_folder).isWritable())
            return QStringLiteral("Не удалось заблокировать папку данных %1: нет права записи.")
                .arg(folder);
        return QStringLiteral("Папка данных %1 занята другой программой. Повторите попытку, "
                              "когда она закончит.")
            .arg(folder);
    }
    return QStringLiteral("Папка данных %1 занята: другая программа (%2, процесс %3) "
                          "подключает или удаляет колоды или расклады. Повторите попытку, "
                          "когда она закончит.")
        .arg(folder, QFileInfo(program).fileName())
        .arg(pid);
}

// ---- ReadingsProgramLock -----------------------------------------------------------------

ReadingsProgramLock::ReadingsProgramLock(const QString &programFolder)
    : m_folder(programFolder)
{
}

ReadingsProgramLock::~ReadingsProgramLock()
{
    if (!IsHeld())
        return;
    // The deck goes before the lock, so that nobody reads it as the deck of a later program.
    QFile::remove(DeckPath(m_folder));
    m_lock->unlock();
}

QString ReadingsProgramLock::LockPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/.vx-readings.lock");
}

QString ReadingsProgramLock::DeckPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/.vx-readings-deck");
}

bool ReadingsProgramLock::TryLock()
{
    if (IsHeld())
        return true;
    QDir().mkpath(m_folder);
    auto lock = std::make_unique<QLockFile>(LockPath(m_folder));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    // What a program that died left behind is not this program's deck.
    QFile::remove(DeckPath(m_folder));
    m_published.clear();
    return true;
}

bool ReadingsProgramLock::IsHeld() const
{
    return m_lock && m_lock->isLocked();
}

void ReadingsProgramLock::PublishOpenDeck(const QString &deckPath)
{
    if (!IsHeld())
        return;
    const QString deck = QFileInfo(deckPath).isAbsolute() ? QDir::cleanPath(deckPath) : QString();
    if (deck == m_published && QFileInfo::exists(DeckPath(m_folder)))
        return;
    // The program's id goes with the deck: a file left by an earlier program never counts.
    const QByteArray text =
        QByteArray::number(QCoreApplication::applicationPid()) + '\n' + deck.toUtf8() + '\n';
    QString error;
    if (vtx::WriteFileAtomic(DeckPath(m_folder), text, &error))
        m_published = deck;
}

QString OpenDeckOfRunningProgram(const QString &programFolder)
{
    QLockFile lock(ReadingsProgramLock::LockPath(programFolder));
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || !IsRunning(pid, host))
        return {};
    QFile file(ReadingsProgramLock::DeckPath(programFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0].toLongLong() != pid)
        return {};
    return QString::fromUtf8(lines[1]);
}
