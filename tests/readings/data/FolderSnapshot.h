#pragma once
// Snapshots of folder trees, to show that an operation changed nothing.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <map>

namespace storagetest {

// Every entry below folder: files with a hash of their bytes, folders and links marked.
inline std::map<QString, QByteArray> Snapshot(const QString &folder)
{
    std::map<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            tree[name] = "link:" + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            tree[name] = "folder";
        } else {
            QFile f(info.filePath());
            tree[name] =
                f.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()
                    : QByteArray("unreadable");
        }
    }
    return tree;
}

// The entries added, removed or changed between two snapshots; empty when they are equal.
inline QStringList Differences(const std::map<QString, QByteArray> &before,
                               const std::map<QString, QByteArray> &after)
{
    QStringList names;
    for (const auto &[name, hash] : before) {
        const auto it = after.find(name);
        if (it == after.end())
            names << "removed " + name;
        else if (it->second != hash)
            names << "changed " + name;
    }
    for (const auto &entry : after)
        if (!before.count(entry.first))
            names << "added " + entry.first;
    return names;
}

} // namespace storagetest
