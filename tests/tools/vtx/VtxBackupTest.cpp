/*
 * Runs the vtx backup commands against a temporary data folder and checks the readings database
 * through ReadingsDatabase before and after each run. The fixture seeds one reading. Questions
 * reduces the database to sorted strings of question plus card count, so two states can be
 * compared. The first test makes a backup, lists it, changes the data and restores it. The second
 * checks that a truncated archive, a running readings program and wrong argument counts leave the
 * database file unchanged byte for byte.
 */
#include "VtxRun.h"

#include "DataFolderLock.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QByteArray Bytes(const QString &path)
{
    QByteArray bytes;
    vtx::ReadWholeFile(path, bytes);
    return bytes;
}

class VtxBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // UseOwnSettings is given m_config's folder and VATICINATORIX_HOME points vtx at m_home,
        // so every test starts from a fresh folder holding only the reading "Первый".
        UseOwnSettings(m_config.path());
        qputenv("VATICINATORIX_HOME", m_home.path().toUtf8());
        AddReading(QStringLiteral("Первый"));
    }

    void AddReading(const QString &question)
    {
        ReadingsDatabase dm(m_home.path());
        SavedReading r;
        r.Question = question;
        r.Data = QDate(2025, 5, 6);
        r.Deck = QStringLiteral("Demo");
        r.Arranging = QStringLiteral("three.vxa");
        // The callback gets the new reading's id and adds exactly one card, so Questions reports
        // this reading as "Первый1".
        dm.SaveReading(r, [&](int id) {
            ReadingsDatabase::InsertCard(dm.Database(), id, {3, 0, 1, -1});
            return true;
        });
    }

    QStringList Questions()
    {
        ReadingsDatabase dm(m_home.path());
        QStringList questions;
        // Appending the card count means a restore must bring back the cards as well as the
        // readings; right after SetUp this yields ["Первый1"].
        for (const SavedReading &r : dm.Readings())
            questions << r.Question + QString::number(dm.Cards(r.ID).size());
        questions.sort();
        return questions;
    }

    QString Database() const { return m_home.filePath("DB/Readings.db"); }

    QTemporaryDir m_home;
    QTemporaryDir m_config;
};

TEST_F(VtxBackup, CreateListAndRestoreRoundTrip)
{
    const VtxResult made = RunVtx({"backup", "create"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // vtx prints the path of the new archive on standard output.
    const QString zip = made.out.trimmed();
    EXPECT_TRUE(QFileInfo(zip).isFile());
    EXPECT_EQ(QFileInfo(zip).absolutePath(), m_home.filePath("Backups"));
    // The default name is "Vaticinatorix-", eight digits, a dash, six digits and ".zip", and the
    // archive goes into the Backups folder of the data folder.
    EXPECT_TRUE(QFileInfo(zip).fileName().contains(
        QRegularExpression("^Vaticinatorix-\\d{8}-\\d{6}\\.zip$")));

    const VtxResult listed = RunVtx({"backup", "list"});
    ASSERT_EQ(listed.exitCode, 0);
    // The only backup so far must be the first listed line, its path followed by a tab.
    EXPECT_TRUE(listed.out.startsWith(zip + '\t')) << listed.out.toStdString();

    const QStringList before = Questions();
    AddReading(QStringLiteral("Второй"));
    // Adding "Второй" turns Questions into ["Второй1", "Первый1"], so the restore below has
    // something to undo.
    ASSERT_NE(Questions(), before);

    const VtxResult restored = RunVtx({"backup", "restore", zip});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    // The restore reports a copy of the replaced data whose name starts with
    // "Readings-before-restore-".
    EXPECT_TRUE(restored.out.contains("Readings-before-restore-")) << restored.out.toStdString();
    EXPECT_EQ(Questions(), before);

    // A named file elsewhere, too.
    const VtxResult named = RunVtx({"backup", "create", m_home.filePath("mine.zip")});
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_TRUE(QFileInfo(m_home.filePath("mine.zip")).isFile());
}

TEST_F(VtxBackup, RefusedRestoresChangeNothing)
{
    const QString zip = m_home.filePath("b.zip");
    ASSERT_EQ(RunVtx({"backup", "create", zip}).exitCode, 0);
    AddReading(QStringLiteral("Второй"));
    const QByteArray before = Bytes(Database());

    const QString cut = m_home.filePath("cut.zip");
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 300 bytes of a good backup, so the restore must fail with exit code 1 and the
    // message "Ничего не изменено".
    file.write(Bytes(zip).left(300));
    file.close();
    const VtxResult r = RunVtx({"backup", "restore", cut});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Ничего не изменено")) << r.err.toStdString();
    EXPECT_EQ(Bytes(Database()), before);

    {
        // A readings program running on the folder keeps the database open.
        ReadingsProgramLock program(m_home.path());
        // While this lock is held, vtx refuses to restore; the lock is released when the block
        // ends.
        ASSERT_TRUE(program.TryLock());
        const VtxResult busy = RunVtx({"backup", "restore", zip});
        EXPECT_EQ(busy.exitCode, 1);
        EXPECT_TRUE(busy.err.contains("readings program is running")) << busy.err.toStdString();
        EXPECT_EQ(Bytes(Database()), before);
    }
    // The refused restores left no extra file beside Readings.db in the DB folder.
    EXPECT_EQ(QDir(m_home.filePath("DB")).entryList(QDir::Files), QStringList({"Readings.db"}));
    // Missing or extra arguments are usage errors with exit code 2, unlike the refusals above,
    // which give 1.
    EXPECT_EQ(RunVtx({"backup", "restore"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"backup", "create", "a.zip", "b.zip"}).exitCode, 2);
}

} // namespace
