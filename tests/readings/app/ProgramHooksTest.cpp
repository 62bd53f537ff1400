// The storage commands reached through the main window's actions, as the program wires them.

#include "ProgramHooks.h"
#include "AppTestUtil.h"
#include "CardsTable.h"

#include <QFile>

namespace {

class ProgramHooks : public apptest::DataFolder
{
protected:
    void SetUp() override
    {
        apptest::DataFolder::SetUp();
        MainWindow::HookFactory = vtxapp::ProgramHooks;
        m_savedOpener = vtxapp::FileDialogOpener;
        vtxapp::FileDialogOpener = [this](QWidget *, const vtxapp::FileDialogRequest &request) {
            m_requests.push_back(request);
            return m_nextFile;
        };
    }
    void TearDown() override
    {
        apptest::DataFolder::TearDown();
        MainWindow::HookFactory = nullptr;
        vtxapp::FileDialogOpener = m_savedOpener;
    }

    vtx::ExchangeRecords Cards()
    {
        vtx::ExchangeRecords cards;
        vtx::ExchangeTexts texts;
        Window().Table().ExportCards(cards, texts, true);
        return cards;
    }

    QString m_nextFile;
    std::vector<vtxapp::FileDialogRequest> m_requests;

private:
    std::function<QString(QWidget *, const vtxapp::FileDialogRequest &)> m_savedOpener;
};

bool SameCards(const vtx::ExchangeRecords &a, const vtx::ExchangeRecords &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Position != b[i].Position || a[i].Card != b[i].Card ||
            a[i].Reversed != b[i].Reversed || a[i].Extra != b[i].Extra)
            return false;
    return true;
}

TEST_F(ProgramHooks, EveryStorageCommandIsEnabled)
{
    Start();
    for (const char *name :
         {"ActionTSave", "ActionTLoad", "ActionKlients", "ActionTPrint", "ActionERTF",
          "ActionERTFpict", "ActionEClipBoard", "ActionEClipBoardPict", "ActionExportVTX",
          "ActionImportVTX", "ActionTNew", "ActionDeckChenge", "ActionAddDeck", "ActionAddRasklad"})
        EXPECT_TRUE(Window().Action(name)->isEnabled()) << name;
}

TEST_F(ProgramHooks, ExchangeFileExportedAndImportedRestoresTheReading)
{
    Start();
    ASSERT_GE(Window().DealForScreenshot(), 0);
    const vtx::ExchangeRecords dealt = Cards();
    ASSERT_FALSE(dealt.empty());

    m_nextFile = Home() + QStringLiteral("/reading.vxe");
    Trigger("ActionExportVTX");
    ASSERT_TRUE(QFile::exists(m_nextFile));
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].suffix, QStringLiteral("vxe"));

    Trigger("ActionTClear");
    ASSERT_FALSE(Window().Table().HasCards());

    Trigger("ActionImportVTX");
    EXPECT_TRUE(SameCards(Cards(), dealt));
    EXPECT_EQ(Window().CurrentSpreadFile, m_nextFile);
}

TEST_F(ProgramHooks, DamagedExchangeFileChangesNothing)
{
    Start();
    ASSERT_GE(Window().DealForScreenshot(), 0);
    const vtx::ExchangeRecords dealt = Cards();
    const QString spread = Window().CurrentSpreadFile;

    m_nextFile = Home() + QStringLiteral("/broken.vxe");
    QFile file(m_nextFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an exchange file at all");
    file.close();
    m_sink.entries.clear();
    Trigger("ActionImportVTX");

    EXPECT_FALSE(m_sink.entries.empty());
    EXPECT_TRUE(SameCards(Cards(), dealt));
    EXPECT_EQ(Window().CurrentSpreadFile, spread);
}

TEST_F(ProgramHooks, RtfDocumentOfTheReading)
{
    Start();
    ASSERT_GE(Window().DealForScreenshot(), 0);
    m_nextFile = Home() + QStringLiteral("/reading.rtf");
    Trigger("ActionERTF");
    QFile file(m_nextFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("{\\rtf"));

    // Cancelled: nothing is written.
    m_nextFile.clear();
    QFile::remove(Home() + QStringLiteral("/reading.rtf"));
    Trigger("ActionERTFpict");
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("/reading.rtf")));
}

} // namespace
