/*
 * These tests drive the deck chooser, spread chooser, deck parameters dialog and archive window
 * with QTest clicks on named child widgets, in a DemoFolder whose deck and spread registries SetUp
 * has created. Modal entry points such as ChooseDeck and ChooseSpread are exercised by queuing the
 * clicks with QTimer::singleShot(0) before the call, so they run inside the dialog's own loop.
 * Windows a dialog opens for itself are swapped out through its static replaceable functions, held
 * by Replace so each is restored at scope exit. Messages and answers pass through m_sink.
 */
#include "ArchiveWindow.h"
#include "DeckChooserDialog.h"
#include "DeckParametersDialog.h"
#include "DeckRegistry.h"
#include "DeckRemoval.h"
#include "ExchangeFile.h"
#include "Spread.h"
#include "SpreadChooserDialog.h"
#include "SpreadRegistry.h"
#include "ZipArchive.h"
#include "readings/data/LibraryTestUtil.h"
#include "shared/deck/ZipTestUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace storagetest;

namespace {

// Restores a replaceable opener when the test ends.
template <class Opener> class Replace
{
public:
    // The current opener is copied first and the replacement is moved in after. The guard keeps a
    // reference, so the opener must outlive it.
    Replace(Opener &opener, Opener replacement)
        : m_opener(opener)
        , m_saved(opener)
    {
        m_opener = std::move(replacement);
    }
    // Restores the saved opener. Guards nested in one scope are destroyed in reverse order, so the
    // first guard's saved value is restored last.
    ~Replace() { m_opener = m_saved; }

private:
    Opener &m_opener;
    Opener m_saved;
};

void Click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    // A disabled widget would ignore the click. Asserting that it is enabled makes such a case
    // fail the test instead of passing silently.
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Presses the toolbar button of a named action.
void ClickAction(QWidget &window, const char *name)
{
    // The action is found by object name, and the click goes to the widget of the first toolbar
    // that shows it, as a user would press it.
    auto *action = window.findChild<QAction *>(name);
    ASSERT_NE(action, nullptr) << name;
    for (QToolBar *toolbar : window.findChildren<QToolBar *>()) {
        if (QWidget *button = toolbar->widgetForAction(action)) {
            Click(button);
            return;
        }
    }
    FAIL() << "no button for " << name;
}

void ClickDeckRow(DeckChooserDialog &form, int row)
{
    auto *grid = form.findChild<QTableView *>("GridDecks");
    ASSERT_NE(grid, nullptr);
    // The column found at x = 2 is the one the header shows leftmost. The deck grid shows a single
    // column.
    const int column = grid->horizontalHeader()->logicalIndexAt(2);
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

// Top-level items are folders and their children are spreads. An empty text matches the empty row
// of a folder, and the first match is returned, or null when none matches.
QTreeWidgetItem *FindItem(QTreeWidget *tree, const QString &text, const QString &folder)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *f = tree->topLevelItem(i);
        if (f->text(0) != folder)
            continue;
        for (int c = 0; c < f->childCount(); ++c)
            if (f->child(c)->text(0) == text)
                return f->child(c);
    }
    return nullptr;
}

void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    // The item is scrolled into view first, so its rectangle lies inside the viewport when it is
    // clicked.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    ASSERT_EQ(tree->currentItem(), item);
}

void Shoot(QWidget &widget, const char *name)
{
    // This reads VX_SCREENSHOTS, not the VX_SHOTS that SaveShot uses.
    const QString folder = qEnvironmentVariable("VX_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + '/' + name + ".png");
}

} // namespace

class Choosers : public DemoFolder
{
protected:
    void SetUp() override
    {
        DemoFolder::SetUp();
        // Both registries are created before each test, so the dialogs open on registered decks
        // and spreads.
        m_decks.EnsureDeckRegistry();
        m_spreads.EnsureRegistry();
        // Pictures for a person to look at show the icons the program shows.
        if (!qEnvironmentVariableIsEmpty("VX_SCREENSHOTS")) {
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << "/usr/share/icons");
            QIcon::setThemeName("breeze");
        }
    }

    QString DeckFile() { return PathOf("Cards/DemoFile/DemoFile.vxk"); }

    // m_dir belongs to the base class and is constructed first, so Folder() is already valid when
    // these members are built.
    DeckRegistry m_decks{Folder()};
    SpreadRegistry m_spreads{Folder()};
};

TEST_F(Choosers, DeckChooserShowsPreviewsAndChooses)
{
    DeckChooserDialog form(m_decks, Folder());
    form.Prepare(DeckFile());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "Доступные колоды");
    ASSERT_EQ(form.RowCount(), 2);
    // The incoming deck file DemoFile is at row 1 and starts as the current row.
    EXPECT_EQ(form.CurrentRow(), 1) << "the incoming deck is current";
    auto *grid = form.findChild<QTableView *>("GridDecks");
    int shown = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        ++shown;
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), "Доступные колоды");
    }
    EXPECT_EQ(shown, 1);

    ASSERT_EQ(form.Previews().size(), 2u);
    // A single build produced both previews.
    EXPECT_EQ(form.PreviewBuilds(), 1);
    for (const DeckPreview &p : form.Previews()) {
        EXPECT_EQ(p.picture.size(), form.PreviewSize());
        // The cover sits in the middle, over the background.
        const QImage &img = p.picture;
        // The centre pixel differs from the pixel at (2, 2), so a cover was drawn over the
        // background.
        EXPECT_NE(img.pixel(img.width() / 2, img.height() / 2), img.pixel(2, 2));
    }
    EXPECT_TRUE(form.Previews()[1].isDeckFile);
    EXPECT_FALSE(form.Previews()[0].isDeckFile);
    EXPECT_EQ(form.DeckPath(), DeckFile());
    EXPECT_TRUE(form.ChooseEnabled());
    EXPECT_FALSE(form.DescriptionText().trimmed().isEmpty());
    Shoot(form, "deck-chooser");

    ClickDeckRow(form, 0);
    EXPECT_EQ(form.CurrentRow(), 0);
    EXPECT_EQ(form.DeckPath(), PathOf("Cards/Demo/DeckState.dat"));
    EXPECT_EQ(form.PreviewPicture(), form.Previews()[0].picture);
    EXPECT_TRUE(form.ChooseEnabled());

    // Opening again without a change builds nothing.
    form.hide();
    form.Prepare(DeckFile());
    // The build count stays at 1, so the previews are kept between openings.
    EXPECT_EQ(form.PreviewBuilds(), 1);

    // "Выбрать" through the command's entry point.
    QString path = DeckFile();
    QString background = "x";
    bool reversed = false;
    // The zero-delay timer fires after ChooseDeck has entered its loop. The reject closes the
    // dialog if the click did not, so the test cannot hang.
    QTimer::singleShot(0, &form, [&] {
        ClickDeckRow(form, 0);
        Click(form.findChild<QPushButton *>("ButtonChoose"));
        if (form.isVisible())
            form.reject();
    });
    ASSERT_TRUE(form.ChooseDeck(path, background, reversed));
    // The folder deck is returned as its DeckState.dat, the background is cleared, and reversed
    // takes Demo's PossibleTurned.
    EXPECT_EQ(path, PathOf("Cards/Demo/DeckState.dat"));
    EXPECT_TRUE(background.isEmpty());
    EXPECT_EQ(reversed, m_decks.ReadDeckRow(m_decks.FindDeckId("Demo")).PossibleTurned);

    // A folder deck without its "ETC1.jpg" cannot be chosen.
    QFile::remove(PathOf("Cards/Demo/ETC1.jpg"));
    // Dropping the previews forces the next Prepare to build them again, raising the count to 2.
    form.DropPreviews();
    form.Prepare(PathOf("Cards/Demo/DeckState.dat"));
    EXPECT_EQ(form.PreviewBuilds(), 2);
    EXPECT_EQ(form.CurrentRow(), 0);
    EXPECT_FALSE(form.ChooseEnabled());
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->currentIndex()).center());
        form.reject();
    });
    // The double click is followed by reject, so the false result shows that the double click did
    // not accept the disabled choice.
    EXPECT_FALSE(form.ChooseDeck(path, background, reversed)) << "a double click does nothing";
}

TEST_F(Choosers, MovingDecksKeepsTheMovedDeckSelected)
{
    QDir().mkpath(PathOf("Cards/Third"));
    QFile::copy(PathOf("Cards/Demo/BackL.jpg"), PathOf("Cards/Third/BackL.jpg"));
    QFile::copy(PathOf("Cards/Demo/ETC1.jpg"), PathOf("Cards/Third/ETC1.jpg"));
    // The new folder holds only the two images copied from Demo and is registered as the third
    // deck.
    m_decks.RegisterDeckFolder(PathOf("Cards/Third"));
    DeckChooserDialog form(m_decks, Folder());
    form.Prepare(DeckFile());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const auto order = [&] {
        QStringList names;
        for (int r = 0; r < form.RowCount(); ++r)
            names << form.RowField(r, "DIR_NAME");
        return names;
    };
    ASSERT_EQ(order(), QStringList({"Demo", "DemoFile", "Third"}));
    const QImage first = form.Previews()[0].picture;
    const QImage second = form.Previews()[1].picture;

    ClickDeckRow(form, 0);
    ClickAction(form, "ActionMoveUp");
    // Moving the first row up changes nothing.
    EXPECT_EQ(order(), QStringList({"Demo", "DemoFile", "Third"}));
    ClickAction(form, "ActionMoveDown");
    EXPECT_EQ(order(), QStringList({"DemoFile", "Demo", "Third"}));
    EXPECT_EQ(form.CurrentRow(), 1);
    EXPECT_EQ(form.Previews()[0].picture, second);
    // The previews swap with their rows instead of being rebuilt, as the unchanged build count
    // below shows.
    EXPECT_EQ(form.Previews()[1].picture, first);
    ClickAction(form, "ActionMoveDown");
    ClickAction(form, "ActionMoveDown");
    // Demo moves from row 1 to 2 on the first press. The second press on the last row changes
    // nothing.
    EXPECT_EQ(order(), QStringList({"DemoFile", "Third", "Demo"}));
    EXPECT_EQ(form.CurrentRow(), 2);
    ClickAction(form, "ActionMoveUp");
    EXPECT_EQ(order(), QStringList({"DemoFile", "Demo", "Third"}));
    EXPECT_EQ(form.CurrentRow(), 1);
    EXPECT_EQ(form.PreviewBuilds(), 1);
    std::vector<int> places;
    for (const DeckRow &row : m_decks.ReadDeckList())
        places.push_back(row.PosN);
    // The stored positions are renumbered 0, 1 and 2 after the moves.
    EXPECT_EQ(places, std::vector<int>({0, 1, 2}));
}

TEST_F(Choosers, RemovedDeckComesBackThroughTheArchiveWindow)
{
    DeckChooserDialog form(m_decks, Folder());
    form.Prepare(DeckFile());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    ClickAction(form, "ActionDeleteDeck");
    // The current deck, DemoFile, cannot be deleted, and a single error message is shown.
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_EQ(m_sink.entries[0].caption, "Ошибка удаления колоды");
    EXPECT_EQ(m_sink.entries[0].text, "Эта колода сейчас используется. Удаление невозможно.");
    EXPECT_EQ(form.RowCount(), 2);

    ClickDeckRow(form, 0);
    // The answers are used in order: No for this press, Yes for the next.
    m_sink.answers = {vtx::Answer::No, vtx::Answer::Yes};
    ClickAction(form, "ActionDeleteDeck");
    EXPECT_EQ(form.RowCount(), 2) << "No keeps the deck";
    EXPECT_EQ(m_sink.entries.back().caption, "Удаления колоды");
    ClickAction(form, "ActionDeleteDeck");
    ASSERT_EQ(form.RowCount(), 1);
    EXPECT_EQ(form.RowField(0, "DIR_NAME"), "DemoFile");
    EXPECT_EQ(form.CurrentRow(), 0);
    EXPECT_EQ(form.Previews().size(), 1u);
    EXPECT_TRUE(form.PreviewsComplete());
    EXPECT_FALSE(QFileInfo::exists(PathOf("Cards/Demo")));
    const QString archive = PathOf("Cards/Demo.zip");
    // After the deck folder is removed, Demo.zip is left in Cards. It is attached again below.
    ASSERT_TRUE(QFileInfo(archive).isFile());

    int opened = 0;
    Replace<decltype(DeckChooserDialog::OpenZipWindow)> zip(
        DeckChooserDialog::OpenZipWindow, [&](ArchiveWindow &window) {
            ++opened;
            window.Prepare(AttachMode::Decks);
            window.show();
            window.AddArchives({archive});
            Click(window.findChild<QPushButton *>("ButtonAttach"));
            // The returned 1 stands for the dialog's result, and the chooser then reloads its
            // rows.
            return 1;
        });
    ClickAction(form, "ActionAttachDeck");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m_sink.entries.back().text, "Подключение завершено.");
    ASSERT_EQ(form.RowCount(), 2);
    EXPECT_EQ(form.CurrentRow(), 1) << "the new deck is current";
    EXPECT_EQ(form.RowField(1, "DIR_NAME"), "Demo");
    // Only the attach caused a new preview build.
    EXPECT_EQ(form.PreviewBuilds(), 2);
    EXPECT_TRUE(form.ChooseEnabled());

    // An archive that adds no deck keeps the selection.
    const QString empty = Outside("nothing.zip");
    ASSERT_TRUE(ziptest::MakeZip(empty, {{"x.txt", "x"}}));
    ClickDeckRow(form, 0);
    Replace<decltype(DeckChooserDialog::OpenZipWindow)> none(DeckChooserDialog::OpenZipWindow,
                                                             [&](ArchiveWindow &window) {
                                                                 window.Prepare(AttachMode::Decks);
                                                                 window.AddArchives({empty});
                                                                 window.AttachListedArchives();
                                                                 return 0;
                                                             });
    ClickAction(form, "ActionAttachDeck");
    EXPECT_EQ(form.CurrentRow(), 0);
    // An archive that adds no deck causes no rebuild, and row 0 stays current.
    EXPECT_EQ(form.PreviewBuilds(), 2);
}

TEST_F(Choosers, EditingADeckStoresItsData)
{
    DeckChooserDialog form(m_decks, Folder());
    form.Prepare(DeckFile());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ClickDeckRow(form, 0);
    const QImage before = form.Previews()[0].picture;
    const bool turned = form.RowField(0, "POSSIBLE_TURNED").toInt() != 0;
    Replace<decltype(DeckParametersDialog::ChoosePicture)> picture(
        DeckParametersDialog::ChoosePicture,
        [&](QWidget *, const QString &) { return Outside("green.png"); });
    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(Outside("green.png")));
    Replace<decltype(DeckChooserDialog::OpenEditDeck)> edit(
        DeckChooserDialog::OpenEditDeck,
        [&](DeckParametersDialog &dialog, int id, QString &dirName) {
            EXPECT_TRUE(dialog.Prepare(id));
            dialog.show();
            EXPECT_EQ(dialog.windowTitle(), "Изменение данных о колоде");
            EXPECT_EQ(dialog.FolderEdit()->text(), "Demo");
            EXPECT_TRUE(dialog.FolderEdit()->isReadOnly());
            dialog.NameEdit()->clear();
            QTest::keyClicks(dialog.NameEdit(), "Deck Two");
            Click(dialog.TurnedBox());
            Click(dialog.findChild<QWidget *>("ButtonBrowse"));
            Shoot(dialog, "deck-params");
            Click(dialog.findChild<QPushButton *>("ButtonOk"));
            // The replacement sets dirName itself, and the chooser then uses it for the edited
            // deck.
            dirName = "Demo";
            return dialog.result() == QDialog::Accepted;
        });
    ClickAction(form, "ActionEditDeck");
    EXPECT_EQ(form.RowField(0, "DECK_NAME"), "Deck Two");
    EXPECT_EQ(form.RowField(0, "BG_PATH"), Outside("green.png"));
    EXPECT_EQ(form.RowField(0, "POSSIBLE_TURNED").toInt() != 0, !turned);
    EXPECT_EQ(form.CurrentRow(), 0);
    // The preview now stands on the deck's own background.
    const QImage &after = form.Previews()[0].picture;
    EXPECT_NE(after, before);
    // The corner pixel is exactly green, so the preview is drawn on the new background.
    EXPECT_EQ(after.pixel(1, 1), QColor(Qt::green).rgb());
}

TEST_F(Choosers, SpreadChooserGroupsByFolder)
{
    SpreadChooserDialog form(m_spreads, m_decks, Folder());
    form.Prepare(PathOf("Arranging/three.vxa"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "Расклады");
    const int row = form.CurrentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(form.Rows()[size_t(row)].fileName, "THREE.VXA");
    EXPECT_TRUE(form.ChooseEnabled());
    EXPECT_TRUE(form.SketchVisible());
    EXPECT_FALSE(form.DescriptionText().trimmed().isEmpty());
    const QImage sketch = form.Sketch();
    bool drawn = false;
    for (int y = 0; y < sketch.height() && !drawn; ++y)
        for (int x = 0; x < sketch.width() && !drawn; ++x)
            drawn = sketch.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_TRUE(drawn);
    Shoot(form, "spread-chooser");

    // "Новые" holds no spread: one empty row, on which nothing can be chosen.
    const QStringList tree = form.ShownTree();
    // Each line is a folder name, a colon and its spreads. A folder holding no spread ends right
    // after ": ".
    ASSERT_EQ(tree.size(), 3);
    EXPECT_TRUE(tree[0].startsWith("Extra: "));
    EXPECT_TRUE(tree[1].startsWith("Избранное: "));
    EXPECT_EQ(tree[2], "Новые: ");
    ClickItem(form.Tree(), FindItem(form.Tree(), "", "Новые"));
    EXPECT_FALSE(form.ChooseEnabled());
    EXPECT_FALSE(form.SketchVisible());

    QString path = PathOf("Arranging/three.vxa");
    QTimer::singleShot(0, &form, [&] {
        // The first folder, Extra, holds week.vxa as its first child.
        ClickItem(form.Tree(), form.Tree()->topLevelItem(0)->child(0));
        Click(form.findChild<QPushButton *>("ButtonChoose"));
        if (form.isVisible())
            form.reject();
    });
    ASSERT_TRUE(form.ChooseSpread(path));
    EXPECT_EQ(path, PathOf("Arranging/Extra/week.vxa"));
}

// The description box opens on its first line, with no justified paragraph.
void ExpectDescriptionFromItsTop(QWidget &form)
{
    auto *box = form.findChild<QTextEdit *>("RichDescription");
    ASSERT_NE(box, nullptr);
    // An empty QTextDocument still counts one character, so more than 1 means some text was
    // loaded.
    EXPECT_GT(box->document()->characterCount(), 1);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(box->textCursor().position(), 0);
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        EXPECT_FALSE(b.blockFormat().alignment() & Qt::AlignJustify) << b.text().toStdString();
}

TEST_F(Choosers, DescriptionsOpenAtTheirTopWithoutJustifiedGaps)
{
    SpreadChooserDialog spreads(m_spreads, m_decks, Folder());
    // At this size the description is taller than its box, which the next assertion requires.
    spreads.resize(720, 560);
    spreads.Prepare(PathOf("Arranging/three.vxa"));
    spreads.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spreads));
    auto *box = spreads.findChild<QTextEdit *>("RichDescription");
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0) << "a description longer than its box";
    ExpectDescriptionFromItsTop(spreads);
    // Scrolled down, then another spread: its description starts at the top again.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    ClickItem(spreads.Tree(), spreads.Tree()->topLevelItem(0)->child(0));
    ExpectDescriptionFromItsTop(spreads);
    Shoot(spreads, "spread-description");

    DeckChooserDialog decks(m_decks, Folder());
    decks.Prepare(DeckFile());
    decks.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&decks));
    ExpectDescriptionFromItsTop(decks);
}

TEST_F(Choosers, SpreadChooserStartsOnASpreadThatCanBeChosen)
{
    // An imported exchange file is the current spread, outside the registry: the chooser
    // starts on the spread its reading was made on.
    vtx::Spread week;
    week.LoadFromFile(PathOf("Arranging/Extra/week.vxa"));
    const QString exchange = Outside("reading.vxe");
    // The exchange file records the deck name and the spread's stored name, here
    // "Extra\\week.vxa", which the chooser looks up.
    WriteExchangeFile(week, {vtx::ExchangeRecord{0, 5, 0, -1, 0, 0}}, {QString()}, "DemoFile",
                      "Extra\\week.vxa", exchange);
    const QString gone = Outside("gone.vxe");
    WriteExchangeFile(week, {vtx::ExchangeRecord{0, 5, 0, -1, 0, 0}}, {QString()}, "DemoFile",
                      "Removed\\gone.vxa", gone);

    struct Case
    {
        const char *name;
        QString path;
        QString expected; // the registered name; empty: any spread
    };
    const Case cases[] = {
        {"a registered spread", PathOf("Arranging/three.vxa"), "THREE.VXA"},
        {"an exchange file", exchange, "EXTRA\\WEEK.VXA"},
        {"an exchange file of a spread not installed here", gone, {}},
        {"a file that is gone", Outside("missing.vxa"), {}},
    };
    SpreadChooserDialog form(m_spreads, m_decks, Folder());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same form is prepared again for each case, so a leftover state from an earlier case
        // would show here.
        form.Prepare(c.path);
        const int row = form.CurrentRow();
        ASSERT_GE(row, 0);
        // Row ID 0 marks the empty row of a folder.
        EXPECT_NE(form.Rows()[size_t(row)].id, 0) << "not the empty row of a folder";
        EXPECT_FALSE(form.Tree()->currentItem()->text(0).isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(form.Rows()[size_t(row)].fileName, c.expected);
        }
        EXPECT_TRUE(form.ChooseEnabled());
        EXPECT_TRUE(form.SketchVisible());
    }
    // None of the cases shows a message.
    EXPECT_TRUE(m_sink.entries.empty());

    // Chosen with "Выбрать", the spread is the file itself, not the exchange file.
    QString path = exchange;
    QTimer::singleShot(0, &form, [&] {
        Click(form.findChild<QPushButton *>("ButtonChoose"));
        if (form.isVisible())
            form.reject();
    });
    ASSERT_TRUE(form.ChooseSpread(path));
    EXPECT_EQ(path, PathOf("Arranging/Extra/week.vxa"));
}

TEST_F(Choosers, SpreadFolders)
{
    SpreadChooserDialog form(m_spreads, m_decks, Folder());
    form.Prepare(PathOf("Arranging/three.vxa"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString threeName = form.Tree()->currentItem()->text(0);

    QString answer = "Мои";
    // The replacement reads answer each time it runs, so changing answer later renames the folder
    // to the new name.
    Replace<decltype(SpreadChooserDialog::AskFolderName)> ask(SpreadChooserDialog::AskFolderName,
                                                              [&](QWidget *, QString &name) {
                                                                  name = answer;
                                                                  return true;
                                                              });
    ClickAction(form, "ActionCreateFolder");
    const int mine = m_spreads.FindGroupId("Мои");
    // IDs 1 and 2 are the service groups, so a created folder gets a higher ID.
    ASSERT_GT(mine, 2);
    EXPECT_TRUE(form.ShownTree().contains("Мои: "));
    // The current row is now the new folder's empty row.
    EXPECT_EQ(form.Rows()[size_t(form.CurrentRow())].groupId, mine);

    // Service folders can be neither renamed nor deleted.
    ClickItem(form.Tree(), FindItem(form.Tree(), threeName, "Избранное"));
    ClickAction(form, "ActionRenameFolder");
    EXPECT_EQ(m_sink.entries.back().text, "Папка является служебной. Переименование невозможно.");
    ClickAction(form, "ActionDeleteFolder");
    EXPECT_EQ(m_sink.entries.back().text, "Папка является служебной. Удаление невозможно.");
    EXPECT_EQ(m_spreads.FindGroupId("Избранное"), 2);

    ClickItem(form.Tree(), FindItem(form.Tree(), "", "Мои"));
    answer = "Личные";
    ClickAction(form, "ActionRenameFolder");
    EXPECT_EQ(m_spreads.FindGroupId("Личные"), mine);
    EXPECT_TRUE(form.ShownTree().contains("Личные: "));

    // Moving a spread shows the first row of the folder it left.
    ClickItem(form.Tree(), FindItem(form.Tree(), threeName, "Избранное"));
    Replace<decltype(SpreadChooserDialog::ChooseFolder)> choose(
        SpreadChooserDialog::ChooseFolder, [&](ChooseFolderDialog &dialog, int &groupId) {
            dialog.Prepare(groupId);
            EXPECT_EQ(dialog.CurrentGroupId(), 2);
            dialog.SetCurrentGroupId(mine);
            groupId = dialog.CurrentGroupId();
            return true;
        });
    ClickAction(form, "ActionMoveToFolder");
    EXPECT_NE(FindItem(form.Tree(), threeName, "Личные"), nullptr);
    EXPECT_EQ(FindItem(form.Tree(), threeName, "Избранное"), nullptr);
    // After the move, the current row is the first row of group 2, the folder the spread left.
    EXPECT_EQ(form.Rows()[size_t(form.CurrentRow())].groupId, 2);

    // A folder must be empty to be deleted, and deleting asks first.
    ClickItem(form.Tree(), FindItem(form.Tree(), threeName, "Личные"));
    m_sink.answers = {vtx::Answer::Yes};
    ClickAction(form, "ActionDeleteFolder");
    // The queued Yes is not used: the non-empty folder is refused before any question.
    EXPECT_EQ(m_sink.entries.back().text, "Папка должна быть пустой.");
    // This second guard replaces the first one's replacement. Because guards are destroyed in
    // reverse order, the original opener is the one restored at the end.
    Replace<decltype(SpreadChooserDialog::ChooseFolder)> back(
        SpreadChooserDialog::ChooseFolder, [&](ChooseFolderDialog &, int &groupId) {
            groupId = 2;
            return true;
        });
    ClickAction(form, "ActionMoveToFolder");
    ClickItem(form.Tree(), FindItem(form.Tree(), "", "Личные"));
    m_sink.answers = {vtx::Answer::No};
    // Answering No keeps the empty folder.
    ClickAction(form, "ActionDeleteFolder");
    EXPECT_EQ(m_spreads.FindGroupId("Личные"), mine);
    m_sink.answers = {vtx::Answer::Yes};
    ClickAction(form, "ActionDeleteFolder");
    EXPECT_EQ(m_sink.entries.back().caption, "Удаление папки");
    EXPECT_EQ(m_spreads.FindGroupId("Личные"), -1);
    EXPECT_FALSE(form.ShownTree().join('\n').contains("Личные"));
}

TEST_F(Choosers, SpreadArchiveAttachedFromTheChooser)
{
    QByteArray spread;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("Arranging/three.vxa"), spread));
    const QString zip = Outside("more.zip");
    ASSERT_TRUE(ziptest::MakeZip(zip, {{"Более/more.vxa", spread}}));
    SpreadChooserDialog form(m_spreads, m_decks, Folder());
    form.Prepare(PathOf("Arranging/three.vxa"));
    Replace<decltype(SpreadChooserDialog::OpenZipWindow)> open(
        SpreadChooserDialog::OpenZipWindow, [&](ArchiveWindow &window) {
            window.Prepare(AttachMode::Spreads);
            window.AddArchives({zip});
            window.AttachListedArchives();
            return 1;
        });
    ClickAction(form, "ActionAttachSpread");
    const auto &rows = form.Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(form.CurrentRow(), int(rows.size()) - 1);
    // The folder inside the archive becomes both the upper-cased stored path and the name of the
    // new group, and the new spread is the current row.
    EXPECT_EQ(rows.back().fileName, QStringLiteral("БОЛЕЕ\\MORE.VXA"));
    EXPECT_EQ(rows.back().groupName, QStringLiteral("Более"));
}

TEST_F(Choosers, ArchiveWindow)
{
    QByteArray spread;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("Arranging/three.vxa"), spread));
    // Large enough for several progress steps.
    QByteArray filler;
    // The loop fills 300000 bytes computed from the index, giving a file large enough for the
    // comment's progress steps.
    for (int i = 0; i < 300000; ++i)
        filler.append(char((i * 2654435761u) >> 24));
    const QString good = Outside("good.zip");
    const QString bad = Outside("bad.zip");
    ASSERT_TRUE(ziptest::MakeZip(good, {{"Big/filler.vxa.bin", filler}, {"Big/new.vxa", spread}}));
    // The only entry in the bad archive climbs above its target folder.
    ASSERT_TRUE(ziptest::MakeZip(bad, {{"../new.vxa", spread}}));

    ArchiveWindow window(m_decks, Folder());
    window.Prepare(AttachMode::Spreads);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Подключение новых раскладов");
    EXPECT_TRUE(window.findChild<QLabel *>()->text().contains("подключаемыми раскладами"));
    EXPECT_EQ(window.findChild<QPushButton *>("ButtonAttach")->toolTip(),
              "Подключить выбранные расклады");
    EXPECT_EQ(window.Log(), QStringList({"Нажмите кнопку \"Добавить\" для выбора нужного архива.",
                                         "После формирования списка нажмите кнопку "
                                         "\"Подключить\"."}));
    auto *fileBar = window.findChild<QProgressBar *>("ProgressFile");
    auto *archiveBar = window.findChild<QProgressBar *>("ProgressArchive");
    ASSERT_NE(fileBar, nullptr);
    ASSERT_NE(archiveBar, nullptr);
    EXPECT_EQ(fileBar->value(), 0);
    EXPECT_EQ(archiveBar->value(), 0);

    Replace<decltype(ArchiveWindow::ChooseArchives)> choose(ArchiveWindow::ChooseArchives,
                                                            [&](QWidget *) {
                                                                // Both archives are returned on every call, so Add
                                                                // after Clear lists them again.
                                                                return QStringList({good, bad});
                                                            });
    Click(window.findChild<QPushButton *>("ButtonAdd"));
    EXPECT_EQ(window.Archives(), QStringList({good, bad}));
    Click(window.findChild<QPushButton *>("ButtonClear"));
    EXPECT_TRUE(window.Archives().isEmpty());
    Click(window.findChild<QPushButton *>("ButtonAdd"));
    Shoot(window, "archive-window");

    std::vector<int> fileSteps;
    std::vector<int> archiveSteps;
    QObject::connect(fileBar, &QProgressBar::valueChanged, [&](int v) { fileSteps.push_back(v); });
    QObject::connect(archiveBar, &QProgressBar::valueChanged,
                     [&](int v) { archiveSteps.push_back(v); });
    QStringList panelNames;
    auto *panel = window.findChild<QLabel *>("PanelFileName");
    // The panel's text is recorded each time the file bar changes, to see which file was being
    // processed.
    QObject::connect(fileBar, &QProgressBar::valueChanged, [&] { panelNames << panel->text(); });
    Click(window.findChild<QPushButton *>("ButtonAttach"));
    EXPECT_EQ(m_sink.entries.back().text, "Подключение завершено.");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The window closes itself with Accepted after attaching.
    EXPECT_FALSE(window.isVisible());
    const QStringList log = window.Log();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[1], "Расклады из файла good.zip подключены успешно. Извлечено файлов: 1");
    EXPECT_EQ(log[3], "Ошибка. Файл bad.zip не подключен.");
    EXPECT_TRUE(log[4].contains("../new.vxa"));
    EXPECT_TRUE(QFileInfo(PathOf("Arranging/Big/new.vxa")).isFile());
    // Only the .vxa file was extracted. The filler, whose name ends in .bin, was processed but not
    // written.
    EXPECT_FALSE(QFileInfo::exists(PathOf("Arranging/Big/filler.vxa.bin")));
    // Nothing was written above the program folder.
    EXPECT_FALSE(QFileInfo::exists(PathOf("new.vxa")));
    EXPECT_TRUE(panel->text().isEmpty());
    // The filler's name was shown while it was processed, and the panel was cleared afterwards.
    EXPECT_TRUE(panelNames.contains("filler.vxa.bin"));
    // The bars moved through the archive, not only to its end.
    EXPECT_TRUE(std::any_of(archiveSteps.begin(), archiveSteps.end(),
                            [](int v) { return v > 0 && v < 100; }));
    // The file bar reaches 100 once per file, and the good archive holds two files.
    EXPECT_TRUE(std::count(fileSteps.begin(), fileSteps.end(), 100) >= 2);

    // Opening again empties the lists; the deck mode has its own texts.
    window.Prepare(AttachMode::Decks);
    EXPECT_EQ(window.windowTitle(), "Подключение новых колод");
    EXPECT_TRUE(window.Archives().isEmpty());
    // Only the two opening lines remain in the log after Prepare.
    EXPECT_EQ(window.Log().size(), 2);
    EXPECT_EQ(archiveBar->value(), 0);
}
