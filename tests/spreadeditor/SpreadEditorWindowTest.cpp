// The editor window driven with mouse and key events: a spread built from an empty grid,
// described, moved, trimmed and saved; opening demo, damaged and exchange files; recent
// files, captions and the unsaved-changes question.
#include "EditorTestUtil.h"

#include "DemoContent.h"
#include "PositionDescriptionDialog.h"
#include "SpreadPropertiesDialog.h"
#include "SpreadSketchView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

namespace {

using editortest::Action;
using editortest::ClickCell;
using editortest::EditorTest;
using editortest::OnModal;
using editortest::Type;
using vtx::SpreadCell;
using vxeditor::PositionDescriptionDialog;
using vxeditor::SpreadEditorWindow;
using vxeditor::SpreadPropertiesDialog;

// Every caption ends with " - " and this text; expected captions are built by putting the spread
// or file name in front.
const QString kTitleBase = QStringLiteral("VX Редактор раскладов");

class EditorWindow : public EditorTest
{
protected:
    // Fills the new-spread dialog with key events and accepts it with the mouse.
    static void AcceptNewSpread(SpreadPropertiesDialog *dialog)
    {
        // Only name and author are typed; the grid counts stay at the dialog's defaults, which
        // give a 25 x 15 grid.
        auto *name = dialog->findChild<QLineEdit *>("cxTextEditRaskladName");
        name->setFocus();
        Type(name, QStringLiteral("Пять карт"));
        auto *autor = dialog->findChild<QLineEdit *>("cxTextEditAutor");
        autor->setFocus();
        Type(autor, QStringLiteral("Тестовый автор"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonOk"), Qt::LeftButton);
    }

    // Clicks the toolbar button of the action instead of triggering it, so the tool choice goes
    // the way a user's click goes; a failure is added when no toolbar shows the action.
    void ClickTool(SpreadEditorWindow &window, const char *name)
    {
        QAction *action = Action(&window, name);
        const auto bars = window.findChildren<QToolBar *>();
        for (QToolBar *bar : bars) {
            if (QWidget *button = bar->widgetForAction(action)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no tool button for " << name;
    }

    // Keeps a picture of a window for a look by eye when VX_SCREENSHOT_DIR names a folder.
    static void KeepScreenshot(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
        // Skipped when the variable is unset or the folder cannot be made.
        if (!folder.isEmpty() && QDir().mkpath(folder))
            widget->grab().save(QDir(folder).filePath(name + ".png"));
    }

    QString WriteDemoSpreads()
    {
        QString error;
        // Writes the demo spreads under the temporary home; the tests use choice, way, celtic and
        // three from the Arranging folder returned.
        EXPECT_TRUE(vtxcontent::WriteSpreads(home.path(), &error)) << error.toStdString();
        return home.filePath(QStringLiteral("Arranging"));
    }
};

TEST_F(EditorWindow, BuildsDescribesMovesTrimsAndSavesASpread)
{
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), kTitleBase);
    EXPECT_FALSE(window.windowIcon().pixmap(32).isNull()); // the program's own, built in
    // Before any spread exists the grid is hidden, saving and spread information are off, and the
    // first tool is checked.
    EXPECT_FALSE(window.GridWidget()->isVisible());
    EXPECT_FALSE(Action(&window, "ActionSave")->isEnabled());
    EXPECT_FALSE(Action(&window, "ActionSaveAs")->isEnabled());
    EXPECT_FALSE(Action(&window, "ActionRaskladInfo")->isEnabled());
    EXPECT_TRUE(Action(&window, "Action1")->isChecked());

    // Queued before the trigger, which opens the dialog modally and returns only when it closes.
    OnModal<SpreadPropertiesDialog>(AcceptNewSpread);
    Action(&window, "ActionNew")->trigger();
    vtx::Spread &spread = window.EditedSpread();
    ASSERT_EQ(spread.CountX, 25);
    ASSERT_EQ(spread.CountY, 15);
    EXPECT_EQ(spread.SpreadName, "Пять карт");
    EXPECT_EQ(spread.Author, "Тестовый автор");
    // [*] is where Qt puts the modified mark; the first new spread is numbered 1.
    EXPECT_EQ(window.windowTitle(), "Расклад1[*] - " + kTitleBase);
    EXPECT_TRUE(window.GridWidget()->isVisible());
    // The grid widget takes exactly the size of the picture it shows.
    EXPECT_EQ(window.GridWidget()->size(), window.GridPicture().size());

    // Six places in a row, two half cells apart so that no two cards overlap.
    const int cols[6] = {1, 3, 5, 7, 9, 11};
    // The first tool lays places, the second numbers them in click order, 1 to 5, and the sign
    // tool makes the sixth a significator, held as 101.
    ClickTool(window, "Action1");
    for (int col : cols)
        ClickCell(window, col, 2);
    ClickTool(window, "Action2");
    for (int k = 0; k < 5; ++k)
        ClickCell(window, cols[k], 2);
    ClickTool(window, "ActionSign");
    ClickCell(window, cols[5], 2);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(spread.Cells[cols[k]][2]->PIndex, k + 1);
    EXPECT_EQ(spread.Cells[cols[5]][2]->PIndex, 101);
    // The new positions count as a change, so Save is now on.
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());

    // Position 1: its text, the Fool's meanings, the print group and an angle of -90.
    OnModal<PositionDescriptionDialog>([](PositionDescriptionDialog *editor) {
        // The editor is opened below by the describe tool on position 1; its heading names that
        // number.
        EXPECT_EQ(editor->findChild<QLabel *>("cxLabel2")->text(), "Описание позиции № 1");
        auto *text = editor->findChild<QPlainTextEdit *>("cxMemoPD");
        text->setFocus();
        // The typed new line presses Return; it is stored as CRLF in the position text.
        Type(text, QStringLiteral("Прошлое\nи его влияние"));
        QTreeWidget *tree = editor->findChild<QTreeWidget *>("cxTreeView1");
        // The editor opens on the Fool; the keyboard steps away and back.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Up);
        QTreeWidgetItem *fool = editor->Node(1);
        ASSERT_EQ(fool->text(0), "0 (XXII) Шут");
        // The typed meanings go to slot 0 only if the current item is the Fool again.
        ASSERT_EQ(tree->currentItem(), fool);
        auto *normal = editor->findChild<QPlainTextEdit *>("cxMemo1");
        auto *turned = editor->findChild<QPlainTextEdit *>("cxMemo2");
        EXPECT_TRUE(normal->isVisible());
        EXPECT_TRUE(turned->isVisible());
        normal->setFocus();
        // The two trailing spaces are cut when the meaning is stored.
        Type(normal, QStringLiteral("Новое начало  "));
        turned->setFocus();
        Type(turned, QStringLiteral("Безрассудство"));
        auto *angle = editor->findChild<QComboBox *>("cxComboBox2");
        angle->lineEdit()->selectAll();
        angle->setFocus();
        // Stored as 270 after wrapping into one turn.
        Type(angle->lineEdit(), QStringLiteral("-90"));
        QTest::mouseClick(editor->findChild<QPushButton *>("cxButton1"), Qt::LeftButton);
    });
    // Action3 is the describe tool; clicking position 1 opens the editor queued above.
    ClickTool(window, "Action3");
    ClickCell(window, cols[0], 2);
    const SpreadCell *first = spread.Cells[cols[0]][2].get();
    EXPECT_EQ(first->Kind, SpreadCell::kDescribed);
    EXPECT_EQ(first->Angle, 270);
    EXPECT_EQ(first->PosText, "Прошлое\r\nи его влияние");
    EXPECT_EQ(first->Descs[0].Normal, "Новое начало");
    EXPECT_EQ(first->Descs[0].Turned, "Безрассудство");

    // Position 3 moves two rows down; the significator label stays.
    ClickTool(window, "Action4");
    // The first click picks up position 3, the second drops it four half cells lower; the old cell
    // becomes empty.
    ClickCell(window, cols[2], 2);
    ClickCell(window, cols[2], 6);
    EXPECT_EQ(spread.Cells[cols[2]][6]->PIndex, 3);
    EXPECT_EQ(spread.Cells[cols[2]][2]->Kind, SpreadCell::kEmpty);

    // Removal: 4 is refused, 5 (the last number) goes.
    ClickTool(window, "ActionTo0");
    // Position 4 is not the highest number, so removal is refused with one message and the cell
    // stays.
    ClickCell(window, cols[3], 2);
    EXPECT_EQ(sink.Texts(),
              QStringList{"Убирать нумерованные карты можно только начиная с последней."});
    ClickCell(window, cols[4], 2);
    EXPECT_EQ(spread.Cells[cols[4]][2]->Kind, SpreadCell::kEmpty);

    // Undo brings position 5 back, redoing the removal takes it again.
    Action(&window, "ActionUndo")->trigger();
    EXPECT_EQ(spread.Cells[cols[4]][2]->PIndex, 5);
    EXPECT_EQ(spread.Cells[cols[0]][2]->Descs[0].Normal, "Новое начало");
    // The removal tool is still selected, so one more click takes position 5 again.
    ClickCell(window, cols[4], 2);
    EXPECT_EQ(spread.Cells[cols[4]][2]->Kind, SpreadCell::kEmpty);

    const QString saved = Path("five.vxa");
    // The queued answer makes the replaced save dialog return this path; the proposal it was given
    // must end with the spread's caption name.
    saveAnswers = {saved};
    Action(&window, "ActionSave")->trigger();
    EXPECT_FALSE(Action(&window, "ActionSave")->isEnabled());
    // After saving, the caption takes the file's base name and Save is off until the next change.
    EXPECT_EQ(window.windowTitle(), "five[*] - " + kTitleBase);
    ASSERT_EQ(saveProposals.size(), 1);
    EXPECT_TRUE(saveProposals[0].endsWith("/Расклад1"));
    EXPECT_EQ(window.RecentFiles().value(0), saved);

    // The file in the shared spread code: positions, texts, angles, flags.
    vtx::Spread reread;
    ASSERT_EQ(vtx::Spread::DetectFormat(saved), vtx::kChunkSpread);
    reread.LoadFromFile(saved);
    EXPECT_EQ(reread.SpreadName, "Пять карт");
    // Five were numbered and one removed: four numbered and one significator.
    EXPECT_EQ(reread.NumberedCount, 4);
    EXPECT_EQ(reread.SignCount, 1);
    EXPECT_TRUE(reread.Turned);
    EXPECT_TRUE(reread.Major);
    EXPECT_TRUE(reread.Minor);
    EXPECT_FALSE(reread.ArrangingCardsOnly);
    const SpreadCell &p1 = *reread.Cells[cols[0]][2];
    EXPECT_EQ(p1.Kind, SpreadCell::kDescribed);
    EXPECT_EQ(p1.Angle, 270);
    EXPECT_EQ(p1.PosText, "Прошлое\r\nи его влияние");
    EXPECT_EQ(p1.Descs[0], (vtx::CardMeaning{"Новое начало", "Безрассудство"}));
    EXPECT_EQ(reread.Cells[cols[2]][6]->PIndex, 3);
    EXPECT_EQ(reread.Cells[cols[5]][2]->PIndex, 101);

    // On a reading table and as a sketch.
    reread.ComputeLayout(100, 160, 1200, 800);
    // Laying out the saved spread gives 4 + 1 = 5 positions, one of them the significator; a lone
    // significator is labelled S.
    ASSERT_EQ(reread.PositionCount, 5);
    EXPECT_EQ(reread.LaidSignCount, 1);
    QStringList labels;
    for (int n = 0; n < reread.PositionCount; ++n) {
        vtx::LaidPosition position;
        reread.GetPosition(n, position);
        labels.append(position.Label);
        if (position.Label == "1") {
            EXPECT_EQ(position.Angle, 270);
            EXPECT_EQ(position.PosText, "Прошлое\r\nи его влияние");
            EXPECT_EQ(position.Descs[0].Normal, "Новое начало");
        }
    }
    // Sorted so that the check does not depend on the dealing order.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"1", "2", "3", "4", "S"}));
    QImage sketch;
    reread.RenderSketch(sketch, QSize(100, 160), QSize(600, 400));
    // The sketch draws card interiors black; one pixel darker than grey 40 is taken as a drawn
    // card.
    bool dark = false;
    for (int y = 0; y < sketch.height() && !dark; ++y)
        for (int x = 0; x < sketch.width() && !dark; ++x)
            dark = qGray(sketch.pixel(x, y)) < 40;
    EXPECT_TRUE(dark);
}

TEST_F(EditorWindow, CreatedSpreadsAreCountedInTheCaption)
{
    SpreadEditorWindow window;
    window.show();
    // Answers No to the save question asked before the second new spread, so nothing is written.
    sink.defaultAnswer = vtx::Answer::No; // do not save the first one
    for (int n = 1; n <= 2; ++n) {
        OnModal<SpreadPropertiesDialog>([](SpreadPropertiesDialog *dialog) {
            EXPECT_EQ(dialog->findChild<QSpinBox *>("cxSpinEditCountX")->value(), 13);
            EXPECT_EQ(dialog->findChild<QSpinBox *>("cxSpinEditCountY")->value(), 8);
            EXPECT_TRUE(dialog->findChild<QSpinBox *>("cxSpinEditCountX")->isEnabled());
            QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonOk"), Qt::LeftButton);
        });
        Action(&window, "ActionNew")->trigger();
        // Each accepted new spread takes the next number in its caption.
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Расклад%1[*] - ").arg(n) + kTitleBase);
    }
    // Only one question: none before the first new spread, one before the second.
    ASSERT_EQ(sink.entries.size(), 1u); // the question before the second one
    EXPECT_EQ(sink.entries[0].caption, "Сохранение изменений");
    EXPECT_EQ(sink.entries[0].text, "Сохранить изменения в текущем раскладе?");

    // Cancelled, nothing changes.
    OnModal<SpreadPropertiesDialog>([](SpreadPropertiesDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonCancel"), Qt::LeftButton);
    });
    Action(&window, "ActionNew")->trigger();
    // The cancelled new-spread dialog leaves the second spread and its caption in place.
    EXPECT_EQ(window.windowTitle(), "Расклад2[*] - " + kTitleBase);
}

TEST_F(EditorWindow, AFailedSaveIsReportedAndTheChangeStaysUnsaved)
{
    SpreadEditorWindow window;
    window.show();
    OnModal<SpreadPropertiesDialog>(AcceptNewSpread);
    Action(&window, "ActionNew")->trigger();
    // One numbered position, so that the save has nothing to warn about.
    ClickTool(window, "Action1");
    ClickCell(window, 1, 1);
    ClickTool(window, "Action2");
    ClickCell(window, 1, 1);
    // Its folder does not exist, so writing fails.
    const QString unwritable = Path("no/such/folder/spread.vxa");
    saveAnswers = {unwritable};
    Action(&window, "ActionSave")->trigger();
    // Reported once as an error; Save stays on, the recent list and caption keep no trace of the
    // path, and no file appears.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Error);
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());
    EXPECT_FALSE(window.RecentFiles().contains(unwritable));
    EXPECT_EQ(window.windowTitle(), "Расклад1[*] - " + kTitleBase);
    EXPECT_FALSE(QFileInfo::exists(unwritable));

    // Cancelling the save dialog saves nothing and asks again next time.
    saveAnswers.clear();
    // With no queued answer the replaced save dialog returns an empty path, taken as cancelled; no
    // file name was kept, so this Save asks again, giving two proposals.
    Action(&window, "ActionSave")->trigger();
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());
    EXPECT_EQ(saveProposals.size(), 2);
}

TEST_F(EditorWindow, OpensTextSpreadsAndSavesThemInTheChunkFormat)
{
    const QString folder = WriteDemoSpreads();
    const QString choice = folder + "/choice.vxa";
    // choice.vxa is in the text format; Save As below must write the chunk format.
    ASSERT_EQ(vtx::Spread::DetectFormat(choice), vtx::kTextSpread);
    vtx::Spread original;
    original.LoadFromFile(choice);

    SpreadEditorWindow window;
    window.show();
    openAnswers = {choice};
    Action(&window, "ActionLoad")->trigger();
    EXPECT_EQ(window.windowTitle(), "choice[*] - " + kTitleBase);
    EXPECT_EQ(window.EditedSpread().SpreadName, original.SpreadName);
    EXPECT_TRUE(Action(&window, "ActionSaveAs")->isEnabled());
    // Opening alone is no change: Save is off, Save As on.
    EXPECT_FALSE(Action(&window, "ActionSave")->isEnabled());
    EXPECT_TRUE(window.GridWidget()->isVisible());

    const QString copy = Path("copy.vxa");
    saveAnswers = {copy};
    Action(&window, "ActionSaveAs")->trigger();
    EXPECT_EQ(window.SaveFileName(), copy);
    ASSERT_EQ(vtx::Spread::DetectFormat(copy), vtx::kChunkSpread);
    vtx::Spread converted;
    converted.LoadFromFile(copy);
    EXPECT_EQ(converted.SpreadName, original.SpreadName);
    EXPECT_EQ(converted.NumberedCount, original.NumberedCount);
    // Cell by cell, kind and index must survive the conversion, and for described cells text,
    // angle and one meaning slot as well.
    for (int col = 0; col < original.CountX; ++col) {
        for (int row = 0; row < original.CountY; ++row) {
            const SpreadCell &a = *original.Cells[col][row];
            const SpreadCell &b = *converted.Cells[col][row];
            EXPECT_EQ(a.PIndex, b.PIndex);
            EXPECT_EQ(a.Kind, b.Kind);
            if (a.Kind == SpreadCell::kDescribed) {
                EXPECT_EQ(a.PosText, b.PosText);
                EXPECT_EQ(a.Angle, b.Angle);
                EXPECT_EQ(a.Descs[3], b.Descs[3]);
            }
        }
    }
}

TEST_F(EditorWindow, ADamagedFileIsRefusedAndTheOpenSpreadStays)
{
    const QString folder = WriteDemoSpreads();
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(window.OpenSpread(folder + "/way.vxa"));
    const QString name = window.EditedSpread().SpreadName;
    const int numbered = window.EditedSpread().NumberedCount;
    const QString title = window.windowTitle();

    QByteArray damaged;
    ASSERT_TRUE(vtx::ReadWholeFile(folder + "/celtic.vxa", damaged));
    // Half of a valid spread file, and a file of plain text: both must be refused.
    damaged.truncate(damaged.size() / 2);
    const QString broken = Path("broken.vxa");
    ASSERT_TRUE(vtx::WriteFileAtomic(broken, damaged));
    const QString notSpread = Path("notes.vxa");
    ASSERT_TRUE(vtx::WriteFileAtomic(notSpread, "just some text\r\n"));

    // For each, exactly one error naming the file, with the spread, caption and recent list left
    // as way.vxa set them.
    for (const QString &file : {broken, notSpread}) {
        sink.entries.clear();
        EXPECT_FALSE(window.OpenSpread(file));
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Error);
        EXPECT_TRUE(sink.entries[0].text.contains(QFileInfo(file).fileName()));
        EXPECT_EQ(window.EditedSpread().SpreadName, name);
        EXPECT_EQ(window.EditedSpread().NumberedCount, numbered);
        EXPECT_EQ(window.windowTitle(), title);
        EXPECT_EQ(window.RecentFiles().value(0), folder + "/way.vxa");
    }
}

TEST_F(EditorWindow, ImportKeepsTheSpreadOfAnExchangeFileWithoutItsCards)
{
    const QString folder = WriteDemoSpreads();
    vtx::Spread reading;
    reading.LoadFromFile(folder + "/three.vxa");
    vtx::ExchangeRecords cards = {{0, 5, 0, -1, 0, 0}, {1, 17, 1, -1, 0, 0}};
    vtx::ExchangeTexts texts = {QStringLiteral("Иерофант"), QStringLiteral("Звезда")};
    reading.SetExportData(cards, texts, QStringLiteral("Demo"), QStringLiteral("three.vxa"));
    const QString exchange = Path("reading.vxe");
    // Saved under a .vxe name together with its export data.
    reading.SaveToFile(exchange);
    const QString textExchange = Path("old.vxe");
    // A text-format spread under an exchange name; import must refuse it and leave no spread open,
    // so CountX stays 0.
    QFile::copy(folder + "/choice.vxa", textExchange);

    SpreadEditorWindow window;
    window.show();
    openAnswers = {textExchange};
    Action(&window, "ActionImport")->trigger();
    EXPECT_EQ(window.EditedSpread().CountX, 0); // a text file is not an exchange file
    // The import dialog is asked with the exchange filter.
    EXPECT_EQ(openFilters.value(0), "Файлы обмена раскладами vxe (*.vxe)");

    openAnswers = {exchange};
    Action(&window, "ActionImport")->trigger();
    EXPECT_EQ(window.EditedSpread().SpreadName, reading.SpreadName);
    // Import keeps the spread but drops the exported cards and their count, and keeps no file
    // name, so Save asks for a new one.
    EXPECT_EQ(window.EditedSpread().ExportCount, 0);
    EXPECT_TRUE(window.EditedSpread().ExportCards.empty());
    EXPECT_TRUE(window.SaveFileName().isEmpty());
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());
    // The caption shows the imported file name with its extension.
    EXPECT_EQ(window.windowTitle(), "reading.vxe[*] - " + kTitleBase);

    // Saving asks for a new spread name.
    const QString target = Path("three-again.vxa");
    saveAnswers = {target};
    Action(&window, "ActionSave")->trigger();
    vtx::Spread saved;
    saved.LoadFromFile(target);
    EXPECT_EQ(saved.ExportCount, 0);
    EXPECT_EQ(saved.NumberedCount, reading.NumberedCount);
}

TEST_F(EditorWindow, RecentFilesKeepSixAndOfferFive)
{
    QStringList files;
    for (int n = 1; n <= 7; ++n) {
        vtx::Spread spread;
        spread.SetupGrid(3, 3, QSize(1024, 738));
        spread.SpreadName = QStringLiteral("R%1").arg(n);
        files.append(Path(QStringLiteral("r%1.vxa").arg(n)));
        spread.SaveToFile(files.last());
    }
    {
        // Not shown: opening files works without it.
        SpreadEditorWindow window;
        for (const QString &file : files)
            ASSERT_TRUE(window.OpenSpread(file));
        const QStringList recent = window.RecentFiles();
        // Seven opened, six kept, newest first: r7 at the top, r2 last, r1 dropped.
        ASSERT_EQ(recent.size(), 6);
        EXPECT_EQ(recent[0], files[6]);
        EXPECT_EQ(recent[5], files[1]);
        // LF1..LF5 offer recent[1] to recent[5]; the open file at recent[0] is not offered.
        for (int k = 1; k <= 5; ++k) {
            QAction *lf = Action(&window, qPrintable(QStringLiteral("LF%1").arg(k)));
            EXPECT_TRUE(lf->isVisible());
            EXPECT_EQ(lf->text(), QFileInfo(recent[k]).fileName());
        }
        // Opening a listed file again moves it to the top.
        Action(&window, "LF3")->trigger();
        // LF3 is recent[3], r4; opening it moves it to the top without growing the list.
        EXPECT_EQ(window.EditedSpread().SpreadName, "R4");
        EXPECT_EQ(window.RecentFiles().value(0), files[3]);
        EXPECT_EQ(window.RecentFiles().size(), 6);
        // r3 is deleted while still listed; the window is destroyed at the end of the block, and
        // the next window reads what was kept.
        QFile::remove(files[2]);
    }
    // Next start: the last file is open again and a vanished file is gone from the list.
    SpreadEditorWindow window;
    // The next window reopens R4, the top entry, and leaves out the deleted r3: five entries, so
    // LF4 shows and LF5 does not.
    EXPECT_EQ(window.EditedSpread().SpreadName, "R4");
    EXPECT_FALSE(window.RecentFiles().contains(files[2]));
    EXPECT_EQ(window.RecentFiles().size(), 5);
    EXPECT_TRUE(Action(&window, "LF4")->isVisible());
    EXPECT_FALSE(Action(&window, "LF5")->isVisible());

    // A file on the command line opens instead, and the list survives.
    SpreadEditorWindow started({files[6]});
    // r7 is already listed, so opening it from the command line moves it rather than adding it:
    // still five.
    EXPECT_EQ(started.EditedSpread().SpreadName, "R7");
    EXPECT_EQ(started.RecentFiles().size(), 5);
}

TEST_F(EditorWindow, UnsavedChangesAreAskedAboutOnClose)
{
    const QString folder = WriteDemoSpreads();
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(window.OpenSpread(folder + "/way.vxa"));
    const QPoint empty = editortest::EmptyCell(window.EditedSpread());
    // With the default first tool the empty cell becomes a place, which marks the spread changed.
    ClickCell(window, empty.x(), empty.y()); // lay out a place: a change
    ASSERT_TRUE(Action(&window, "ActionSave")->isEnabled());

    // Cancel on the save question keeps the window open.
    sink.answers = {vtx::Answer::Cancel};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());

    // Yes saves into the open file, once the unused place is confirmed.
    sink.answers = {vtx::Answer::Yes, vtx::Answer::Yes};
    // The first Yes answers the save question, the second the warning about the unused place;
    // way.vxa is written over without a file dialog.
    EXPECT_TRUE(window.close());
    vtx::Spread saved;
    saved.LoadFromFile(folder + "/way.vxa");
    EXPECT_EQ(saved.Cells[empty.x()][empty.y()]->Kind, SpreadCell::kPlace);

    // Opening another file after a change: No drops the change.
    SpreadEditorWindow second;
    second.show();
    ASSERT_TRUE(second.OpenSpread(folder + "/three.vxa"));
    const QPoint empty3 = editortest::EmptyCell(second.EditedSpread());
    ClickCell(second, empty3.x(), empty3.y());
    ASSERT_TRUE(Action(&second, "ActionSave")->isEnabled());
    sink.entries.clear();
    // No skips saving, so no warning is asked either: one entry, and three.vxa on disk keeps the
    // cell empty.
    sink.answers = {vtx::Answer::No};
    EXPECT_TRUE(second.OpenSpread(folder + "/celtic.vxa"));
    vtx::Spread three;
    three.LoadFromFile(folder + "/three.vxa");
    EXPECT_EQ(three.Cells[empty3.x()][empty3.y()]->Kind, SpreadCell::kEmpty);
    EXPECT_EQ(sink.entries.size(), 1u);
}

TEST_F(EditorWindow, SpreadInformationEditsTextsButNotTheGrid)
{
    const QString folder = WriteDemoSpreads();
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(window.OpenSpread(folder + "/three.vxa"));
    const int countX = window.EditedSpread().CountX;
    OnModal<SpreadPropertiesDialog>([](SpreadPropertiesDialog *dialog) {
        // For an open spread the grid counts are locked and the site name is hidden.
        EXPECT_FALSE(dialog->findChild<QSpinBox *>("cxSpinEditCountX")->isEnabled());
        EXPECT_FALSE(dialog->findChild<QLineEdit *>("cxTextEditToSiteName")->isVisible());
        auto *name = dialog->findChild<QLineEdit *>("cxTextEditRaskladName");
        name->selectAll();
        name->setFocus();
        Type(name, QStringLiteral("Три карты заново"));
        QTest::mouseClick(dialog->findChild<QCheckBox *>("cxCheckBoxTurned"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonOk"), Qt::LeftButton);
    });
    const bool turned = window.EditedSpread().Turned;
    Action(&window, "ActionRaskladInfo")->trigger();
    EXPECT_EQ(window.EditedSpread().SpreadName, "Три карты заново");
    // The click on the Turned box flips the flag; the grid size is untouched and the edit counts
    // as a change.
    EXPECT_EQ(window.EditedSpread().Turned, !turned);
    EXPECT_EQ(window.EditedSpread().CountX, countX);
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());
    // The dialog is kept and reused; its count box must be enabled again after this edit.
    EXPECT_TRUE(window.InfoForm()->findChild<QSpinBox *>("cxSpinEditCountX")->isEnabled());
}

TEST_F(EditorWindow, SketchShowsThePositions)
{
    const QString folder = WriteDemoSpreads();
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(window.OpenSpread(folder + "/celtic.vxa"));
    Action(&window, "ActionPreview")->trigger();
    vxeditor::SpreadSketchView *preview = window.PreviewForm();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), "Предварительный просмотр");
    // The preview picture is sized to the view's image size.
    EXPECT_EQ(preview->Picture().size(), preview->ImageSize());
    int dark = 0;
    const QImage &picture = preview->Picture();
    // Every second pixel in both directions; more than 100 dark samples mean cards were drawn.
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            dark += qGray(picture.pixel(x, y)) < 40;
    EXPECT_GT(dark, 100);
    // OK only hides the preview.
    QTest::mouseClick(preview->findChild<QPushButton *>("ButtonOk"), Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(EditorWindow, TheTitleNamesTheProgramOnceAndMarksUnsavedChanges)
{
    const QString folder = WriteDemoSpreads();
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenSpread(folder + "/way.vxa"));
    // What the platform shows: the mark placeholder resolved, the title base once at the end,
    // where the program's display name stands, so that nothing is appended to it.
    EXPECT_EQ(window.windowHandle()->title(), "way - " + kTitleBase);
    EXPECT_FALSE(window.isWindowModified());

    const QPoint empty = editortest::EmptyCell(window.EditedSpread());
    // A click with the default tool adds a place: the modified flag is set and the platform title
    // shows the mark after the name.
    ClickCell(window, empty.x(), empty.y());
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.windowHandle()->title(), "way* - " + kTitleBase);

    sink.answers = {vtx::Answer::Yes}; // the unused place is saved anyway
    // The spread already has a file, so Save writes it without a file dialog; the title loses the
    // mark and keeps one copy of the base.
    Action(&window, "ActionSave")->trigger();
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(window.windowHandle()->title(), "way - " + kTitleBase);
    EXPECT_EQ(window.windowHandle()->title().count(kTitleBase), 1);
}

TEST_F(EditorWindow, SavingNamesUnusedPlacesAndHiddenPositions)
{
    SpreadEditorWindow window;
    window.show();

    // Empty and nameless: refused before any file dialog.
    OnModal<SpreadPropertiesDialog>([](SpreadPropertiesDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonOk"), Qt::LeftButton);
    });
    Action(&window, "ActionNew")->trigger();
    // A new spread with no positions and no name is refused with information before any file
    // dialog is asked, and stays unsaved.
    Action(&window, "ActionSave")->trigger();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Information);
    EXPECT_TRUE(sink.entries[0].text.startsWith("Расклад не сохранён"));
    EXPECT_TRUE(saveProposals.isEmpty());
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());

    // Named, positions 1 and 2 half a card apart, one place left without a number.
    sink.answers = {vtx::Answer::No}; // the empty one is dropped
    OnModal<SpreadPropertiesDialog>(AcceptNewSpread);
    // The No queued above answers the save question this new spread raises over the refused one.
    Action(&window, "ActionNew")->trigger();
    ClickTool(window, "Action1");
    // Three places; then (1,1) and (2,1) are numbered 1 and 2, while (8,4) stays an unnumbered
    // place, named one-based as column 9, row 5.
    for (const QPoint cell : {QPoint(1, 1), QPoint(2, 1), QPoint(8, 4)})
        ClickCell(window, cell.x(), cell.y());
    ClickTool(window, "Action2");
    ClickCell(window, 1, 1);
    ClickCell(window, 2, 1);

    // Cards crossing at a right angle are meant to overlap; lying the same way they hide
    // each other.
    const struct
    {
        int angle;
        bool hidden;
    } cases[] = {{0, true}, {90, false}, {180, true}, {270, false}, {45, true}};
    // Changed in place, without the editor, to test the warning for each angle; reset to 0 after
    // the loop.
    vtx::SpreadCell &second = *window.EditedSpread().Cells[2][1];
    for (const auto &c : cases) {
        second.Angle = c.angle;
        // SaveWarnings gives the warnings without saving or asking.
        const QString warnings = window.SaveWarnings().join('\n');
        EXPECT_EQ(warnings.contains("1 и 2"), c.hidden) << c.angle;
        EXPECT_TRUE(warnings.contains("столбец 9, ряд 5")) << warnings.toStdString();
    }
    second.Angle = 0;

    // Cancelled: the question names both, and no file is written.
    const QString target = Path("faulty.vxa");
    saveAnswers = {target};
    sink.entries.clear();
    sink.answers = {vtx::Answer::No};
    // The warnings come before the file dialog: No ends the save with no proposal asked, so the
    // queued target path is still waiting.
    Action(&window, "ActionSave")->trigger();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Question);
    EXPECT_EQ(sink.entries[0].caption, "Предупреждение");
    EXPECT_TRUE(sink.entries[0].text.contains("столбец 9, ряд 5"));
    EXPECT_TRUE(sink.entries[0].text.contains("1 и 2"));
    EXPECT_TRUE(sink.entries[0].text.endsWith("Сохранить всё равно?"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(saveProposals.isEmpty());
    EXPECT_TRUE(Action(&window, "ActionSave")->isEnabled());

    // Saved anyway on Yes.
    sink.answers = {vtx::Answer::Yes};
    // Yes goes on to the file dialog, which takes the queued target.
    Action(&window, "ActionSave")->trigger();
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_FALSE(Action(&window, "ActionSave")->isEnabled());
}

TEST_F(EditorWindow, RedoTakesBackWhatUndoUndid)
{
    SpreadEditorWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OnModal<SpreadPropertiesDialog>(AcceptNewSpread);
    Action(&window, "ActionNew")->trigger();
    QAction *redo = Action(&window, "ActionRedo");
    EXPECT_EQ(redo->text(), "Повторить");
    EXPECT_FALSE(redo->isEnabled());
    vtx::Spread &spread = window.EditedSpread();
    ClickTool(window, "Action1");
    ClickCell(window, 3, 3);
    ClickTool(window, "Action2");
    ClickCell(window, 3, 3);
    ASSERT_EQ(spread.Cells[3][3]->PIndex, 1);

    // The window must be active for the key shortcuts to reach it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        QKeyCombination key;
    } redoKeys[] = {{Qt::CTRL | Qt::SHIFT | Qt::Key_Z}, {Qt::CTRL | Qt::Key_Y}};
    // Each round undoes the numbering with Ctrl+Z, back to a place with index -1, and redoes it
    // with one of the two redo keys; redo is on only while something is undone.
    for (const auto &r : redoKeys) {
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(spread.Cells[3][3]->Kind, SpreadCell::kPlace);
        EXPECT_EQ(spread.Cells[3][3]->PIndex, -1);
        EXPECT_TRUE(redo->isEnabled());
        QTest::keyClick(&window, r.key.key(), r.key.keyboardModifiers());
        EXPECT_EQ(spread.Cells[3][3]->PIndex, 1);
        EXPECT_EQ(spread.NumberedCount, 1);
        EXPECT_FALSE(redo->isEnabled());
    }

    // Two steps back and forth, then a new change drops what was undone.
    Action(&window, "ActionUndo")->trigger();
    Action(&window, "ActionUndo")->trigger();
    // Two undos go back past the place as well, to an empty cell.
    EXPECT_EQ(spread.Cells[3][3]->Kind, SpreadCell::kEmpty);
    redo->trigger();
    EXPECT_EQ(spread.Cells[3][3]->Kind, SpreadCell::kPlace);
    ClickTool(window, "Action1");
    ClickCell(window, 7, 7);
    // A new change clears what was undone; redo is off, and triggering it must change nothing.
    EXPECT_FALSE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(spread.Cells[3][3]->PIndex, -1);
    EXPECT_EQ(spread.Cells[7][7]->Kind, SpreadCell::kPlace);
}

TEST_F(EditorWindow, TheGridShowsTurnedPositionsAtTheirAngles)
{
    const QString folder = WriteDemoSpreads();
    SpreadEditorWindow window;
    window.show();
    // Marks drawn in the angle colour: bluish, unlike the grid's own colours.
    const auto angleMarks = [&window] {
        // Counts bluish pixels in a grab of the grid; the thresholds keep out the grid's own
        // colours.
        const QImage grid = window.GridWidget()->grab().toImage();
        int marks = 0;
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x) {
                const QColor c = grid.pixelColor(x, y);
                marks += c.blue() > 150 && c.red() < 60 && c.green() < 150;
            }
        return marks;
    };
    ASSERT_TRUE(window.OpenSpread(folder + "/three.vxa"));
    // three.vxa must draw no angle marks; celtic.vxa has a cell at 90 and must draw more than 50
    // marked pixels.
    EXPECT_EQ(angleMarks(), 0);
    ASSERT_TRUE(window.OpenSpread(folder + "/celtic.vxa"));
    ASSERT_EQ(window.EditedSpread().Cells[3][3]->Angle, 90);
    EXPECT_GT(angleMarks(), 50);
    KeepScreenshot(&window, "vxeditor-angles");
}

} // namespace

TEST_F(EditorWindow, EveryWindowFitsTheScreen)
{
    // Run once more on a 1366 x 768 screen (see CMakeLists).
    SpreadEditorWindow window;
    // Taller than the free area of a 768-pixel screen, so that fitting has to cut it there.
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The dialogs are children of the main window and are shown directly, not through exec.
    PositionDescriptionDialog descriptions(&window);
    vxeditor::SpreadSketchView sketch(&window);
    SpreadPropertiesDialog properties(&window);
    for (QWidget *w :
         std::initializer_list<QWidget *>{&window, &descriptions, &sketch, &properties}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_LE(w->frameGeometry().width(), screen.width()) << w->metaObject()->className();
        EXPECT_LE(w->frameGeometry().height(), screen.height()) << w->metaObject()->className();
        // Size and position are both checked, by the frame, against the free area of each window's
        // own screen.
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->metaObject()->className();
        w->hide();
    }
}
