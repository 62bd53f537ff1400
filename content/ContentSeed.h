#pragma once
// First start: the demo content installed with the programs is copied into a data folder
// that has no generic card texts yet.

#include <QString>
#include <QStringList>

namespace vtxcontent {

// The folder that holds the content (Cards, Arranging), found relative to the program's
// folder: "content/data" in the build tree, "share/vaticinatorix" installed. Empty when
// none is found.
QString FindContentFolder(const QString &programFolder);
// Same, for the running program.
QString FindContentFolder();

// True when the data folder has no generic card texts ("Cards\Info.dat").
bool NeedsSeeding(const QString &dataFolder);

// Copies every file below content into dataFolder that is not there yet; an existing file
// is never overwritten. Folders that exist with another case are reused. copied receives
// the relative paths written. False (with the reason) on the first file that cannot be
// written.
bool CopyContent(const QString &content, const QString &dataFolder, QStringList *copied,
                 QString *error = nullptr);

enum class SeedResult { NotNeeded, Seeded, NoContent, Failed };

// What the programs call at start: when the data folder needs seeding, copies the content
// found beside the program into it.
SeedResult SeedDataFolder(const QString &dataFolder, QStringList *copied = nullptr,
                          QString *error = nullptr);

} // namespace vtxcontent
