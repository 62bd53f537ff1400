// The position description editor and the spread information dialog on their own.
#include "EditorTestUtil.h"

#include "FormatText.h"
#include "PositionDescriptionDialog.h"
#include "SpreadPropertiesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTreeWidget>

namespace {

using editortest::EditorTest;
using editortest::OnModal;
using editortest::Type;
using vxeditor::PositionDescriptionDialog;
using vxeditor::SpreadProperties;
using vxeditor::SpreadPropertiesDialog;

// ParseAngle truncates toward zero and then wraps into 0..359: -90 + 360 = 270, 450 - 360 = 90,
// -720 wraps to 0, 45.7 gives 45 and -0.5 gives 0. A comma is taken as the decimal mark and
// surrounding spaces are ignored; empty text, letters and 1e300 are refused.
TEST(PositionEditorAngle, IsCutTowardZeroAndBroughtIntoOneTurn)
{
    struct Case
    {
        const char *text;
        bool ok;
        int angle;
    };
    const Case cases[] = {
        {"0", true, 0},       {"90", true, 90},     {"-90", true, 270}, {"450", true, 90},
        {"-720", true, 0},    {"359,9", true, 359}, {"45.7", true, 45}, {"-0.5", true, 0},
        {" 180 ", true, 180}, {"", false, 0},       {"abc", false, 0},  {"1e300", false, 0},
    };
    for (const Case &c : cases) {
        // Starts at -1 so that a successful parse is seen to have written the value; after a
        // refusal the value is not checked.
        int angle = -1;
        EXPECT_EQ(PositionDescriptionDialog::ParseAngle(QString::fromUtf8(c.text), angle), c.ok)
            << c.text;
        if (c.ok) {
            EXPECT_EQ(angle, c.angle) << c.text;
        }
    }
}

// Node numbers run through the whole tree, headers included, and each header pushes the card slots
// one further behind: nodes 1..22 give slots 0..21 (node - 1), the first suit starts at node 25 =
// slot 22 (node - 3), the next at 40 = 36, then 55 = 50 and 70 = 64, and the last two nodes give
// 78 and 79 (node - 7). Headers give -1. Texts are compared exactly, trailing spaces included.
TEST(PositionEditorTree, HoldsEightySevenNodesMappedToTheCardSlots)
{
    PositionDescriptionDialog editor;
    // Node 86 is the last; asking for 87 gives null.
    ASSERT_NE(editor.Node(86), nullptr);
    EXPECT_EQ(editor.Node(87), nullptr);
    struct Case
    {
        int node;
        const char *text;
        int slot;
    };
    const Case cases[] = {
        {0, "Старшие арканы", -1},   {1, "0 (XXII) Шут", 0},
        {9, "VIII (XI) Сила", 8},    {22, "XXI Мир", 21},
        {23, "Младшие арканы", -1},  {24, "Жезлы", -1},
        {25, "Туз Жезлов ", 22},     {35, "Валет (паж) Жезлов ", 32},
        {38, "Король Жезлов ", 35},  {39, "Кубки", -1},
        {40, "Туз Кубков", 36},      {44, "Пятерка Кубков", 40},
        {55, "Туз Мечей", 50},       {70, "Туз Денариев", 64},
        {83, "Король Денариев", 77}, {84, "Дополнения", -1},
        {85, "79 Аркан", 78},        {86, "Бланка", 79},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(editor.Node(c.node)->text(0), QString::fromUtf8(c.text)) << c.node;
        EXPECT_EQ(PositionDescriptionDialog::SlotOfNode(c.node), c.slot) << c.node;
    }
}

class PositionEditor : public EditorTest
{
protected:
    // Opens the editor on a position; act runs while it is shown.
    int Edit(bool turned, std::function<void(PositionDescriptionDialog *)> act)
    {
        // Queued before the editing call because that call runs the dialog modally and returns
        // only when it closes; the handler then runs from the dialog's own event loop.
        OnModal<PositionDescriptionDialog>(std::move(act));
        // In these tests the result is 0 on accept and -1 on cancel; angle, group, text and descs
        // are the fixture's fields, read afterwards to see what the dialog wrote back.
        return editor.EditPositionDescription(3, turned, true, 0, vtx::kDescCount, angle, group, 4,
                                              text, descs, true);
    }

    void SelectNode(PositionDescriptionDialog *dialog, int node)
    {
        // Parents are expanded and the item scrolled into view first, since a collapsed or
        // off-screen item has no visible rectangle to click.
        auto *tree = dialog->findChild<QTreeWidget *>("cxTreeView1");
        QTreeWidgetItem *item = dialog->Node(node);
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
        // Ends only this helper on failure, but makes a missed click show up as a failure.
        ASSERT_EQ(tree->currentItem(), item);
    }

    static void Click(PositionDescriptionDialog *dialog, const char *button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    }

    PositionDescriptionDialog editor;
    // Starting values each test expects either to keep, on cancel, or to see replaced.
    int angle = 90;
    int group = 2;
    QString text = QStringLiteral("Позиция");
    // One meaning per card slot, kDescCount of them, indexed as SlotOfNode gives them.
    vtx::PositionMeanings descs = vtx::PositionMeanings(vtx::kDescCount);
};

TEST_F(PositionEditor, CancelChangesNothing)
{
    // Text typed into the position memo must be dropped on cancel: the result is -1 and the fields
    // keep their values.
    const int result = Edit(true, [](PositionDescriptionDialog *dialog) {
        auto *memo = dialog->findChild<QPlainTextEdit *>("cxMemoPD");
        memo->setFocus();
        Type(memo, QStringLiteral("лишнее"));
        Click(dialog, "ButtonCancel");
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(text, "Позиция");
    EXPECT_EQ(angle, 90);
}

TEST_F(PositionEditor, OpensOnTheFirstCardWithItsTexts)
{
    descs[0] = {QStringLiteral("Начало пути"), QStringLiteral("Безрассудство")};
    // The editor opens on node 1, slot 0, with that slot's two texts in the two memos; text
    // appended and accepted lands in descs[0].
    const int result = Edit(true, [](PositionDescriptionDialog *dialog) {
        auto *tree = dialog->findChild<QTreeWidget *>("cxTreeView1");
        EXPECT_EQ(tree->currentItem(), dialog->Node(1));
        EXPECT_TRUE(dialog->findChild<QWidget *>("Panel1")->isVisible());
        EXPECT_EQ(dialog->findChild<QPlainTextEdit *>("cxMemo1")->toPlainText(), "Начало пути");
        EXPECT_EQ(dialog->findChild<QPlainTextEdit *>("cxMemo2")->toPlainText(), "Безрассудство");
        // A picture for looking at by eye, only when VX_SCREENSHOT_DIR is set.
        const QString folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            dialog->grab().save(folder + "/vxeditor-position-open.png");
        // Typed at once, the text belongs to the Fool.
        auto *normal = dialog->findChild<QPlainTextEdit *>("cxMemo1");
        normal->setFocus();
        normal->moveCursor(QTextCursor::End);
        Type(normal, QStringLiteral(" и начинаний"));
        Click(dialog, "cxButton1");
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(descs[0].Normal, "Начало пути и начинаний");
}

TEST_F(PositionEditor, ANonNumericAngleKeepsTheDialogOpenWithItsEdits)
{
    const int result = Edit(true, [this](PositionDescriptionDialog *dialog) {
        // Node 40 is slot 36, so the text typed here must end up in descs[36].
        SelectNode(dialog, 40);
        auto *normal = dialog->findChild<QPlainTextEdit *>("cxMemo1");
        normal->setFocus();
        Type(normal, QStringLiteral("Любовь"));
        auto *angleBox = dialog->findChild<QComboBox *>("cxComboBox2");
        angleBox->lineEdit()->selectAll();
        angleBox->setFocus();
        Type(angleBox->lineEdit(), QStringLiteral("прямо"));
        // The first OK with a non-numeric angle records exactly one error and leaves the dialog
        // open, the typed text still held.
        Click(dialog, "cxButton1");
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].kind, vtx::MessageKind::Error);
        angleBox->lineEdit()->selectAll();
        Type(angleBox->lineEdit(), QStringLiteral("180"));
        auto *groupBox = dialog->findChild<QComboBox *>("cxComboBox1");
        EXPECT_EQ(groupBox->count(), 4);
        // Here index 3 of the four entries comes back as group 4.
        groupBox->setCurrentIndex(3);
        Click(dialog, "cxButton1");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(angle, 180);
    EXPECT_EQ(group, 4);
    EXPECT_EQ(descs[36].Normal, "Любовь");
}

TEST_F(PositionEditor, WithoutReversedCardsOnlyUprightTextsCount)
{
    descs[0].Normal = QStringLiteral("Начало");
    descs[0].Turned = QStringLiteral("Остаётся как было");
    // Without turned cards the second memo is hidden and the turned text passed in must come back
    // unchanged.
    Edit(false, [this](PositionDescriptionDialog *dialog) {
        SelectNode(dialog, 1);
        EXPECT_TRUE(dialog->findChild<QPlainTextEdit *>("cxMemo1")->isVisible());
        EXPECT_FALSE(dialog->findChild<QPlainTextEdit *>("cxMemo2")->isVisible());
        EXPECT_TRUE(dialog->findChild<QWidget *>("Panel1")->isVisible());
        // A complete card and an incomplete one show different icons.
        const QImage complete = dialog->Node(1)->icon(0).pixmap(16).toImage();
        const QImage empty = dialog->Node(2)->icon(0).pixmap(16).toImage();
        EXPECT_NE(complete, empty);
        // A group node hides the card texts.
        SelectNode(dialog, 0);
        EXPECT_FALSE(dialog->findChild<QWidget *>("Panel1")->isVisible());
        Click(dialog, "cxButton1");
    });
    EXPECT_EQ(descs[0].Turned, "Остаётся как было");
}

TEST_F(PositionEditor, SavedCardTextsLoadBackAndFormatCleansThem)
{
    // The fixture's file dialogs answer with this path, once for the save and once for the load.
    const QString file = Path("position.vxc");
    saveAnswers = {file};
    openAnswers = {file};
    for (int i = 0; i < vtx::kDescCount; ++i)
        descs[i] = {QStringLiteral("Прямо %1").arg(i), QStringLiteral("Наоборот %1").arg(i)};
    const vtx::PositionMeanings original = descs;
    const int result = Edit(true, [this](PositionDescriptionDialog *dialog) {
        // The file written here holds the meanings as passed in, before any edit below.
        Click(dialog, "cxButton3"); // Сохранить
        SelectNode(dialog, 86);
        auto *normal = dialog->findChild<QPlainTextEdit *>("cxMemo1");
        normal->selectAll();
        Type(normal, QStringLiteral("  переписано  слово \n второе"));
        // Loading replaces the edit made to slot 79 with the saved text, as the check after
        // reselecting the node shows.
        Click(dialog, "cxButton2"); // Загрузить
        SelectNode(dialog, 86);
        EXPECT_EQ(normal->toPlainText(), "Прямо 79");
        normal->moveCursor(QTextCursor::End);
        Type(normal, QStringLiteral("  два  слова \n третье"));
        auto *memo = dialog->findChild<QPlainTextEdit *>("cxMemoPD");
        memo->selectAll();
        memo->setFocus();
        Type(memo, QStringLiteral("   "));
        // Format clears a position text of only spaces and reshapes every card text: each line
        // trimmed, runs of spaces cut to one, a tab in front and CRLF between lines, as the checks
        // on slots 79 and 12 after the dialog show.
        Click(dialog, "cxButton5"); // Форматировать
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        Click(dialog, "cxButton1");
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(descs[79].Normal, "\tПрямо 79 два слова\r\n\tтретье");
    EXPECT_EQ(descs[12].Turned, "\t" + original[12].Turned);
    EXPECT_TRUE(text.isEmpty());
    // The file still holds the meanings from before the edits.
    EXPECT_EQ(vtx::LoadDescFile(file), original);
}

TEST_F(EditorTest, SpreadInformationShowsWholeCardsAndReturnsHalfCardGrids)
{
    SpreadPropertiesDialog dialog;
    SpreadProperties info; // a new spread: 24 x 15
    OnModal<SpreadPropertiesDialog>([](SpreadPropertiesDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Информация о раскладе");
        // The dialog shows whole cards while the spread keeps half-card grid steps: the returned
        // counts are 2 x 13 - 1 = 25 and 2 x 8 - 1 = 15.
        EXPECT_EQ(d->findChild<QSpinBox *>("cxSpinEditCountX")->value(), 13);
        EXPECT_EQ(d->findChild<QSpinBox *>("cxSpinEditCountY")->value(), 8);
        EXPECT_FALSE(d->findChild<QCheckBox *>("cxCheckBoxSign")->isVisible());
        auto *memo = d->findChild<QPlainTextEdit *>("cxMemoRaskladDescription");
        memo->setFocus();
        Type(memo, QStringLiteral("  Первое  слово \n второе"));
        // cxButton3 formats the description before OK: spaces trimmed and collapsed, a tab before
        // each line, CRLF between lines.
        QTest::mouseClick(d->findChild<QPushButton *>("cxButton3"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>("ButtonOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.EditSpreadInfo(info));
    EXPECT_EQ(info.CountX, 25);
    EXPECT_EQ(info.CountY, 15);
    EXPECT_EQ(info.SpreadDescription, "\tПервое слово\r\n\tвторое");

    // A blank description formats to a single tab; cancel keeps the values.
    OnModal<SpreadPropertiesDialog>([](SpreadPropertiesDialog *d) {
        auto *memo = d->findChild<QPlainTextEdit *>("cxMemoRaskladDescription");
        memo->setPlainText(QStringLiteral("  "));
        QTest::mouseClick(d->findChild<QPushButton *>("cxButton3"), Qt::LeftButton);
        // A blank spread description formats to a single tab, while the position editor clears a
        // blank position text.
        EXPECT_EQ(memo->toPlainText(), "\t");
        QTest::mouseClick(d->findChild<QPushButton *>("ButtonCancel"), Qt::LeftButton);
    });
    // Cancel makes EditSpreadInfo return false and leaves info as the first edit left it.
    EXPECT_FALSE(dialog.EditSpreadInfo(info));
    EXPECT_EQ(info.SpreadDescription, "\tПервое слово\r\n\tвторое");
}

} // namespace
