#pragma once
// A program folder seeded with the demo content, and snapshots of folder trees to show that
// an operation changed nothing.

#include "ContentSeed.h"
#include "StorageTestUtil.h"
#include "shared/deck/QStringPrint.h"

#include <QCryptographicHash>
#include <QDirIterator>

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

inline QStringList Names(const std::map<QString, QByteArray> &tree)
{
    QStringList names;
    for (const auto &entry : tree)
        names << entry.first;
    return names;
}

class DemoFolder : public ProgramFolder
{
protected:
    void SetUp() override
    {
        const QString content = vtxcontent::FindContentFolder();
        ASSERT_FALSE(content.isEmpty()) << "demo content not built";
        QString error;
        ASSERT_TRUE(vtxcontent::CopyContent(content, Folder(), nullptr, &error))
            << error.toStdString();
    }

    // A folder outside the program folder for archives and things that must stay untouched.
    QString Outside(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_outside.path() : m_outside.path() + '/' + relative;
    }

    QTemporaryDir m_outside;
};

} // namespace storagetest
