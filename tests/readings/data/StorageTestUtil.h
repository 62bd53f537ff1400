#pragma once
// A temporary program folder and small file helpers for the storage tests.

#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

namespace storagetest {

inline void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// Saves a window's picture into $VX_SHOTS, when set, to look at it.
inline void SaveShot(QWidget &window, const char *name)
{
    const QString folder = qEnvironmentVariable("VX_SHOTS");
    if (!folder.isEmpty())
        window.grab().save(folder + '/' + QLatin1String(name) + QStringLiteral(".png"));
}

class ProgramFolder : public ::testing::Test
{
protected:
    QString Folder() const { return m_dir.path(); }
    QString PathOf(const QString &relative) const { return m_dir.path() + '/' + relative; }

    QTemporaryDir m_dir;
    vtx::RecordingSink m_sink;
};

} // namespace storagetest
