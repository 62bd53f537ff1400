#pragma once
// Runs the vtx program built beside the tests.

#include <QProcess>
#include <QString>
#include <QStringList>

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
