#pragma once
// The deck chooser's edits of the deck registry that go beyond one statement: removing a deck
// into an archive that attaches again, the folder removal behind it, and the deck's own
// parameters. Model code: no window; the chooser (DeckChooserDialog) and "vtx deck remove" use it.

#include "DeckRegistry.h"
#include "ZipArchive.h"

#include <QString>

// Whether the deck in the folder cardsFolder/dirName is in use: currentDeckPath (a deck file
// or a folder deck's state file) lies in it, or a readings program running on the data folder
// above cardsFolder has it open.
bool IsDeckInUse(const QString &currentDeckPath, const QString &cardsFolder,
                 const QString &dirName);

// Packs folder into archivePath with every file and subfolder under the folder's own name,
// so that attaching the archive restores the folder below "Cards". See PackFolderToZip.
bool ArchiveDeckFolder(const QString &archivePath, const QString &folder, QString *error,
                       const vtx::ZipProgress &progress = {});

// Deletes cardsFolder/name with everything in it. Refuses a name that is empty, ".", "..",
// holds a separator, or resolves outside cardsFolder, and a folder that is a symbolic link;
// links inside are removed, never followed. Stops at the first entry that cannot be deleted.
bool DeleteFolderTree(const QString &cardsFolder, const QString &name, QString *error = nullptr);

enum class RemoveOutcome { Removed, InUse, Failed };

struct RemoveResult
{
    RemoveOutcome outcome = RemoveOutcome::Failed;
    QString archivePath; // the archive that holds the deck now
    QString error;       // Failed: why; Removed: a warning about left-over files, if any
};

// Removes the deck with that registry ID: refuses the deck in use; takes the registry row
// off in a transaction, packs the folder into "Cards/<DIR_NAME>.zip" (written under a
// temporary name, read back and compared with the folder), and only then commits and
// removes the folder. Whenever anything fails the folder, the row and an older archive of
// that name stay as they were. Does not ask. Holds the data folder's DataFolderLock
// throughout; Failed with its message when another install keeps it.
RemoveResult RemoveDeckToArchive(DeckRegistry &decks, int id, const QString &currentDeckPath,
                                 const vtx::ZipProgress &progress = {});
