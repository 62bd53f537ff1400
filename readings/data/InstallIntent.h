#pragma once
// Intent records of the changes in a data folder. Every install, replacement and removal
// first writes what it will move where and what it will change in the deck registry; the
// record turns "committed" at the one point after which the change counts as done. A run
// that is killed leaves its record behind, and the next program or vtx command on the data
// folder (FinishInterruptedInstalls) undoes a prepared change or finishes a committed one
// before anything else, then removes the hidden folders of such runs. So after any kill a
// deck is either as before or as intended, and registered exactly when its folder is whole.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DeckRegistry;

struct IntentMove
{
    QString from;
    QString to;
    QString backup; // where the entry at `to` goes first; empty when there was none
};

class InstallIntent
{
public:
    enum class Phase { Prepared, Committed };

    // The record is written into programFolder; paths in it are absolute.
    explicit InstallIntent(const QString &programFolder);
    ~InstallIntent();
    InstallIntent(const InstallIntent &) = delete;
    InstallIntent &operator=(const InstallIntent &) = delete;

    // -- The plan, set before Prepare --
    // Folders the moves need, in the order they are created.
    QStringList createdFolders;
    std::vector<IntentMove> moves;
    // Hidden working folders removed once the change is finished or undone.
    QStringList scratch;
    // Deck folders (names below "Cards") registered when the change is done.
    QStringList registerDecks;
    // The registry row taken off when the change is done (−1 none) and its folder name.
    int removeDeckId = -1;
    QString removeDeckDir;

    // Writes the record (prepared). False with the reason when it cannot be written.
    bool Prepare(QString *error);
    // Creates the folders and makes the moves in order. False with the reason at the first
    // that fails; RollBack then undoes what was done.
    bool Execute(QString *error);
    // The commit point: the record turns committed. False when it cannot be written (the
    // change then still counts as not done).
    bool Commit(QString *error);
    // After a failure before or at Commit: puts everything back, removes the scratch
    // folders and the record. When something cannot be put back, the record and the
    // scratch folders stay for the next start.
    void RollBack();
    // After the registry change has been committed: removes the scratch folders and the
    // record.
    void Finish();

    QString RecordPath() const { return m_path; }

    // Reads one record; false when it is not one.
    bool Load(const QString &recordPath);
    Phase CurrentPhase() const { return m_phase; }
    // Undoes the moves from the state on disk, whatever step a run was killed at. False
    // when an entry could not be put back (the scratch folders may then hold the originals).
    bool UndoMoves() const;
    // Makes the moves that are still to be made; false when one cannot be made.
    bool RedoMoves() const;
    void RemoveScratch() const;
    void RemoveRecord();

    static QString RecordPrefix();

private:
    bool Write(Phase phase, QString *error);

    QString m_programFolder;
    QString m_path;
    Phase m_phase = Phase::Prepared;
    bool m_open = false;
};

// Finishes or undoes every change an intent record of programFolder shows unfinished, then
// removes the hidden working folders that no running install uses. Does nothing when
// another process holds the data folder's lock (its records are its own). Returns the
// problems it could not solve, one line each (empty when none).
QStringList FinishInterruptedInstalls(const QString &programFolder);

// Called before every file-changing step of an install, replacement or removal (and of their
// recovery); tests set it to stop a run at a chosen step as a kill would.
std::function<void()> &InstallStepHook();
