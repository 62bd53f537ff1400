/*
 * Start-up behaviour of the readings main window, run against a temporary data folder. The tests
 * cover settings and the last spread surviving a restart, a one-time toolbar reset keyed by a
 * stored version, refusal of spreads that a 22-card deck cannot carry, errors caught by Guarded,
 * and the reversed-cards command. The Startup fixture extends DataFolder with two helpers: one
 * writes a major-arcana deck file, the other saves a demo spread with changed arcana flags. Tests
 * call Start() and Stop() around each run of the window, read and write settings through Store(),
 * and inspect the messages collected in m_sink.
 */
#include "AppMessages.h"
#include "AppTestUtil.h"
#include "CardsTable.h"
#include "DeckContainer.h"
#include "shared/deck/QStringPrint.h"
#include "shared/pictures/DeckMaker.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QToolBar>

using namespace apptest;

// Fixture that adds deck and spread builders to the data folder tests.
class Startup : public DataFolder
{
protected:
    // A deck file of the 22 major arcana in Cards/<name>.
    QString MajorDeckFile(const QString &name)
    {
        const QString folder = Home() + "/Cards/" + name;
        // Creates Cards/<name> and any missing parents before the deck file is written into it.
        QDir().mkpath(folder);
        vtx::DeckContainer io;
        io.SetFileHeader(vtx::DeckFileHeader::Presets(name, kMajorCount, 0, true, false));
        io.SetTextHeader(vtx::DeckTextHeader());
        io.WriteText(name, vtx::kBlockDeckName);
        io.WriteGroupNames();
        // The back picture goes into its own block. Card n goes into block kBlockFirstCard + n
        // with its own colour, so card 3 lands in kBlockFirstCard + 3.
        io.WritePicture(DeckMaker::FlatJpeg(QSize(60, 100), qRgb(20, 40, 160)), vtx::kBlockBack);
        for (int n = 0; n < kMajorCount; ++n)
            io.WritePicture(DeckMaker::FlatJpeg(QSize(60, 100), DeckMaker::CardColor(n)),
                            vtx::kBlockFirstCard + n);
        const QString path = folder + "/" + name + ".vxk";
        // EXPECT rather than ASSERT, so the path is still returned and the calling test goes on
        // when writing fails.
        EXPECT_TRUE(io.WriteDeckFile(path));
        return path;
    }

    // A copy of a demo spread with other arcana flags.
    QString SpreadVariant(const char *demo, const QString &file, bool major, bool minor,
                          bool strict = false)
    {
        vtx::Spread spread;
        spread.LoadFromFile(PathOf(QStringLiteral("Arranging\\") + demo));
        spread.Major = major;
        spread.Minor = minor;
        spread.ArrangingCardsOnly = strict;
        const QString path = Home() + "/Arranging/" + file;
        // Saved under a new name in Arranging, so the demo spread it was loaded from stays as it
        // was.
        spread.SaveToFile(path);
        return path;
    }
};

TEST_F(Startup, SettingsAndTheLastSpreadSurviveARestart)
{
    {
        MainWindow &window = Start();
        // The spread loaded before Stop is expected to be the one the next start restores.
        window.LoadSpread(PathOf("Arranging\\celtic.vxa"));
        Stop();
    }
    MainWindow &window = Start();
    EXPECT_TRUE(window.CurrentSpreadFile.endsWith("celtic.vxa"));
    // The restored celtic spread lays out 10 positions on the table.
    EXPECT_EQ(window.Table().PositionCount(), 10);
    Stop();

    // Without "Загружать последний расклад" the start-up spread is the default one.
    Store().setValue("Params/cxCheckBoxLoadLastArranging_Checked", "False");
    EXPECT_TRUE(Start().CurrentSpreadFile.endsWith("way.vxa"));
    Stop();

    // A remembered spread that is gone gives the default one too.
    Store().setValue("Params/cxCheckBoxLoadLastArranging_Checked", "True");
    // The remembered path names a spread file that is never created.
    Store().setValue("Params/LastArranging", Home() + "/Arranging/gone.vxa");
    EXPECT_TRUE(Start().CurrentSpreadFile.endsWith("way.vxa"));
}

TEST_F(Startup, BarsAreResetOnceForANewLayoutVersion)
{
    // A stored version equal to kDesignedBarVersion, together with a saved layout, makes the start
    // reset the bars. The reset writes kBarVersion and removes Menu/State.
    Store().setValue("Params/ResetBarVersion", MainWindow::kDesignedBarVersion);
    Store().setValue("Menu/State", QByteArray("an older layout"));
    Start();
    EXPECT_EQ(Store().value("Params/ResetBarVersion").toInt(), MainWindow::kBarVersion);
    EXPECT_FALSE(Store().contains("Menu/State"));
    // Closing the window writes the current layout back to Menu/State.
    Window().close(); // saves the layout
    Stop();
    const QByteArray saved = Store().value("Menu/State").toByteArray();
    ASSERT_FALSE(saved.isEmpty());

    // The current version keeps the user's layout.
    Start();
    // At the current version, the saved layout is left as it was, and the three bars sit in the
    // bottom area.
    EXPECT_EQ(Store().value("Menu/State").toByteArray(), saved);
    for (const char *bar : {"BarDeck", "BarSpread", "BarTime"}) {
        auto *toolBar = Window().findChild<QToolBar *>(bar);
        ASSERT_NE(toolBar, nullptr) << bar;
        EXPECT_EQ(Window().toolBarArea(toolBar), Qt::BottomToolBarArea) << bar;
    }
}

TEST_F(Startup, MajorArcanaDeckRefusesSpreadsItCannotCarry)
{
    const QString major = MajorDeckFile("Major");
    MainWindow &window = Start();
    const QString firstDeck = window.CurrentDeck().DeckName();
    ASSERT_NE(firstDeck, "Major");

    // Only the minor arcana: refused, and the previous deck comes back with its table.
    const QString minorOnly = SpreadVariant("three.vxa", "minor.vxa", false, true);
    // Set directly, so LoadDeck checks the new deck against a spread that uses only the minor
    // arcana.
    window.CurrentSpreadFile = minorOnly;
    // Cleared before each load, so refused() sees only the messages from that load.
    m_sink.entries.clear();
    window.LoadDeck(major, true);
    const QString refusal = "Этот расклад нельзя выполнить на колоде состоящей из 22-х арканов.";
    // True when any collected message is an error with exactly the refusal text and caption.
    auto refused = [&] {
        for (const auto &entry : m_sink.entries)
            if (entry.text == refusal && entry.caption == "Ошибка" &&
                entry.kind == vtx::MessageKind::Error)
                return true;
        return false;
    };
    EXPECT_TRUE(refused());
    EXPECT_EQ(window.CurrentDeck().DeckName(), firstDeck);
    // The refused deck is not kept; the previous deck is open again, with kind dtFull.
    EXPECT_EQ(window.CurrentDeck().Kind(), dtFull);

    // A spread of the major arcana runs on it.
    window.CurrentSpreadFile = SpreadVariant("three.vxa", "major.vxa", true, false);
    window.LoadDeck(major, true);
    EXPECT_EQ(window.CurrentDeck().Kind(), dtMajor);
    EXPECT_EQ(window.CurrentDeck().PileCount(), kMajorCount);
    // On the major deck, the major-arcana command is checked and the other two arcana commands are
    // hidden.
    EXPECT_TRUE(window.Action("ActionMajor")->isChecked());
    EXPECT_FALSE(window.Action("ActionAllArcanes")->isVisible());
    EXPECT_FALSE(window.Action("ActionMinor")->isVisible());
    const int majorPositions = window.Table().PositionCount();
    EXPECT_NE(majorPositions, 0);

    // With that deck open, a strict spread of both arcana and one of the minor arcana are
    // refused and the table keeps its layout.
    for (const QString &spread :
         {SpreadVariant("celtic.vxa", "strict.vxa", true, true, true), minorOnly}) {
        m_sink.entries.clear();
        window.LoadSpread(spread);
        EXPECT_TRUE(window.SpreadRefused) << spread.toStdString();
        EXPECT_TRUE(refused());
    }
    // The refused spreads leave the table and the current spread file as they were under the major
    // spread.
    EXPECT_EQ(window.Table().PositionCount(), majorPositions);
    EXPECT_TRUE(window.CurrentSpreadFile.endsWith("major.vxa"));
}

TEST_F(Startup, ErrorsEndTheCommandNotTheProgram)
{
    // Guarded returns false when its function throws; the exception becomes one error message with
    // its text. A function that does not throw returns true.
    EXPECT_FALSE(vtxapp::Guarded([] { vtx::ThrowIndexOutOfBounds(); }));
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_EQ(m_sink.entries[0].kind, vtx::MessageKind::Error);
    EXPECT_EQ(m_sink.entries[0].text, "Index Out Of Bounds");
    EXPECT_TRUE(vtxapp::Guarded([] {}));

    // A damaged spread file leaves the spread on the table.
    MainWindow &window = Start();
    const int positions = window.Table().PositionCount();
    QFile damaged(Home() + "/Arranging/damaged.vxa");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file starts with a spread header; the test expects loading it to be refused.
    QByteArray bytes = QByteArray("\x20\x00\x00\x00", 4) + "\r\nVaticinatorixArranging2!\r\n";
    bytes += QByteArray("\xff\xff\xff\x7f", 4);
    damaged.write(bytes);
    damaged.close();
    window.Action("ActionVibor")->trigger();
    // LoadSpread is wrapped in Guarded, as a command would be, so a throw while reading becomes a
    // message instead of ending the test.
    vtxapp::Guarded([&] { window.LoadSpread(damaged.fileName()); });
    EXPECT_TRUE(window.SpreadRefused);
    EXPECT_EQ(window.Table().PositionCount(), positions);
}

TEST_F(Startup, ReversedCardsCommandFollowsDeckAndSpread)
{
    MainWindow &window = Start();
    QAction *turned = window.Action("ActionTurned");
    ASSERT_TRUE(turned->isEnabled());
    // Two triggers turn the command over and back; after each one, the table and the deck follow
    // its checked state.
    for (int i = 0; i < 2; ++i) {
        turned->trigger();
        EXPECT_EQ(window.Table().ReversedAllowed(), turned->isChecked());
        EXPECT_EQ(window.CurrentDeck().UseReversed(), turned->isChecked());
    }

    // A strict spread decides for itself, and the command stays off.
    for (bool spreadTurned : {false, true}) {
        vtx::Spread spread;
        spread.LoadFromFile(PathOf("Arranging\\three.vxa"));
        spread.ArrangingCardsOnly = true;
        spread.Turned = spreadTurned;
        const QString path = Home() + "/Arranging/strict.vxa";
        spread.SaveToFile(path);
        window.LoadSpread(path);
        EXPECT_FALSE(turned->isEnabled());
        EXPECT_EQ(turned->isChecked(), spreadTurned);
        EXPECT_EQ(window.Table().ReversedAllowed(), spreadTurned);
    }
}
