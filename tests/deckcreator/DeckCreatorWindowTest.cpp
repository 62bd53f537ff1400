// The deck creator's window driven through its actions and controls, offscreen, against a
// temporary program folder; the finished deck is opened with the readings program's deck
// opening.
#include "CreatorTestUtil.h"

#include "ArchiveAttach.h"
#include "CreatorSettingsDialog.h"
#include "Deck.h"
#include "DeckBuild.h"
#include "DeckContainer.h"
#include "DeckCreatorWindow.h"
#include "DeckRegistry.h"
#include "DeckTexts.h"
#include "PresetsDialog.h"
#include "PreviewLabel.h"
#include "RtfText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace creatortest;
using namespace vtx;

namespace {

// The answers the replaced presets dialog gives. The name is typed into the unique-name field, and
// arcana and blank counts are set as combo box text; the defaults are 78 arcana and 2 blanks.
struct Presets
{
    QString name;
    QString arcana = "78";
    QString blanks = "2";
};

// Adds a creator window whose file, presets and folder dialogs return the answers set in the
// fields below instead of showing. SetUp also builds the older-format folder the imports read.
class CreatorWindow : public CreatorFolder
{
protected:
    // Shows a window on the temporary program folder and waits until it is exposed, then replaces
    // the dialog openers. Each replacement reads its field when it is called, so a test sets
    // m_nextFile, m_presets or m_nextFolder just before the action that opens that dialog.
    std::unique_ptr<DeckCreatorWindow> NewWindow()
    {
        auto window = std::make_unique<DeckCreatorWindow>(Folder());
        window->resize(1200, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        DeckCreatorOpeners &o = window->Openers();
        // The file dialog's arguments are ignored; whatever path m_nextFile holds at that moment
        // is returned.
        o.OpenFile = [this](QWidget *, const QString &, const QString &, const QString &) {
            return m_nextFile;
        };
        o.AskPresets = [this](PresetsDialog &dialog) {
            // With no presets set the dialog counts as cancelled, so "new package" keeps the open
            // project.
            if (!m_presets)
                return false;
            DeckBasicsFields *f = dialog.Fields();
            f->ArcanaCount()->setCurrentText(m_presets->arcana);
            f->BlankCount()->setCurrentText(m_presets->blanks);
            // The name is typed key by key, so the field's own handling of typed text applies as
            // for a user.
            QTest::keyClicks(f->UniqueNameField(), m_presets->name);
            dialog.accept();
            // The dialog can refuse to accept a bad name, so the result is read back instead of
            // returning true.
            return dialog.result() == QDialog::Accepted;
        };
        o.ChooseFolder = [this](ExportFolderDialog &dialog) {
            dialog.FolderField()->setText(m_nextFolder);
            dialog.accept();
            return dialog.result() == QDialog::Accepted;
        };
        return window;
    }

    // Finds an action by object name and triggers it. A missing or disabled action fails the test;
    // the failing ASSERT returns from Trigger only, and the caller goes on.
    static void Trigger(DeckCreatorWindow &window, const char *name)
    {
        QAction *action = window.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    // A new project filled from the older-format folder through both import commands.
    void FillFromOldFormat(DeckCreatorWindow &window, const Presets &presets)
    {
        // Order matters: presets must be set before "new package", the folder before the picture
        // import, and the Info.dat path before the description import.
        m_presets = presets;
        Trigger(window, "ActionNewPackage");
        m_nextFolder = m_oldFolder;
        Trigger(window, "ActionImportOldPictures");
        m_nextFile = m_oldFolder + "/Info.dat";
        Trigger(window, "ActionImportOldDescriptions");
    }

    // Only error messages count; questions and information messages recorded by the sink are left
    // out.
    QStringList Errors() const
    {
        QStringList errors;
        for (const auto &e : m_sink.entries)
            if (e.kind == MessageKind::Error)
                errors << e.text;
        return errors;
    }

    void SetUp() override
    {
        CreatorFolder::SetUp();
        // The older-format folder is built after the base SetUp because it copies the seeded demo
        // deck's pictures and reads the seeded Cards/Info.dat.
        m_oldFolder = MakeOldFormatFolder();
    }

    QString m_oldFolder;
    QString m_nextFile;
    QString m_nextFolder;
    // An empty optional makes the presets dialog cancel.
    std::optional<Presets> m_presets;
};

std::vector<ProjectRow> AllRows(DeckCreatorWindow &window)
{
    return window.Project().Rows(RowFilter::All);
}

} // namespace

TEST_F(CreatorWindow, FirstStartCreatesTheTableAndDisablesTheProjectCommands)
{
    auto window = NewWindow();
    // The first window on a fresh folder creates the working table under DBDecks.
    EXPECT_TRUE(QFileInfo(PathOf("DBDecks/DeckName.db")).isFile());
    for (const char *name : {"ActionImportOldPictures", "ActionImportOldDescriptions",
                             "ActionSavePackage", "ActionCreateDeck"})
        EXPECT_FALSE(window->findChild<QAction *>(name)->isEnabled()) << name;
    EXPECT_FALSE(window->Pages()->widget(DeckCreatorWindow::PagePictures)->isEnabled());
    EXPECT_TRUE(window->findChild<QAction *>("ActionNewPackage")->isEnabled());
    EXPECT_TRUE(AllRows(*window).empty());

    // A second creator on the same folder would empty the first one's table: it stops.
    DeckCreatorWindow second(Folder());
    // The second window reports exactly one error and is not ready.
    EXPECT_FALSE(second.Ready());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains("уже работает")) << Errors()[0].toStdString();
    // The first window is closed before its table file is overwritten below.
    window.reset();

    // A damaged working table is made anew.
    ASSERT_TRUE(WriteFileAtomic(PathOf("DBDecks/DeckName.db"), QByteArray(4096, 'x')));
    auto third = NewWindow();
    EXPECT_TRUE(third->Ready());
    EXPECT_EQ(Errors().size(), 1);
    m_presets = Presets{"Fresh"};
    Trigger(*third, "ActionNewPackage");
    // The project holds rows for 79 arcana and 3 blanks plus the 4 other rows, 86 in all, even
    // though the presets ask for 78 and 2; the pictures grid shows only the rows in use.
    EXPECT_EQ(AllRows(*third).size(), 4u + 79 + 3);
    // Answers the save question asked when the window closes at the end of the test.
    m_sink.answers = {Answer::No};
}

// The whole way of an author: pictures and texts of the older format, a package saved and
// loaded back, the finished deck built, opened by the readings program and attached from
// its archive.
TEST_F(CreatorWindow, DemoDeckGoesFromPicturesToAnAttachedDeck)
{
    auto window = NewWindow();
    FillFromOldFormat(*window, {"DemoTarot"});
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();

    // Pictures page: the cards in number order, then the four special pictures.
    auto *grid = window->findChild<QTableWidget *>("GridPictures");
    // 78 cards, two blanks and four further pictures give 84 rows. Numbers are right-aligned to
    // three characters, and the blanks carry the numbers after the cards.
    ASSERT_EQ(grid->rowCount(), 4 + 78 + 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "  0");
    EXPECT_EQ(grid->item(77, 0)->text(), " 77");
    QStringList tail;
    for (int r = 78; r < 84; ++r)
        tail << grid->item(r, 0)->text();
    EXPECT_EQ(tail, QStringList({" 79", " 80", "A", "B", "C", "D"}));

    const DeckContainer &deck = window->Project().Container();
    // Imported pictures are stored as the exact bytes of the old files, not re-encoded.
    for (int n = 0; n < 78; ++n) {
        const QString file = m_oldFolder + '/' + DeckContainer::PictureFileName(20 + n);
        ASSERT_NE(deck.PictureStream(20 + n), nullptr) << n;
        EXPECT_EQ(*deck.PictureStream(20 + n), ReadBytes(file)) << n;
    }
    EXPECT_EQ(*deck.PictureStream(kBlockBack), ReadBytes(m_oldFolder + "/BackL.jpg"));
    EXPECT_EQ(window->Project().Row(kBlockBackground).OriginalPath, ""); // no Table.jpg
    // The back was found by its fixed name, so its row holds kAddedMark instead of a path.
    EXPECT_EQ(window->Project().Row(kBlockBack).OriginalPath, QString::fromUtf8(kAddedMark));
    const ProjectRow card5 = window->Project().Row(25);
    EXPECT_EQ(card5.TextNormal, TrimRightBlanks(Old(5).normal)); // source after "©" cut off
    EXPECT_EQ(card5.Sense, Old(5).sense);
    EXPECT_EQ(card5.Name, Old(5).name);

    // Saved as a package and loaded back in a fresh window: every row and picture equal.
    Trigger(*window, "ActionSavePackage");
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    // The package is named after the unique name given in the presets.
    const QString package = window->Settings().PackageFolder + "DemoTarot.vxo";
    ASSERT_TRUE(QFileInfo(package).isFile());
    const std::vector<ProjectRow> before = AllRows(*window);
    // All blocks are copied out before the window is destroyed, because deck refers to that
    // window's project.
    const std::vector<QByteArray> pictures = [&] {
        std::vector<QByteArray> p;
        for (int id = 0; id < deck.BlockCount(); ++id)
            p.push_back(deck.BlockStream(id));
        return p;
    }();
    // "No" to the save question, so closing does not write the package again.
    m_sink.answers = {Answer::No};
    window->close();
    window.reset();

    auto loaded = NewWindow();
    m_nextFile = package;
    Trigger(*loaded, "ActionLoadPackage");
    const std::vector<ProjectRow> after = AllRows(*loaded);
    ASSERT_EQ(after.size(), before.size());
    // Rows are compared position by position, so loading must give the rows back in the same
    // order.
    for (size_t i = 0; i < after.size(); ++i) {
        const ProjectRow &a = after[i], &b = before[i];
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.Name, b.Name) << a.ID;
        EXPECT_EQ(a.OriginalPath, b.OriginalPath) << a.ID;
        EXPECT_EQ(a.TextNormal, b.TextNormal) << a.ID;
        EXPECT_EQ(a.TextTurned, b.TextTurned) << a.ID;
        EXPECT_EQ(a.Description, b.Description) << a.ID;
        EXPECT_EQ(a.Sense, b.Sense) << a.ID;
        EXPECT_EQ(a.Addition, b.Addition) << a.ID;
    }
    for (int id : {7, 8, 9, 10, 20, 45, 97, 99, 100})
        EXPECT_EQ(loaded->Project().Container().BlockStream(id), pictures[id]) << id;
    // The deck name is the one the old Info.dat gave in [DeckName].
    EXPECT_EQ(loaded->Project().Container().ReadText(kBlockDeckName), "Демонстрационная колода");

    // Built: the deck folder with its deck file, and the archive beside it.
    Trigger(*loaded, "ActionCreateDeck");
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    // The deck file goes into a folder named after the unique name; the archive lies beside that
    // folder.
    const QString deckFile = loaded->Settings().DeckFolder + "DemoTarot/DemoTarot.vxk";
    const QString archive = loaded->Settings().DeckFolder + "DemoTarot.zip";
    ASSERT_TRUE(QFileInfo(deckFile).isFile());
    ASSERT_TRUE(QFileInfo(archive).isFile());
    // The success notice is the last message the build reports.
    EXPECT_TRUE(m_sink.Texts().last().startsWith("Колода создана."));
    EXPECT_EQ(loaded->findChild<QProgressBar *>()->value(), 0); // ready for the next build

    DeckContainer built;
    ASSERT_TRUE(built.ReadDeckFile(deckFile));
    EXPECT_FALSE(built.FileHeader().IsPackage());
    // The header carries the unique name as its file name.
    EXPECT_EQ(built.FileHeader().FileName(), "DemoTarot");

    // The readings program opens it: every card's picture, name and texts, and the back.
    const QStringList sources = DeckFileSourceLines(built);
    Deck opened;
    ASSERT_TRUE(opened.OpenDeck(deckFile, true));
    EXPECT_EQ(opened.Kind(), dtFull);
    for (int n = 0; n < 78; ++n) {
        const CardDescription &card = opened.Info(n);
        EXPECT_EQ(card.Picture.Jpeg(),
                  ReadBytes(m_oldFolder + '/' + DeckContainer::PictureFileName(20 + n)))
            << n;
        EXPECT_EQ(card.Name, TrimBlanks(Old(n).name)) << n;
        // Only card 5 lost its "©" source and trailing blanks at import; the other cards keep
        // their texts as written.
        const QString normal = n == 5 ? TrimRightBlanks(Old(n).normal) : Old(n).normal;
        // The expected text is built the way opening builds it: the card text, three CR LF pairs,
        // the source line, then MarkHeadings over the whole.
        EXPECT_EQ(card.TextNormal, MarkHeadings(normal + "\r\n\r\n\r\n" + sources[0])) << n;
        EXPECT_EQ(card.TextTurned, MarkHeadings(Old(n).turned + "\r\n\r\n\r\n" + sources[1])) << n;
    }
    // The back is compared by decoded size only.
    EXPECT_EQ(opened.FullBack().size(), DecodeJpeg(ReadBytes(m_oldFolder + "/BackL.jpg")).size());

    // The archive attaches as it is through the readings program's archive code into
    // another installation: installed, registered as a deck file deck, and it opens.
    QTemporaryDir other;
    // A second empty installation that receives the archive.
    DeckRegistry registry(other.path());
    ArchiveAttacher attacher(registry, other.path(), AttachMode::Decks);
    QStringList log;
    const AttachResult result = attacher.AttachArchive(archive, log);
    ASSERT_TRUE(result.attached) << result.reason.toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(result.deckFolders, QStringList{"DemoTarot"});
    // The installed deck file is byte for byte the one the build wrote.
    EXPECT_EQ(ReadBytes(other.path() + "/Cards/DemoTarot/DemoTarot.vxk"), ReadBytes(deckFile));
    const DeckInfo info = registry.GetDeckInfo(other.path() + "/Cards/DemoTarot");
    ASSERT_FALSE(info.NotFound);
    EXPECT_TRUE(info.IsDeckFile);
    EXPECT_EQ(info.DeckName, "Демонстрационная колода");
    Deck attached;
    ASSERT_TRUE(attached.OpenDeck(info.OpenPath, info.IsDeckFile));
    EXPECT_EQ(attached.Info(77).Picture.Jpeg(), opened.Info(77).Picture.Jpeg());
    m_sink.answers = {Answer::No};
}

// 22 arcana without blanks, and 79 arcana with three blank cards whose extra pictures are
// chosen one by one (one of them too tall, so it is stored reduced).
TEST_F(CreatorWindow, MajorOnlyAndSeventyNineWithThreeBlanksAreBuilt)
{
    {
        auto window = NewWindow();
        // 22 arcana and no blanks leave 22 card rows plus the 4 other rows in the grid.
        FillFromOldFormat(*window, {"Major22", "22", "0"});
        EXPECT_EQ(window->findChild<QTableWidget *>("GridPictures")->rowCount(), 4 + 22);
        Trigger(*window, "ActionCreateDeck");
        ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        const QString deckFile = window->Settings().DeckFolder + "Major22/Major22.vxk";
        DeckContainer built;
        ASSERT_TRUE(built.ReadDeckFile(deckFile));
        EXPECT_EQ(built.FileHeader().ArcanaCount(), 22);
        // No picture follows the 22nd card.
        EXPECT_EQ(built.PictureStream(20 + 22), nullptr);
        Deck opened;
        ASSERT_TRUE(opened.OpenDeck(deckFile, true));
        EXPECT_EQ(opened.Kind(), dtMajor);
        m_sink.answers = {Answer::No};
    }
    auto window = NewWindow();
    FillFromOldFormat(*window, {"Tarot79", "79", "3"});
    auto *grid = window->findChild<QTableWidget *>("GridPictures");
    EXPECT_EQ(grid->rowCount(), 4 + 79 + 3);

    // Missing 79th arcana and fourth blank: the build names both and writes nothing.
    Trigger(*window, "ActionCreateDeck");
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains("Blank1.jpg")) << Errors()[0].toStdString();
    EXPECT_TRUE(Errors()[0].contains("Blank4.jpg"));
    EXPECT_FALSE(Errors()[0].contains("Blank2.jpg"));
    EXPECT_FALSE(QFileInfo::exists(window->Settings().DeckFolder + "Tarot79"));
    m_sink.entries.clear();

    // 800 x 1600 is taller than the stored height, so it is reduced to 400 x 800, keeping the 1 :
    // 2 shape; 300 x 600 is stored with its bytes unchanged.
    const QByteArray tall = TestJpeg(800, 1600, Qt::darkGreen);
    const QByteArray small = TestJpeg(300, 600, Qt::darkBlue);
    ASSERT_TRUE(WriteFileAtomic(PathOf("tall.jpg"), tall));
    ASSERT_TRUE(WriteFileAtomic(PathOf("small.jpg"), small));
    // Item 98 is selected before its choose button is clicked.
    window->SelectItem(98);
    m_nextFile = PathOf("tall.jpg");
    QTest::mouseClick(window->findChild<QToolButton *>("ButtonChoose98"), Qt::LeftButton);
    m_nextFile = PathOf("small.jpg");
    QTest::mouseClick(window->findChild<QToolButton *>("ButtonChoose101"), Qt::LeftButton);
    const DeckContainer &deck = window->Project().Container();
    QSize size;
    ASSERT_NE(deck.PictureStream(98), nullptr);
    ASSERT_TRUE(JpegSize(*deck.PictureStream(98), &size));
    EXPECT_EQ(size, QSize(400, 800));
    EXPECT_EQ(*deck.PictureStream(101), small);
    // A picture chosen one by one is marked with kAddedMark instead of its path.
    EXPECT_EQ(window->Project().Row(101).OriginalPath, QString::fromUtf8(kAddedMark));

    Trigger(*window, "ActionCreateDeck");
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    const QString deckFile = window->Settings().DeckFolder + "Tarot79/Tarot79.vxk";
    DeckContainer built;
    ASSERT_TRUE(built.ReadDeckFile(deckFile));
    EXPECT_EQ(built.FileHeader().ArcanaCount(), 79);
    EXPECT_EQ(built.FileHeader().BlankCount(), 3);
    // Has79 is set for a deck with 79 arcana.
    EXPECT_TRUE(built.FileHeader().Has79());
    for (int id = 98; id <= 101; ++id)
        EXPECT_NE(built.PictureStream(id), nullptr) << id;
    Deck opened;
    ASSERT_TRUE(opened.OpenDeck(deckFile, true));
    EXPECT_EQ(opened.Kind(), dtFull);
    // The readings program takes the blank card's picture from id 99, the first blank.
    EXPECT_EQ(opened.BlankCard().Picture.Jpeg(), *built.PictureStream(99));

    // Deleting a picture asks first; "No" keeps it.
    m_sink.answers = {Answer::No, Answer::Yes};
    QTest::mouseClick(window->findChild<QToolButton *>("ButtonDelete101"), Qt::LeftButton);
    EXPECT_NE(window->Project().Container().PictureStream(101), nullptr);
    QTest::mouseClick(window->findChild<QToolButton *>("ButtonDelete101"), Qt::LeftButton);
    EXPECT_EQ(window->Project().Container().PictureStream(101), nullptr);
    EXPECT_EQ(window->Project().Row(101).OriginalPath, "");
    EXPECT_EQ(m_sink.entries.back().text, "Удалить картинку из проекта?");
    m_sink.answers = {Answer::No};
}

// What each answer to "save now?" does, on closing and before a new package.
TEST_F(CreatorWindow, UnsavedChangesQuestionsFollowTheAnswer)
{
    // For each answer: whether the window closes and whether the package file is written.
    struct Case
    {
        Answer answer;
        bool closes;
        bool packageWritten;
    };
    const Case cases[] = {
        {Answer::Yes, true, true}, {Answer::No, true, false}, {Answer::Cancel, false, false}};
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("Ask%1").arg(i++);
        auto window = NewWindow();
        m_presets = Presets{name};
        Trigger(*window, "ActionNewPackage");
        // Writing the deck name marks the project as possibly changed, so closing asks.
        window->Project().Container().WriteText("Колода", kBlockDeckName);
        m_sink.entries.clear();
        m_sink.answers = {c.answer};
        // close() returns false when the answer keeps the window open.
        EXPECT_EQ(window->close(), c.closes);
        ASSERT_EQ(m_sink.entries.size(), 1u);
        EXPECT_EQ(m_sink.entries[0].caption, "Сохранение");
        EXPECT_EQ(m_sink.entries[0].text, "Возможно, изменения в редактируемом пакете не были "
                                          "сохранены.\r\nСохранить сейчас?");
        EXPECT_EQ(QFileInfo::exists(window->Settings().PackageFolder + name + ".vxo"),
                  c.packageWritten);
        // Only a save from the question clears the mark.
        EXPECT_EQ(window->Project().PossiblyChanged(), c.answer != Answer::Yes);
        // Answers the question asked when this case's window is destroyed at the end of the
        // iteration.
        m_sink.answers = {Answer::No};
    }

    // A save that fails says so, keeps the mark and keeps the window open.
    {
        auto window = NewWindow();
        m_presets = Presets{"Blocked"};
        Trigger(*window, "ActionNewPackage");
        window->Project().Container().WriteText("Колода", kBlockDeckName);
        // A folder at the package file's path makes writing the package fail.
        ASSERT_TRUE(QDir().mkpath(window->Settings().PackageFolder + "Blocked.vxo"));
        m_sink.entries.clear();
        m_sink.answers = {Answer::Yes};
        EXPECT_FALSE(window->close());
        ASSERT_EQ(Errors().size(), 1);
        EXPECT_TRUE(Errors()[0].startsWith("Пакет не сохранён")) << Errors()[0].toStdString();
        EXPECT_TRUE(window->Project().PossiblyChanged());
        m_sink.answers = {Answer::No};
    }

    // A save from the menu leaves the question for the end.
    auto window = NewWindow();
    m_presets = Presets{"Menu"};
    Trigger(*window, "ActionNewPackage");
    window->Project().Container().WriteText("Колода", kBlockDeckName);
    // A menu save does not clear the mark, so closing still asks once.
    Trigger(*window, "ActionSavePackage");
    ASSERT_TRUE(QFileInfo::exists(window->Settings().PackageFolder + "Menu.vxo"));
    m_sink.entries.clear();
    m_sink.answers = {Answer::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(m_sink.entries.size(), 1u);

    // "Новый пакет" with Cancel keeps the project; with No the presets come up and a
    // cancelled presets dialog keeps the open project too.
    const int rows = int(AllRows(*window).size());
    m_sink.answers = {Answer::Cancel};
    m_presets.reset();
    bool presetsShown = false;
    // The replacement records that the presets dialog came up and then cancels it.
    window->Openers().AskPresets = [&](PresetsDialog &) { return presetsShown = true, false; };
    // "Cancel" to the save question stops before the presets dialog.
    Trigger(*window, "ActionNewPackage");
    EXPECT_FALSE(presetsShown);
    m_sink.answers = {Answer::No};
    // "No" leads to the presets dialog; its cancel keeps the project, its file name "Menu" and its
    // change mark.
    Trigger(*window, "ActionNewPackage");
    EXPECT_TRUE(presetsShown);
    EXPECT_EQ(int(AllRows(*window).size()), rows);
    EXPECT_EQ(window->Project().Container().FileHeader().FileName(), "Menu");
    EXPECT_TRUE(window->Project().PossiblyChanged());
    m_sink.answers = {Answer::No};
}

// Names that cannot become a file and folder name are refused where they are typed and
// where the package is saved, with the page to fix brought to the front.
TEST_F(CreatorWindow, BadUniqueNamesAreRefused)
{
    auto window = NewWindow();
    m_presets = Presets{"Good"};
    Trigger(*window, "ActionNewPackage");
    window->Project().Container().WriteText("Колода", kBlockDeckName);

    // Path separators, a parent reference, a question mark and a blanks-only name.
    for (const QString name : {"../Escape", "a/b", "a\\b", "what?", "..", "  "}) {
        SCOPED_TRACE(name.toStdString());
        window->ShowPage(DeckCreatorWindow::PageBasics);
        auto *field = window->findChild<QLineEdit *>("EditUniqueName");
        field->clear();
        QTest::keyClicks(field, name);
        m_sink.entries.clear();
        Trigger(*window, "ActionSavePackage");
        ASSERT_EQ(Errors().size(), 1);
        // A blanks-only name gets the "no unique name" message; the others get the "unique name"
        // message.
        EXPECT_TRUE(Errors()[0].contains(name.trimmed().isEmpty() ? "Не задано уникальное имя"
                                                                  : "Уникальное имя"));
        EXPECT_EQ(window->Pages()->currentIndex(), int(DeckCreatorWindow::PageBasics));
        EXPECT_TRUE(QDir(window->Settings().PackageFolder).entryList(QDir::Files).isEmpty());
        m_sink.entries.clear();
        Trigger(*window, "ActionCreateDeck");
        // Building the deck is refused for the same name.
        EXPECT_EQ(Errors().size(), 1);
    }
    // After all the names, the deck folder is still empty.
    EXPECT_TRUE(QDir(window->Settings().DeckFolder)
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .isEmpty());

    // The presets dialog keeps itself open on such a name.
    PresetsDialog dialog(window.get());
    // A colon is refused too.
    QTest::keyClicks(dialog.Fields()->UniqueNameField(), "a:b");
    m_sink.entries.clear();
    dialog.accept();
    // The dialog stays open, with one error reported.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Errors().size(), 1);

    // A name with blanks around it is stored without them.
    window->ShowPage(DeckCreatorWindow::PageBasics);
    auto *field = window->findChild<QLineEdit *>("EditUniqueName");
    field->clear();
    // The name is typed with blanks around it; it is read back after the page changes.
    QTest::keyClicks(field, "  Spaced  ");
    window->ShowPage(DeckCreatorWindow::PagePictures);
    EXPECT_EQ(window->Project().Container().FileHeader().FileName(), "Spaced");
    m_sink.answers = {Answer::No};
}

// A deck that would replace one of the same name asks first; a damaged package is refused
// and the open project stays.
TEST_F(CreatorWindow, ReplacingAndDamagedFilesAreNeverSilent)
{
    auto window = NewWindow();
    FillFromOldFormat(*window, {"Demo"}); // the demo deck is installed as Cards/Demo
    m_sink.entries.clear();
    m_sink.answers = {Answer::No};
    // "No" to the replace question builds nothing, not even the archive.
    Trigger(*window, "ActionCreateDeck");
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_EQ(m_sink.entries[0].kind, MessageKind::Question);
    // The question names the Cards folder, where a deck of the same name is installed.
    EXPECT_TRUE(m_sink.entries[0].text.contains("Cards")) << m_sink.entries[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(window->Settings().DeckFolder + "Demo.zip"));
    m_sink.answers = {Answer::Yes};
    Trigger(*window, "ActionCreateDeck");
    EXPECT_TRUE(QFileInfo::exists(window->Settings().DeckFolder + "Demo.zip"));

    const std::vector<ProjectRow> before = AllRows(*window);
    // The first 5000 bytes of a real deck file make a cut-off file; the second file is plain text.
    const QByteArray damaged =
        ReadBytes(window->Settings().DeckFolder + "Demo/Demo.vxk").left(5000);
    ASSERT_TRUE(WriteFileAtomic(PathOf("damaged.vxo"), damaged));
    ASSERT_TRUE(WriteFileAtomic(PathOf("foreign.vxo"), "not a deck at all"));
    // Both files are refused with kMsgNotADeckFile as the last error, and the open project keeps
    // its rows, name and pictures.
    for (const char *file : {"damaged.vxo", "foreign.vxo"}) {
        m_sink.entries.clear();
        m_sink.answers = {Answer::No};
        m_nextFile = PathOf(file);
        Trigger(*window, "ActionLoadPackage");
        ASSERT_FALSE(Errors().isEmpty()) << file;
        EXPECT_EQ(Errors().last(), QString::fromUtf8(kMsgNotADeckFile));
        EXPECT_EQ(AllRows(*window).size(), before.size());
        EXPECT_EQ(window->Project().Container().FileHeader().FileName(), "Demo");
        EXPECT_NE(window->Project().Container().PictureStream(25), nullptr);
    }

    // A finished deck file opens as a project, but only "Создать колоду" writes it again.
    m_sink.answers = {Answer::No};
    // A finished deck file is loaded as the project.
    m_nextFile = window->Settings().DeckFolder + "Demo/Demo.vxk";
    Trigger(*window, "ActionLoadPackage");
    EXPECT_FALSE(window->Project().Container().FileHeader().IsPackage());
    EXPECT_EQ(AllRows(*window).size(), before.size());
    m_sink.entries.clear();
    // Saving it as a package is refused with an information message captioned as an error, and no
    // package is written.
    Trigger(*window, "ActionSavePackage");
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_EQ(m_sink.entries[0].kind, MessageKind::Information);
    EXPECT_EQ(m_sink.entries[0].caption, "Ошибка");
    EXPECT_TRUE(m_sink.entries[0].text.startsWith("Открытый файл с колодой нельзя сохранить"));
    EXPECT_FALSE(QFileInfo::exists(window->Settings().PackageFolder + "Demo.vxo"));
    m_sink.answers = {Answer::No};
}

// Pages follow the container: text tabs by the kinds the deck brings, source fields by
// their boxes, and "Форматировать текст" on the card texts.
TEST_F(CreatorWindow, PagesFollowTheDeckSettings)
{
    auto window = NewWindow();
    FillFromOldFormat(*window, {"Pages"});
    window->ShowPage(DeckCreatorWindow::PageDeckTexts);
    auto *turned = window->findChild<QCheckBox *>("CheckBrings1");
    ASSERT_TRUE(turned->isChecked());
    // Clicks at x = 5 to hit the box itself. CheckBrings1 belongs with EditSource1 and text tab 1,
    // the reversed text.
    QTest::mouseClick(turned, Qt::LeftButton, {}, QPoint(5, turned->height() / 2));
    EXPECT_FALSE(window->findChild<QLineEdit *>("EditSource1")->isEnabled());
    window->ShowPage(DeckCreatorWindow::PageCards);
    EXPECT_FALSE(window->Project().Container().TextHeader().HasTextTurned());
    auto *tabs = window->findChild<QTabWidget *>("TextTabs");
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_TRUE(tabs->isTabVisible(0));

    // Card 3 is item 20 + 3 = 23.
    window->SelectItem(20 + 3);
    auto *normal = window->findChild<QPlainTextEdit *>("MemoText0");
    // Double spaces, a trailing space and a line break.
    normal->setPlainText("слово  слово \nслово");
    QTest::mouseClick(window->findChild<QPushButton *>("ButtonFormatText"), Qt::LeftButton);
    // Formatting joins runs of spaces, drops trailing blanks and starts each line with a tab; the
    // row stores the lines with CR LF.
    EXPECT_EQ(normal->toPlainText(), "\tслово слово\n\tслово");
    EXPECT_EQ(window->Project().Row(23).TextNormal, "\tслово слово\r\n\tслово");

    // The pictures page returns to the card that was current, and its preview enlarges.
    window->ShowPage(DeckCreatorWindow::PagePictures);
    // The pictures page keeps the card that was current on the cards page.
    EXPECT_EQ(window->CurrentItem(), 23);
    auto *preview = window->findChild<PreviewLabel *>("ImagePreview");
    ASSERT_FALSE(preview->Picture().isNull());
    // The preview fits inside its label with at least 3 pixels to spare in height.
    EXPECT_LE(preview->Picture().height(), preview->height() - 3);
    QTest::mouseClick(preview, Qt::LeftButton);
    auto *big = window->findChild<EnlargedPreviewView *>("FormBigPreview");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->isVisible());
    // The enlarged view takes the screen's full available height; clicking it hides it.
    EXPECT_EQ(big->height(), big->screen()->availableGeometry().height());
    QTest::mouseClick(big, Qt::LeftButton);
    EXPECT_FALSE(big->isVisible());

    // No kind brought: no text tabs at all.
    window->ShowPage(DeckCreatorWindow::PageDeckTexts);
    // Switches off all five text kinds.
    for (int k = 0; k < 5; ++k)
        window->findChild<QCheckBox *>(QStringLiteral("CheckBrings%1").arg(k))->setChecked(false);
    window->ShowPage(DeckCreatorWindow::PageCards);
    EXPECT_FALSE(tabs->isVisible());
    // In their place, where the kinds are switched on; the link leads there.
    auto *hint = window->findChild<QLabel *>("LabelNoTextKinds");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains("Настройки для описания"));
    // Saves a screenshot only when VX_SCREENSHOT_DIR is set; the checks do not depend on it.
    if (const QString shots = qEnvironmentVariable("VX_SCREENSHOT_DIR"); !shots.isEmpty())
        window->grab().save(shots + "/deckcreator-no-text-kinds.png");
    // Emits the link signal as a click on the link would.
    emit hint->linkActivated(QStringLiteral("settings"));
    EXPECT_EQ(window->Pages()->currentIndex(), int(DeckCreatorWindow::PageDeckTexts));
    window->findChild<QCheckBox *>("CheckBrings0")->setChecked(true);
    window->ShowPage(DeckCreatorWindow::PageCards);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_FALSE(hint->isVisible());
    m_sink.answers = {Answer::No};
}

// The window and each dialog is shown in turn, and its frame must lie inside the screen's
// available area.
TEST_F(CreatorWindow, EveryWindowFitsTheScreen)
{
    // Run once more on a 1366 x 768 screen (see CMakeLists).
    auto window = NewWindow();
    PresetsDialog presets(window.get());
    CreatorSettingsDialog settings(Folder(), window.get());
    ExportFolderDialog folder(window.get());
    for (QWidget *w :
         std::initializer_list<QWidget *>{window.get(), &presets, &settings, &folder}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->metaObject()->className();
        w->hide();
    }
}
