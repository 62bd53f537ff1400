#pragma once
// Runs the vtx program built beside the tests.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct VtxResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// modifier runs in the child before vtx starts (a resource limit, say).
inline VtxResult RunVtx(const QStringList &args, const std::function<void()> &modifier = {})
{
    QProcess p;
    if (modifier)
        p.setChildProcessModifier(modifier);
    p.start(QStringLiteral(VTX_PROGRAM), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A settings store of the test's own, for this process and the vtx runs it starts: ctest
// runs test programs side by side.
inline void UseOwnSettings(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

// A data folder seeded by vtx itself, for the tests' vtx runs; another folder outside it.
class SeededVtxHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("VATICINATORIX_HOME");
        UseOwnSettings(m_config.path());
        qputenv("VATICINATORIX_HOME", QFile::encodeName(m_home.path()));
        const VtxResult seed = RunVtx({"seed"});
        ASSERT_EQ(seed.exitCode, 0) << seed.err.toStdString();
    }
    void TearDown() override { qputenv("VATICINATORIX_HOME", m_saved); }

    QTemporaryDir m_config;
    QString Home(const QString &relative) const { return m_home.filePath(relative); }

    QTemporaryDir m_home;
    QTemporaryDir m_outside;
    QByteArray m_saved;
};
