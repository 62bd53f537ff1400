/*
 * Edits a SpreadProperties value in a modal dialog. EditSpreadInfo calls Fill to copy the values
 * into the fields, runs the dialog, and on OK calls ReadBack to copy the fields back. The grid
 * size is entered in whole cards but kept in half-card units, and Fill and ReadBack convert it
 * each way. The owner calls SetGridEditable and SetSignEditable before EditSpreadInfo to lock
 * fields for an existing spread. The Format button rewrites the description in place without
 * closing the dialog.
 */
#include "SpreadPropertiesDialog.h"

#include "EditorUi.h"
#include "FormatText.h"
#include "ScreenFit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vxeditor {

namespace {

QSpinBox *NewSpin(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    return spin;
}

QCheckBox *NewCheck(QWidget *parent, const char *name, const QString &text)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(QLatin1String(name));
    return check;
}

} // namespace

SpreadPropertiesDialog::SpreadPropertiesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRaskladInfo"));
    setWindowTitle(QStringLiteral("Информация о раскладе"));

    cxTextEditAutor = new QLineEdit(this);
    cxTextEditAutor->setObjectName(QStringLiteral("cxTextEditAutor"));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("cxTextEditRaskladName"));
    m_descriptionEdit = new QPlainTextEdit(this);
    m_descriptionEdit->setObjectName(QStringLiteral("cxMemoRaskladDescription"));
    // Tab types a tab into the description instead of moving the focus.
    m_descriptionEdit->setTabChangesFocus(false);
    m_descriptionEdit->setMinimumSize(460, 220);

    cxCheckBoxMajor =
        NewCheck(this, "cxCheckBoxMajor", QStringLiteral("Использовать старшие арканы"));
    cxCheckBoxMinor =
        NewCheck(this, "cxCheckBoxMinor", QStringLiteral("Использовать младшие арканы"));
    cxCheckBoxTurned =
        NewCheck(this, "cxCheckBoxTurned", QStringLiteral("Использовать перевёрнутые карты"));
    cxCheckBoxSign = NewCheck(this, "cxCheckBoxSign", QStringLiteral("Использовать сигнификатор"));
    // The signifier box stays hidden, yet Fill and ReadBack still pass info.Sign through it, so
    // the flag keeps its value across the dialog.
    cxCheckBoxSign->setVisible(false);
    cxCheckBoxArranging_cards_only =
        NewCheck(this, "cxCheckBoxArranging_cards_only",
                 QStringLiteral("Положение и количество карт, только как в описании"));

    // The ranges bound whole cards: 20 across and 15 down give half-card grids of at most 39 and
    // 29 after ReadBack.
    cxSpinEditPGC = NewSpin(this, "cxSpinEditPGC", 1, 78);
    cxSpinEditCountX = NewSpin(this, "cxSpinEditCountX", 1, 20);
    cxSpinEditCountY = NewSpin(this, "cxSpinEditCountY", 1, 15);
    labelToSiteName = new QLabel(QStringLiteral("Имя для экспорта"), this);
    cxTextEditToSiteName = new QLineEdit(this);
    cxTextEditToSiteName->setObjectName(QStringLiteral("cxTextEditToSiteName"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Автор"), cxTextEditAutor);
    fields->addRow(QStringLiteral("Название"), m_nameEdit);
    fields->addRow(labelToSiteName, cxTextEditToSiteName);
    fields->addRow(new QLabel(QStringLiteral("Описание"), this));
    fields->addRow(m_descriptionEdit);

    auto *flags = new QVBoxLayout;
    for (QCheckBox *check : {cxCheckBoxMajor, cxCheckBoxMinor, cxCheckBoxTurned, cxCheckBoxSign,
                             cxCheckBoxArranging_cards_only})
        flags->addWidget(check);
    auto *numbers = new QFormLayout;
    numbers->addRow(QStringLiteral("Количество групп для печати"), cxSpinEditPGC);
    numbers->addRow(QStringLiteral("Количество карт по горизонтали"), cxSpinEditCountX);
    numbers->addRow(QStringLiteral("Количество карт по вертикали"), cxSpinEditCountY);

    auto *buttons = new QHBoxLayout;
    m_formatButton = new QPushButton(QStringLiteral("Форматировать"), this);
    m_formatButton->setObjectName(QStringLiteral("cxButton3"));
    // Only OK is the default button, so Enter accepts the dialog rather than formatting the text
    // or cancelling.
    m_formatButton->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_formatButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(flags);
    layout->addLayout(numbers);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_formatButton, &QPushButton::clicked, this, [this] { FormatExecute(); });
    vtx::FitToAvailableScreen(this);
}

void SpreadPropertiesDialog::SetGridEditable(bool editable)
{
    cxSpinEditCountX->setEnabled(editable);
    cxSpinEditCountY->setEnabled(editable);
}

void SpreadPropertiesDialog::SetSignEditable(bool editable)
{
    cxCheckBoxSign->setEnabled(editable);
}

void SpreadPropertiesDialog::Fill(const SpreadProperties &info, int maxLength)
{
    // maxLength limits what can be typed into author and name, and QLineEdit cuts longer text
    // given to setText at that limit.
    cxTextEditAutor->setMaxLength(maxLength);
    m_nameEdit->setMaxLength(maxLength);
    cxTextEditAutor->setText(info.Author);
    m_nameEdit->setText(info.SpreadName);
    cxTextEditToSiteName->setText(info.ToSiteName);
    m_descriptionEdit->setPlainText(ToMemoText(info.SpreadDescription));
    cxCheckBoxMajor->setChecked(info.Major);
    cxCheckBoxMinor->setChecked(info.Minor);
    cxCheckBoxTurned->setChecked(info.Turned);
    cxCheckBoxSign->setChecked(info.Sign);
    cxCheckBoxArranging_cards_only->setChecked(info.ArrangingCardsOnly);
    cxSpinEditPGC->setValue(info.PGCount);
    // The grid counts half cards; the fields count whole cards side by side.
    cxSpinEditCountX->setValue(info.CountX / 2 + 1);
    // A grid of 25 half cells gives 25 / 2 + 1 = 13 cards, and ReadBack turns 13 back into 25. The
    // even default 24 also gives 13 and so comes back as 25. Larger values are clamped by the spin
    // box, so 45 shows as 20.
    cxSpinEditCountY->setValue(info.CountY / 2 + 1);
    // The export name row is always hidden, but its value is still filled here and read back in
    // ReadBack.
    labelToSiteName->setVisible(false);
    cxTextEditToSiteName->setVisible(false);
}

void SpreadPropertiesDialog::ReadBack(SpreadProperties &info) const
{
    info.Author = cxTextEditAutor->text();
    info.SpreadName = m_nameEdit->text();
    // The export name is cut to 255 characters. Author and name are already bounded by the
    // maxLength set in Fill.
    info.ToSiteName = cxTextEditToSiteName->text().left(255);
    info.SpreadDescription = FromMemoText(m_descriptionEdit->toPlainText());
    info.Major = cxCheckBoxMajor->isChecked();
    info.Minor = cxCheckBoxMinor->isChecked();
    info.Turned = cxCheckBoxTurned->isChecked();
    info.Sign = cxCheckBoxSign->isChecked();
    info.ArrangingCardsOnly = cxCheckBoxArranging_cards_only->isChecked();
    info.PGCount = cxSpinEditPGC->value();
    // n whole cards become 2n - 1 half cells: 13 gives 25, and 1 gives 1.
    info.CountX = cxSpinEditCountX->value() * 2 - 1;
    info.CountY = cxSpinEditCountY->value() * 2 - 1;
}

bool SpreadPropertiesDialog::EditSpreadInfo(SpreadProperties &info, int maxLength)
{
    Fill(info, maxLength);
    cxTextEditAutor->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // On cancel this is skipped, so info is left as the caller passed it.
    ReadBack(info);
    return true;
}

void SpreadPropertiesDialog::FormatExecute()
{
    // The text leaves memo form before FormatText and returns to it afterwards, as Fill and
    // ReadBack do, using the SpreadInfo variant for spread descriptions.
    const QString text = FromMemoText(m_descriptionEdit->toPlainText());
    m_descriptionEdit->setPlainText(
        ToMemoText(vtx::FormatText(text, vtx::FormatTextVariant::SpreadInfo)));
}

} // namespace vxeditor
