/*
 * Tests writing and reading exchange files of a reading. A spread model with three numbered places
 * and a significator gets a set of card records, is saved, and is read back with ReadExchangeFile
 * against the program folder. WriteRaw puts any records into the model's export block and saves
 * them unchecked. RefusalOf returns the text of the VtxError the reader throws, or an empty string
 * when it accepts the file. The tests check a round trip, a refusal with its reason for each bad
 * record, path or file, and the model's own export block after WriteExchangeFile, whether it
 * succeeds or fails.
 */
#include "ExchangeFile.h"
#include "StorageTestUtil.h"

using namespace storagetest;
using vtx::TExportArray;
using vtx::TExportRecord;

namespace {

// Three numbered positions and one significator.
void BuildSpread(vtx::TCreaterasklad &spread)
{
    spread.SetupGrid(8, 4, QSize(1024, 738));
    spread.RaskladName = "Три карты";
    // Each row gives the two cell indices and a place number; a number above 100 marks the
    // significator, so {6, 2, 101} is the significator and 1 to 3 are numbered places.
    const int places[4][3] = {{0, 0, 1}, {2, 0, 2}, {4, 0, 3}, {6, 2, 101}};
    for (const auto &p : places) {
        vtx::TCardRasklad &cell = *spread.Cells[p[0]][p[1]];
        cell.Kind = p[2] > 100 ? vtx::TCardRasklad::kSignificator : vtx::TCardRasklad::kNumbered;
        cell.PIndex = p[2];
    }
}

// A complete reading on that spread: reversed 11 in the first place, two extras on the
// second, the blank card on the significator.
TExportArray SoundCards()
{
    // The records are position, card, reversed flag and extra index, going by the cases below. {0,
    // 11, 1, -1} is card 11 reversed as the main card of position 0, and -1 is the blank card. {1,
    // 77, 1, 0} and {1, 23, 0, 1} are extras 0 and 1 on position 1.
    return {{0, 11, 1, -1}, {1, 40, 0, -1}, {2, 0, 0, -1},
            {3, -1, 0, -1}, {1, 77, 1, 0},  {1, 23, 0, 1}};
}

vtx::TExportTextArray TextsFor(const TExportArray &cards)
{
    // One empty text per card record, so the text array always matches the card array in size.
    return vtx::TExportTextArray(int(cards.size()));
}

} // namespace

class ExchangeFile : public ProgramFolder
{
protected:
    // Writes the exchange block as given, without any check, as a hostile file would.
    QString WriteRaw(const TExportArray &cards, const QString &deckDir = "Tarot",
                     const QString &raskladFile = "three.vxa")
    {
        vtx::TCreaterasklad spread;
        BuildSpread(spread);
        TExportArray c = cards;
        vtx::TExportTextArray t = TextsFor(cards);
        spread.SetExportData(c, t, deckDir, raskladFile);
        const QString path = PathOf("in.vxe");
        spread.SaveToFile(path);
        return path;
    }

    QString RefusalOf(const QString &path)
    {
        try {
            // The reader checks the file as it reads and throws VtxError with the reason; its
            // result is dropped because only the refusal matters here.
            ReadExchangeFile(path, Folder());
        } catch (const vtx::VtxError &e) {
            return e.Text();
        }
        // An empty text means the reader accepted the file.
        return {};
    }
};

TEST_F(ExchangeFile, ExportedReadingReadsBackWithEveryCard)
{
    // The deck folder must exist under Cards, or the reader gives no DeckState.dat path and sets
    // the missing-deck message instead.
    QDir().mkpath(PathOf("Cards/Tarot"));
    vtx::TCreaterasklad spread;
    BuildSpread(spread);
    const QString path = PathOf("out.vxe");
    WriteExchangeFile(spread, SoundCards(), TextsFor(SoundCards()), "Tarot", "Sub\\three.vxa",
                      path);
    // The model's own exchange block is empty again.
    EXPECT_EQ(spread.ExportCount, 0);
    EXPECT_TRUE(spread.ExportDeckDir.isEmpty());

    TExchangeReading read = ReadExchangeFile(path, Folder());
    ASSERT_TRUE(read.spread);
    EXPECT_EQ(read.spread->ExportCards, SoundCards());
    EXPECT_EQ(read.spread->ExportDeckDir, "Tarot");
    EXPECT_EQ(read.spread->ExportRaskladFile, "Sub\\three.vxa");
    EXPECT_EQ(read.spread->RaskladName, "Три карты");
    // The deck path is built from the folder passed to the reader:
    // Folder()/Cards/Tarot/DeckState.dat.
    EXPECT_EQ(read.deckStatePath, PathOf("Cards/Tarot/DeckState.dat"));
    EXPECT_TRUE(read.missingDeckMessage.isEmpty());

    // On an installation without that deck the reading still opens, with the message.
    QDir(PathOf("Cards/Tarot")).removeRecursively();
    read = ReadExchangeFile(path, Folder());
    EXPECT_TRUE(read.deckStatePath.isEmpty());
    EXPECT_EQ(read.missingDeckMessage, "Колода Tarot, на которой выполнялся расклад, не найдена. "
                                       "Будет использована текущая.");
}

TEST_F(ExchangeFile, HostileFilesAreRefusedWithTheReason)
{
    struct Case
    {
        const char *what;
        TExportArray cards;
        QString deckDir;
        QString raskladFile;
        const char *reason;
    };
    // Each hostile case appends one record to an otherwise complete reading, so the refusal can
    // only come from that record.
    auto with = [](TExportRecord r) {
        TExportArray cards = SoundCards();
        cards.push_back(r);
        return cards;
    };
    TExportArray missingMain = SoundCards();
    // Erasing element 2 removes the only card of position 2, which leaves that place empty.
    missingMain.erase(missingMain.begin() + 2);
    TExportArray blankOnNumbered = SoundCards();
    // Position 2 keeps its record but holds the blank card -1, which the reader refuses on a
    // numbered place.
    blankOnNumbered[2].Card = -1;

    // The deck must be a single folder name, and the spread path must stay inside the spreads
    // folder. Card 40 already lies on position 1, and extra 1 already exists there. Position 0
    // already has main card 11, and the spread has only four places, so position 9 lies outside
    // it.
    const Case cases[] = {
        {"deck path", SoundCards(), "..\\..\\etc", "three.vxa", "именем папки"},
        {"absolute deck", SoundCards(), "/etc", "three.vxa", "именем папки"},
        {"drive letter", SoundCards(), "C:\\Cards\\Tarot", "three.vxa", "именем папки"},
        {"deck subfolder", SoundCards(), "Tarot/../..", "three.vxa", "именем папки"},
        {"spread leaves", SoundCards(), "Tarot", "..\\..\\x.vxa", "внутри папки раскладов"},
        {"absolute spread", SoundCards(), "Tarot", "/tmp/x.vxa", "внутри папки раскладов"},
        {"duplicate card", with({2, 40, 0, 0}), "Tarot", "three.vxa", "дважды"},
        {"card 200", with({2, 200, 0, 0}), "Tarot", "three.vxa", "вне колоды"},
        {"extra index 7", with({2, 5, 0, 7}), "Tarot", "three.vxa", "дополнительной"},
        {"position outside", with({9, 5, 0, 0}), "Tarot", "three.vxa", "вне расклада"},
        {"extra on significator", with({3, 5, 0, 0}), "Tarot", "three.vxa", "сигнификатора"},
        {"same extra twice", with({1, 5, 0, 1}), "Tarot", "three.vxa", "повторяется"},
        {"two main cards", with({0, 5, 0, -1}), "Tarot", "three.vxa", "две основные"},
        {"position left empty", missingMain, "Tarot", "three.vxa", "нет карты"},
        {"no card on a numbered place", blankOnNumbered, "Tarot", "three.vxa", "нет номера"},
        {"reversed 5", with({2, 5, 5, 0}), "Tarot", "three.vxa", "перевёрнутой"},
    };
    for (const Case &c : cases) {
        const QString refusal = RefusalOf(WriteRaw(c.cards, c.deckDir, c.raskladFile));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << refusal.toStdString();
        // Every refusal also names the file it refused.
        EXPECT_TRUE(refusal.contains("in.vxe")) << c.what;
    }
}

TEST_F(ExchangeFile, FilesThatAreNoExchangeFilesGetAClearMessage)
{
    vtx::TCreaterasklad spread;
    BuildSpread(spread);
    spread.SaveToFile(PathOf("plain.vxa"));
    // A text file and a file of binary bytes: neither starts as an exchange file, so both get the
    // same "not an exchange file" reason as a spread file does.
    WriteFile(PathOf("text.vxe"), "RuriZarurarar!\r\n[CountX]\r\n1\r\n[CountX]\r\n");
    WriteFile(PathOf("photo.vxe"), QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j'));
    const QByteArray whole = [&] {
        QByteArray data;
        vtx::ReadWholeFile(WriteRaw(SoundCards()), data);
        return data;
    }();
    // Dropping the last 40 bytes of a valid file keeps a correct start with truncated content,
    // which is reported as damaged rather than as a foreign file.
    WriteFile(PathOf("cut.vxe"), whole.left(whole.size() - 40));

    const struct
    {
        const char *file;
        const char *reason;
    } cases[] = {{"plain.vxa", "не файл обмена"},
                 {"text.vxe", "не файл обмена"},
                 {"photo.vxe", "не файл обмена"},
                 {"cut.vxe", "повреждён"},
                 {"missing.vxe", "не найден"}};
    // missing.vxe is never written, so it gets the "not found" reason.
    for (const auto &c : cases) {
        const QString refusal = RefusalOf(PathOf(c.file));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason)))
            << c.file << ": " << refusal.toStdString();
    }
}

TEST_F(ExchangeFile, ASpreadFromAnExchangeFileKeepsItsBlockWhenExportedAgain)
{
    vtx::TCreaterasklad spread;
    BuildSpread(spread);
    TExportArray own = SoundCards();
    vtx::TExportTextArray ownTexts = TextsFor(own);
    // The model already carries a received block from "Sender", as a spread opened from an
    // exchange file would.
    spread.SetExportData(own, ownTexts, "Sender", "three.vxa");
    TExportArray cards = SoundCards();
    // The exported cards differ from the held block in one reversed flag, so the file and the
    // block can be told apart.
    cards[0].Reversed = 0;
    WriteExchangeFile(spread, cards, TextsFor(cards), "Tarot", "three.vxa", PathOf("out.vxe"));
    // The block still marks the reading as received, so it stays out of the database.
    EXPECT_EQ(spread.ExportCount, int(SoundCards().size()));
    EXPECT_EQ(spread.ExportDeckDir, "Sender");
    EXPECT_EQ(spread.ExportCards, SoundCards());
    // The file holds the newly exported cards while the model still holds the block it received.
    EXPECT_EQ(ReadExchangeFile(PathOf("out.vxe"), Folder()).spread->ExportCards, cards);
}

TEST_F(ExchangeFile, AFailedExportLeavesNoExchangeBlockBehind)
{
    vtx::TCreaterasklad spread;
    BuildSpread(spread);
    // The target folder does not exist, so the save throws; the model must still come out with an
    // empty export block.
    EXPECT_THROW(WriteExchangeFile(spread, SoundCards(), TextsFor(SoundCards()), "Tarot",
                                   "three.vxa", PathOf("no/such/folder/out.vxe")),
                 vtx::VtxError);
    EXPECT_EQ(spread.ExportCount, 0);
    EXPECT_TRUE(spread.ExportCards.empty());
}
