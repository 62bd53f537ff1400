/*
 * Shared pieces for the storage tests. ProgramFolder gives every test its own QTemporaryDir as the
 * program folder, plus a path builder and a RecordingSink, and can build an older readings
 * database in that folder. WriteFile and SaveShot are small free helpers used by both data and
 * dialog tests.
 */
#pragma once
// A temporary program folder and small file helpers for the storage tests.

#include "SqlSupport.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace storagetest {

inline void WriteFile(const QString &path, const QByteArray &data)
{
    // Missing parent folders are created first, so callers may pass paths several levels deep.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT here leaves only this helper, not the calling test.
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
    // The relative part is appended after '/', unchanged, so it may hold subfolders.
    QString PathOf(const QString &relative) const { return m_dir.path() + '/' + relative; }

    // An older readings database: no DopCardPos, no SpreadType; then the statements given.
    void BuildOldDatabase(const QStringList &statements = {})
    {
        QDir().mkpath(PathOf("DB"));
        // The database lives at DB/Readings.db inside the temporary folder, and that folder is
        // created first.
        const QString name = vxdb::OpenConnection("Old", PathOf("DB/Readings.db"));
        {
            QSqlDatabase db = QSqlDatabase::database(name);
            vxdb::Exec(db, "CREATE TABLE Arranging (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "Question CHAR(100), Data DATE, Time TIME, Deck CHAR(150), "
                           "Arranging CHAR(150), ClientID INTEGER)");
            vxdb::Exec(db, "CREATE TABLE Cards (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "ArrID INTEGER, CardN INTEGER, CardPos INTEGER, Dop INTEGER)");
            vxdb::Exec(db, "CREATE TABLE Clients (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "SurName CHAR(100), FirstName CHAR(100), LastName CHAR(100), "
                           "Data DATE, Time TIME, SceneBirth CHAR(255), Address CHAR(200), "
                           "Tel CHAR(50), TelMob CHAR(50), EMail CHAR(100))");
            for (const QString &statement : statements)
                vxdb::Exec(db, statement);
        }
        // The connection is closed only after the QSqlDatabase handle in the block above is
        // destroyed.
        vxdb::CloseConnection(name);
    }

    // The folder and everything the test wrote into it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    // Tests read m_sink.entries for the messages shown and fill m_sink.answers ahead of time to
    // answer questions.
    vtx::RecordingSink m_sink;
};

} // namespace storagetest
