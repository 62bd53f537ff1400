// vtx deck attach, vtx deck remove, vtx spread attach.
#include "VtxRun.h"
#include "shared/deck/ZipTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class VtxArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("VATICINATORIX_HOME");
        qputenv("VATICINATORIX_HOME", QFile::encodeName(m_home.path()));
        const VtxResult seed = RunVtx({"seed"});
        ASSERT_EQ(seed.exitCode, 0) << seed.err.toStdString();
    }
    void TearDown() override
    {
        qputenv("VATICINATORIX_HOME", m_saved);
        SetLastDeck(QString());
    }

    QString Home(const QString &relative) const { return m_home.filePath(relative); }

    static void SetLastDeck(const QString &path)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "NoxGroup",
                           "Vaticinatorix");
        settings.setValue("Params/LastDeck", path);
        settings.sync();
    }

    QTemporaryDir m_home;
    QTemporaryDir m_outside;
    QByteArray m_saved;
};

} // namespace

TEST_F(VtxArchive, RemovedDeckAttachesAgain)
{
    SetLastDeck(Home("Cards/DemoFile/DemoFile.vxk"));
    const VtxResult inUse = RunVtx({"deck", "remove", "demofile"});
    EXPECT_EQ(inUse.exitCode, 1);
    EXPECT_TRUE(inUse.err.contains("in use")) << inUse.err.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Cards/DemoFile/DemoFile.vxk")).isFile());

    const VtxResult removed = RunVtx({"deck", "remove", "Demo"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.out.contains("Demo.zip")) << removed.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Demo")));
    ASSERT_TRUE(QFileInfo(Home("Cards/Demo.zip")).isFile());
    EXPECT_EQ(RunVtx({"deck", "remove", "Demo"}).exitCode, 1) << "no longer registered";

    const VtxResult attached = RunVtx({"deck", "attach", Home("Cards/Demo.zip")});
    EXPECT_EQ(attached.exitCode, 0) << attached.out.toStdString() << attached.err.toStdString();
    EXPECT_TRUE(attached.out.contains("Колода из файла Demo.zip подключена успешно."))
        << attached.out.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Cards/Demo/BackL.jpg")).isFile());
    EXPECT_EQ(RunVtx({"deck", "remove"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"deck", "attach"}).exitCode, 2);
}

TEST_F(VtxArchive, BadArchivesChangeNothing)
{
    const QString evil = m_outside.filePath("evil.zip");
    ASSERT_TRUE(ziptest::MakeZip(evil, {{"Evil/BackL.jpg", "jpeg"}, {"../../escaped", "x"}}));
    const QString spread = m_outside.filePath("spread.zip");
    QFile three(Home("Arranging/three.vxa"));
    ASSERT_TRUE(three.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ziptest::MakeZip(spread, {{"Mine/mine.vxa", three.readAll()}}));

    const VtxResult deck = RunVtx({"deck", "attach", evil, spread});
    EXPECT_EQ(deck.exitCode, 1);
    EXPECT_TRUE(deck.out.contains("Ошибка. Файл evil.zip не подключен.")) << deck.out.toStdString();
    EXPECT_TRUE(deck.out.contains("Ошибка. В файле spread.zip колода не найдена."));
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Evil")));
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Mine")));

    const VtxResult spreads = RunVtx({"spread", "attach", spread});
    EXPECT_EQ(spreads.exitCode, 0) << spreads.out.toStdString() << spreads.err.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Arranging/Mine/mine.vxa")).isFile());
    EXPECT_EQ(RunVtx({"spread", "attach"}).exitCode, 2);
}
