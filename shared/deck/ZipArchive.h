#pragma once
// ZIP archives of deck and spread folders (libzip): packing a folder so that a failure never
// replaces a good archive, listing, and unpacking that refuses any entry which could land
// outside the folder it is unpacked into.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vtx {

struct ZipEntry
{
    QString name; // as stored, "/" or "\" separated
    qint64 size = 0;
    bool isFolder = false;
    bool isSymlink = false;
};

// Progress reports; each may be left empty. Percentages run 0..100.
struct ZipProgress
{
    // Unpacking: before a file is written, with its path relative to the target folder.
    std::function<void(const QString &relativePath)> fileStarted;
    std::function<void(int filePercent, int archivePercent)> progressed;
};

// Packs every file and subfolder of folder into zipPath, each entry named entryPrefix + "/"
// + its path inside the folder ("/" separated; no prefix when entryPrefix is empty).
// Archives and other already packed files (".zip", ".rar", ...) are stored, the rest
// deflated. The archive is written under a temporary name beside zipPath, read back and
// compared with the folder, and only then renamed over zipPath; on any failure zipPath is
// as it was, nothing else is left behind, and false is returned with the reason. A folder
// holding a symbolic link is refused: its target would not be in the archive.
// deflateLevel: 1 (fastest) .. 9 (smallest); 0 is libzip's default.
bool PackFolderToZip(const QString &zipPath, const QString &folder, const QString &entryPrefix,
                     QString *error = nullptr, const ZipProgress &progress = {},
                     int deflateLevel = 0);

// Whether zipPath holds exactly the files and subfolders of folder under entryPrefix, byte
// for byte (extra entries outside the prefix are a mismatch too).
bool ZipMatchesFolder(const QString &zipPath, const QString &folder, const QString &entryPrefix,
                      QString *error = nullptr);

// The entries of zipPath in archive order; false with the reason when it cannot be read.
bool ListZipEntries(const QString &zipPath, std::vector<ZipEntry> &entries,
                    QString *error = nullptr);

// The entry name as a relative "/" separated path, or an empty text when the entry may not
// be unpacked: empty, absolute ("/x", "\x"), with a drive letter ("C:x"), with a ".."
// component, or with characters a file name cannot hold.
QString SafeZipEntryPath(const QString &name);

// What one archive may unpack: far more than any deck or spread collection, far less than a
// bomb. Checked from the archive's directory before anything is written and again while
// writing, since a directory may lie. Tests lower them.
struct UnpackLimits
{
    static inline qint64 MaxTotal = qint64(2) << 30;
    // Times the archive's own size (at least MinRatioAllowance)...
    static inline qint64 MaxRatio = 200;
    // ...so that small archives of text, which pack tightly, still unpack.
    static inline qint64 MinRatioAllowance = qint64(16) << 20;
    static inline qint64 MaxEntries = 20000;
};

// Unpacks zipPath into targetFolder (created when missing). Every entry is checked first;
// one unsafe entry or symbolic link refuses the whole archive before anything is written.
// files receives the relative paths of the unpacked files in archive order. On failure
// (also part-way: a damaged entry, a full disk) returns false with the reason; what was
// already written stays, so callers unpack into a fresh staging folder.
bool UnpackZipSafely(const QString &zipPath, const QString &targetFolder, QStringList *files,
                     QString *error = nullptr, const ZipProgress &progress = {});

} // namespace vtx
