#pragma once
// The locks that the readings program, the deck creator, the spread editor and vtx share on
// one data folder. Their files lie in the data folder itself, beside "Cards" and "Arranging",
// where neither the deck nor the spread scan looks.
//
// DataFolderLock: held by whoever installs into or removes from the folder (attaching
// archives, removing a deck, building a deck into it), so that two installs never mix.
// ReadingsProgramLock: held by the one readings program of the folder, with the deck it has
// open, so that the other programs know which deck is in use.

#include <QString>

#include <memory>

class QLockFile;

class DataFolderLock
{
public:
    explicit DataFolderLock(const QString &programFolder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Waits up to waitMs for the folder; false when another process still holds it then.
    // Within one process the lock nests: an inner holder of the same folder gets it at once.
    bool Acquire(int waitMs = WaitMs);
    bool IsHeld() const { return m_held; }
    // Acquire when path lies inside the data folder (a build written there installs a
    // deck); true at once for a path outside it.
    bool AcquireFor(const QString &path, int waitMs = WaitMs);
    // Why Acquire failed, naming the folder and the program that holds it.
    QString BusyMessage() const;

    static QString LockPath(const QString &programFolder);
    // How long an install waits for another one to end.
    static inline int WaitMs = 30000;

private:
    QString m_folder;
    QString m_key;
    bool m_held = false;
};

class ReadingsProgramLock
{
public:
    explicit ReadingsProgramLock(const QString &programFolder);
    // Gives the folder up and withdraws the published deck.
    ~ReadingsProgramLock();
    ReadingsProgramLock(const ReadingsProgramLock &) = delete;
    ReadingsProgramLock &operator=(const ReadingsProgramLock &) = delete;

    // False when another running readings program holds the folder; the lock of one that
    // died is taken over.
    bool TryLock();
    bool IsHeld() const;
    // Tells the other programs which deck is open: a deck file or a folder deck's state
    // file; a path that is not absolute (no deck yet) publishes none. Only while held.
    void PublishOpenDeck(const QString &deckPath);

    static QString LockPath(const QString &programFolder);
    static QString DeckPath(const QString &programFolder);

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QString m_published;
};

// The deck (as published) that a running readings program has open on that data folder;
// empty when no readings program runs there or it has no deck open.
QString OpenDeckOfRunningProgram(const QString &programFolder);
