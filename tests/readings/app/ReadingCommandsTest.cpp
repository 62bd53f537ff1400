// A finished reading saved with its question and client, opened again after the table and the
// database were closed, deleted, refused when saving fails; exported and imported; printed.
#include "readings/table/TableFixture.h"

#include "ClientDialogs.h"
#include "InterpretationOutput.h"
#include "ReadingCommands.h"
#include "ReadingsDatabase.h"
#include "RtfReader.h"
#include "SaveReadingDialog.h"
#include "SavedReadings.h"
#include "SqlSupport.h"
#include "readings/data/PdfText.h"
#include "readings/dialogs/DialogTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tabletest;

namespace {

// One position as laid: its card number, whether it shows upright, and its extras as card/upright
// pairs. The defaulted == lets whole tables be compared in one step.
struct Laid
{
    int card;
    bool upright;
    std::vector<std::pair<int, bool>> extras;
    bool operator==(const Laid &) const = default;
};

// Collects the messages that count as failures: errors, plus boxes captioned "Информация", except
// the reminder containing "перетасуйте".
std::vector<QString> Errors(const vtx::RecordingSink &sink)
{
    std::vector<QString> errors;
    for (const auto &entry : sink.entries)
        if (entry.kind == vtx::MessageKind::Error || entry.caption == "Информация")
            if (!entry.text.contains("перетасуйте"))
                errors.push_back(entry.text);
    return errors;
}

// Saves a window's picture into $VX_SHOTS, when set, to look at it.
void SaveShot(QWidget &window, const char *name)
{
    const QString folder = qEnvironmentVariable("VX_SHOTS");
    if (!folder.isEmpty())
        window.grab().save(folder + '/' + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

using namespace dialogtest;

// Each test gets its own temporary folder holding the readings database, and the fixture's table
// is pointed at that database by connection name.
class ReadingCommands : public Table
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        OpenDatabase();
    }

    // Replaces any previous ReadingsDatabase. The table is given the connection name only after
    // Open, so it always names an open connection.
    void OpenDatabase()
    {
        m_db = std::make_unique<ReadingsDatabase>(m_dir.path());
        m_db->Open();
        table.SetDatabaseName(m_db->Database().connectionName());
    }

    // Snapshot of every position in order, empty and fixed ones included, together with their
    // extras, for comparing whole tables.
    std::vector<Laid> OnTable() const
    {
        std::vector<Laid> laid;
        for (int i = 0; i < table.PositionCount(); ++i) {
            const PositionSlot &slot = table.Slot(i);
            Laid l{slot.CardNumber, slot.ShownUpright, {}};
            for (int j = 0; j < table.ExtraCount(i); ++j)
                l.extras.emplace_back(table.Extra(i, j).CardNumber, table.Extra(i, j).ShownUpright);
            laid.push_back(l);
        }
        return laid;
    }

    // While it lives, the deck goes by the name of its folder in the demo content, as an
    // opened deck does; the fixture's deck otherwise has a name that writes no state file.
    struct Named
    {
        Named(Deck &d, DemoDeck which)
            : deck(d)
        {
            // DemoDeck::File selects the deck file path, and any other value selects the folder's
            // DeckState.dat; the destructor sets default.dll back.
            deck.SetDeckFileName(which == DemoDeck::File
                                     ? ContentPath("Cards/DemoFile/DemoFile.vxk")
                                     : ContentPath("Cards/Demo/DeckState.dat"));
        }
        ~Named() { deck.SetDeckFileName("default.dll"); }
        Deck &deck;
    };

    // Context for the commands: the fixture's table, deck and spread, celtic.vxa as the spread
    // file, and the content folder as home. Tests on another spread replace spreadFile.
    ReadingContext Context()
    {
        return {table, deck, spread, ContentPath(QStringLiteral("Arranging/celtic.vxa")),
                QStringLiteral(VX_CONTENT_DIR)};
    }

    // Closes everything as an ended program would, and lays the spread out afresh.
    void Restart(DemoDeck which, const QString &spreadFile = QStringLiteral("celtic.vxa"))
    {
        // The table is cleared and the database object destroyed before reopening. Whatever is
        // found afterwards must therefore come from what was written to disk.
        table.ClearTable();
        m_db.reset();
        OpenDatabase();
        OpenDeck(which);
        LayOut(spreadFile, false);
    }

    int CountRows(const QString &tableName)
    {
        // Row count of the named table, with the name concatenated into the query; used to show
        // that nothing was written.
        return vxdb::Scalar(m_db->Database(), "SELECT count(*) FROM " + tableName).toInt();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ReadingsDatabase> m_db;
};

TEST_F(ReadingCommands, SavedReadingReopensAfterARestartWithEveryCardInPlace)
{
    Open(DemoDeck::File, QStringLiteral("celtic.vxa"), true);
    // Justice (8 in this deck) reversed, Strength (11), the rest upright and reversed by turns,
    // extras on the third place, one of them reversed.
    const int cards[] = {8, 11, 40, 2, 63, 77, 21, 30, 50, 5};
    // Only non-fixed positions get cards, taken from the list in order, and n++ % 10 wraps if more
    // than ten are free. Even positions get true as the third argument, which per the comment
    // above means reversed.
    int n = 0;
    for (int i = 0; i < table.PositionCount(); ++i)
        if (!table.Slot(i).IsFixed())
            Deal(i, cards[n++ % 10], i % 2 == 0);
    // Two extras go on position 2, the first of them reversed, and one extra goes on position 5.
    DealExtra(2, 41, true);
    DealExtra(2, 42);
    DealExtra(5, 70);
    const std::vector<Laid> dealt = OnTable();

    ReadingsDatabase &store = *m_db;
    Client client;
    client.SurName = "Петрова";
    client.FirstName = "Анна";
    client.Address = "Тула";
    // One client is stored first, so the client list in the dialog has exactly one row.
    const int clientId = store.SaveClient(client);

    SaveReadingDialog saveDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    // WhenShown queues these steps to run once the modal dialog is up. The nested WhenShown
    // handles the client list that ButtonClient opens.
    WhenShown([&] {
        auto *question = saveDialog.findChild<QLineEdit *>("EditQuestion");
        Type(question, "Сменить ли работу?");
        EXPECT_EQ(question->text(), "Сменить ли работу?");
        EXPECT_EQ(saveDialog.findChild<QLineEdit *>("EditSpread")->text(), "celtic.vxa");
        // The client list opens over the dialog; its first (only) client is taken.
        WhenShown([&] {
            ClientListDialog *clients = saveDialog.Clients();
            EXPECT_EQ(clients->windowTitle(), "Список клиентов");
            EXPECT_EQ(clients->Model()->rowCount(), 1);
            Click(clients, "ButtonOk");
        });
        QTest::mouseClick(saveDialog.findChild<QToolButton *>("ButtonClient"), Qt::LeftButton);
        // The client field shows the surname, the first name and two trailing spaces.
        EXPECT_EQ(saveDialog.findChild<QLineEdit *>("EditClient")->text(), "Петрова Анна  ");
        SaveShot(saveDialog, "save");
        Click(&saveDialog, "ButtonOk");
    });
    int id = -1;
    {
        // The deck carries the DemoFile name only during the save, so that this deck name is
        // stored with the reading.
        const Named named(deck, DemoDeck::File);
        id = SaveTableReading(saveDialog, Context());
    }
    ASSERT_GT(id, 0);
    for (const auto &entry : sink.entries)
        EXPECT_NE(entry.kind, vtx::MessageKind::Error) << entry.text.toStdString();

    // Everything is closed and reopened on the same deck before the reading is opened, with
    // NextIndex back at 0.
    Restart(DemoDeck::File);
    ASSERT_EQ(table.NextIndex(), 0);
    OpenReadingDialog openDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    WhenShown([&] {
        EXPECT_EQ(openDialog.windowTitle(), "Загрузка выполненного расклада");
        ReadingsModel *model = openDialog.Model();
        ASSERT_EQ(model->rowCount(), 1);
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->headerData(c, Qt::Horizontal).toString() + "=" +
                       model->data(model->index(0, c)).toString();
        // The first two columns are skipped; the rest show the client with address, the question,
        // the spread and the deck folder name.
        EXPECT_EQ(row.mid(2), QStringList({"Клиент=Петрова Анна, Тула", "Вопрос=Сменить ли работу?",
                                           "Расклад=celtic.vxa", "Колода=DemoFile"}));
        SaveShot(openDialog, "open");
        const QPoint onRow = openDialog.Grid()->visualRect(model->index(0, 3)).center();
        // A click selects the row, and the double click chooses it and ends the dialog.
        QTest::mouseClick(openDialog.Grid()->viewport(), Qt::LeftButton, {}, onRow);
        QTest::mouseDClick(openDialog.Grid()->viewport(), Qt::LeftButton, {}, onRow);
    });
    const std::optional<ChosenReading> chosen = ChooseReadingToOpen(openDialog);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->reading.ID, id);
    EXPECT_EQ(chosen->reading.ClientID, clientId);
    EXPECT_EQ(chosen->reading.Question, "Сменить ли работу?");
    EXPECT_EQ(chosen->paths.spreadPath, ContentPath("Arranging/celtic.vxa"));
    // The deck state path is built from the stored deck folder name, DemoFile.
    EXPECT_EQ(chosen->paths.deckStatePath, ContentPath("Cards/DemoFile/DeckState.dat"));

    ASSERT_TRUE(PlaceSavedCards(table, deck, chosen->reading.ID));
    EXPECT_EQ(OnTable(), dealt);
    EXPECT_TRUE(table.ReversedAllowed());
}

TEST_F(ReadingCommands, KeepingTheCurrentDeckMapsStrengthAndJustice)
{
    // On the folder deck 8 is Strength; reopened on the deck file, where Strength is 11.
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), false);
    // On the folder deck, card 8 is Strength; cards 8, 11 and 1 are saved.
    Deal(0, 8);
    Deal(1, 11);
    Deal(2, 1);
    SaveReadingDialog saveDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    WhenShown([&] { Click(&saveDialog, "ButtonOk"); });
    ReadingContext context = Context();
    context.spreadFile = ContentPath("Arranging/three.vxa");
    int id = -1;
    {
        const Named named(deck, DemoDeck::Folder);
        id = SaveTableReading(saveDialog, context);
    }
    ASSERT_GT(id, 0);

    Restart(DemoDeck::File, QStringLiteral("three.vxa"));
    OpenReadingDialog openDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    WhenShown([&] {
        // KeepCurrentDeck starts unticked. Ticking it leaves the chosen paths without a deck state
        // path, so the deck file stays open.
        EXPECT_FALSE(openDialog.KeepCurrentDeck()->isChecked());
        QTest::mouseClick(openDialog.KeepCurrentDeck(), Qt::LeftButton);
        Click(&openDialog, "ButtonOk");
    });
    const std::optional<ChosenReading> chosen = ChooseReadingToOpen(openDialog);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->paths.deckStatePath.isEmpty());
    // The box stays as the user left it.
    EXPECT_TRUE(openDialog.KeepCurrentDeck()->isChecked());

    // The deck file does not number Strength as 8. So the saved 8 comes back as 11 and 11 as 8,
    // while 1 keeps its number; the slot takes the name that number has in this deck.
    ASSERT_FALSE(deck.StrengthIsEight());
    ASSERT_TRUE(PlaceSavedCards(table, deck, id));
    EXPECT_EQ(table.Slot(0).CardNumber, 11);
    EXPECT_EQ(table.Slot(0).Card.Name, deck.Card(11).Info.Name);
    EXPECT_EQ(table.Slot(1).CardNumber, 8);
    EXPECT_EQ(table.Slot(2).CardNumber, 1);
}

TEST_F(ReadingCommands, AFailedSaveKeepsTheDialogOpenAndTheDatabaseAsBefore)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), false);
    Deal(0, 4);
    Deal(1, 5);
    Deal(2, 6);
    // The engine refuses the third card, as a full disk would.
    vxdb::Exec(m_db->Database(), "CREATE TRIGGER fail BEFORE INSERT ON Cards WHEN NEW.CardPos=2 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // The trigger aborts the insert of position 2 after positions 0 and 1 were inserted.
    SaveReadingDialog saveDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    bool stayedOpen = false;
    QString questionAfter;
    // The question is typed and OK pressed, and the dialog is read before cancelling. A failed
    // save must leave the dialog open with its text.
    WhenShown([&] {
        Type(saveDialog.findChild<QLineEdit *>("EditQuestion"), "Вопрос");
        Click(&saveDialog, "ButtonOk");
        stayedOpen = saveDialog.isVisible();
        questionAfter = saveDialog.findChild<QLineEdit *>("EditQuestion")->text();
        Click(&saveDialog, "ButtonCancel");
    });
    ReadingContext context = Context();
    context.spreadFile = ContentPath("Arranging/three.vxa");
    // -1 reports a save that did not happen.
    EXPECT_EQ(SaveTableReading(saveDialog, context), -1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(questionAfter, "Вопрос");
    const std::vector<QString> errors = Errors(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("injected")) << errors[0].toStdString();
    // Both tables are empty, so the rows written before the abort were not kept either.
    EXPECT_EQ(CountRows("Arranging"), 0);
    EXPECT_EQ(CountRows("Cards"), 0);
}

TEST_F(ReadingCommands, IncompleteOrExchangedReadingsAreNotSaved)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), false);
    Deal(0, 4);
    SaveReadingDialog saveDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    // Only position 0 holds a card, so the save is refused with the missing-cards message.
    EXPECT_EQ(SaveTableReading(saveDialog, Context()), -1);
    ASSERT_EQ(Errors(sink).size(), 1u);
    EXPECT_EQ(Errors(sink)[0], "Некоторые карты в раскладе отсутствуют или не открыты.");

    Deal(1, 5);
    Deal(2, 6);
    // Export data on the spread marks the reading as an exchanged one. Even with all three
    // positions filled, the save is refused with kExportedCannotBeSaved.
    vtx::ExchangeRecords cards{{0, 4, 0, -1}};
    vtx::ExchangeTexts texts{QString()};
    spread.SetExportData(cards, texts, "Demo", "three.vxa");
    EXPECT_EQ(SaveTableReading(saveDialog, Context()), -1);
    ASSERT_EQ(Errors(sink).size(), 2u);
    EXPECT_EQ(Errors(sink)[1], kExportedCannotBeSaved);
    EXPECT_EQ(CountRows("Arranging"), 0);
}

TEST_F(ReadingCommands, DeletingFromTheOpenDialogRemovesTheReadingAndItsCards)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), false);
    Deal(0, 4);
    Deal(1, 5);
    Deal(2, 6);
    ReadingsDatabase &store = *m_db;
    // Saves a reading straight through the store with the table's cards; the readings differ only
    // by date.
    auto save = [&](const QDate &date) {
        SavedReading r;
        r.Data = date;
        r.Time = QTime(10, 0);
        r.Deck = "Demo";
        r.Arranging = "three.vxa";
        return store.SaveReading(r, [&](int id) { return table.SaveCards(id, true); });
    };
    const int older = save(QDate(2024, 1, 1));
    const int newer = save(QDate(2025, 1, 1));

    OpenReadingDialog openDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    // Answers to the two confirmation questions, in the order they are asked: No, then Yes.
    sink.answers = {vtx::Answer::No, vtx::Answer::Yes};
    WhenShown([&] {
        // Newest first; "No" keeps it.
        EXPECT_EQ(openDialog.Model()->FieldText(0, "ID").toInt(), newer);
        Click(&openDialog, "ButtonDelete");
        EXPECT_EQ(openDialog.Model()->rowCount(), 2);
        Click(&openDialog, "ButtonDelete");
        EXPECT_EQ(openDialog.Model()->rowCount(), 1);
        // After the deletion, the current row is the remaining reading at row 0.
        EXPECT_EQ(openDialog.Grid()->currentIndex().row(), 0);
        Click(&openDialog, "ButtonCancel");
    });
    // Cancel ends with no choice. The newer reading and its cards are gone, while the older
    // reading keeps its three cards.
    EXPECT_FALSE(ChooseReadingToOpen(openDialog).has_value());
    EXPECT_FALSE(store.Reading(newer).has_value());
    EXPECT_TRUE(store.Cards(newer).empty());
    EXPECT_EQ(store.Cards(older).size(), 3u);
}

TEST_F(ReadingCommands, ASavedReadingWhoseSpreadIsGoneGetsAMessage)
{
    ReadingsDatabase &store = *m_db;
    SavedReading r;
    r.Data = QDate(2024, 1, 1);
    r.Deck = "Demo";
    r.Arranging = "Extra\\gone.vxa";
    // A reading whose spread file does not exist; choosing it must give no result and exactly one
    // message naming that path.
    store.SaveReading(r, {});
    OpenReadingDialog openDialog(*m_db, nullptr, QStringLiteral(VX_CONTENT_DIR));
    WhenShown([&] { Click(&openDialog, "ButtonOk"); });
    EXPECT_FALSE(ChooseReadingToOpen(openDialog).has_value());
    ASSERT_EQ(Errors(sink).size(), 1u);
    EXPECT_TRUE(Errors(sink)[0].contains("Extra\\gone.vxa"));
}

TEST_F(ReadingCommands, ExportedReadingImportsBackAndHostileFilesChangeNothing)
{
    Open(DemoDeck::File, QStringLiteral("three.vxa"), true);
    Deal(0, 8, true);
    Deal(1, 11);
    Deal(2, 70);
    DealExtra(1, 3, true);
    const std::vector<Laid> dealt = OnTable();
    ReadingContext context = Context();
    context.spreadFile = ContentPath("Arranging/three.vxa");
    const QString path = m_dir.filePath("reading.vxe");
    {
        const Named named(deck, DemoDeck::File);
        ASSERT_TRUE(ExportReading(context, path));
    }
    // Exporting does not make the table's own spread an exchanged one, so ExportCount stays 0.
    EXPECT_EQ(spread.ExportCount, 0);

    // Another person's copy of the file, made hostile in each of four ways.
    ExchangeReading read = ReadExchangeFile(path, QStringLiteral(VX_CONTENT_DIR));
    EXPECT_EQ(read.spread->ExportSpreadFile, "three.vxa");
    const vtx::ExchangeRecords good = read.spread->ExportCards;
    struct Hostile
    {
        const char *what;
        QString deckDir;
        vtx::ExchangeRecord extra;
        bool add;
    };
    // Each of four altered files must throw VtxError on reading: a relative path as the deck
    // folder, a card listed twice, card 200 beyond the 78 cards, and extra index 7.
    const Hostile hostile[] = {{"path as deck", "../../Cards/DemoFile", {}, false},
                               {"card twice", "DemoFile", {2, 8, 0, 0}, true},
                               {"card 200", "DemoFile", {2, 200, 0, 0}, true},
                               {"extra index 7", "DemoFile", {2, 9, 0, 7}, true}};
    // State before the loop, the surface pixels and the pile size, which each rejected file must
    // leave untouched.
    const QImage front = box.Front().copy();
    const int pile = deck.PileCount();
    for (const Hostile &h : hostile) {
        vtx::ExchangeRecords cards = good;
        if (h.add)
            cards.push_back(h.extra);
        // One empty text per record, so the texts match the records in count.
        vtx::ExchangeTexts texts(int(cards.size()));
        vtx::Spread copy;
        copy.LoadFromFile(path);
        copy.SetExportData(cards, texts, h.deckDir, "three.vxa");
        copy.SaveToFile(m_dir.filePath("hostile.vxe"));
        EXPECT_THROW(ReadExchangeFile(m_dir.filePath("hostile.vxe"), VX_CONTENT_DIR), vtx::VtxError)
            << h.what;
        EXPECT_EQ(OnTable(), dealt) << h.what;
        EXPECT_EQ(deck.PileCount(), pile) << h.what;
        EXPECT_EQ(spread.ExportCount, 0) << h.what;
        EXPECT_TRUE(box.Front() == front) << h.what;
    }

    // The sound file on a fresh table: the window takes the file's spread and lays it out.
    table.ClearTable();
    OpenDeck(DemoDeck::File);
    spread.LoadFromFile(path);
    // Room is left for the pile: its left edge, two card-back widths and 4 pixels. The spread fits
    // the rest of a 1280x800 area, less 30 pixels of height.
    const int xOffset = kPileLeft + 2 * deck.PileBackWidth() + 4;
    spread.ComputeLayout(deck.PileBackWidth(), deck.PileBackHeight(), 1280 - xOffset, 800 - 30);
    table.LayOut(spread, false, xOffset);
    // Placing the cards from the exchange records restores the same table.
    ASSERT_TRUE(PlaceExchangeCards(table, deck, spread));
    EXPECT_EQ(OnTable(), dealt);
    // Still an exchanged reading: it cannot be saved, but it can be exported again.
    EXPECT_GT(spread.ExportCount, 0);
    context.spreadFile = path;
    {
        const Named named(deck, DemoDeck::File);
        ASSERT_TRUE(ExportReading(context, m_dir.filePath("again.vxe")));
    }
    EXPECT_GT(spread.ExportCount, 0);
    EXPECT_EQ(
        ReadExchangeFile(m_dir.filePath("again.vxe"), VX_CONTENT_DIR).spread->ExportSpreadFile,
        "three.vxa");
}

TEST_F(ReadingCommands, TheInterpretationGoesToRtfClipboardAndPaper)
{
    Open(DemoDeck::Folder, QStringLiteral("three.vxa"), true);
    Deal(0, 8, true);
    Deal(1, 11);
    Deal(2, 70);
    const QString heading = "Позиция карты 1.";
    const QString name = deck.Card(8).Info.Name;

    const QString rtfPath = m_dir.filePath("reading.rtf");
    // RTF with pictures. It must end with CRLF, contain no bare LF and include a \pict group. Read
    // back as CP1251, it must hold the heading, the reversed card's name and the spread name.
    ASSERT_TRUE(SaveReadingRtf(table, rtfPath, true));
    QByteArray bytes;
    ASSERT_TRUE(vtx::ReadWholeFile(rtfPath, bytes));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.contains("\\pict"));
    const QString text = vtx::RtfToPlainText(vtx::FromCp1251(bytes));
    EXPECT_TRUE(text.contains(heading));
    EXPECT_TRUE(text.contains(name + ". Перевёрнутая.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Расклад: " + table.SpreadName()));

    // Copying to the clipboard, without pictures, must also carry the heading text.
    ASSERT_TRUE(CopyReadingToClipboard(table, false));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(heading));

    InterpretationReport report;
    // The printable report is prepared from the composed interpretation, and its document must
    // name the card.
    ASSERT_TRUE(report.Prepare(table.ComposeInterpretation(false)));
    EXPECT_TRUE(report.Document().toPlainText().contains(name));

    const QString pdfPath = m_dir.filePath("reading.pdf");
    ASSERT_TRUE(SaveReadingPdf(table, pdfPath));
    ASSERT_TRUE(vtx::ReadWholeFile(pdfPath, bytes));
    // The text pulled from the PDF and the expected strings both pass through Squeezed before
    // comparing.
    const QString pdf = pdftest::Squeezed(pdftest::PdfText(bytes));
    EXPECT_TRUE(pdf.contains(pdftest::Squeezed(heading))) << pdf.left(300).toStdString();
    EXPECT_TRUE(pdf.contains(pdftest::Squeezed("Дата и время печати")));
}

TEST(ReadingDeck, TheTargetDeckIsRegisteredWhenItsFolderIsMissingFromTheRegistry)
{
    QTemporaryDir home;
    vtx::RecordingSink sink;
    // The registry is made while only Cards/Current exists, so a deck folder added later is not in
    // it.
    QDir(home.path()).mkpath("Cards/Current");
    DeckRegistry decks(home.path());
    decks.EnsureDeckRegistry();
    // A deck copied in by hand after the registry was made.
    QDir(home.path()).mkpath("Cards/Mine");
    QFile back(home.filePath("Cards/Mine/BackL.jpg"));
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    // A BackL.jpg file is written into the new folder; its bytes are not an image.
    back.write("not shown");
    back.close();
    ASSERT_LT(decks.FindDeckId("Mine"), 0);

    const QString current = home.filePath("Cards/Current/DeckState.dat");
    const DeckTarget mine =
        ReadingDeckTarget(decks, current, home.filePath("Cards/Mine/DeckState.dat"));
    EXPECT_TRUE(mine.changeDeck);
    EXPECT_EQ(mine.info.DirName, "Mine");
    EXPECT_EQ(mine.info.OpenPath, home.filePath("Cards/Mine/DeckState.dat"));
    EXPECT_GE(decks.FindDeckId("Mine"), 0);

    // The same deck, a deck whose folder is gone, and "Оставить текущую колоду" keep the deck.
    for (const QString &target : {home.filePath("Cards/current/DeckState.dat"),
                                  home.filePath("Cards/Gone/DeckState.dat"), QString()})
        EXPECT_FALSE(ReadingDeckTarget(decks, current, target).changeDeck) << target.toStdString();
}
