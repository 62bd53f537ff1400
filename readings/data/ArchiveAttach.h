#pragma once
// Attaching decks and spreads from ZIP archives, without a window (the window is ArchiveWindow,
// the command line "vtx deck attach" / "vtx spread attach"). Each archive is unpacked into
// a staging folder beside the target, decided on there, and only what it should install is
// moved into "Cards" or "Arranging"; a rejected or failing archive leaves both as they were.

#include "ZipArchive.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DeckRegistry;

enum class AttachMode { Decks, Spreads };

struct AttachResult
{
    bool attached = false;
    int fileCount = 0;       // files moved into the target folder
    QStringList deckFolders; // decks: the folders registered, as named under "Cards"
    QString reason;          // why it was not attached
};

class ArchiveAttacher
{
public:
    // decks is used to make sure the deck registry exists and to register decks.
    ArchiveAttacher(DeckRegistry &decks, const QString &programFolder, AttachMode mode);

    AttachMode Mode() const { return m_mode; }
    // Program folder + "Cards" or + "Arranging", as it exists on disk.
    QString TargetFolder() const;

    // Unpacks one archive, decides, installs and (decks) registers; appends its log lines.
    // Decks: every top folder of the archive that holds a deck ("BackL.jpg" or a deck file
    // named as the folder) is installed and registered; files at the top and other folders
    // are left out. Spreads: the archive holds spreads when its last file's path contains
    // ".vxa"; its spread files are installed with their folders. Throws nothing for a bad
    // archive: the log says why.
    AttachResult AttachArchive(const QString &zipPath, QStringList &log,
                               const vtx::ZipProgress &progress = {});
    // Every archive of the list in order (the log is emptied first).
    std::vector<AttachResult> AttachListedArchives(const QStringList &archives, QStringList &log,
                                                   const vtx::ZipProgress &progress = {},
                                                   const std::function<void()> &beforeEach = {});

    // Decks: asked for each deck folder of an archive that has the name of a deck folder
    // already in "Cards", whose files the archive would replace; false rejects the whole
    // archive, changing nothing. Unset, the deck is replaced.
    std::function<bool(const QString &deckFolder)> ConfirmReplace;
    // Spreads: runs once the archive's files are in place and before they are kept (the
    // registry step); when it throws vtx::VtxError the files are taken out again and the archive is
    // reported as not attached.
    std::function<void()> OnInstalled;

    static const char *const kSeparatorLine;

private:
    DeckRegistry &m_decks;
    QString m_programFolder;
    AttachMode m_mode;
};

// Moves files from a staging folder into a target folder so that the move can be undone:
// files it replaces are kept aside until Commit, folders it creates are removed again on
// Rollback (also when the object is destroyed without Commit).
class FileInstall
{
public:
    FileInstall(const QString &stagingFolder, const QString &targetFolder,
                const QString &backupFolder);
    ~FileInstall();
    FileInstall(const FileInstall &) = delete;
    FileInstall &operator=(const FileInstall &) = delete;

    // Moves staging/relative to target/relative (existing folders matched without regard to
    // case). False with the reason when it cannot; what was moved before stays until
    // Rollback or Commit.
    bool Move(const QString &relative, QString *error);
    // Creates target/relative and the folders above it that are missing.
    bool MakeFolder(const QString &relative, QString *error);
    // Where the file went.
    QStringList InstalledPaths() const;
    void Commit();
    void Rollback();

private:
    // The first count parts below the target, created where missing; path := the last.
    bool MakeFolders(const QStringList &parts, qsizetype count, QString &path, QString *error);

    struct Step
    {
        QString target;
        QString backup; // empty when nothing was replaced
        bool placed = false;
    };

    QString m_staging;
    QString m_target;
    QString m_backup;
    std::vector<Step> m_steps;
    QStringList m_createdFolders;
    bool m_done = false;
};
