/*
 * Decides at start whether this process owns the data folder; if it does not, it passes its file
 * to the process that does. Claim loops until its deadline: take the ReadingsProgramLock and
 * listen, or else hand the file over the local socket, or else sleep 100 ms. A hand-over is one
 * UTF-8 line with an absolute path or nothing, answered by "OK\n". In the owning process,
 * ServeWindow routes hand-overs to the main window. Files wait in m_pendingFiles while a modal
 * dialog is open and are retried every 500 ms. g_claimed lets the static PublishOpenDeck reach the
 * claiming instance's lock.
 */
#include "SingleInstance.h"

#include "AppMessages.h"
#include "DataFolderLock.h"
#include "MainWindow.h"
#include "Spread.h"
#include "vtxUtils.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

// Set by a successful Claim and cleared only by that instance's destructor; PublishOpenDeck does
// nothing while it is null.
SingleInstance *g_claimed = nullptr;

const QByteArray kReceived = "OK\n";

// Sends file to the running program; true once it answered that it took it.
bool HandOver(const QString &serverName, const QString &file, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // Each wait gets only what is left of the shared deadline, so connecting, writing and reading
    // together stay within the Claim budget.
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(file.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on to the newline; anything but exactly
    // "OK\n" counts as failure.
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.readAll();
    }
    return answer == kReceived;
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_folder(programFolder)
    , m_lock(std::make_unique<ReadingsProgramLock>(programFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (g_claimed == this)
        g_claimed = nullptr;
}

QString SingleInstance::ServerName(const QString &programFolder)
{
    const QString folder = vtx::CanonicalPath(programFolder);
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("Vaticinatorix-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

QString SingleInstance::AlreadyRunningMessage(const QString &programFolder)
{
    return QStringLiteral("Vaticinatorix уже работает с папкой %1.\r\n"
                          "Закройте его, прежде чем запускать ещё один.")
        .arg(QDir::toNativeSeparators(programFolder));
}

SingleInstance::Start SingleInstance::Claim(const QString &file, int waitMs)
{
    // A relative name is made absolute before it leaves this process; an empty name stays empty
    // and goes as an empty line.
    const QString absolute = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    // A negative waitMs is held at 0. That gives one lock attempt and one hand-over with no
    // waiting, then Refused.
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        if (m_lock->TryLock()) {
            Listen();
            g_claimed = this;
            return Start::First;
        }
        // The first program may be still on its way to listening.
        if (HandOver(ServerName(m_folder), absolute, deadline))
            return Start::HandedOver;
        if (deadline.hasExpired())
            return Start::Refused;
        QThread::msleep(100);
    }
}

bool SingleInstance::Listen()
{
    m_server = new QLocalServer(this);
    // Only the same user may connect, matching the uid in the server name.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(m_folder);
    // Whoever holds the lock owns the name: a socket left by a dead program goes.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        return false; // this program still runs alone; later starts are told so
    // Several later starts may connect at once, so every pending socket is drained. The line may
    // already be there or may come later through readyRead.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { ReadHandOver(socket); });
            ReadHandOver(socket);
        }
    });
    return true;
}

void SingleInstance::ReadHandOver(QLocalSocket *socket)
{
    // A partial line stays in the socket until the next readyRead brings the newline.
    if (!socket->canReadLine())
        return;
    QByteArray line = socket->readLine();
    // Drops the newline, leaving the path or an empty string.
    line.chop(1);
    socket->write(kReceived);
    socket->flush();
    socket->disconnectFromServer();
    const QString file = QString::fromUtf8(line);
    // After the answer: opening the file may show a message box.
    QTimer::singleShot(0, this, [this, file] {
        if (OnHandOver)
            OnHandOver(file);
    });
}

void SingleInstance::BringForward(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void SingleInstance::ServeWindow(MainWindow *window)
{
    m_window = window;
    // The timer runs only while files wait behind a modal dialog.
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setInterval(500);
    connect(m_pendingTimer, &QTimer::timeout, this, [this] { OpenPendingFiles(); });
    // Replaces any earlier OnHandOver. An empty file, from a plain second start, only brings the
    // window forward.
    OnHandOver = [this](const QString &file) {
        BringForward(m_window);
        // A dialog open in the window stays on top of it.
        if (QWidget *modal = QApplication::activeModalWidget())
            BringForward(modal);
        if (!file.isEmpty())
            m_pendingFiles << file;
        OpenPendingFiles();
    };
}

void SingleInstance::OpenPendingFiles()
{
    // A file opened under a dialog would change the reading the dialog works on.
    if (!m_window || QApplication::activeModalWidget()) {
        if (!m_pendingFiles.isEmpty())
            m_pendingTimer->start();
        return;
    }
    m_pendingTimer->stop();
    // The list is emptied before importing, so a file handed over during an import is queued for a
    // later call and not lost from this loop.
    const QStringList files = std::exchange(m_pendingFiles, {});
    for (const QString &file : files) {
        const auto &import = m_window->Hooks().ImportExchangeFile;
        // Only existing files in the chunk spread format are imported; anything else is dropped
        // without a message.
        if (QFileInfo(file).isFile() && vtx::Spread::DetectFormat(file) == vtx::kChunkSpread &&
            import)
            vtxapp::Guarded([&] { import(file); });
    }
}

void SingleInstance::PublishOpenDeck(const QString &deckPath)
{
    if (g_claimed)
        g_claimed->m_lock->PublishOpenDeck(deckPath);
}
