#pragma once
// A program folder seeded with the demo content, and snapshots of folder trees to show that
// an operation changed nothing.

#include "ContentSeed.h"
#include "FolderSnapshot.h"
#include "StorageTestUtil.h"
#include "shared/deck/QStringPrint.h"

#include <map>

namespace storagetest {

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
