#pragma once
// Attaching decks and spreads from ZIP archives, without a window (the window is ArchiveWindow,
// the command line "vtx deck attach" / "vtx spread attach"). Each archive is unpacked into
// a staging folder beside the target, decided on there, and only what it should install is
// moved into "Cards" or "Arranging" under an intent record (InstallIntent); a rejected or
// failing archive leaves both as they were, and so does a run killed before its commit.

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
