/*
 * Lets the user edit a deck's four basic settings and turns them into a deck file header.
 * DeckBasicsFields owns four editors: arcana count, blank count, unique name and the
 * Strength/Justice order. FromHeader copies a header into the editors, and ToHeader copies them
 * back over a given header. PresetsDialog puts one DeckBasicsFields in a tab and sets the defaults
 * for a new project. PresetsHeader builds a fresh presets header from the fields, and accept keeps
 * the dialog open while the name cannot become a file name.
 */
#include "PresetsDialog.h"

#include "DeckBuild.h"
#include "DescriptionFile.h"
#include "ScreenFit.h"
#include "vtxUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace vtx;

DeckBasicsFields::DeckBasicsFields(QWidget *parent)
    : QWidget(parent)
    , m_arcana(new QComboBox(this))
    , m_blanks(new QComboBox(this))
    , m_name(new QLineEdit(this))
    , m_strength(new QCheckBox(
          QStringLiteral("Арканы VIII (Сила) и XI (Справедливость) по Оринцу."), this))
{
    m_arcana->setObjectName(QStringLiteral("ComboArcanaCount"));
    m_blanks->setObjectName(QStringLiteral("ComboBlankCount"));
    m_name->setObjectName(QStringLiteral("EditUniqueName"));
    m_strength->setObjectName(QStringLiteral("CheckStrengthIsEight"));
    // The choices are numeric text because ToHeader and PresetsHeader parse currentText with
    // toInt, so every item must stay a plain number.
    m_arcana->addItems({QStringLiteral("22"), QStringLiteral("78"), QStringLiteral("79")});
    m_blanks->addItems(
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // The same 255 limit that UniqueName applies with left(255), so text pasted beyond it never
    // reaches the header.
    m_name->setMaxLength(255);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Количество Арканов в колоде"), m_arcana);
    form->addRow(QStringLiteral("Количество пустых карт (бланки)"), m_blanks);
    form->addRow(new QLabel(
        QStringLiteral("Уникальное имя файла для выгрузки колоды (например: OrinetsTarot)"), this));
    form->addRow(m_name);
    form->addRow(m_strength);
}

void DeckBasicsFields::FromHeader(const DeckFileHeader &header)
{
    const int arcana = header.ArcanaCount();
    // Any count between choices falls to the nearest one: 22 or less picks "22", 79 or more picks
    // "79", and anything in between, such as 40, picks "78".
    m_arcana->setCurrentIndex(arcana <= 22 ? 0 : arcana >= 79 ? 2 : 1);
    // The blank items are "0" to "3" in order, so the clamped count is also the item index: 5
    // shows as 3 and -1 as 0.
    m_blanks->setCurrentIndex(std::clamp(header.BlankCount(), 0, 3));
    m_name->setText(header.FileName());
    m_strength->setChecked(header.StrengthIsEight());
}

QString DeckBasicsFields::UniqueName() const
{
    // Blanks are trimmed before the 255-character cut, so leading spaces never use up the length.
    return TrimBlanks(m_name->text()).left(255);
}

// header is taken by value, so fields the editors do not cover keep the values the caller passed
// in.
DeckFileHeader DeckBasicsFields::ToHeader(DeckFileHeader header) const
{
    const int arcana = m_arcana->currentText().toInt();
    const int blanks = m_blanks->currentText().toInt();
    header.SetArcanaCount(arcana);
    header.SetBlankCount(blanks);
    header.SetFileName(UniqueName());
    header.SetStrengthIsEight(m_strength->isChecked());
    // Derived values follow the chosen counts: 78 arcana with 2 blanks gives 80, and only 79
    // arcana sets Has79.
    header.SetArcanaPlusBlanks(arcana + blanks);
    header.SetHas79(arcana == 79);
    return header;
}

PresetsDialog::PresetsDialog(QWidget *parent)
    : QDialog(parent)
    , m_fields(new DeckBasicsFields)
{
    setObjectName(QStringLiteral("FormDeckInfo"));
    setWindowTitle(QStringLiteral("Предварительные установки"));
    // On these non-editable combo boxes, setCurrentText selects the item with that text, so the
    // defaults must match existing items exactly.
    m_fields->ArcanaCount()->setCurrentText(QStringLiteral("78"));
    m_fields->BlankCount()->setCurrentText(QStringLiteral("2"));
    m_fields->StrengthIsEight()->setChecked(true);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(m_fields, QStringLiteral("Таро"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)
        ->setObjectName("ButtonOk");
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName("ButtonCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    m_fields->UniqueNameField()->setFocus();
    vtx::FitToAvailableScreen(this);
}

DeckFileHeader PresetsDialog::PresetsHeader() const
{
    // Built from the editors through DeckFileHeader::Presets instead of ToHeader; the last true is
    // the argument that DeckFile in the seed writer passes as package.
    return DeckFileHeader::Presets(m_fields->UniqueName(),
                                   m_fields->ArcanaCount()->currentText().toInt(),
                                   m_fields->BlankCount()->currentText().toInt(),
                                   m_fields->StrengthIsEight()->isChecked(), true);
}

void PresetsDialog::accept()
{
    // An empty name may wait until the package is saved; a name that can never become a
    // file name is refused here, where it was typed.
    const QString problem = UniqueNameProblem(m_fields->UniqueName());
    // A non-empty text from UniqueNameProblem means the name is refused; the message is shown and
    // the dialog stays open.
    if (!problem.isEmpty()) {
        ShowError(problem);
        // Focus goes back to the name field so the user can correct it at once; returning here
        // skips QDialog::accept, so the dialog gives no Accepted result.
        m_fields->UniqueNameField()->setFocus();
        return;
    }
    QDialog::accept();
}
