/*
 * Finds the demo content installed beside the program and copies it into a user data folder on
 * first start. SeedDataFolder checks NeedsSeeding, then looks for the content, then calls
 * CopyContent, so copying happens only while the data folder lacks the generic texts. Files
 * already present are skipped, so a run after a partial failure continues where the last one
 * stopped.
 */
#include "ContentSeed.h"

#include "vtxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace vtxcontent {
namespace {

// A folder counts as content only when it holds the generic texts file.
bool HasContent(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath("Cards/Info.dat"));
}

} // namespace

QString FindContentFolder(const QString &programFolder)
{
    QDir dir(programFolder);
    // The programs sit one or two levels below the build folder, or in <prefix>/bin.
    for (int level = 0; level < 4; ++level) {
        for (const char *candidate : {"content/data", "share/vaticinatorix"}) {
            const QString folder = QDir::cleanPath(dir.filePath(candidate));
            if (HasContent(folder))
                return folder;
        }
        if (!dir.cdUp())
            break;
    }
    return {};
}

QString FindContentFolder()
{
    return FindContentFolder(QCoreApplication::applicationDirPath());
}

bool NeedsSeeding(const QString &dataFolder)
{
    // A file check, so a folder of that name still counts as needing seeding.
    return !QFileInfo(vtx::ResolvePath(dataFolder, "Cards\\Info.dat")).isFile();
}

bool CopyContent(const QString &content, const QString &dataFolder, QStringList *copied,
                 QString *error)
{
    const QDir source(content);
    QStringList files;
    QDirIterator it(content, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << source.relativeFilePath(it.next());
    files.sort(); // a stable order, so that a failure always stops at the same file
    for (const QString &relative : files) {
        const QString target = vtx::ResolvePath(dataFolder, relative);
        // Existing files are left untouched, never overwritten.
        if (QFileInfo::exists(target))
            continue;
        QByteArray data;
        QString why;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            why = QStringLiteral("cannot create the folder of %1").arg(target);
        else if (!vtx::ReadWholeFile(source.filePath(relative), data))
            why = QStringLiteral("cannot read %1").arg(source.filePath(relative));
        else if (!vtx::WriteFileAtomic(target, data, &why))
            why = QStringLiteral("cannot write %1: %2").arg(target, why);
        // Only the first failure is reported; files after it are not attempted, and those already
        // written stay.
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
        if (copied)
            *copied << relative;
    }
    return true;
}

SeedResult SeedDataFolder(const QString &dataFolder, QStringList *copied, QString *error)
{
    if (!NeedsSeeding(dataFolder))
        return SeedResult::NotNeeded;
    const QString content = FindContentFolder();
    if (content.isEmpty())
        return SeedResult::NoContent;
    // Failed leaves error set by CopyContent; copied still lists what was written before the
    // failure.
    return CopyContent(content, dataFolder, copied, error) ? SeedResult::Seeded
                                                           : SeedResult::Failed;
}

} // namespace vtxcontent
