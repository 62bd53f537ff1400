/*
 * Edits one registered deck's name, reversed-cards flag and own background picture in a modal
 * form. Prepare reads the deck's row from the registry, fills the fields and remembers the row's
 * ID and folder name. "ОК" runs Store, which writes the name, the flag and the background text
 * back under that ID, and then accepts. EditDeckParams wraps Prepare and exec together, and gives
 * the folder name back only when the dialog is accepted, so Prepare must run before Store has a
 * valid ID.
 */
#include "DeckParametersDialog.h"

#include "DeckRegistry.h"
#include "DeckRemoval.h"
#include "ScreenFit.h"
#include "WindowGuard.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The default chooser is a file-open dialog for jpg, jpeg, bmp and png files that starts at the
// current text. It returns an empty string on cancel, and the browse button then keeps the old
// path.
std::function<QString(QWidget *, const QString &)> DeckParametersDialog::ChoosePicture =
    [](QWidget *parent, const QString &current) {
        return QFileDialog::getOpenFileName(parent, QString(), current,
                                            QStringLiteral("Рисунки (*.jpg *.jpeg *.bmp *.png)"));
    };

DeckParametersDialog::DeckParametersDialog(DeckRegistry &decks, QWidget *parent)
    : QDialog(parent)
    , m_decks(decks)
{
    setObjectName(QStringLiteral("FormEditDeck"));
    setWindowTitle(QStringLiteral("Изменение данных о колоде"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditDeckName"));
    m_name->setMaxLength(100);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("EditDirName"));
    // The folder is shown for reference only; Store writes the name, the flag and the background,
    // never the folder.
    m_folder->setReadOnly(true);
    m_turned = new QCheckBox(QStringLiteral("Использовать перевернутые арканы"), this);
    m_turned->setObjectName(QStringLiteral("CheckTurned"));
    m_background = new QLineEdit(this);
    m_background->setObjectName(QStringLiteral("EditBackground"));
    m_background->setToolTip(
        QStringLiteral("Укажите путь к файлу с картинкой для фонового рисунка или \r\nоставьте "
                       "это поле пустым и тогда будет использован \r\nосновной фон для этой "
                       "колоды. "));
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("ButtonBrowse"));
    m_browse->setText(QStringLiteral("…"));
    // An empty answer from the chooser leaves the background field unchanged.
    connect(m_browse, &QToolButton::clicked, this, [this] {
        const QString path = ChoosePicture(this, m_background->text());
        if (!path.isEmpty())
            m_background->setText(path);
    });

    auto *backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(m_background, 1);
    backgroundRow->addWidget(m_browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название колоды"), m_name);
    form->addRow(QStringLiteral("Папка с колодой"), m_folder);
    form->addRow(QString(), m_turned);
    form->addRow(QStringLiteral("Фоновый рисунок для этой колоды"), backgroundRow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Store runs before accept inside one lambda, so if Store throws, accept is not reached.
    connect(ok, &QPushButton::clicked, this, [this] {
        GuardedCommand([this] {
            Store();
            accept();
        });
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The width is fixed at 480 and the height comes from the layout, and the result is then
    // fitted to the available screen.
    resize(480, sizeHint().height());
    vtx::FitToAvailableScreen(this);
}

DeckParametersDialog::~DeckParametersDialog() = default;

bool DeckParametersDialog::Prepare(int id)
{
    const DeckRow row = m_decks.ReadDeckRow(id);
    // m_id is set before the check, so a failed Prepare leaves it at -1 rather than at the
    // previously prepared deck's ID.
    m_id = row.Id;
    if (row.Id == -1)
        return false;
    m_dirName = row.DirName;
    m_name->setText(row.DeckName);
    m_folder->setText(row.DirName);
    m_turned->setChecked(row.PossibleTurned);
    m_background->setText(row.BgPath);
    return true;
}

void DeckParametersDialog::Store()
{
    // The background is stored as typed, including an empty text; the field's tooltip treats empty
    // as using the deck's main background.
    m_decks.UpdateDeckParams(m_id, m_name->text(), m_turned->isChecked(), m_background->text());
}

bool DeckParametersDialog::EditDeckParams(int id, QString &dirName)
{
    if (!Prepare(id))
        return false;
    if (exec() != QDialog::Accepted)
        return false;
    // dirName comes from the row read in Prepare, not from the read-only field.
    dirName = m_dirName;
    return true;
}
