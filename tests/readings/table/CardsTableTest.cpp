// Dealing onto the demo spreads, the texts of each card and the whole interpretation,
// hit-testing, hovering and the drop targets.
#include "RtfReader.h"
#include "TableFixture.h"

#include <QFile>

using namespace tabletest;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

int Count(const QString &text, const QString &part)
{
    return int(text.count(part));
}

// A standard meaning as a card block writes it.
QString AsBlockText(QString text)
{
    // Trimming comes first so that a trailing CRLF of the meaning does not become a dangling
    // paragraph break; each remaining CRLF then turns into the block's paragraph break with a
    // 540-twip justified first-line indent, e.g. "A\r\nB" becomes "A \par \pard\fi540\qj B".
    text = text.trimmed();
    text.replace(kCrLf, QStringLiteral(" \\par \\pard\\fi540\\qj "));
    // Tabs are dropped because the composed interpretation is expected to hold none, so a meaning
    // with tabs would otherwise never match.
    text.remove(QLatin1Char('\t'));
    return text;
}

} // namespace

TEST(PositionSlotGeometry, ExtraCornerAndExactCosines)
{
    // Exact equality, not EXPECT_NEAR: CosD must yield this very double for 30 degrees, and the
    // same for -30.
    EXPECT_EQ(CosD(30), 0.866025403784439);
    EXPECT_EQ(CosD(-30), 0.866025403784439);
    EXPECT_EQ(CosD(90), 0.0);
    // For an angle with no special case, CosD has to agree bit for bit with std::cos on the angle
    // scaled by this 14-decimal pi.
    EXPECT_EQ(CosD(45), std::cos(45 * 3.14159265358979 / 180));
    EXPECT_EQ(SinD(90), 1.0);
    EXPECT_EQ(SinD(30), 0.5);
    // Angles far beyond one turn, up to and past the int limit, as a foreign file may hold.
    const struct
    {
        double angle;
        double cosine;
    } far[] = {{2147483640.0, -0.5},
               {-2147483640.0, -0.5},
               {2147483647.0 * 30, -0.866025403784439},
               {3e15, -0.5},
               {390.0, 0.866025403784439}};
    // Each angle is reduced modulo 360 before the cosine is taken: 2147483640 leaves 120 (cos
    // -0.5), 2147483647 × 30 leaves 210 (cos -0.866…), 3e15 leaves 120, and 390 leaves 30.
    for (const auto &row : far)
        EXPECT_EQ(CosD(row.angle), row.cosine) << row.angle;
    // 2147483640 reduces to 120 degrees, whose sine is the same 0.866… constant.
    EXPECT_EQ(SinD(2147483640.0), 0.866025403784439);

    // The expectations place this card at (200, 50), 90 × 150 in size: HitTest takes x 200 but not
    // 290, and Box is 3 px larger each way.
    PositionSlot bar(90, 150, 0, nullptr, QStringLiteral("1"), nullptr, false, 0, 200, 50);
    // The first extra starts at the card's left edge, 100 px (two thirds of 150) below its top,
    // and each further one steps 30 px to the right.
    EXPECT_EQ(bar.ExtraCorner(0), QPoint(200, 150));
    EXPECT_EQ(bar.ExtraCorner(1), QPoint(230, 150));
    EXPECT_EQ(bar.ExtraCorner(2), QPoint(260, 150));
    // Turned a quarter, the row of extras runs up the card's lower third.
    PositionSlot turned(90, 150, 90, nullptr, QStringLiteral("2"), nullptr, false, 1, 200, 50);
    const QPoint first = turned.ExtraCorner(0);
    const QPoint second = turned.ExtraCorner(1);
    EXPECT_NEAR(first.y() - second.y(), 30, 1); // Trunc(x + 0.5) of a negative value
    // With the card turned 90 degrees the 30 px step becomes vertical, so consecutive extras share
    // one x.
    EXPECT_EQ(first.x(), second.x());
    EXPECT_EQ(bar.Box, QRect(0, 0, 93, 153));
    EXPECT_TRUE(bar.HitTest(200, 50));
    EXPECT_FALSE(bar.HitTest(290, 50));
}

TEST_F(Table, FullDealOfTheCelticCrossWithReversedCardsAndExtras)
{
    Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), true);
    ASSERT_EQ(table.PositionCount(), 10);
    const int cards[10] = {3, 16, 8, 40, 55, 70, 21, 11, 25, 60};
    const bool reversed[10] = {false, true, false, true, false, false, true, false, false, false};
    for (int i = 0; i < 10; ++i) {
        // Before each deal, the position about to be filled accepts a drop at its own point.
        EXPECT_TRUE(table.DropTargetAt(PointOn(i).x(), PointOn(i).y())) << i;
        Deal(i, cards[i], reversed[i]);
    }
    EXPECT_EQ(table.NextIndex(), 10);
    // Ten cards have left the pile.
    EXPECT_EQ(deck.PileCount(), 68);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table.Slot(i).State(), PositionSlot::kFaceUp);
        EXPECT_EQ(table.Slot(i).CardNumber, cards[i]);
        EXPECT_EQ(table.Slot(i).ShownUpright, !reversed[i]);
    }
    const QPoint first = PointOn(0);
    // Three extras go onto the first position; only card 4 lies reversed.
    for (int card : {1, 2, 4}) {
        ASSERT_TRUE(table.ExtraDropTargetAt(first.x(), first.y()));
        DealExtra(0, card, card == 4);
    }
    // A fourth extra card is refused.
    EXPECT_FALSE(table.ExtraDropTargetAt(first.x(), first.y()));
    table.SetCurrentIndex(0);
    // Placing directly with the position already full is refused as well: the count stays 3 and
    // card 5 never leaves the pile.
    table.PlaceExtraCard(5);
    EXPECT_EQ(table.ExtraCount(0), 3);
    EXPECT_EQ(deck.Card(5).Place, InPile);
    // The title of the third extra names its position and extra number and marks it reversed,
    // because card 4 was dealt reversed.
    EXPECT_EQ(table.Extra(0, 2).Card.Spare4, QStringLiteral("Позиция карты 1 (доп. 3). ") +
                                                 deck.Card(4).Info.Name +
                                                 QStringLiteral(". Перевёрнутая."));

    const QString rtf = table.ComposeInterpretation(false);
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Расклад: Кельтский крест")));
    // Each group heading appears exactly once, whatever the number of cards under it.
    EXPECT_EQ(Count(rtf, QStringLiteral("\\pard\\fs24\\qc\\b -1- \\b0\\par")), 1);
    EXPECT_EQ(Count(rtf, QStringLiteral("\\pard\\fs24\\qc\\b -2- \\b0\\par")), 1);
    // One marker per card on the table: ten main cards plus three extras.
    EXPECT_EQ(Count(rtf, QStringLiteral("*** ")), 13);
    EXPECT_FALSE(rtf.contains(QLatin1Char('\t')));
    const QString banner = QStringLiteral("Стандартное описание!");
    // The standard-description banner appears exactly when the deck brings no texts of its own.
    EXPECT_EQ(rtf.contains(banner), !deck.HasOwnTexts());
    // Each position's heading must be found later in the text than the previous one, which keeps
    // the positions in dealing order.
    int last = -1;
    for (int i = 0; i < 10; ++i) {
        const PositionSlot &slot = table.Slot(i);
        const int at = int(rtf.indexOf(QStringLiteral("Позиция карты %1. \\b0\\i ").arg(i + 1) +
                                       slot.PosText.trimmed()));
        EXPECT_GT(at, last) << i; // the positions in dealing order (both groups in order)
        last = at;
        const CardDescription &info = deck.Card(cards[i]).Info;
        const QString title = info.Name + QLatin1Char('.') +
                              (reversed[i] ? QStringLiteral(" Перевёрнутая.") : QString());
        EXPECT_TRUE(rtf.contains(QStringLiteral("\\ul\\b ") + title + QStringLiteral(" \\b0")))
            << i;
        // The orientation chooses which of the card's two meanings the text must contain.
        const QString meaning = reversed[i] ? info.TextTurned : info.TextNormal;
        ASSERT_FALSE(meaning.trimmed().isEmpty()) << i;
        EXPECT_TRUE(rtf.contains(AsBlockText(meaning))) << i;
        // The hint's text follows the lie too, without bold marks.
        QString hintText = meaning;
        // "\b0" is removed before "\b"; in the other order, each "\b0" would leave a stray "0"
        // behind.
        hintText.remove(QStringLiteral("\\b0")).remove(QStringLiteral("\\b"));
        EXPECT_EQ(slot.Card.Spare6, hintText) << i;
    }
    // The extras follow their position's card, before the next position.
    const int extraAt = int(rtf.indexOf(QStringLiteral("Позиция карты 1 (доп. 1)")));
    EXPECT_GT(extraAt, rtf.indexOf(QStringLiteral("Позиция карты 1. ")));
    EXPECT_LT(extraAt, rtf.indexOf(QStringLiteral("Позиция карты 2. ")));
    EXPECT_TRUE(rtf.contains(AsBlockText(deck.Card(4).Info.TextTurned)));

    // With pictures: the spread, then each card once and each reversed one a second time.
    const QString withPictures = table.ComposeInterpretation(true);
    // The count is one picture of the spread, then one per card (ten main and three extras), then
    // a second for each reversed card: positions 2, 4 and 7 plus extra card 4.
    EXPECT_EQ(Count(withPictures, QStringLiteral("{\\pict")), 1 + 13 + 4);
}

TEST_F(Table, PositionMeaningsFollowTheLieAndTheDecksStrength)
{
    // The deck file numbers 8 Justice and 11 Strength; the spread's meanings number 8 Strength.
    Open(DemoDeck::File, QStringLiteral("way.vxa"), true);
    // In this deck's numbering Strength is not card 8, so numbers 8 and 11 have to be exchanged
    // before the spread's meanings are looked up.
    ASSERT_FALSE(deck.StrengthIsEight());
    ASSERT_EQ(table.PositionCount(), 5);
    Deal(0, 0, true);
    Deal(1, 30);
    Deal(2, 15);
    Deal(3, 11);
    const PositionSlot &start = table.Slot(0);
    EXPECT_TRUE(start.Card.Spare3.contains(QStringLiteral("В дорогу выходят без подготовки")));
    // A position meaning taken from the spread carries the spread author's credit.
    EXPECT_TRUE(start.Card.Spare1.contains(QStringLiteral("© ") + spread.Author.trimmed()));
    // In the hint text the credit follows a break tag and a new line.
    EXPECT_TRUE(start.Card.Spare6.contains(QStringLiteral("<br>\r\n     © ")));
    // For a reversed card, the title text is the card's name followed by the reversed mark.
    EXPECT_EQ(start.Card.Spare5, deck.Card(0).Info.Name + QStringLiteral(" Перевёрнутая."));
    EXPECT_TRUE(table.Slot(2).Card.Spare3.contains(
        QStringLiteral("Главное препятствие — собственная привычка")));
    // Card 11 of this deck is Strength, so it takes Strength's meaning of the position.
    EXPECT_TRUE(table.Slot(3).Card.Spare3.contains(QStringLiteral("Помощь придет изнутри")));
    // Without a meaning of its own: the card's standard meaning and no spread credit.
    const PositionSlot &step = table.Slot(1);
    EXPECT_TRUE(step.Card.Spare3.contains(deck.Card(30).Info.TextNormal.trimmed()));
    // A position with no meaning of its own falls back to the card's standard meaning and so
    // carries no spread credit.
    EXPECT_FALSE(step.Card.Spare1.contains(QStringLiteral("©")));

    Deal(4, 19);
    const QString rtf = table.ComposeInterpretation(false);
    EXPECT_TRUE(rtf.contains(QStringLiteral("Помощь придет изнутри")));
    // Only the meaning chosen through the exchanged number may appear; this other text of the
    // spread must be absent.
    EXPECT_FALSE(rtf.contains(QStringLiteral("Опорой станет честность")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Дорога приведет к ясному, радостному результату")));
    // The spread's credit shows up in the heading line of the composed text.
    EXPECT_TRUE(rtf.contains(QStringLiteral("Расклад:  © ") + spread.Author.trimmed()));
}

TEST_F(Table, ALongCreditNoteLeavesTheCardsTextAfterIt)
{
    Open(DemoDeck::File, QStringLiteral("way.vxa"), true);
    for (int i = 0; i < table.PositionCount(); ++i)
        Deal(i, 30 + i);
    // The note is 1202 characters long, longer than the 1000 characters the interpretation keeps
    // of it.
    const QString note = QStringLiteral("© ") + QString(1200, QLatin1Char('n'));
    table.Slot(0).Card.Spare3 = QStringLiteral("Начало текста. ") + note + QStringLiteral("Хвост.");
    const QString rtf = table.ComposeInterpretation(false);
    // The note is cut to exactly its first 1000 characters; one character more must not appear.
    EXPECT_TRUE(rtf.contains(QStringLiteral("Описание позиций:  ") + note.left(1000)));
    EXPECT_FALSE(rtf.contains(note.left(1001)));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Начало текста.")));
    // Cutting the note must keep the card's text that follows it.
    EXPECT_TRUE(rtf.contains(QStringLiteral("Хвост."))) << "the text after the note is lost";
}

TEST_F(Table, AGapInTheNumberingLiesOnThePreviousPlaceAndCanBeFinished)
{
    OpenDeck(DemoDeck::File);
    // Numbers 1, 3, 4, 5, 7: the second position has no cell of its own.
    LayOut(QStringLiteral("way.vxa"), false, QSize(1280, 800), [](vtx::Spread &s) {
        // Renumbering every cell of position 2 as 7 leaves the numbers 1, 3, 4, 5 and 7, so the
        // layout has no cell for the second place.
        for (auto &column : s.Cells)
            for (auto &cell : column)
                if (cell->PIndex == 2)
                    cell->PIndex = 7;
    });
    ASSERT_EQ(table.PositionCount(), 5);
    // The position without a cell takes the rectangle of the one before it, keeps its label "2"
    // and has no position text.
    EXPECT_EQ(table.Slot(1).CardRect(), table.Slot(0).CardRect());
    EXPECT_EQ(table.Slot(1).Label, QStringLiteral("2"));
    EXPECT_TRUE(table.Slot(1).PosText.isEmpty());
    for (int i = 0; i < table.PositionCount(); ++i)
        Deal(i, 30 + i);
    // All five positions can still be filled and pass the completeness check.
    EXPECT_TRUE(table.CheckComplete());
    const QString rtf = table.ComposeInterpretation(false);
    for (int label = 1; label <= 5; ++label)
        EXPECT_TRUE(rtf.contains(QStringLiteral("Позиция карты %1. ").arg(label))) << label;
}

TEST_F(Table, BracesAndBackslashesOfTextsSurviveTheInterpretation)
{
    OpenDeck(DemoDeck::File);
    LayOut(QStringLiteral("way.vxa"), false, QSize(1280, 800), [](vtx::Spread &s) {
        s.SpreadName = QStringLiteral("Путь {вперёд}");
        s.Author = QStringLiteral("Автор\\Тёмный {имя}");
    });
    for (int i = 0; i < table.PositionCount(); ++i)
        Deal(i, 30 + i);
    // The spread name and author hold braces and a backslash; they survive conversion back to
    // plain text only if the composer escapes them.
    const QString plain = vtx::RtfToPlainText(table.ComposeInterpretation(false));
    EXPECT_TRUE(plain.contains(QStringLiteral("Путь {вперёд}"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Автор\\Тёмный {имя}")))
        << plain.right(300).toStdString();
}

TEST_F(Table, SignificatorsTakeTheBlankCardUnlessChosen)
{
    Open(DemoDeck::Folder, QStringLiteral("couple.vxa"), false);
    ASSERT_EQ(table.PositionCount(), 7);
    ASSERT_EQ(table.FixedCount(), 2);
    EXPECT_TRUE(table.HasSignificator());
    // The fixed positions follow the five regular ones, so the first significator has index 5.
    const int fixedFirst = 5;
    EXPECT_TRUE(table.Slot(fixedFirst).IsFixed());
    // The first significator chosen by hand, the second left to the blank card.
    const QPoint s1 = PointOn(fixedFirst);
    // A fixed position is no ordinary drop target; it takes a card only through
    // EmptyFixedPositionAt followed by PlaceChosenCard.
    EXPECT_FALSE(table.DropTargetAt(s1.x(), s1.y()));
    ASSERT_TRUE(table.EmptyFixedPositionAt(s1.x(), s1.y()));
    table.PlaceChosenCard(12);
    EXPECT_EQ(table.Slot(fixedFirst).Card.Spare4,
              QStringLiteral("Позиция карты S1. ") + deck.Card(12).Info.Name + QLatin1Char('.'));
    // Dealing the first regular card fills the significator still left empty with the blank card,
    // face up and numbered -1.
    Deal(0, 20);
    EXPECT_EQ(table.Slot(fixedFirst + 1).State(), PositionSlot::kFaceUp);
    EXPECT_EQ(table.Slot(fixedFirst + 1).CardNumber, -1);
    EXPECT_EQ(table.Slot(fixedFirst + 1).Card.Name, deck.BlankCard().Name);
    for (int i = 1; i < 5; ++i)
        Deal(i, 30 + i);
    EXPECT_TRUE(table.CheckComplete());
    const QString rtf = table.ComposeInterpretation(false);
    // The significator group "-S-" comes before group "-1-", with S2 among it.
    const int groupS = int(rtf.indexOf(QStringLiteral("\\b -S- \\b0")));
    EXPECT_GE(groupS, 0);
    EXPECT_LT(groupS, rtf.indexOf(QStringLiteral("\\b -1- \\b0")));
    EXPECT_LT(rtf.indexOf(QStringLiteral("Позиция карты S2")), rtf.indexOf(QStringLiteral("-1-")));
}

TEST_F(Table, CheckCompleteAndTheReversedSwitch)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), false);
    // The switch is allowed while the table is empty and locked once a card lies on it.
    EXPECT_TRUE(table.CanToggleReversed());
    table.SetOpened(false);
    Deal(0, 1);
    EXPECT_FALSE(table.CanToggleReversed());
    // With SetOpened(false), cards arrive face down and have no texts until turned up.
    EXPECT_EQ(table.Slot(0).State(), PositionSlot::kFaceDown);
    EXPECT_TRUE(table.Slot(0).Card.Spare4.isEmpty()); // no texts before it is turned up
    const std::size_t messages = sink.entries.size();
    // A face-down card counts as missing; the check fails and posts one information message.
    EXPECT_FALSE(table.CheckComplete());
    ASSERT_EQ(sink.entries.size(), messages + 1);
    EXPECT_EQ(sink.entries.back().caption, QStringLiteral("Информация"));
    EXPECT_EQ(sink.entries.back().text,
              QStringLiteral("Некоторые карты в раскладе отсутствуют или не открыты."));
    // An extra card on a face-down card is refused; turning it up composes its texts.
    const QPoint p = PointOn(0);
    EXPECT_FALSE(table.ExtraDropTargetAt(p.x(), p.y()));
    // ClosedCardAt turns the card up, which composes its texts.
    EXPECT_TRUE(table.ClosedCardAt(p.x(), p.y()));
    EXPECT_EQ(table.Slot(0).State(), PositionSlot::kFaceUp);
    EXPECT_FALSE(table.Slot(0).Card.Spare4.isEmpty());
    table.ClearTable();
    EXPECT_EQ(deck.PileCount(), kCardCount);
    // The card that returns to the pile is the one dealt.
    EXPECT_EQ(deck.CardAt(0), 1); // a returned card goes on top
    EXPECT_TRUE(table.CanToggleReversed());
}

TEST_F(Table, DropsOnlyOnTheNextPosition)
{
    Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), false);
    const QPoint second = PointOn(1);
    // Only the next position to fill accepts a drop; the second refuses one until the first has a
    // card.
    EXPECT_FALSE(table.DropTargetAt(second.x(), second.y()));
    const QPoint empty = PointOn(0);
    EXPECT_FALSE(table.ExtraDropTargetAt(empty.x(), empty.y()));
    EXPECT_TRUE(table.DropTargetAt(empty.x(), empty.y()));
    EXPECT_EQ(table.CurrentIndex(), 0);
    Deal(0, 7);
    EXPECT_FALSE(table.DropTargetAt(empty.x(), empty.y()));
    EXPECT_TRUE(table.DropTargetAt(second.x(), second.y()));
    // A point away from every position is no target.
    EXPECT_FALSE(table.DropTargetAt(5, 5));
}

TEST_F(Table, OverlappingPositionsFollowTheLastRaised)
{
    Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), false);
    Deal(0, 3);
    // A point on both crossing cards.
    QPoint both(-1, -1);
    const QRect r = table.Slot(1).CardRect();
    // The scan walks the second card's rectangle and keeps the first point that both cards' hit
    // tests accept; the inner break together with the outer loop's condition stops the scan there.
    for (int y = r.top(); y <= r.bottom() && both.x() < 0; ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (table.Slot(0).HitTest(x, y) && table.Slot(1).HitTest(x, y)) {
                both = QPoint(x, y);
                break;
            }
    ASSERT_GE(both.x(), 0);
    // The crossing position is the next one: a drop on the overlap lands there.
    ASSERT_TRUE(table.DropTargetAt(both.x(), both.y()));
    EXPECT_EQ(table.CurrentIndex(), 1);
    Deal(1, 4);
    ASSERT_TRUE(table.HitTest(both.x(), both.y()));
    EXPECT_EQ(table.HitIndex(), 1); // before any hover the later one wins
    const QPoint onlyFirst = PointOn(0);
    // Hovering a point that only the first card covers raises it, and later hit tests on the
    // overlap then return it.
    EXPECT_TRUE(table.HoverAt(onlyFirst.x(), onlyFirst.y()));
    ASSERT_TRUE(table.HitTest(both.x(), both.y()));
    EXPECT_EQ(table.HitIndex(), 0);
    const QPoint onlySecond = PointOn(1);
    // Hovering the second card raises it again, so the overlap reports its index and its card 4.
    EXPECT_TRUE(table.HoverAt(onlySecond.x(), onlySecond.y()));
    ASSERT_TRUE(table.HitTest(both.x(), both.y()));
    EXPECT_EQ(table.HitIndex(), 1);
    EXPECT_EQ(table.HitCard(), 4);
}

TEST_F(Table, HoverShowsTheHintAndLeavingPutsTheTableBack)
{
    Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), true);
    for (int i = 0; i < 10; ++i)
        Deal(i, 30 + i, i == 6);
    DealExtra(5, 2);
    const QImage before = box.Front().copy();
    const QPoint p = PointOn(6);
    ASSERT_TRUE(table.HoverAt(p.x(), p.y()));
    // Without an extra, HitExtra is -1, which gives the key -1000 + 6.
    EXPECT_EQ(table.HoverKey(), -1000 + 6); // HitExtra × 1000 + HitIndex
    ASSERT_TRUE(hint.IsShown());
    // The first hover renders the hint and keeps its picture in the slot for later shows.
    EXPECT_TRUE(table.Slot(6).HintCached);
    hint.Reveal();
    const QImage shown = box.Front().copy();
    EXPECT_NE(shown, before);
    // The card is in the right half: the hint stands on its left.
    EXPECT_LT(hint.Left() + hint.HintSize().width(), table.Slot(6).CardRect().right());
    // With VX_TABLE_SHOTS set, the shown table is saved as an image into that folder for
    // inspection.
    if (!qEnvironmentVariableIsEmpty("VX_TABLE_SHOTS"))
        shown.save(qEnvironmentVariable("VX_TABLE_SHOTS") + QStringLiteral("/hint.png"));

    // Moving within the card keeps the hint; leaving the cards removes it.
    EXPECT_TRUE(table.HoverAt(p.x() + 1, p.y()));
    EXPECT_TRUE(hint.IsShown());
    EXPECT_FALSE(table.HoverAt(3, 3));
    EXPECT_FALSE(hint.IsShown());
    EXPECT_EQ(box.Front(), before);

    // Back on the card: the cached picture, at the same place.
    ASSERT_TRUE(table.HoverAt(p.x(), p.y()));
    hint.Reveal();
    // The second show reuses the cached picture, so the pixels match the first show exactly.
    EXPECT_EQ(box.Front(), shown);
    table.ForgetHover();
    EXPECT_EQ(box.Front(), before);

    // The extra card has a hint of its own.
    const PositionSlot &extra = table.Extra(5, 0);
    const QPoint e = extra.CardRect().center();
    ASSERT_TRUE(table.HoverAt(e.x(), e.y()));
    EXPECT_EQ(table.HitExtra(), 0);
    // The first extra on position 5 gives the key 0 × 1000 + 5.
    EXPECT_EQ(table.HoverKey(), 5);
    table.ForgetHover();
}

TEST_F(Table, RedrawAllKeepsCardsExtrasAndTheMark)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), true);
    Deal(0, 5, true);
    DealExtra(0, 6);
    const QImage before = box.Front().copy();
    // Redrawing everything must reproduce the same pixels: the reversed card, its extra and the
    // mark on the next position.
    table.RedrawAll();
    EXPECT_EQ(box.Front(), before);
    EXPECT_FALSE(table.Slot(1).SavedImage.isNull()); // the next position keeps its mark
    table.ClearTable();
    table.ResetTable();
    EXPECT_EQ(deck.PileCount(), kCardCount);
    EXPECT_EQ(table.NextIndex(), 0);
}

TEST_F(Table, SpreadPictureIsAtMostFiveHundredPixels)
{
    Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), false);
    QImage picture;
    table.RenderSpreadPicture(picture);
    // The longer side of the spread picture is scaled to exactly 500 pixels.
    EXPECT_EQ(std::max(picture.width(), picture.height()), 500);
    LayOut(QStringLiteral("three.vxa"), false);
    table.RenderSpreadPicture(picture);
    // The three-card layout is wider than it is tall, so its width takes the 500 pixels.
    EXPECT_EQ(picture.width(), 500); // a wide layout
    EXPECT_LT(picture.height(), 500);
}

TEST_F(Table, ClearingAfterTheSurfaceIsGoneReturnsTheCards)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), false);
    auto surface = std::make_unique<PaintBox>();
    surface->resize(1280, 800);
    surface->Loaded();
    table.SetImMain(surface.get());
    table.ClearPositions();
    spread.ComputeLayout(deck.PileBackWidth(), deck.PileBackHeight(), 1000, 700);
    table.LayOut(spread, false, 200);
    Deal(0, 9);
    DealExtra(0, 10);
    surface.reset();
    // Once the surface is destroyed the table no longer refers to it, so clearing only returns
    // both cards to the pile.
    EXPECT_EQ(table.ImMain(), nullptr);
    table.ClearTable(); // the sanitizer reports any drawing on the destroyed surface
    EXPECT_EQ(deck.PileCount(), kCardCount);
}
