// The pile: its geometry by screen height, hover and press positions, the cut and shuffle
// animations against the deck's own operations, faces of reversed cards, and the carried card.
#include "PileBox.h"
#include "CarriedCard.h"
#include "TableFixture.h"
#include "VtxRandom.h"

#include <QTimer>

using namespace tabletest;

namespace {

// Fixture that opens the demo folder deck with the celtic spread and reversed cards, then wires a
// pile and a carried card to the same deck, table and surface. SleepTime starts at 0; only the
// event-loop test raises it to 1.
class Pile : public Table
{
protected:
    // Open runs first, so the deck and table exist before the pile and the carried card are
    // pointed at them. RebuildImages is called once the deck, surface and left edge are set.
    void SetUp() override
    {
        Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), true);
        pile.SetDeck(&deck);
        pile.SetFImMain(&box);
        pile.LeftDraw = kPileLeft;
        pile.SleepTime = 0;
        pile.RebuildImages();
        move.OpenedDeck = &deck;
        move.Table = &table;
        move.SetDeckBox(&pile);
        move.SetImMain(&box);
    }

    // A point on the Step-high strip of pile position p.
    QPoint OnPosition(int p) const
    {
        // The y is the top of strip p plus one pixel, so the point lies inside that strip. With
        // screen height 800, Step is 5 and Lift is 12. OnPosition(10) is therefore (45, TopDraw +
        // 12 + 50 + 1), since LeftDraw is kPileLeft = 40.
        return QPoint(pile.LeftDraw + 5, pile.TopDraw + pile.Lift() + p * pile.Step() + 1);
    }

    // The pile's cards from the top, and the lie of every card.
    struct Order
    {
        // Card numbers by pile position, index 0 first.
        std::vector<int> pile;
        // Indexed by card number, covering all kCardCount cards, not only those in the pile.
        std::vector<bool> normal;
        // The defaulted comparison needs both vectors equal element by element, so the orders and
        // the lies must both match.
        bool operator==(const Order &) const = default;
    };
    Order Take() const
    {
        Order o;
        for (int p = 0; p < deck.PileCount(); ++p)
            o.pile.push_back(deck.CardAt(p));
        for (int n = 0; n < kCardCount; ++n)
            o.normal.push_back(deck.Card(n).Info.Normal);
        return o;
    }
    // Rebuilds the pile from (card, position) pairs, then sets each card's lie back. Tests use it
    // to replay one operation from the same start.
    void Restore(const Order &o)
    {
        SortPairs pairs;
        for (std::size_t p = 0; p < o.pile.size(); ++p)
            pairs.push_back({o.pile[p], int(p)});
        ASSERT_TRUE(deck.ApplyOrder(pairs));
        for (int n = 0; n < kCardCount; ++n)
            deck.SetNormal(n, o.normal[std::size_t(n)]);
    }

    // Screen height 800 falls in the 768..1023 band of the geometry table: Step 5, Lift 12, Split
    // 38.
    PileBox pile{800};
    CarriedCard move;
};

} // namespace

// Each band edge is checked on both sides: 767/768, 1023/1024, 1199/1200. Heights below 768 and
// above 1200 are included too.
TEST(PileGeometry, StepLiftAndSplitFollowTheScreenHeight)
{
    struct Case
    {
        int screen, step, lift, split;
    };
    const Case cases[] = {{600, 4, 10, 30},  {767, 4, 10, 30},  {768, 5, 12, 38},
                          {900, 5, 12, 38},  {1023, 5, 12, 38}, {1024, 6, 15, 45},
                          {1199, 6, 15, 45}, {1200, 8, 20, 60}, {2160, 8, 20, 60}};
    for (const Case &c : cases) {
        const PileBox pile(c.screen);
        EXPECT_EQ(pile.Step(), c.step) << c.screen;
        EXPECT_EQ(pile.Lift(), c.lift) << c.screen;
        EXPECT_EQ(pile.Split(), c.split) << c.screen;
    }
}

TEST_F(Pile, HoverAndPressFindThePilePosition)
{
    deck.SetReadingState(rsChoose);
    // Index 77 is the last pile position, as the next check shows.
    for (int p : {0, 1, 10, 40, 77}) {
        ASSERT_TRUE(pile.TrackMouse(OnPosition(p).x(), OnPosition(p).y())) << p;
        EXPECT_EQ(pile.Hovered(), p);
    }
    // Below the last strip the last card stays hovered; outside the pile nothing.
    const QPoint low = OnPosition(77) + QPoint(0, pile.CardH() - 2);
    EXPECT_TRUE(pile.TrackMouse(low.x(), low.y()));
    EXPECT_EQ(pile.Hovered(), 77);
    // One pixel left of the pile.
    EXPECT_FALSE(pile.TrackMouse(pile.LeftDraw - 1, OnPosition(3).y()));
    // One pixel right of the widest reach: the card width plus the pulled-out offset Split.
    EXPECT_FALSE(pile.TrackMouse(pile.LeftDraw + pile.CardW() + pile.Split() + 1, 100));

    // The hovered card is pulled out to the right: the pile picture shows it there.
    ASSERT_TRUE(pile.TrackMouse(OnPosition(10).x(), OnPosition(10).y()));
    // The hovered card is drawn in the pile picture Split pixels to the right, at y = p * Step.
    // The test compares the middle pixel of that spot with the position's own picture.
    const QImage drawn = pile.Work();
    EXPECT_EQ(drawn.pixel(pile.Split() + pile.CardW() / 2, 10 * pile.Step() + pile.CardH() / 2),
              pile.PositionPicture(10).pixel(pile.CardW() / 2, pile.CardH() / 2));

    const QPoint at = OnPosition(12);
    // In rsChoose a press selects the position and moves the deck to rsMoved.
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    EXPECT_EQ(pile.SelectedIndex(), 12);
    EXPECT_EQ(deck.State(), rsMoved);

    // A press in the free layout or while an extra card is carried takes nothing.
    for (ReadingState state : {rsFree, rsExtra}) {
        deck.SetReadingState(state);
        // The press still reports true, but selects nothing and leaves the state as it was.
        EXPECT_TRUE(pile.PressAt(at.x(), at.y()));
        EXPECT_EQ(pile.SelectedIndex(), -1);
        EXPECT_EQ(deck.State(), state);
    }
}

// Only cards 5 and 9 stay in the pile. In cut and shuffle, hovering position 1 reports position 0,
// the split after the first card. In rsChoose, a press on position 1 still selects position 1.
TEST_F(Pile, TwoCardPileSplitsAfterTheFirstCard)
{
    CardSet two;
    two.set(5);
    two.set(9);
    deck.KeepOnly(two);
    ASSERT_EQ(deck.PileCount(), 2);
    pile.RebuildImages();
    for (ReadingState state : {rsCut, rsShuffle}) {
        deck.SetReadingState(state);
        pile.TrackMouse(0, 0); // off the pile: forget the last hover
        ASSERT_TRUE(pile.TrackMouse(OnPosition(1).x(), OnPosition(1).y()));
        EXPECT_EQ(pile.Hovered(), 0) << int(state);
    }
    deck.SetReadingState(rsChoose);
    ASSERT_TRUE(pile.PressAt(OnPosition(1).x(), OnPosition(1).y()));
    EXPECT_EQ(pile.SelectedIndex(), 1);
    // Puts back what KeepOnly took out of the pile.
    deck.ReturnAllSetAside();
}

TEST_F(Pile, AnimationsLeaveExactlyWhatTheDecksOperationsMake)
{
    // A fixed counter source makes the random source deterministic, so the shuffle done through a
    // press can be replayed exactly through the deck.
    const vtx::ScopedCounterSource counter([] { return std::uint64_t(123456789); });
    const Order start = Take();
    const QPoint at = OnPosition(20);

    // Each case presses through the pile, records the result, restores the start and applies the
    // deck's own operation. The two results must match.
    deck.SetReadingState(rsCut);
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    EXPECT_EQ(pile.SelectedIndex(), 20);
    EXPECT_FALSE(pile.Animating());
    const Order afterCut = Take();
    Restore(start);
    ASSERT_TRUE(deck.CutPile(20));
    EXPECT_TRUE(Take() == afterCut);

    Restore(start);
    deck.SetReadingState(rsShuffle);
    pile.RebuildImages();
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    // After the shuffle press, the hover reads the last index, kCardCount - 1, rather than the
    // pressed position.
    EXPECT_EQ(pile.Hovered(), kCardCount - 1);
    const Order afterShuffle = Take();
    Restore(start);
    MoveMap moves{};
    // Same position, the flag true and the pile's SwapFactor: the arguments the press must have
    // used for the orders to match.
    ASSERT_TRUE(deck.ShufflePile(moves, 20, true, PileBox::SwapFactor));
    EXPECT_TRUE(Take() == afterShuffle);
    // The shuffle has to change the order, or the comparison above would prove nothing.
    EXPECT_FALSE(Take() == start);

    // The last frame is the pile in its new order.
    pile.Opened = true;
    deck.SetReadingState(rsShuffle);
    Restore(start);
    pile.RebuildImages();
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    const int last = deck.PileCount() - 1;
    EXPECT_EQ(pile.Work().pixel(pile.CardW() / 2, last * pile.Step() + pile.CardH() / 2),
              pile.PositionPicture(last).pixel(pile.CardW() / 2, pile.CardH() / 2));
}

// The same four presses run animated and unanimated from the same start and with the same random
// sequence. Both runs must end on the same order and the same final picture.
TEST_F(Pile, WithoutAnimationCutAndShuffleEndTheSameInOneFrame)
{
    const Order start = Take();
    pile.Opened = true;
    struct Run
    {
        Order order;
        QImage last;
        int frames;
    };
    // The same random source for both runs: three shuffles and a cut at different points.
    auto run = [&](bool animated) {
        Restore(start);
        // The tick is reset inside each run, so both runs get the same values: 8919, 16838, and so
        // on.
        std::uint64_t tick = 1000;
        const vtx::ScopedCounterSource counter([&tick] { return tick += 7919; });
        pile.Animated = animated;
        pile.RebuildImages();
        const int before = pile.FrameCount();
        for (const auto &[state, p] : {std::pair{rsShuffle, 30}, std::pair{rsShuffle, 12},
                                       std::pair{rsCut, 40}, std::pair{rsShuffle, 60}}) {
            deck.SetReadingState(state);
            const QPoint at = OnPosition(p);
            EXPECT_TRUE(pile.PressAt(at.x(), at.y()));
            EXPECT_EQ(pile.SelectedIndex(), p);
        }
        // Work is copied because the second run draws into the same image.
        return Run{Take(), pile.Work().copy(), pile.FrameCount() - before};
    };
    const Run animated = run(true);
    const Run still = run(false);
    EXPECT_TRUE(animated.order == still.order);
    EXPECT_FALSE(still.order == start);
    EXPECT_EQ(still.last, animated.last) << "both end on the pile at rest";
    // Without animation each press draws two frames, the split and the result, so four presses
    // give 8.
    EXPECT_EQ(still.frames, 2 * 4) << "the split shown, then the result";
    EXPECT_GT(animated.frames, 40);
    pile.Animated = true;
}

TEST_F(Pile, AfterShufflesAndACutEveryCardKeepsItsOwnPicture)
{
    // The pictures are taken over from the order before; each must follow its card.
    pile.Opened = true;
    // One card is turned, so its picture also differs by lie after it moves.
    deck.SetNormal(deck.CardAt(5), false);
    pile.RebuildImages();
    for (const auto &[state, p] :
         {std::pair{rsShuffle, 20}, std::pair{rsCut, 50}, std::pair{rsShuffle, 33}}) {
        deck.SetReadingState(state);
        const QPoint at = OnPosition(p);
        ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    }
    // Hovering in "Выбор" lifts each card whole beside the pile.
    deck.SetReadingState(rsChoose);
    const QPoint middle(pile.CardW() / 2, pile.CardH() / 2);
    int differing = 0;
    // The loop stops one short because it compares each position's middle with the next one's.
    for (int j = 0; j < deck.PileCount() - 1; ++j) {
        const QPoint at = OnPosition(j);
        ASSERT_TRUE(pile.TrackMouse(at.x(), at.y()));
        ASSERT_EQ(pile.Hovered(), j);
        const QRgb expected = pile.PositionPicture(j).pixel(middle);
        ASSERT_EQ(pile.Work().pixel(middle + QPoint(pile.Split(), j * pile.Step())), expected) << j;
        // Counts neighbouring positions whose middle pixels differ. If fewer than 31 differ,
        // matching pictures would say little about which card each one shows.
        differing += expected != pile.PositionPicture(j + 1).pixel(middle);
    }
    EXPECT_GT(differing, 30) << "the cards' middles tell them apart";
}

// With reversed cards off, a reversed card looks upright. With them on, it is the upright picture
// turned half round.
TEST_F(Pile, OpenedPileShowsReversedFacesTurned)
{
    pile.Opened = true;
    const int card = deck.CardAt(3);
    deck.SetNormal(card, true);
    QImage upright = pile.PositionPicture(3);
    deck.SetNormal(card, false);
    deck.SetUseReversed(false);
    EXPECT_EQ(pile.PositionPicture(3), upright); // reversed cards not in use
    deck.SetUseReversed(true);
    vtx::RotateHalfTurn(upright);
    EXPECT_EQ(pile.PositionPicture(3), upright);
}

// Only the pile's back image changes. After RebuildImages, the middle of the last card shows the
// new colour. Without hover, y includes Lift.
TEST_F(Pile, AnotherDecksBackShowsAfterTheImagesAreRebuilt)
{
    // Same order, same card size: only the back differs, as after a change of deck.
    pile.Redraw();
    QImage back(deck.PileBack().size(), QImage::Format_RGB32);
    back.fill(QColor(10, 200, 30));
    deck.SetPileBack(back);
    pile.RebuildImages();
    const int last = deck.PileCount() - 1;
    const QPoint inLast(pile.CardW() / 2, pile.Lift() + last * pile.Step() + pile.CardH() / 2);
    EXPECT_EQ(QColor(pile.Work().pixel(inLast)), QColor(10, 200, 30));
}

TEST_F(Pile, HoverPicturesOfEachState)
{
    const int p = 20;
    const QPoint at = OnPosition(p);
    // The top of the packet below p: for p = 20, with Step 5 and Lift 12, that is 21 * 5 + 12 =
    // 117.
    const int lower = (p + 1) * pile.Step() + pile.Lift(); // top of the packet below p
    struct Case
    {
        ReadingState state;
        const char *name;
        QPoint upperPacket; // where card 0 lies
        QPoint lowerPacket; // where card p + 1 lies
    };
    // In draw both packets stay at x 0, with the upper one at y Lift. Cut moves the lower packet
    // right by Split. Shuffle moves the upper one right.
    const Case cases[] = {
        {rsChoose, "draw", QPoint(0, pile.Lift()), QPoint(0, lower)},
        {rsCut, "cut", QPoint(0, 0), QPoint(pile.Split(), lower)},
        {rsShuffle, "shuffle", QPoint(pile.Split(), 0), QPoint(0, lower)},
    };
    pile.Opened = true;
    for (const Case &c : cases) {
        deck.SetReadingState(c.state);
        // Moving to (0, 0), off the pile, clears the hover left from the previous case before
        // Redraw.
        pile.TrackMouse(0, 0);
        pile.Redraw();
        ASSERT_TRUE(pile.TrackMouse(at.x(), at.y()));
        ASSERT_EQ(pile.Hovered(), p);
        const QImage &work = pile.Work();
        // The top strip of card 0 and the whole last card show where each packet lies.
        const QPoint inFirst = c.upperPacket + QPoint(pile.CardW() / 2, 2);
        EXPECT_EQ(work.pixel(inFirst), pile.PositionPicture(0).pixel(pile.CardW() / 2, 2))
            << c.name;
        const int last = deck.PileCount() - 1;
        // The last card lies (last - p - 1) steps below the top of its packet, which starts at
        // lowerPacket.
        const QPoint inLast =
            c.lowerPacket +
            QPoint(pile.CardW() / 2, (last - p - 1) * pile.Step() + pile.CardH() / 2);
        EXPECT_EQ(work.pixel(inLast),
                  pile.PositionPicture(last).pixel(pile.CardW() / 2, pile.CardH() / 2))
            << c.name;
        // Pictures are saved only when VX_TABLE_SHOTS names a folder.
        if (!qEnvironmentVariableIsEmpty("VX_TABLE_SHOTS"))
            work.save(qEnvironmentVariable("VX_TABLE_SHOTS") + QStringLiteral("/pile-") +
                      QLatin1String(c.name) + QStringLiteral(".png"));
    }
}

TEST_F(Pile, CarriedReversedCardShowsItsFaceTurned)
{
    pile.Opened = true;
    deck.SetUseReversed(true);
    const int card = deck.CardAt(7);
    deck.SetNormal(card, false);
    deck.SetReadingState(rsChoose);
    pile.RebuildImages();
    const QPoint at = OnPosition(7);
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    // StartMove builds the reversed face. Flipping the lie and moving rebuilds it upright, and
    // FaceBuilds then reads 1.
    move.StartMove(at.x(), 400);
    const QImage reversed = move.Turned();
    const QSize size = move.CardSize();
    deck.SetNormal(card, true);
    ASSERT_TRUE(move.MoveTo(Qt::LeftButton, at.x(), 400));
    const QImage upright = move.Turned();
    EXPECT_EQ(move.FaceBuilds(), 1);
    // Each pixel of the reversed face equals the upright pixel at the mirrored point, which is a
    // half turn. For example, (3, 3) maps to (w - 4, h - 4).
    for (const QPoint p : {QPoint(3, 3), QPoint(size.width() / 2, size.height() / 3),
                           QPoint(size.width() - 5, size.height() - 9)})
        EXPECT_EQ(reversed.pixel(p),
                  upright.pixel(size.width() - 1 - p.x(), size.height() - 1 - p.y()))
            << p.x() << "," << p.y();
    move.EndMove(true);
}

TEST_F(Pile, CarriedCardLeavesNoTraceAndGrowsToTableSize)
{
    // A smaller table shrinks the spread, so the card has to grow down to table size.
    LayOut(QStringLiteral("celtic.vxa"), true, QSize(900, 560));
    pile.RebuildImages();
    // The check only means something if the table card is narrower than the pile card.
    ASSERT_LT(table.CardWidth(), pile.CardW());
    deck.SetReadingState(rsChoose);
    // Snapshots taken before the press, and after it in frontLifted, so EndMove can be checked for
    // leaving no trace.
    const QImage clean = box.Clean().copy();
    const QImage frontBefore = box.Front().copy();
    const QPoint at = OnPosition(30);
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    const QImage frontLifted = box.Front().copy();
    move.StartMove(at.x(), at.y());
    EXPECT_EQ(move.CardSize(), QSize(pile.CardW(), pile.CardH()));

    // The right end of the pile area used below: LeftDraw plus two card widths.
    const int pileRight = pile.LeftDraw + 2 * pile.CardW();
    const int target = table.Slot(0).Left;
    ASSERT_GT(target, pileRight);
    int builds = 0;
    // Moves in 17-pixel steps until 100 pixels past the target, recording how often the face was
    // rebuilt while the card grew.
    for (int x = at.x(); x < target + 100; x += 17) {
        ASSERT_TRUE(move.MoveTo(Qt::LeftButton, x, 300));
        builds = move.FaceBuilds();
    }
    // At the next position's left edge and beyond: the table's card size and the position's
    // angle; the face is not rebuilt while both stay.
    ASSERT_TRUE(move.MoveTo(Qt::LeftButton, target, 300));
    EXPECT_EQ(move.CardSize(), QSize(table.CardWidth(), table.CardHeight()));
    const int settled = move.FaceBuilds();
    ASSERT_TRUE(move.MoveTo(Qt::LeftButton, target + 60, 320));
    ASSERT_TRUE(move.MoveTo(Qt::LeftButton, target + 90, 330));
    EXPECT_EQ(move.CardSize(), QSize(table.CardWidth(), table.CardHeight()));
    EXPECT_EQ(move.FaceBuilds(), settled);
    EXPECT_GE(builds, 2);
    // Without the button down the card does not move.
    EXPECT_FALSE(move.MoveTo(Qt::NoButton, 500, 300));

    // Before the drop, the carried card shows on Front inside its frame. After it, Front returns
    // to the lifted-pile picture and Clean stays unchanged.
    const QRect last = move.Frame();
    EXPECT_NE(box.Front().copy(last), box.Clean().copy(last));
    move.EndMove(true);
    EXPECT_TRUE(move.Frame().isEmpty());
    EXPECT_EQ(box.Clean(), clean);
    EXPECT_EQ(box.Front(), frontLifted);
    EXPECT_NE(frontLifted, frontBefore); // the pile shows the gap of the lifted card

    // Half-way the card is between both sizes.
    move.ComputeFrame((pileRight + target) / 2, 300);
    EXPECT_LT(move.CardSize().width(), pile.CardW());
    EXPECT_GT(move.CardSize().width(), table.CardWidth());
}

TEST_F(Pile, CarriedCardTurnsToTheNextPositionsAngle)
{
    deck.SetReadingState(rsChoose);
    // Card 3 is dealt on position 0, so position 1 is the next position, and its angle is 90.
    Deal(0, 3);
    ASSERT_EQ(table.Slot(1).Angle, 90);
    const QPoint at = OnPosition(5);
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    move.StartMove(at.x(), at.y());
    EXPECT_EQ(move.Angle(), 0);
    ASSERT_TRUE(move.MoveTo(Qt::LeftButton, table.Slot(1).Left + 10, 300));
    EXPECT_EQ(move.Angle(), 90);
    // Turned a quarter: the frame is the card's height wide.
    EXPECT_EQ(move.Frame().width(), table.CardHeight() - 2 + CarriedCard::Margin + 2);
    if (!qEnvironmentVariableIsEmpty("VX_TABLE_SHOTS"))
        box.Front().save(qEnvironmentVariable("VX_TABLE_SHOTS") + QStringLiteral("/carried.png"));
    move.EndMove(true);
}

TEST_F(Pile, AnimationLetsTheEventLoopRunBetweenFrames)
{
    // A sleep of 1 lets the zero-delay timer fire while PressAt is still animating. The timer then
    // records Animating() as true. After the press, the animation has stopped and
    // AnimationFinished fired once.
    pile.SleepTime = 1;
    deck.SetReadingState(rsCut);
    bool ranDuringAnimation = false;
    int finished = 0;
    QObject::connect(&pile, &PileBox::AnimationFinished, [&] { ++finished; });
    QTimer::singleShot(0, &pile, [&] { ranDuringAnimation = pile.Animating(); });
    const QPoint at = OnPosition(10);
    ASSERT_TRUE(pile.PressAt(at.x(), at.y()));
    EXPECT_TRUE(ranDuringAnimation);
    EXPECT_FALSE(pile.Animating());
    EXPECT_EQ(finished, 1);
}
