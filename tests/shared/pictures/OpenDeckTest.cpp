// Opening decks from folders and deck files.
#include "Deck.h"
#include "DeckMaker.h"
#include "DeckTexts.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <cstdlib>
#include <map>

namespace {

// Information message recorded after a deck opens for the first time; tests compare whole texts,
// so the wording here must match Deck's exactly.
const QString kMsgNewDeck = QStringLiteral("Это новая колода, хорошенько перетасуйте её.");
// Error text recorded when at least one of the 78 card pictures is absent or unreadable;
// DeckTypeFromPictureCounts expects it for every picture set that is not exactly full, major or
// minor.
const QString kMsgMissing =
    QStringLiteral("Часть карт не была найдена. Пожалуйста, подключите эту колоду ещё раз.");
// Recorded when the folder path leads nowhere or the installation's Info.dat is gone; in both
// cases OpenDeck returns false and the previously open deck stays.
const QString kMsgNoDeck = QStringLiteral("Ни одна колода не была найдена. Пожалуйста, "
                                          "проинсталлируйте полную версию программы ещё раз.");
// Each of the five text fields of the generated blank card holds this same string.
const QString kBlankText =
    QStringLiteral("Пустая карта. Может быть использована вместо сигнификатора.");

// Compares red, green and blue separately and ignores alpha, because decoded JPEG colours drift a
// little; with the default 6, qRgb(100,100,100) matches (106,94,100) but not (107,100,100).
bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The placeholder is told apart by its 200 × 400 size together with an empty Jpeg(); a real
// picture of that size would still carry its encoded bytes.
bool IsPlaceholder(const vtx::CardPicture &picture)
{
    return picture.size() == QSize(200, 400) && picture.Jpeg().isEmpty();
}

// Lists CardAt for each pile position from 0 to PileCount() - 1, so two decks compare equal only
// when the same card sits at every position; used to check that a shuffle or cut survives
// reopening.
std::vector<int> PileOrder(const Deck &deck)
{
    std::vector<int> order;
    for (int p = 0; p < deck.PileCount(); ++p)
        order.push_back(deck.CardAt(p));
    return order;
}

// Each test gets a fresh DeckMaker building decks on disk, a sink recording every shown message,
// and an unopened Deck.
class OpenDeck : public ::testing::Test
{
protected:
    // Screen height 1024 gives a pile back 216 pixels high, as PileBackHeightFollowsTheScreen
    // shows; tests that build their own Deck do not call this.
    void SetUp() override { m_deck.SetScreenHeight(1024); }
    DeckMaker m_maker;
    vtx::RecordingSink m_sink;
    Deck m_deck;
};

} // namespace

TEST_F(OpenDeck, FolderDeckStepsEventsAndMessagesInOrder)
{
    const QString path = m_maker.MakeFolderDeck(QStringLiteral("Full"));
    QStringList log;
    // Fires once before any card loads, with progress 0 and the count 78, giving the first log
    // line "begin 0/78".
    m_deck.OnBeginLoadCard = [&log](Deck &, int progress, int count) {
        log << QStringLiteral("begin %1/%2").arg(progress).arg(count);
    };
    // Fires once per card with progress 1 to 78; progress - 1 is the card just loaded, so a
    // trailing 1 records that its picture is already set.
    m_deck.OnLoadCard = [&log](Deck &deck, int progress, int count) {
        // The card is complete when its event fires.
        const auto &info = deck.Card(progress - 1).Info;
        log << QStringLiteral("load %1/%2 %3").arg(progress).arg(count).arg(!info.Picture.isNull());
    };
    // Logs the sink size at the moment of the event, so "shown 0" proves no message has been
    // posted yet.
    m_deck.OnEndLoadCard = [&log, this](Deck &, bool isNew, DeckKind type) {
        log << QStringLiteral("end %1 %2 shown %3")
                   .arg(isNew)
                   .arg(int(type))
                   .arg(m_sink.entries.size());
    };
    ASSERT_TRUE(m_deck.OpenDeck(path, false));

    // 80 lines = one begin, 78 loads and one end.
    ASSERT_EQ(log.size(), 80);
    EXPECT_EQ(log.front(), "begin 0/78");
    EXPECT_EQ(log[1], "load 1/78 1");
    EXPECT_EQ(log[78], "load 78/78 1");
    EXPECT_EQ(log.back(), "end 1 0 shown 0"); // the new-deck message comes after the event
    EXPECT_EQ(m_sink.Texts(), QStringList{kMsgNewDeck});
    EXPECT_EQ(m_sink.entries[0].kind, vtx::MessageKind::Information);

    EXPECT_EQ(m_deck.DeckFileName(), path);
    EXPECT_EQ(m_deck.Kind(), dtFull);
    EXPECT_FALSE(m_deck.IsDeckFile());
    EXPECT_TRUE(m_deck.StrengthIsEight());
    EXPECT_FALSE(m_deck.HasOwnTexts());
    EXPECT_EQ(m_deck.PileCount(), 78);
    EXPECT_EQ(m_deck.SetAsideCount(), 0);
    // A freshly opened deck keeps every card in the pile at its own index, never set aside (-1),
    // generically named and sized as made.
    for (int n = 0; n < 78; ++n) {
        const auto &card = m_deck.Card(n);
        EXPECT_EQ(card.Place, InPile);
        EXPECT_EQ(card.Position, n);
        EXPECT_EQ(card.SetAsideOrder, -1);
        EXPECT_EQ(card.Info.Name, DeckMaker::GenericName(n));
        EXPECT_EQ(card.Info.Picture.size(), m_maker.cardSize);
        // Pixel (30, 50) lies inside the card; Near is used because the picture went through JPEG.
        EXPECT_TRUE(Near(card.Info.Picture.Image().pixel(30, 50), DeckMaker::CardColor(n))) << n;
        // Equal cacheKey means every card shares the pile back's image data, not merely equal
        // pixels.
        EXPECT_EQ(card.Info.Back.cacheKey(), m_deck.PileBack().cacheKey());
    }
    EXPECT_TRUE(m_deck.Card(5).Info.TextNormal.contains(QStringLiteral("Прямое общий 5")));

    // Backs: the pile back by the screen height, the scaled back of the same size.
    EXPECT_EQ(m_deck.FullBack().size(), m_maker.cardSize);
    // Width is 60 % of the height with integer division: 60 × 216 / 100 = 129, so the back is 129
    // × 216 for screen 1024.
    EXPECT_EQ(m_deck.PileBack().size(), QSize(60 * 216 / 100, 216));
    EXPECT_EQ(m_deck.ScaledBack().size(), m_deck.PileBack().size());
    EXPECT_TRUE(Near(m_deck.ScaledBack().pixel(50, 100), DeckMaker::BackColor()));

    // No Blank2.jpg: the blank card is the back made pale; the card size is the back's.
    const CardDescription &blank = m_deck.BlankCard();
    // The blank card's fields are generated, not read from the deck's texts.
    EXPECT_EQ(blank.Name, QStringLiteral("Бланка"));
    for (const QString *text :
         {&blank.Description, &blank.TextNormal, &blank.TextTurned, &blank.Sense, &blank.Addition})
        EXPECT_EQ(*text, kBlankText);
    EXPECT_TRUE(blank.Normal);
    // Compared exactly rather than with Near: the blank's pixels equal Lighten applied to the full
    // back.
    EXPECT_EQ(blank.Picture.Image().pixel(5, 5), Deck::Lighten(m_deck.FullBack()).pixel(5, 5));
    // With no picture of its own for the blank card, the card size is taken from the back.
    EXPECT_EQ(QSize(m_deck.CardWidth(), m_deck.CardHeight()), m_maker.cardSize);
}

// The deck kind is decided by which pictures exist: exactly cards 0–21 is major, exactly 22–77 is
// minor, all 78 is full; any other set is treated as full and reports missing pictures.
TEST_F(OpenDeck, DeckTypeFromPictureCounts)
{
    struct Case
    {
        const char *name;
        std::bitset<78> cards;
        DeckKind type;
        bool message;
    };
    // Bit n stands for card n; major gets bits 0–21 and minor bits 22–77 in the loop below.
    std::bitset<78> major, minor, allButOne = std::bitset<78>().set(), full;
    full.set();
    for (int n = 0; n < 78; ++n)
        (n < 22 ? major : minor).set(n);
    // Card 40 is a minor card, so this set is full minus one.
    allButOne.reset(40);
    // Major arcana plus card 22, the first minor card: neither a pure major nor a full set.
    std::bitset<78> majorPlusOne = major;
    majorPlusOne.set(22);
    const Case cases[] = {
        {"Full", full, dtFull, false},
        {"Major", major, dtMajor, false},
        {"Minor", minor, dtMinor, false},
        {"AllButOne", allButOne, dtFull, true},
        {"MajorPlusOne", majorPlusOne, dtFull, true},
        {"Empty", std::bitset<78>(), dtFull, true},
    };
    // A separate Deck and sink per case keeps messages and state of one case out of the next.
    for (const Case &c : cases) {
        Deck deck;
        vtx::RecordingSink sink;
        // Starts at dtFull, so for the full cases this alone would not prove the event fired; the
        // Kind() check covers that.
        DeckKind seen = dtFull;
        deck.OnEndLoadCard = [&seen](Deck &, bool, DeckKind type) { seen = type; };
        ASSERT_TRUE(deck.OpenDeck(m_maker.MakeFolderDeck(c.name, c.cards), false));
        EXPECT_EQ(deck.Kind(), c.type) << c.name;
        EXPECT_EQ(seen, c.type) << c.name;
        // For the exact sets this asserts the missing-pictures message is absent.
        EXPECT_EQ(sink.Texts().contains(kMsgMissing), c.message) << c.name;
        if (c.message) {
            // The error comes first, with an error icon, then the new-deck information.
            ASSERT_EQ(sink.entries.size(), 2u);
            EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Error);
            EXPECT_EQ(sink.entries[0].caption, QStringLiteral("Ошибка"));
        }
        // Every card whose bit is clear gets the placeholder and every card whose bit is set keeps
        // its own picture.
        for (int n = 0; n < 78; ++n) {
            const auto &info = deck.Card(n).Info;
            EXPECT_EQ(IsPlaceholder(info.Picture), !c.cards.test(n)) << c.name << " " << n;
        }
    }
}

TEST_F(OpenDeck, BrokenAndMissingPicturesGiveThePlaceholder)
{
    std::bitset<78> cards;
    cards.set();
    const QString path = m_maker.MakeFolderDeck(QStringLiteral("Broken"), cards, false);
    const QString folder = QFileInfo(path).absolutePath();
    // Card n's picture file is named by PictureFileName(n + 20), so 23 is card 3; it is
    // overwritten with bytes that are not a JPEG.
    DeckMaker::WriteFile(folder + "/" + vtx::DeckContainer::PictureFileName(20 + 3), "not a jpeg");
    // Card 4's file is emptied; both damaged files end as placeholders and raise the
    // missing-pictures message.
    DeckMaker::WriteFile(folder + "/" + vtx::DeckContainer::PictureFileName(20 + 4), QByteArray());
    ASSERT_TRUE(m_deck.OpenDeck(path, false));
    EXPECT_TRUE(IsPlaceholder(m_deck.Card(3).Info.Picture));
    EXPECT_TRUE(IsPlaceholder(m_deck.Card(4).Info.Picture));
    EXPECT_FALSE(IsPlaceholder(m_deck.Card(5).Info.Picture));
    EXPECT_TRUE(m_sink.Texts().contains(kMsgMissing));
    // No BackL.jpg: the placeholder is the back, lightened for the blank card.
    EXPECT_EQ(m_deck.FullBack().size(), QSize(200, 400));
    // The pile back is still scaled to 216 pixels high for screen 1024, whatever the full back is.
    EXPECT_EQ(m_deck.PileBack().height(), 216);
    EXPECT_EQ(m_deck.BlankCard().Picture.size(), QSize(200, 400));
    EXPECT_EQ(QSize(m_deck.CardWidth(), m_deck.CardHeight()), QSize(200, 400));
}

// A deck's own blank picture is kept byte for byte and decides the card size instead of the back.
TEST_F(OpenDeck, OwnBlankCardSetsTheCardSize)
{
    const QByteArray blank = DeckMaker::FlatJpeg(QSize(64, 110), qRgb(250, 0, 0));
    const QString path =
        m_maker.MakeFolderDeck(QStringLiteral("Blank"), std::bitset<78>().set(), true, blank);
    ASSERT_TRUE(m_deck.OpenDeck(path, false));
    EXPECT_EQ(m_deck.BlankCard().Picture.Jpeg(), blank); // used as it is
    // 64 × 110 comes from the blank picture, not from the back made by the maker.
    EXPECT_EQ(QSize(m_deck.CardWidth(), m_deck.CardHeight()), QSize(64, 110));
}

TEST_F(OpenDeck, PileBackHeightFollowsTheScreen)
{
    const QString path = m_maker.MakeFolderDeck(QStringLiteral("Screen"));
    // The same deck is reopened for each screen height; 1024 gives 216, one pixel less already
    // drops to 185, and 700 gives 128, for both the pile back and the scaled back.
    for (auto [screen, height] :
         {std::pair{1024, 216}, std::pair{1023, 185}, std::pair{700, 128}}) {
        m_deck.SetScreenHeight(screen);
        ASSERT_TRUE(m_deck.OpenDeck(path, false));
        EXPECT_EQ(m_deck.PileBack().height(), height) << screen;
        EXPECT_EQ(m_deck.ScaledBack().height(), height) << screen;
    }
}

// A second opening of the same folder restores pile order and orientations from the saved state
// instead of starting a new deck.
TEST_F(OpenDeck, OpeningTheSameDeckTwiceKeepsThePileOrder)
{
    const QString path = m_maker.MakeFolderDeck(QStringLiteral("Twice"));
    ASSERT_TRUE(m_deck.OpenDeck(path, false));
    EXPECT_TRUE(m_deck.IsNewDeck());
    MoveMap moves{};
    m_deck.ShufflePile(moves, 40, true, 100);
    // Flipping card 7 ensures the saved state holds at least one orientation that differs from
    // what the shuffle left.
    m_deck.SetNormal(7, !m_deck.Card(7).Info.Normal);
    const std::vector<int> order = PileOrder(m_deck);
    std::vector<bool> normal;
    for (int n = 0; n < 78; ++n)
        normal.push_back(m_deck.Card(n).Info.Normal);

    // Cleared so the final check sees only messages from the second opening.
    m_sink.entries.clear();
    ASSERT_TRUE(m_deck.OpenDeck(path, false));
    // The saved state is found, so the deck is not new and no new-deck message follows.
    EXPECT_FALSE(m_deck.IsNewDeck());
    EXPECT_EQ(PileOrder(m_deck), order);
    for (int n = 0; n < 78; ++n)
        EXPECT_EQ(m_deck.Card(n).Info.Normal, normal[n]) << n;
    EXPECT_FALSE(m_sink.Texts().contains(kMsgNewDeck));
}

TEST_F(OpenDeck, OpeningAnotherDeckSavesTheOpenOneFirst)
{
    const QString first = m_maker.MakeFolderDeck(QStringLiteral("First"));
    const QString second = m_maker.MakeDeckFile(QStringLiteral("Second"));
    ASSERT_TRUE(m_deck.OpenDeck(first, false));
    // Cutting at 9 makes the pile order differ from the fresh order, so its return later proves it
    // was saved.
    m_deck.CutPile(9);
    const std::vector<int> order = PileOrder(m_deck);
    // The second argument true opens a deck file; before switching, the folder deck's state is
    // written as DeckState.dat in its folder.
    ASSERT_TRUE(m_deck.OpenDeck(second, true));
    EXPECT_TRUE(QFile::exists(QFileInfo(first).absolutePath() + "/DeckState.dat"));
    // A deck file's state is named after it and kept beside it: Second.dat.
    EXPECT_EQ(m_deck.DeckFileName(), QFileInfo(second).absolutePath() + "/Second.dat");
    // The newly opened deck file starts with card 0 on top.
    EXPECT_EQ(PileOrder(m_deck)[0], 0);
    ASSERT_TRUE(m_deck.OpenDeck(first, false));
    EXPECT_EQ(PileOrder(m_deck), order);
}

TEST_F(OpenDeck, MissingFolderOrFileKeepsTheOpenDeck)
{
    const QString path = m_maker.MakeFolderDeck(QStringLiteral("Kept"));
    ASSERT_TRUE(m_deck.OpenDeck(path, false));
    m_sink.entries.clear();

    // A state path in a folder that does not exist fails with the no-deck message, captioned as an
    // error, and leaves the open deck's file name as it was.
    EXPECT_FALSE(m_deck.OpenDeck(m_maker.Cards() + "/Nowhere/DeckState.dat", false));
    EXPECT_EQ(m_sink.Texts(), QStringList{kMsgNoDeck});
    EXPECT_EQ(m_sink.entries[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(m_deck.DeckFileName(), path);

    m_sink.entries.clear();
    // A missing deck file fails with a different message than a missing folder.
    EXPECT_FALSE(m_deck.OpenDeck(m_maker.Cards() + "/Kept/Missing.vxk", true));
    EXPECT_EQ(m_sink.Texts(), QStringList{QStringLiteral("Файл не найден.")});
    EXPECT_EQ(m_deck.DeckFileName(), path);

    m_sink.entries.clear();
    // A file that is not a deck fails too, and the open deck's pictures survive: card 0 is still
    // not the placeholder.
    DeckMaker::WriteFile(m_maker.Cards() + "/Kept/Foreign.vxk", "some other file");
    EXPECT_FALSE(m_deck.OpenDeck(m_maker.Cards() + "/Kept/Foreign.vxk", true));
    EXPECT_EQ(m_deck.DeckFileName(), path);
    EXPECT_FALSE(IsPlaceholder(m_deck.Card(0).Info.Picture));

    // Without the generic texts of the installation no deck opens.
    m_sink.entries.clear();
    // Info.dat holds the installation's generic texts; renaming it away makes even a well-formed
    // folder deck fail, and renaming back restores it for the rest of the test.
    ASSERT_TRUE(QFile::rename(m_maker.Cards() + "/Info.dat", m_maker.Cards() + "/Info.old"));
    EXPECT_FALSE(m_deck.OpenDeck(m_maker.MakeFolderDeck(QStringLiteral("NoTexts")), false));
    EXPECT_EQ(m_sink.Texts(), QStringList{kMsgNoDeck});
    EXPECT_EQ(m_deck.DeckFileName(), path);
    ASSERT_TRUE(QFile::rename(m_maker.Cards() + "/Info.old", m_maker.Cards() + "/Info.dat"));

    // A deck file cut short: the reader's error ends the opening before anything changed.
    QFile whole(m_maker.MakeDeckFile(QStringLiteral("Cut")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = m_maker.Cards() + "/Cut/Short.vxk";
    // Keeps only the first half of a valid deck file's bytes.
    DeckMaker::WriteFile(cut, whole.readAll().left(int(whole.size() / 2)));
    // The container's error escapes OpenDeck as an exception instead of a false return; the open
    // deck keeps its name and no Short.dat state file appears.
    EXPECT_THROW(m_deck.OpenDeck(cut, true), vtx::VtxError);
    EXPECT_EQ(m_deck.DeckFileName(), path);
    EXPECT_FALSE(QFile::exists(m_maker.Cards() + "/Cut/Short.dat"));
}

TEST_F(OpenDeck, DeckFileWith79ArcanaLoads78Records)
{
    const QByteArray blank = DeckMaker::FlatJpeg(QSize(50, 90), qRgb(0, 250, 0));
    // A deck file holding 79 arcana; only the first 78 records become cards.
    const QString path = m_maker.MakeDeckFile(QStringLiteral("Big"), 79, 2, blank);
    ASSERT_TRUE(m_deck.OpenDeck(path, true));
    EXPECT_TRUE(m_deck.IsDeckFile());
    EXPECT_EQ(m_deck.Kind(), dtFull);
    // The state file is the deck file's name with .dat: Big.dat.
    EXPECT_EQ(m_deck.DeckFileName(), QFileInfo(path).absolutePath() + "/Big.dat");
    for (int n = 0; n < 78; ++n) {
        EXPECT_TRUE(
            Near(m_deck.Card(n).Info.Picture.Image().pixel(30, 50), DeckMaker::CardColor(n)))
            << n;
        EXPECT_EQ(m_deck.Card(n).Info.Name, DeckMaker::GenericName(n));
    }
    // The blank card is picture 99 as it is; the card size is the back's.
    EXPECT_EQ(m_deck.BlankCard().Picture.Jpeg(), blank);
    // The blank picture here is 50 × 90, yet the card size stays the back's.
    EXPECT_EQ(QSize(m_deck.CardWidth(), m_deck.CardHeight()), m_maker.cardSize);
}

TEST_F(OpenDeck, DeckFileOfTheMajorArcana)
{
    const QString path = m_maker.MakeDeckFile(QStringLiteral("Major"), 22, 0);
    DeckKind seen = dtFull;
    int loaded = 0;
    // Keeps the last progress seen; 78 shows OnLoadCard still runs for all 78 cards although the
    // file holds 22.
    m_deck.OnLoadCard = [&loaded](Deck &, int progress, int) { loaded = progress; };
    m_deck.OnEndLoadCard = [&seen](Deck &, bool, DeckKind type) { seen = type; };
    ASSERT_TRUE(m_deck.OpenDeck(path, true));
    EXPECT_EQ(m_deck.Kind(), dtMajor);
    EXPECT_EQ(seen, dtMajor);
    EXPECT_EQ(loaded, 78);
    // Card 21, the last major card, has its picture from the file.
    EXPECT_FALSE(IsPlaceholder(m_deck.Card(21).Info.Picture));
    // Records the file does not hold: generic names, a stand-in picture.
    EXPECT_EQ(m_deck.Card(22).Info.Name, DeckMaker::GenericName(22));
    EXPECT_TRUE(IsPlaceholder(m_deck.Card(22).Info.Picture));
    // No blank card in the file: the back made pale.
    EXPECT_EQ(m_deck.BlankCard().Picture.size(), m_deck.FullBack().size());
    EXPECT_EQ(m_deck.BlankCard().Picture.Image().pixel(5, 5),
              Deck::Lighten(m_deck.FullBack()).pixel(5, 5));
    // Unlike a folder holding the major cards plus one, a major deck file reports nothing missing.
    EXPECT_FALSE(m_sink.Texts().contains(kMsgMissing));
}

TEST_F(OpenDeck, FolderAndDeckFileOpenToTheSameCards)
{
    Deck folderDeck;
    Deck fileDeck;
    ASSERT_TRUE(folderDeck.OpenDeck(m_maker.MakeFolderDeck(QStringLiteral("Same")), false));
    ASSERT_TRUE(fileDeck.OpenDeck(m_maker.MakeDeckFile(QStringLiteral("SameFile")), true));
    // Both sources must produce the same initial pile order.
    EXPECT_EQ(PileOrder(folderDeck), PileOrder(fileDeck));
    for (int n = 0; n < 78; ++n) {
        const auto &a = folderDeck.Card(n).Info;
        const auto &b = fileDeck.Card(n).Info;
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Description, b.Description);
        EXPECT_EQ(a.TextNormal, b.TextNormal);
        EXPECT_EQ(a.TextTurned, b.TextTurned);
        EXPECT_EQ(a.Sense, b.Sense);
        EXPECT_EQ(a.Addition, b.Addition);
        // Byte-for-byte equal JPEG data, a stronger check than comparing decoded pixels.
        EXPECT_EQ(a.Picture.Jpeg(), b.Picture.Jpeg()) << n;
    }
    EXPECT_EQ(folderDeck.PileBack().size(), fileDeck.PileBack().size());
    EXPECT_EQ(QSize(folderDeck.CardWidth(), folderDeck.CardHeight()),
              QSize(fileDeck.CardWidth(), fileDeck.CardHeight()));
}

namespace {

// Every file under a folder with its bytes.
std::map<QString, QByteArray> FilesUnder(const QString &folder)
{
    // Keyed by full path in an ordered map, so two snapshots compare with == over both names and
    // contents; hidden files and subfolders are included, and files that cannot be opened are left
    // out.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[file.fileName()] = file.readAll();
    }
    return files;
}

// A deck file rewritten as another file, with a package flag and block replaced.
QString Rewrite(const QString &from, const QString &to, int block, const QByteArray &bytes)
{
    // Reads the deck, sets the package flag in its header and, when block is not negative,
    // replaces that block with bytes before writing to the new path; EXPECT_TRUE is used because
    // gtest's ASSERT macros need a void function.
    vtx::DeckContainer io;
    EXPECT_TRUE(io.ReadDeckFile(from));
    vtx::DeckFileHeader header = io.FileHeader();
    header.SetIsPackage(true);
    io.SetFileHeader(header);
    if (block >= 0)
        io.WritePicture(bytes, block);
    EXPECT_TRUE(io.WriteDeckFile(to));
    return to;
}

} // namespace

TEST_F(OpenDeck, DamagedPackageLeavesTheOpenDeckAndEveryFileAlone)
{
    const QString good = m_maker.MakeFolderDeck(QStringLiteral("Good"));
    ASSERT_TRUE(m_deck.OpenDeck(good, false));
    m_deck.CutPile(20);
    m_deck.SetNormal(3, false);
    const std::vector<int> order = PileOrder(m_deck);
    // Copy of the back taken before the failed opening, to prove it is left as it was.
    const QImage back = m_deck.FullBack();

    // Text block 14 holds one list where six belong.
    const QString source = m_maker.MakeDeckFile(QStringLiteral("Pack"));
    // The card-texts block is replaced by a list holding the single entry "x".
    const QString damaged =
        Rewrite(source, m_maker.Cards() + "/Pack/Pack.vxo", vtx::kBlockCardTexts,
                vtx::DeckContainer::WriteTextList({QStringLiteral("x")}));
    // Snapshot of every file under the home folder, compared after each failed opening.
    const auto before = FilesUnder(m_maker.Home());

    m_sink.entries.clear();
    // Throws, and afterwards the open deck is unchanged in file name, kind, pile order,
    // orientation, back, names and pictures, no new-deck message appears and no file is added or
    // changed.
    EXPECT_THROW(m_deck.OpenDeck(damaged, true), vtx::VtxError);
    EXPECT_EQ(m_deck.DeckFileName(), good);
    EXPECT_FALSE(m_deck.IsDeckFile());
    EXPECT_EQ(PileOrder(m_deck), order);
    EXPECT_FALSE(m_deck.Card(3).Info.Normal);
    EXPECT_EQ(m_deck.FullBack(), back);
    EXPECT_EQ(m_deck.Card(0).Info.Name, DeckMaker::GenericName(0));
    EXPECT_TRUE(Near(m_deck.Card(0).Info.Picture.Image().pixel(30, 50), DeckMaker::CardColor(0)));
    EXPECT_FALSE(m_sink.Texts().contains(kMsgNewDeck));
    EXPECT_TRUE(FilesUnder(m_maker.Home()) == before);

    // A deck that never opened writes no state file when it goes.
    {
        // A Deck whose only opening threw.
        Deck other;
        EXPECT_THROW(other.OpenDeck(damaged, true), vtx::VtxError);
        // It keeps "default.dll" as its file name, and leaving this scope writes nothing, as the
        // snapshot after the block shows.
        EXPECT_EQ(other.DeckFileName(), QStringLiteral("default.dll"));
    }
    EXPECT_TRUE(FilesUnder(m_maker.Home()) == before);

    // The good deck still opens after it, with the pile it had.
    ASSERT_TRUE(m_deck.OpenDeck(good, false));
    // The pile order saved before the failures is restored.
    EXPECT_EQ(PileOrder(m_deck), order);
}

TEST_F(OpenDeck, StateFileOfADeckFileIsNeverADeckFile)
{
    const QString source = m_maker.MakeDeckFile(QStringLiteral("Names"));
    const QString folder = m_maker.Cards() + "/Names";
    struct Case
    {
        const char *deckFile;
        const char *stateFile;
    };
    // .vxo is replaced by .dat, a name without extension gets .dat appended, and a deck file
    // already ending in .dat gets .dat.dat, so the state never overwrites the deck file.
    for (const Case &c : {Case{"Names.vxo", "Names.dat"}, Case{"Plain", "Plain.dat"},
                          Case{"Other.dat", "Other.dat.dat"}}) {
        // Block -1: a copy with the package flag set and no block changed.
        const QString path = Rewrite(source, folder + "/" + c.deckFile, -1, {});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        {
            Deck deck;
            deck.SetScreenHeight(1024);
            ASSERT_TRUE(deck.OpenDeck(path, true)) << c.deckFile;
            EXPECT_EQ(deck.DeckFileName(), folder + "/" + c.stateFile) << c.deckFile;
            // The cut gives the deck state to save when it goes out of scope.
            deck.CutPile(5);
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The deck file's bytes are the same after the deck was opened, cut and destroyed.
        EXPECT_EQ(file.readAll(), bytes) << c.deckFile;
        QFile state(folder + "/" + c.stateFile);
        ASSERT_TRUE(state.open(QIODevice::ReadOnly)) << c.deckFile;
        // The state file starts with the "DeckState!" marker.
        EXPECT_TRUE(state.readAll().startsWith("DeckState!")) << c.deckFile;
    }
}

TEST_F(OpenDeck, PicturesBeyondTheCeilingAreRefusedWithAMessage)
{
    const QString source = m_maker.MakeDeckFile(QStringLiteral("Huge"));
    struct Case
    {
        const char *what;
        QByteArray back;
        const char *message;
    };
    // Three backs whose headers claim large dimensions, built with different padding arguments;
    // the 7000 × 7000 one expects a message naming its size, the other two another message.
    const Case cases[] = {
        {"16384 x 16384 padded with comments", DeckMaker::ClaimingJpeg(16384, 16384, 4 * 65533, 0),
         "слишком велик"},
        {"7000 x 7000 padded with comments", DeckMaker::ClaimingJpeg(7000, 7000, 4 * 65533, 0),
         "обещает 7000 × 7000"},
        {"9000 x 9000", DeckMaker::ClaimingJpeg(9000, 9000, 0, 100000), "слишком велик"},
    };
    // Each case rewrites Huge.vxo with a new back; opening still succeeds and the back becomes the
    // placeholder.
    for (const Case &c : cases) {
        const QString path =
            Rewrite(source, m_maker.Cards() + "/Huge/Huge.vxo", vtx::kBlockBack, c.back);
        m_sink.entries.clear();
        ASSERT_TRUE(m_deck.OpenDeck(path, true)) << c.what;
        EXPECT_EQ(m_deck.FullBack().size(), QSize(200, 400)) << c.what; // the placeholder
        // Messages are joined so the fragment may appear in any entry; on failure all recorded
        // texts are printed.
        EXPECT_TRUE(m_sink.Texts().join('\n').contains(QString::fromUtf8(c.message)))
            << c.what << ": " << m_sink.Texts().join('\n').toStdString();
    }
}
