#pragma once
// One readings program per data folder. The first program holds the folder's
// ReadingsProgramLock and listens on a local socket named after the folder; a later start
// hands its command-line file to it over the socket and ends, and the first program comes
// forward and opens the file as it would at start. The lock, not the socket, decides who is
// first, so the socket a dead program left behind never stands in the way.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MainWindow;
class QLocalServer;
class QLocalSocket;
class QTimer;
class QWidget;
class ReadingsProgramLock;

class SingleInstance : public QObject
{
public:
    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        First,      // this program holds the folder now
        HandedOver, // the running program took the file (may be empty): end this one
        Refused     // another program holds the folder and did not answer within waitMs
    };
    Start Claim(const QString &file, int waitMs = 5000);

    // In the first program: what a later start handed over, the file absolute or empty.
    std::function<void(const QString &file)> OnHandOver;
    // Brings window forward on every hand-over and opens an exchange file handed over as the
    // window does with its command line at start.
    void ServeWindow(MainWindow *window);

    // Publishes the open deck through the instance that claimed its folder in this process;
    // does nothing where none did (tests, screenshot runs without a claim).
    static void PublishOpenDeck(const QString &deckPath);

    // The socket's name: from the canonical data folder and the user.
    static QString ServerName(const QString &programFolder);
    static QString AlreadyRunningMessage(const QString &programFolder);
    // Shown, un-minimised, raised and activated.
    static void BringForward(QWidget *window);

private:
    bool Listen();
    void ReadHandOver(QLocalSocket *socket);
    void OpenPendingFiles();

    QString m_folder;
    std::unique_ptr<ReadingsProgramLock> m_lock;
    QLocalServer *m_server = nullptr;
    QPointer<MainWindow> m_window;
    QTimer *m_pendingTimer = nullptr;
    QStringList m_pendingFiles;
};
