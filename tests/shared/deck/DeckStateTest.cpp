/*
 * Tests how a Deck keeps its pile order and card lie in a small text state file beside the deck
 * file. The file starts with the tag line "DeckState!", then holds a position line and a
 * TRUE/FALSE line for each card, every line ending in CRLF. The tests cover how the state file
 * name is derived, saving, loading and refusing damaged files, and the cases where nothing is
 * written. They also check that a Deck saves when destroyed and reports a failed write through the
 * recording sink held by the fixture.
 */
#include "Deck.h"
#include "DeckTestHelpers.h"
#include "VtxRandom.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Reads a whole file so that its content can be compared before and after a save or a load.
QByteArray ReadFile(const QString &path)
{
    QByteArray data;
    vtx::ReadWholeFile(path, data);
    return data;
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A state file of the given positions and lie, as the program writes it.
QByteArray StateFile(const std::vector<int> &positions, const std::vector<bool> &normal)
{
    QByteArray data = "DeckState!\r\n";
    for (size_t card = 0; card < positions.size(); ++card) {
        data += QByteArray::number(positions[card]) + "\r\n";
        data += normal[card] ? "TRUE\r\n" : "FALSE\r\n";
    }
    return data;
}

// The pile order of a fresh deck, where card i sits at position i. A load that rejects a file must
// leave this order.
std::vector<int> Identity()
{
    std::vector<int> order(kCardCount);
    for (int i = 0; i < kCardCount; ++i)
        order[i] = i;
    return order;
}

// Each test gets its own temporary folder for state files, and a sink that records the messages
// the Deck shows.
class DeckState : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    vtx::RecordingSink sink;
};

} // namespace

// ".vxk" in any case becomes ".dat", and a name already ending in ".dat" is kept. For the other
// cases, the last extension is replaced or ".dat" is appended. A name that is only an extension,
// such as ".vxo", counts as having none, and a dot in a folder name is ignored.
TEST_F(DeckState, FileNameRules)
{
    Deck deck;
    EXPECT_EQ(deck.DeckFileName(), QStringLiteral("default.dll"));
    deck.SetDeckFileName(QStringLiteral("/data/Cards/MyDeck/MyDeck.vxk"));
    EXPECT_EQ(deck.DeckFileName(), QStringLiteral("/data/Cards/MyDeck/MyDeck.dat"));
    deck.SetDeckFileName(QStringLiteral("/data/Cards/Old/OLD.VXK"));
    EXPECT_EQ(deck.DeckFileName(), QStringLiteral("/data/Cards/Old/OLD.dat"));
    deck.SetDeckFileName(QStringLiteral("/data/Cards/Folder/DeckState.dat"));
    EXPECT_EQ(deck.DeckFileName(), QStringLiteral("/data/Cards/Folder/DeckState.dat"));
    // Both ".vxk" parts are expected to become ".dat".
    EXPECT_EQ(Deck::StateFileNameFor(QStringLiteral("a.vxk.Vxk")), QStringLiteral("a.dat.dat"));
    // Other deck files never name themselves.
    const char *const cases[][2] = {{"/d/Pack.vxo", "/d/Pack.dat"},
                                    {"/d/Pack.VXO", "/d/Pack.dat"},
                                    {"/d/Deck", "/d/Deck.dat"},
                                    {"/d.x/.vxo", "/d.x/.vxo.dat"},
                                    {"/d/a.b.c", "/d/a.b.dat"}};
    for (const auto &c : cases)
        EXPECT_EQ(Deck::StateFileNameFor(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

// Runs the same save against two files already at the state path and checks which of them may be
// overwritten.
TEST_F(DeckState, NeverReplacesAFileThatIsNoStateFile)
{
    // A big file without the tag (a deck that happens to carry the name) stays; a small
    // damaged state file is written anew.
    const QByteArray big(70 * 1024, 'x');
    const QByteArray damaged = "DeckState?\r\n";
    for (const QByteArray &content : {big, damaged}) {
        const QString path = Path(QStringLiteral("Deck.dat"));
        WriteFile(path, content);
        {
            Deck deck;
            deck.SetDeckFileName(path);
            // SaveState must report success only when it actually replaced the file.
            EXPECT_EQ(deck.SaveState(), content == damaged);
        }
        const QByteArray now = ReadFile(path);
        if (content == big) {
            EXPECT_EQ(now, big);
        } else {
            EXPECT_TRUE(now.startsWith("DeckState!\r\n"));
        }
    }
}

// Shuffles and turns cards with a fixed random source, saves, then loads into a new Deck and
// compares order, lie and pile invariants.
TEST_F(DeckState, ShuffledOrderSurvivesSaveAndLoad)
{
    const QString path = Path(QStringLiteral("Deck.dat"));
    std::vector<int> order;
    std::vector<int> reversed;
    {
        Deck deck;
        deck.SetDeckFileName(Path(QStringLiteral("Deck.vxk")));
        ASSERT_EQ(deck.DeckFileName(), path);
        MoveMap moves{};
        // Every draw steps the counter by 7919, so the shuffles come out the same on every run.
        vtx::ScopedCounterSource counter([n = std::uint64_t(1)]() mutable { return n += 7919; });
        for (int index : {30, 5, 60, 12, 44})
            ASSERT_TRUE(deck.ShufflePile(moves, index, true, 100));
        deck.SetNormal(3, !deck.Card(3).Info.Normal);
        order = PileOrder(deck);
        for (int card = 0; card < kCardCount; ++card)
            if (!deck.Card(card).Info.Normal)
                reversed.push_back(card);
        ASSERT_FALSE(reversed.empty());
        ASSERT_NE(order, Identity());
        EXPECT_TRUE(deck.SaveState());
    }
    const QByteArray data = ReadFile(path);
    EXPECT_TRUE(data.startsWith("DeckState!\r\n"));
    // 157 line ends are one tag line plus two lines for each of the 78 cards. The equal count of
    // bare '\n' shows that no line ends without '\r'.
    EXPECT_EQ(data.count("\r\n"), 157);
    EXPECT_EQ(data.count('\n'), 157);

    Deck loaded;
    loaded.SetDeckFileName(path);
    loaded.LoadState();
    EXPECT_FALSE(loaded.IsNewDeck());
    EXPECT_EQ(PileOrder(loaded), order);
    std::vector<int> loadedReversed;
    for (int card = 0; card < kCardCount; ++card)
        if (!loaded.Card(card).Info.Normal)
            loadedReversed.push_back(card);
    EXPECT_EQ(loadedReversed, reversed);
    EXPECT_TRUE(PileInvariantsHold(loaded));
}

// Pins the exact text layout with a deck whose state is known: one cut and one card turned.
TEST_F(DeckState, FileLayout)
{
    Deck deck;
    deck.SetDeckFileName(Path(QStringLiteral("DeckState.dat")));
    deck.CutPile(0); // card 0 to the bottom
    deck.SetNormal(1, false);
    ASSERT_TRUE(deck.SaveState());
    const QList<QByteArray> lines = ReadFile(deck.DeckFileName()).split('\n');
    // Splitting on '\n' leaves an empty 158th entry because the last line also ends with CRLF.
    ASSERT_EQ(lines.size(), 158); // the last line ends the file
    EXPECT_EQ(lines[0], "DeckState!\r");
    EXPECT_EQ(lines[1], "77\r"); // position of card 0
    EXPECT_EQ(lines[2], "TRUE\r");
    EXPECT_EQ(lines[3], "0\r"); // position of card 1
    EXPECT_EQ(lines[4], "FALSE\r");
    // Card 77's position is at 1 + 2 × 77. After the cut it sits at 76, because card 0 went below
    // it.
    EXPECT_EQ(lines[155], "76\r"); // position of card 77
    EXPECT_EQ(lines[157], "");
}

// Writes a reversed order by hand and changes three lie lines to check that only the exact
// upper-case "TRUE" reads as upright.
TEST_F(DeckState, LoadReadsPositionsAndOnlyUpperCaseTrueIsUpright)
{
    std::vector<int> positions(kCardCount);
    for (int card = 0; card < kCardCount; ++card)
        positions[card] = kCardCount - 1 - card;
    std::vector<bool> normal(kCardCount, true);
    QByteArray data = StateFile(positions, normal);
    // Card 5 "true", card 6 "FALSE", card 7 "yes".
    auto normalLine = [](int card) { return 2 + 2 * card; };
    QList<QByteArray> lines = data.split('\n');
    lines[normalLine(5)] = "true\r";
    lines[normalLine(6)] = "FALSE\r";
    lines[normalLine(7)] = "yes\r";
    WriteFile(Path(QStringLiteral("DeckState.dat")), lines.join('\n'));

    Deck deck;
    deck.SetDeckFileName(Path(QStringLiteral("DeckState.dat")));
    // A card on the table and a set-aside card before the load show that loading puts all 78 cards
    // back in the pile.
    deck.TakeToTable(3);
    deck.SetAsideCard(4);
    deck.LoadState();
    EXPECT_FALSE(deck.IsNewDeck());
    EXPECT_EQ(deck.PileCount(), 78);
    EXPECT_EQ(deck.SetAsideCount(), 0);
    EXPECT_TRUE(PileInvariantsHold(deck));
    EXPECT_EQ(deck.CardAt(0), 77);
    EXPECT_EQ(deck.CardAt(77), 0);
    for (int card = 0; card < kCardCount; ++card)
        EXPECT_EQ(deck.Card(card).Info.Normal, card < 5 || card > 7) << card;
}

// Each damaged variant of a good file, or no file at all, must leave a new deck in the starting
// order, all upright, and the file unchanged.
TEST_F(DeckState, MissingOrDamagedFileGivesANewDeck)
{
    std::vector<int> positions = Identity();
    std::reverse(positions.begin(), positions.end());
    const std::vector<bool> normal(kCardCount, false);
    const QByteArray good = StateFile(positions, normal);
    auto replaceLine = [&good](int line, const QByteArray &text) {
        QList<QByteArray> lines = good.split('\n');
        lines[line] = text;
        return lines.join('\n');
    };
    struct Case
    {
        const char *what;
        QByteArray data; // null: no file
    };
    const Case cases[] = {
        {"no file", QByteArray()},
        {"empty file", QByteArray("")},
        {"wrong first line", replaceLine(0, "DeckState\r")},
        {"first line in other case", replaceLine(0, "deckstate!\r")},
        {"lines missing", good.left(good.indexOf("\r\n") + 2 + 40)},
        {"last line missing", good.left(good.size() - 7)},
        {"not a number", replaceLine(7, "seven\r")},
        {"empty number", replaceLine(7, "\r")},
        {"position too large", replaceLine(7, "78\r")},
        {"position negative", replaceLine(7, "-1\r")},
        {"position twice", replaceLine(1, positions[1] == 76 ? "76\r" : "0\r")},
        {"huge number", replaceLine(3, "99999999999999999999\r")},
        {"binary junk", QByteArray(5000, '\xFF')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path(QStringLiteral("DeckState.dat"));
        QFile::remove(path);
        if (!c.data.isNull())
            WriteFile(path, c.data);
        Deck deck;
        deck.SetDeckFileName(path);
        MoveMap moves{};
        // The deck is shuffled and a card turned first, so a rejected load is seen to reset both.
        deck.ShufflePile(moves, 40, true, 100);
        deck.SetNormal(0, false);
        deck.LoadState();
        EXPECT_TRUE(deck.IsNewDeck());
        EXPECT_EQ(PileOrder(deck), Identity());
        for (int card = 0; card < kCardCount; ++card)
            EXPECT_TRUE(deck.Card(card).Info.Normal) << card;
        // The damaged file stays as it was: reading never writes.
        if (!c.data.isNull()) {
            EXPECT_EQ(ReadFile(path), c.data);
        }
        deck.SetDeckFileName(QStringLiteral("default.dll")); // no save at destruction
    }
    // The good file itself is read, with or without the last line end.
    WriteFile(Path(QStringLiteral("DeckState.dat")), good.chopped(2));
    Deck deck;
    deck.SetDeckFileName(Path(QStringLiteral("DeckState.dat")));
    deck.LoadState();
    EXPECT_FALSE(deck.IsNewDeck());
    EXPECT_EQ(deck.CardAt(0), 77);
}

// Saving while a card is on the table must fail and keep the earlier file. Once the card is back,
// the save succeeds and leaves only the state file in the folder.
TEST_F(DeckState, StateWithACardOnTheTableLeavesThePreviousFile)
{
    Deck deck;
    deck.SetDeckFileName(Path(QStringLiteral("DeckState.dat")));
    ASSERT_TRUE(deck.SaveState());
    const QByteArray previous = ReadFile(deck.DeckFileName());
    ASSERT_FALSE(previous.isEmpty());

    deck.CutPile(10);
    deck.TakeToTable(20);
    EXPECT_FALSE(deck.SaveState());
    EXPECT_EQ(ReadFile(deck.DeckFileName()), previous);

    deck.ReturnCard(20);
    EXPECT_TRUE(deck.SaveState());
    EXPECT_NE(ReadFile(deck.DeckFileName()), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"DeckState.dat"});
}

// Saving first returns the cards that KeepCourt set aside, and a load then gives the same full
// pile.
TEST_F(DeckState, SaveReturnsTheSetAsideCardsFirst)
{
    Deck deck;
    deck.SetDeckFileName(Path(QStringLiteral("DeckState.dat")));
    deck.KeepCourt();
    EXPECT_TRUE(deck.SaveState());
    EXPECT_EQ(deck.PileCount(), 78);
    EXPECT_EQ(deck.SetAsideCount(), 0);
    Deck loaded;
    loaded.SetDeckFileName(deck.DeckFileName());
    loaded.LoadState();
    EXPECT_EQ(PileOrder(loaded), PileOrder(deck));
}

// The default name never saves and never loads, even when a matching file sits in the working
// folder. A state path in a missing folder also fails.
TEST_F(DeckState, NoFolderNoFile)
{
    const QString before = QDir::currentPath();
    // The working folder is the temporary one, so that "default.dll" resolves there. It is
    // restored at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        Deck deck;
        deck.KeepMajor();
        EXPECT_FALSE(deck.SaveState());  // "default.dll"
        EXPECT_EQ(deck.PileCount(), 22); // nothing happened at all
        deck.SetDeckFileName(Path(QStringLiteral("missing/DeckState.dat")));
        EXPECT_FALSE(deck.SaveState());
        // A file "default.dll" in the working folder is no deck state.
        WriteFile(QStringLiteral("default.dll"), StateFile(Identity(), std::vector<bool>(78)));
        deck.SetDeckFileName(QStringLiteral("default.dll"));
        deck.LoadState();
        EXPECT_TRUE(deck.IsNewDeck());
    }
    // The only file is the one the test wrote, so neither the failed saves nor the destructor
    // created anything.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"default.dll"});
    QDir::setCurrent(before);
}

// The destructor returns the set-aside cards and saves. A second deck with the default name
// repeats the same steps to get the expected order without writing a file.
TEST_F(DeckState, DestructionReturnsSetAsideCardsAndSaves)
{
    const QString path = Path(QStringLiteral("DeckState.dat"));
    std::vector<int> expected;
    {
        Deck deck;
        deck.SetDeckFileName(path);
        deck.CutPile(30);
        deck.KeepWands();
        Deck copy; // the order that returning the cards gives
        copy.SetDeckFileName(QStringLiteral("default.dll"));
        copy.CutPile(30);
        copy.KeepWands();
        copy.ReturnAllSetAside();
        expected = PileOrder(copy);
    }
    Deck loaded;
    loaded.SetDeckFileName(path);
    loaded.LoadState();
    EXPECT_FALSE(loaded.IsNewDeck());
    EXPECT_EQ(PileOrder(loaded), expected);
}

// A folder that takes the state file's name makes the write fail.
TEST_F(DeckState, FailedWriteIsReported)
{
    // The state file's name is taken by a folder: the write fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DeckState.dat")));
    {
        Deck deck;
        deck.SetDeckFileName(Path(QStringLiteral("DeckState.dat")));
        EXPECT_THROW(deck.SaveState(), vtx::VtxError);
        // Messages from the explicit save are cleared, so only what the destructor shows is
        // counted below.
        sink.entries.clear();
    }
    // The destructor cannot throw; it shows the error instead.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Error);
    EXPECT_TRUE(sink.entries[0].text.contains(QStringLiteral("DeckState.dat")));
}
