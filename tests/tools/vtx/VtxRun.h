#pragma once
// Runs the vtx program built beside the tests.

#include <QProcess>
#include <QString>
#include <QStringList>

struct VtxResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline VtxResult RunVtx(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VTX_PROGRAM), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
