// A reading without a mouse: shuffle, cut, deal, extra cards and the card views by keys, a
// reading laid with a real deck typed in by names, what a screen reader finds on the table,
// and the setting without animation.
#include "AppTestUtil.h"
#include "CardDescriptionView.h"
#include "CardHint.h"
#include "CardsTable.h"
#include "LargeCardView.h"
#include "PileBox.h"
#include "VtxRandom.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace apptest;

namespace {

struct PileOrder
{
    std::vector<int> pile;
    std::vector<bool> normal;
    bool operator==(const PileOrder &) const = default;
};

PileOrder TakeOrder(const Deck &deck)
{
    PileOrder o;
    for (int p = 0; p < deck.PileCount(); ++p)
        o.pile.push_back(deck.CardAt(p));
    for (int n = 0; n < kCardCount; ++n)
        o.normal.push_back(deck.Card(n).Info.Normal);
    return o;
}

void RestoreOrder(Deck &deck, const PileOrder &o)
{
    SortPairs pairs;
    for (std::size_t p = 0; p < o.pile.size(); ++p)
        pairs.push_back({o.pile[p], int(p)});
    ASSERT_TRUE(deck.ApplyOrder(pairs));
    for (int n = 0; n < kCardCount; ++n)
        deck.SetNormal(n, o.normal[std::size_t(n)]);
}

// Types text as a keyboard would, letters outside ASCII too.
void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, c == ' ' ? Qt::Key_Space : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}

} // namespace

class KeyboardReading : public DataFolder
{
protected:
    // The window with the Celtic cross, active and with the keyboard on the table.
    MainWindow &StartCeltic()
    {
        MainWindow &window = Start();
        window.ShowInfoOnActivate = false;
        window.LoadSpread(PathOf("Arranging\\celtic.vxa"));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
};

TEST_F(KeyboardReading, WholeCelticCrossByKeysOnly)
{
    MainWindow &window = StartCeltic();
    CardsTable &table = window.Table();
    Deck &deck = window.CurrentDeck();
    ASSERT_EQ(table.PositionCount(), 10);
    ASSERT_EQ(QApplication::focusWidget(), Surface()) << "the keys go to the table";
    std::uint64_t tick = 5000;
    const vtx::ScopedCounterSource counter([&tick] { return tick += 104729; });

    // Shuffle at a split moved by the arrows: each press one shuffle, as the deck makes it.
    Key(Qt::Key_3, Qt::ControlModifier);
    ASSERT_EQ(deck.State(), rsShuffle);
    EXPECT_EQ(window.KeySplit(), kCardCount / 2 - 1) << "where the pile shows it";
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    ASSERT_EQ(window.KeySplit(), kCardCount / 2 + 3);
    EXPECT_EQ(window.Pile().Hovered(), window.KeySplit()) << "the split is shown on the pile";
    for (int press = 0; press < 3; ++press) {
        const PileOrder before = TakeOrder(deck);
        const std::uint64_t tickBefore = tick;
        Key(Qt::Key_Return);
        const PileOrder after = TakeOrder(deck);
        EXPECT_FALSE(after == before);
        RestoreOrder(deck, before);
        tick = tickBefore;
        MoveMap moves{};
        ASSERT_TRUE(deck.ShufflePile(moves, kCardCount / 2 + 3, true, PileBox::SwapFactor));
        EXPECT_TRUE(TakeOrder(deck) == after) << "press " << press;
        EXPECT_EQ(window.Pile().Hovered(), window.KeySplit()) << "the split stays shown";
    }

    // Cut after the 11th card: the top eleven go under the rest.
    Key(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(deck.State(), rsCut);
    Key(Qt::Key_Home);
    for (int i = 0; i < 10; ++i)
        Key(Qt::Key_Down);
    const int top = deck.CardAt(0);
    Key(Qt::Key_Return);
    EXPECT_EQ(deck.CardAt(kCardCount - 11), top);

    // Deal: Enter puts the top card on the next position, in dealing order.
    Key(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(deck.State(), rsChoose);
    for (int position = 0; position < 10; ++position) {
        const int card = deck.CardAt(0);
        Key(Qt::Key_Return);
        ASSERT_EQ(table.Slot(position).CardNumber, card) << position;
        EXPECT_EQ(deck.Card(card).Place, OnTable);
        EXPECT_EQ(table.Slot(position).State(), PositionSlot::kFaceUp);
        EXPECT_EQ(table.NextIndex(), position + 1);
    }
    EXPECT_EQ(deck.State(), rsExtraChoose);
    EXPECT_TRUE(window.Action("ActionDop")->isChecked());
    EXPECT_EQ(deck.PileCount(), kCardCount - 10);

    // Tab walks the dealt cards in dealing order and shows each one's hint; the crossing
    // card (position 2) lies over position 1 and is still reached as itself.
    for (int position = 0; position < 4; ++position) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(window.KeyFocus(), position);
        EXPECT_EQ(window.KeyExtra(), -1);
        EXPECT_TRUE(window.Hint().IsShown()) << position;
        EXPECT_EQ(table.HoverKey(), position - 1000) << "the main card's hint";
    }

    // An extra card on the card under the keyboard (position 4), then one on position 2.
    const int extra = deck.CardAt(0);
    Key(Qt::Key_Plus);
    ASSERT_EQ(table.ExtraCount(3), 1);
    EXPECT_EQ(table.Extra(3, 0).CardNumber, extra);
    EXPECT_EQ(deck.State(), rsExtraChoose);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    ASSERT_EQ(window.KeyFocus(), 1);
    const int crossing = deck.CardAt(0);
    Key(Qt::Key_Insert);
    ASSERT_EQ(table.ExtraCount(1), 1) << "the crossing card takes its own extra card";
    EXPECT_EQ(table.Extra(1, 0).CardNumber, crossing);
    EXPECT_EQ(table.ExtraCount(0), 0);
    EXPECT_EQ(deck.PileCount(), kCardCount - 12);

    // The extra card is a stop after its position's card.
    Key(Qt::Key_Right);
    EXPECT_EQ(window.KeyFocus(), 1);
    EXPECT_EQ(window.KeyExtra(), 0);

    // Enter: the description of the card under the keyboard; Space: the large card.
    Key(Qt::Key_Right);
    ASSERT_EQ(window.KeyFocus(), 2);
    const QString name = table.Slot(2).Card.Name;
    Key(Qt::Key_Return);
    CardDescriptionView *description = CardDescriptionView::Existing();
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->isVisible());
    EXPECT_EQ(description->findChild<QLabel *>("cxLabelCardName")->text(), name);
    description->close();
    QTest::keyClick(Surface(), Qt::Key_Space);
    ASSERT_NE(LargeCardView::Existing(), nullptr);
    EXPECT_TRUE(LargeCardView::Existing()->isVisible());
    EXPECT_EQ(LargeCardView::Existing()->LargeCard().Name, name);
    LargeCardView::Existing()->close();

    // Escape brings the keyboard back to the pile; Tab from the last stop does too.
    QTest::keyClick(Surface(), Qt::Key_Escape);
    EXPECT_EQ(window.KeyFocus(), -1);
    QTest::keyClick(Surface(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(window.KeyFocus(), 9);
    QTest::keyClick(Surface(), Qt::Key_Tab);
    EXPECT_EQ(window.KeyFocus(), -1);

    // "Очистить" by its key: the cards go back and the keyboard with them.
    QTest::keyClick(Surface(), Qt::Key_Right);
    ASSERT_EQ(window.KeyFocus(), 0);
    QTest::keyClick(Surface(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(deck.PileCount(), kCardCount);
    EXPECT_EQ(window.KeyFocus(), -1);
}

TEST_F(KeyboardReading, SignificatorChosenByKeys)
{
    MainWindow &window = Start();
    window.ShowInfoOnActivate = false;
    window.LoadSpread(PathOf("Arranging\\couple.vxa"));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CardsTable &table = window.Table();
    ASSERT_EQ(table.FixedCount(), 2);
    const int s1 = table.PositionCount() - 2;
    window.Action("ActionVibor")->trigger();

    int asked = 0;
    CardPickerDialog::Runner = [&](CardPickerDialog &dialog) {
        ++asked;
        Type(dialog.Search(), "туз куб");
        QTest::keyClick(dialog.Search(), Qt::Key_Return);
        return dialog.result();
    };
    // The empty S positions are the only stops of an empty table.
    QTest::keyClick(Surface(), Qt::Key_Tab);
    ASSERT_EQ(window.KeyFocus(), s1);
    QTest::keyClick(Surface(), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(table.Slot(s1).CardNumber, 36);
    EXPECT_EQ(table.Slot(s1).State(), PositionSlot::kFaceUp);
}

TEST(CardPickerFind, WordsMatchTheStartsOfTheNameWordsInAnyCase)
{
    const struct
    {
        const char *text;
        int number;
        const char *name;
        bool matches;
    } cases[] = {
        {"кор жез", 35, "Король Жезлов", true},
        {"КОР ЖЕЗ", 35, "Король Жезлов", true},
        {"жез кор", 35, "Король Жезлов", true},
        {"кор куб", 35, "Король Жезлов", false},
        {"ороль", 35, "Король Жезлов", false},
        {"35", 35, "Король Жезлов", true},
        {"3", 35, "Король Жезлов", false},
        {"  шут ", 0, "Шут", true},
        {"", 0, "Шут", true},
        {"королева", 35, "Король Жезлов", false},
        {"ко ко", 49, "Королева Кубков", true},
        {"ёж", 1, "Ёжик", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardPickerDialog::NameMatches(QString::fromUtf8(c.text), c.number,
                                                QString::fromUtf8(c.name)),
                  c.matches)
            << c.text << " / " << c.name;
    // The king comes before the queen for "кор жез".
    EXPECT_LT(CardPickerDialog::MatchDistance("кор жез", 35, "Король Жезлов"),
              CardPickerDialog::MatchDistance("кор жез", 34, "Королева Жезлов"));
    EXPECT_EQ(CardPickerDialog::MatchDistance("король жезлов", 35, "Король Жезлов"), 0);
}

TEST_F(KeyboardReading, PhysicalReadingTypedInByNames)
{
    MainWindow &window = StartCeltic();
    CardsTable &table = window.Table();
    Deck &deck = window.CurrentDeck();
    ASSERT_EQ(deck.Card(35).Info.Name, "Король Жезлов");

    // Ten cards of a reading laid with a real deck; every third one lies reversed.
    const int cards[] = {35, 0, 17, 44, 63, 70, 21, 8, 50, 29};
    auto query = [&deck](int card) {
        QStringList parts;
        for (const QString &word : deck.Card(card).Info.Name.split(' ', Qt::SkipEmptyParts))
            parts << word.left(3);
        return parts.join(' ');
    };
    int runs = 0;
    CardPickerDialog::Runner = [&](CardPickerDialog &dialog) {
        ++runs;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(dialog.Search()->text().isEmpty()) << "ready for the next card";
            EXPECT_FALSE(dialog.Reversed()->isChecked());
            // The first one in capitals, and from the second line of what was found.
            if (i == 0) {
                Type(dialog.Search(), "КОР");
                QTest::keyClick(dialog.Search(), Qt::Key_Down);
                QTest::keyClick(dialog.Search(), Qt::Key_Up);
                Type(dialog.Search(), " ЖЕЗ");
            } else {
                Type(dialog.Search(), query(cards[i]));
            }
            if (i % 3 == 2)
                QTest::keyClick(dialog.Search(), Qt::Key_F2);
            QTest::keyClick(dialog.Search(), Qt::Key_Return);
        }
        return dialog.result();
    };
    // "Произвольно" by its key, then Enter on the pile.
    QTest::keyClick(Surface(), Qt::Key_5, Qt::ControlModifier);
    ASSERT_EQ(deck.State(), rsFree);
    QTest::keyClick(Surface(), Qt::Key_Return);
    EXPECT_EQ(runs, 1) << "one window for the whole reading";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table.Slot(i).CardNumber, cards[i]) << i;
        EXPECT_EQ(table.Slot(i).State(), PositionSlot::kFaceUp);
        EXPECT_EQ(deck.Card(cards[i]).Info.Normal, i % 3 != 2) << i;
        EXPECT_EQ(deck.Card(cards[i]).Place, OnTable);
    }
    EXPECT_EQ(table.NextIndex(), 10);
    EXPECT_EQ(deck.PileCount(), kCardCount - 10);
}

TEST_F(KeyboardReading, ScreenReaderNamesOfPositionsPileAndHint)
{
    MainWindow &window = StartCeltic();
    CardsTable &table = window.Table();
    Deck &deck = window.CurrentDeck();
    QAccessibleInterface *surface = QAccessible::queryAccessibleInterface(Surface());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->childCount(), 12) << "ten positions, the pile and the hint";
    QAccessibleInterface *pile = surface->child(10);
    EXPECT_EQ(pile->role(), QAccessible::Button);
    EXPECT_EQ(pile->text(QAccessible::Name), "Колода: 78 карт. Режим: Выбор.");
    QTest::keyClick(Surface(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(pile->text(QAccessible::Name),
              "Колода: 78 карт. Режим: Тасовать. Разделение после карты 39.");
    QTest::keyClick(Surface(), Qt::Key_Up);
    EXPECT_EQ(pile->text(QAccessible::Name),
              "Колода: 78 карт. Режим: Тасовать. Разделение после карты 38.");
    EXPECT_EQ(surface->focusChild(), pile) << "the keyboard starts on the pile";

    QAccessibleInterface *first = surface->child(0);
    const QString meaning = table.Slot(0).PosText.section(QRegularExpression("[\r\n]"), 0, 0);
    ASSERT_FALSE(meaning.trimmed().isEmpty());
    EXPECT_EQ(first->text(QAccessible::Name),
              "Позиция 1. " + meaning.trimmed() + ". Пусто, следующая.");
    EXPECT_EQ(surface->indexOfChild(first), 0);
    EXPECT_EQ(first->parent(), surface);

    // Deal two cards, the second one reversed, with reversed cards in play.
    window.SetReversedCards(true);
    ASSERT_TRUE(table.ReversedAllowed());
    QTest::keyClick(Surface(), Qt::Key_1, Qt::ControlModifier);
    const int upright = deck.CardAt(0);
    const int reversed = deck.CardAt(1);
    deck.SetNormal(upright, true);
    deck.SetNormal(reversed, false);
    QTest::keyClick(Surface(), Qt::Key_Return);
    QTest::keyClick(Surface(), Qt::Key_Return);
    EXPECT_EQ(first->text(QAccessible::Name),
              "Позиция 1. " + meaning.trimmed() + ". " + deck.Card(upright).Info.Name + ".");
    EXPECT_TRUE(surface->child(1)
                    ->text(QAccessible::Name)
                    .endsWith(". " + deck.Card(reversed).Info.Name + ", перевёрнутая."))
        << surface->child(1)->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(surface->child(1)->text(QAccessible::Name).startsWith("Позиция 2. "));
    EXPECT_EQ(surface->child(1)->text(QAccessible::Description), table.Slot(1).PosText.trimmed());
    EXPECT_EQ(pile->text(QAccessible::Name), "Колода: 76 карт. Режим: Выбор.");

    // The keyboard on the second card: it has the focus and its hint can be read.
    QTest::keyClick(Surface(), Qt::Key_Tab);
    QTest::keyClick(Surface(), Qt::Key_Tab);
    EXPECT_EQ(surface->focusChild(), surface->child(1));
    EXPECT_TRUE(surface->child(1)->state().focused);
    EXPECT_FALSE(pile->state().focused);
    QAccessibleInterface *hint = surface->child(11);
    EXPECT_EQ(hint->role(), QAccessible::StaticText);
    EXPECT_FALSE(hint->state().invisible);
    EXPECT_EQ(hint->text(QAccessible::Name), "Позиция карты 2");
    EXPECT_TRUE(hint->text(QAccessible::Description).contains(table.Slot(1).Card.Spare6.trimmed()));
    EXPECT_FALSE(table.Slot(1).Card.Spare6.trimmed().isEmpty());
    EXPECT_FALSE(hint->rect().isEmpty());
}

TEST_F(KeyboardReading, WithoutAnimationTheSamePileInFewerFrames)
{
    MainWindow &window = StartCeltic();
    Deck &deck = window.CurrentDeck();
    window.PileSleepTime = 1;
    const PileOrder start = TakeOrder(deck);
    auto run = [&](bool noAnimation) {
        CurrentSettings().NoAnimation = noAnimation;
        RestoreOrder(deck, start);
        std::uint64_t tick = 77;
        const vtx::ScopedCounterSource counter([&tick] { return tick += 15485863; });
        const int frames = window.Pile().FrameCount();
        QTest::keyClick(Surface(), Qt::Key_3, Qt::ControlModifier);
        QTest::keyClick(Surface(), Qt::Key_Return);
        QTest::keyClick(Surface(), Qt::Key_PageUp);
        QTest::keyClick(Surface(), Qt::Key_Return);
        QTest::keyClick(Surface(), Qt::Key_2, Qt::ControlModifier);
        QTest::keyClick(Surface(), Qt::Key_Down);
        QTest::keyClick(Surface(), Qt::Key_Return);
        return std::pair{TakeOrder(deck), window.Pile().FrameCount() - frames};
    };
    const auto [animated, animatedFrames] = run(false);
    const auto [still, stillFrames] = run(true);
    EXPECT_TRUE(animated == still);
    EXPECT_FALSE(still == start);
    EXPECT_LT(stillFrames * 10, animatedFrames);

    // The dealt card jumps to its place: the same card on the same position.
    QTest::keyClick(Surface(), Qt::Key_1, Qt::ControlModifier);
    const int card = deck.CardAt(0);
    QTest::keyClick(Surface(), Qt::Key_Return);
    EXPECT_EQ(window.Table().Slot(0).CardNumber, card);
    CurrentSettings().NoAnimation = false;
}

TEST_F(KeyboardReading, ShortHelpNamesTheKeysOfTheReading)
{
    MainWindow &window = Start();
    const QString help = MainWindow::ShortHelpRtf();
    // The commands of a reading, by the keys their actions really have.
    for (const char *name :
         {"ActionVibor", "ActionShift", "ActionShuffle", "ActionDop", "ActionFree", "ActionTClear",
          "ActionTNew", "ActionTAbout", "ActionDeckChenge", "ActionViewDeck", "ActionTSave",
          "ActionTLoad", "ActionTPrint", "ActionEClipBoard"}) {
        const QString keys = window.Action(name)->shortcut().toString(QKeySequence::PortableText);
        ASSERT_FALSE(keys.isEmpty()) << name;
        EXPECT_TRUE(help.contains(keys)) << name << " " << keys.toStdString();
    }
    // The keys of the table and of "Выбор аркана".
    for (const char *key : {"Enter", "Tab", "Esc", "F2", "Insert", "PageUp", "Home"})
        EXPECT_TRUE(help.contains(QLatin1String(key))) << key;
}
