/*
 * Tests the exchange file: a spread saved with a block of card records, per-card texts, a deck
 * folder name and a spread file name. BuildSpread sets up the spread, SoundCards gives a valid
 * reading on it, and WriteExchangeFile checks and writes it. WriteRaw saves any records through
 * SetExportData without those checks, so ReadExchangeFile's own checks can be tried on bad input.
 * RefusalOf returns the VtxError text, or an empty string when the file is accepted. The tests
 * cover a round trip, a missing deck, bad records and names, files that are not exchange files or
 * are damaged, exporting a received reading again, and a failed export.
 */
#include "ExchangeFile.h"
#include "StorageTestUtil.h"

using namespace storagetest;
using vtx::ExchangeRecord;
using vtx::ExchangeRecords;

namespace {

// Three numbered positions and one significator.
void BuildSpread(vtx::Spread &spread)
{
    spread.SetupGrid(8, 4, QSize(1024, 738));
    spread.SpreadName = "Три карты";
    // Each row is a first cell index, a second cell index and a place number. A number above 100
    // marks the significator, here 101 at cell [6][2].
    const int places[4][3] = {{0, 0, 1}, {2, 0, 2}, {4, 0, 3}, {6, 2, 101}};
    for (const auto &p : places) {
        vtx::SpreadCell &cell = *spread.Cells[p[0]][p[1]];
        cell.Kind = p[2] > 100 ? vtx::SpreadCell::kSignificator : vtx::SpreadCell::kNumbered;
        cell.PIndex = p[2];
    }
}

// A complete reading on that spread: reversed 11 in the first place, two extras on the
// second, the blank card on the significator.
ExchangeRecords SoundCards()
{
    // The fields are position, card, reversed flag and extra index, where -1 marks the main card
    // of a position and 0 and up number its extras.
    return {{0, 11, 1, -1}, {1, 40, 0, -1}, {2, 0, 0, -1},
            {3, -1, 0, -1}, {1, 77, 1, 0},  {1, 23, 0, 1}};
}

vtx::ExchangeTexts TextsFor(const ExchangeRecords &cards)
{
    // One text entry is made for each record.
    return vtx::ExchangeTexts(int(cards.size()));
}

} // namespace

class ExchangeFile : public ProgramFolder
{
protected:
    // Writes the exchange block as given, without any check, as a hostile file would.
    QString WriteRaw(const ExchangeRecords &cards, const QString &deckDir = "Tarot",
                     const QString &spreadFile = "three.vxa")
    {
        vtx::Spread spread;
        BuildSpread(spread);
        // Copies are passed, because SetExportData takes its arguments as non-const references.
        ExchangeRecords c = cards;
        vtx::ExchangeTexts t = TextsFor(cards);
        spread.SetExportData(c, t, deckDir, spreadFile);
        const QString path = PathOf("in.vxe");
        spread.SaveToFile(path);
        return path;
    }

    QString RefusalOf(const QString &path)
    {
        try {
            ReadExchangeFile(path, Folder());
        } catch (const vtx::VtxError &e) {
            return e.Text();
        }
        return {};
    }
};

TEST_F(ExchangeFile, ExportedReadingReadsBackWithEveryCard)
{
    QDir().mkpath(PathOf("Cards/Tarot"));
    vtx::Spread spread;
    BuildSpread(spread);
    const QString path = PathOf("out.vxe");
    // The spread file name keeps its backslash subfolder and reads back exactly as written.
    WriteExchangeFile(spread, SoundCards(), TextsFor(SoundCards()), "Tarot", "Sub\\three.vxa",
                      path);
    // The model's own exchange block is empty again.
    EXPECT_EQ(spread.ExportCount, 0);
    EXPECT_TRUE(spread.ExportDeckDir.isEmpty());

    ExchangeReading read = ReadExchangeFile(path, Folder());
    ASSERT_TRUE(read.spread);
    EXPECT_EQ(read.spread->ExportCards, SoundCards());
    EXPECT_EQ(read.spread->ExportDeckDir, "Tarot");
    EXPECT_EQ(read.spread->ExportSpreadFile, "Sub\\three.vxa");
    EXPECT_EQ(read.spread->SpreadName, "Три карты");
    // The deck folder exists under Cards here, so the reading points at its DeckState.dat.
    EXPECT_EQ(read.deckStatePath, PathOf("Cards/Tarot/DeckState.dat"));
    EXPECT_TRUE(read.missingDeckMessage.isEmpty());

    // On an installation without that deck the reading still opens, with the message.
    QDir(PathOf("Cards/Tarot")).removeRecursively();
    // With the folder gone the read still succeeds, with no state path and the missing-deck
    // message.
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
        ExchangeRecords cards;
        QString deckDir;
        QString spreadFile;
        const char *reason;
    };
    // Each case adds one record to the valid set or changes one name, so exactly one rule is
    // broken. For example, {2, 40, 0, 0} reuses card 40, which is already the main card of
    // position 1.
    auto with = [](ExchangeRecord r) {
        ExchangeRecords cards = SoundCards();
        cards.push_back(r);
        return cards;
    };
    ExchangeRecords missingMain = SoundCards();
    // Removing index 2 drops the only card of position 2.
    missingMain.erase(missingMain.begin() + 2);
    ExchangeRecords blankOnNumbered = SoundCards();
    // Card -1 is the blank card, allowed only on the significator.
    blankOnNumbered[2].Card = -1;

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
        const QString refusal = RefusalOf(WriteRaw(c.cards, c.deckDir, c.spreadFile));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << refusal.toStdString();
        // Every refusal names the file it came from.
        EXPECT_TRUE(refusal.contains("in.vxe")) << c.what;
    }
}

TEST_F(ExchangeFile, FilesThatAreNoExchangeFilesGetAClearMessage)
{
    vtx::Spread spread;
    BuildSpread(spread);
    spread.SaveToFile(PathOf("plain.vxa"));
    // A short text file and a small binary file are both refused as not exchange files.
    WriteFile(PathOf("text.vxe"), "RuriZarurarar!\r\n[CountX]\r\n1\r\n[CountX]\r\n");
    WriteFile(PathOf("photo.vxe"), QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j'));
    const QByteArray whole = [&] {
        QByteArray data;
        vtx::ReadWholeFile(WriteRaw(SoundCards()), data);
        return data;
    }();
    // Removing the last 40 bytes of a valid file makes it count as damaged.
    WriteFile(PathOf("cut.vxe"), whole.left(whole.size() - 40));
    // Megabytes of card texts appended to a sound file: more than any exchange file holds.
    WriteFile(PathOf("huge.vxe"), whole + QByteArray(vtx::kMaxSpreadFileSize, 'x'));
    // The print groups that the interpretation walks through, absurdly many.
    {
        vtx::Spread groups;
        BuildSpread(groups);
        // A print-group count of 0x7FFFFFFF cannot fit in the file, so reading must stop with the
        // damaged message and not try to walk that many groups.
        groups.PGCount = 0x7FFFFFFF;
        ExchangeRecords c = SoundCards();
        vtx::ExchangeTexts t = TextsFor(c);
        groups.SetExportData(c, t, "Tarot", "three.vxa");
        groups.SaveToFile(PathOf("groups.vxe"));
    }

    const struct
    {
        const char *file;
        const char *reason;
    } cases[] = {{"plain.vxa", "не файл обмена"}, {"text.vxe", "не файл обмена"},
                 {"photo.vxe", "не файл обмена"}, {"cut.vxe", "повреждён"},
                 {"huge.vxe", "слишком велик"},   {"groups.vxe", "повреждён"},
                 {"missing.vxe", "не найден"}};
    for (const auto &c : cases) {
        const QString refusal = RefusalOf(PathOf(c.file));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason)))
            << c.file << ": " << refusal.toStdString();
    }
}

TEST_F(ExchangeFile, ASpreadFromAnExchangeFileKeepsItsBlockWhenExportedAgain)
{
    vtx::Spread spread;
    BuildSpread(spread);
    ExchangeRecords own = SoundCards();
    vtx::ExchangeTexts ownTexts = TextsFor(own);
    // The spread already holds a received block from the Sender deck before it is exported again.
    spread.SetExportData(own, ownTexts, "Sender", "three.vxa");
    ExchangeRecords cards = SoundCards();
    // Changing the first card's flag makes the exported records differ from the stored block, so
    // the two can be told apart.
    cards[0].Reversed = 0;
    WriteExchangeFile(spread, cards, TextsFor(cards), "Tarot", "three.vxa", PathOf("out.vxe"));
    // The block still marks the reading as received, so it stays out of the database.
    EXPECT_EQ(spread.ExportCount, int(SoundCards().size()));
    EXPECT_EQ(spread.ExportDeckDir, "Sender");
    EXPECT_EQ(spread.ExportCards, SoundCards());
    // The file gets the cards passed in, while the model keeps the block it already had.
    EXPECT_EQ(ReadExchangeFile(PathOf("out.vxe"), Folder()).spread->ExportCards, cards);
}

TEST_F(ExchangeFile, AFailedExportLeavesNoExchangeBlockBehind)
{
    vtx::Spread spread;
    BuildSpread(spread);
    // The target folder does not exist, so writing fails with VtxError.
    EXPECT_THROW(WriteExchangeFile(spread, SoundCards(), TextsFor(SoundCards()), "Tarot",
                                   "three.vxa", PathOf("no/such/folder/out.vxe")),
                 vtx::VtxError);
    // The temporary block is cleared after a failure, as it is after a successful first export.
    EXPECT_EQ(spread.ExportCount, 0);
    EXPECT_TRUE(spread.ExportCards.empty());
}
