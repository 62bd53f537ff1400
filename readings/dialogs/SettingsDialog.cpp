/*
 * Builds the "Параметры" window and moves program settings between three places: the store read by
 * ProgramSettings::Read, the controls, and the in-memory record that CurrentSettings returns.
 * LoadSettings fills the controls from the store, then CopySettings copies the controls into the
 * record. SaveSettings hands what the controls show to WriteOptions. EditSettings keeps one dialog
 * in g_instance across calls: on acceptance it saves and copies, and on cancel it reloads the
 * store so the controls lose the rejected edits. The takeLast flag decides whether the record's
 * LastDeck and LastSpread are replaced by the stored ones or kept.
 */
#include "SettingsDialog.h"

#include "ScreenFit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dialog EditSettings reuses. QPointer turns null once the dialog is destroyed, for example
// together with its parent, so the next EditSettings builds a new one instead of following a
// dangling pointer.
QPointer<SettingsDialog> g_instance;

// Creates a check box under parent and gives it an object name, so findChild can locate it by
// name.
QCheckBox *NewCheckBox(const QString &text, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent, bool takeLast)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormINI"));
    setWindowTitle(QStringLiteral("Параметры"));

    auto *background = new QGroupBox(QStringLiteral("Фон"), this);
    m_bgImage = new QLineEdit(background);
    m_bgImage->setObjectName(QLatin1String("cxButtonEditBgImage"));
    auto *browse = new QToolButton(background);
    browse->setObjectName(QStringLiteral("cxButtonEditBgImageButton"));
    browse->setText(QStringLiteral("…"));
    connect(browse, &QToolButton::clicked, this, &SettingsDialog::ChooseBackground);
    auto *bgRow = new QHBoxLayout;
    bgRow->addWidget(m_bgImage, 1);
    bgRow->addWidget(browse);
    auto *bgLayout = new QVBoxLayout(background);
    bgLayout->addWidget(new QLabel(QStringLiteral("Фоновый рисунок"), background));
    bgLayout->addLayout(bgRow);

    auto *loading = new QGroupBox(QStringLiteral("Загрузка"), this);
    m_loadLastDeck = NewCheckBox(QStringLiteral("Загружать последнюю колоду"),
                                 "cxCheckBoxLoadLastDeck", loading);
    m_loadLastArranging = NewCheckBox(QStringLiteral("Загружать последний расклад"),
                                      "cxCheckBoxLoadLastArranging", loading);
    auto *loadLayout = new QVBoxLayout(loading);
    loadLayout->addWidget(m_loadLastDeck);
    loadLayout->addWidget(m_loadLastArranging);

    auto *reading = new QGroupBox(QStringLiteral("Расклад"), this);
    m_autoOpenCard =
        NewCheckBox(QStringLiteral("Открывать выбранную карту"), "cxCheckBoxAutoOpenCard", reading);
    m_openSpreadInfo = NewCheckBox(QStringLiteral("Открывать описание расклада"),
                                   "cxCheckBoxOpenRaskladInfo", reading);
    m_noAnimation = NewCheckBox(QStringLiteral("Без анимации"), "cxCheckBoxNoAnimation", reading);
    // Kept for its stored value; the chosen deck decides about reversed cards.
    m_turned =
        NewCheckBox(QStringLiteral("Использовать перевернутые карты"), "cxCheckBoxTurned", reading);
    m_turned->hide();
    auto *readingLayout = new QVBoxLayout(reading);
    readingLayout->addWidget(m_autoOpenCard);
    readingLayout->addWidget(m_openSpreadInfo);
    readingLayout->addWidget(m_noAnimation);

    auto *backups = new QGroupBox(QStringLiteral("Резервные копии"), this);
    m_backupAtExit =
        NewCheckBox(QStringLiteral("Делать копию журнала при выходе, если он изменился"),
                    "cxCheckBoxBackupAtExit", backups);
    m_backupWithDecks = NewCheckBox(QStringLiteral("Вместе со своими колодами и раскладами"),
                                    "cxCheckBoxBackupWithDecks", backups);
    m_backupKeep = new QSpinBox(backups);
    m_backupKeep->setObjectName(QStringLiteral("cxSpinBackupKeep"));
    // The spin box clamps to 1–1000. A stored BackupKeep of 0 shows as 1, Shown then reports 1,
    // and the next CopySettings puts 1 into the record.
    m_backupKeep->setRange(1, 1000);
    auto *keepLabel = new QLabel(QStringLiteral("Хранить последних копий:"), backups);
    keepLabel->setBuddy(m_backupKeep);
    auto *keepRow = new QHBoxLayout;
    keepRow->addWidget(keepLabel);
    keepRow->addWidget(m_backupKeep);
    keepRow->addStretch(1);
    auto *backupLayout = new QVBoxLayout(backups);
    backupLayout->addWidget(m_backupAtExit);
    backupLayout->addWidget(m_backupWithDecks);
    backupLayout->addLayout(keepRow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(background);
    layout->addWidget(loading);
    layout->addWidget(reading);
    layout->addWidget(backups);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    vtx::FitToAvailableScreen(this);

    // Runs only after every control exists, because LoadSettings writes into all of them and
    // CopySettings reads them back.
    LoadSettings(takeLast);
}

// The order is controls first, then the record: CopySettings builds its values from the controls,
// so it must follow the setters. The stored deck and spread go into members, not controls, and
// reach Shown from there.
void SettingsDialog::LoadSettings(bool takeLast)
{
    const ProgramSettings stored = ProgramSettings::Read();
    m_bgImage->setText(stored.BackgroundPicture);
    m_loadLastDeck->setChecked(stored.LoadLastDeck);
    m_loadLastArranging->setChecked(stored.LoadLastSpread);
    m_turned->setChecked(stored.UseReversedSetting);
    m_autoOpenCard->setChecked(stored.OpenDrawnCards);
    m_openSpreadInfo->setChecked(stored.ShowSpreadInfo);
    m_noAnimation->setChecked(stored.NoAnimation);
    m_backupAtExit->setChecked(stored.BackupAtExit);
    m_backupWithDecks->setChecked(stored.BackupWithDecks);
    m_backupKeep->setValue(stored.BackupKeep);
    m_lastDeck = stored.LastDeck;
    m_lastArranging = stored.LastSpread;
    CopySettings(takeLast);
}

ProgramSettings SettingsDialog::Shown() const
{
    ProgramSettings shown;
    shown.BackgroundPicture = m_bgImage->text();
    shown.LoadLastDeck = m_loadLastDeck->isChecked();
    shown.LoadLastSpread = m_loadLastArranging->isChecked();
    shown.OpenDrawnCards = m_autoOpenCard->isChecked();
    shown.UseReversedSetting = m_turned->isChecked();
    shown.ShowSpreadInfo = m_openSpreadInfo->isChecked();
    shown.NoAnimation = m_noAnimation->isChecked();
    shown.BackupAtExit = m_backupAtExit->isChecked();
    shown.BackupWithDecks = m_backupWithDecks->isChecked();
    shown.BackupKeep = m_backupKeep->value();
    shown.LastDeck = m_lastDeck;
    shown.LastSpread = m_lastArranging;
    return shown;
}

void SettingsDialog::CopySettings(bool takeLast)
{
    // A reference to the program's shared record; the assignment below replaces it whole.
    ProgramSettings &ini = CurrentSettings();
    ProgramSettings shown = Shown();
    // Without takeLast the record keeps its own LastDeck and LastSpread, such as a deck loaded
    // during this run, while every other field takes the control's value.
    if (!takeLast) {
        shown.LastDeck = ini.LastDeck;
        shown.LastSpread = ini.LastSpread;
    }
    ini = shown;
}

void SettingsDialog::SaveSettings()
{
    // The values given to WriteOptions carry the deck and spread read at the last LoadSettings,
    // not those of the record.
    Shown().WriteOptions();
}

SettingsDialog *SettingsDialog::Instance()
{
    return g_instance.data();
}

bool SettingsDialog::EditSettings(QWidget *parent)
{
    // Built with takeLast false, so creating the dialog mid-run does not overwrite the deck and
    // spread already in the record.
    if (!g_instance)
        g_instance = new SettingsDialog(parent, false);
    SettingsDialog &dialog = *g_instance;
    // Runner, when set, replaces the modal exec and must return a QDialog result code.
    const int result = Runner ? Runner(dialog) : dialog.exec();
    // The record keeps the deck and spread of this run: the store holds those of the last
    // exit until the next one.
    if (result == QDialog::Accepted) {
        dialog.SaveSettings();
        dialog.CopySettings(false);
        return true;
    }
    // Cancel or close: the controls go back to the stored values, so the next showing drops the
    // rejected edits. The record is rebuilt from them and again keeps its deck and spread.
    dialog.LoadSettings(false);
    return false;
}

void SettingsDialog::ChooseBackground()
{
    QString file;
    // PictureOpener, when set, replaces the file dialog; both start from the current text.
    if (PictureOpener)
        file = PictureOpener(this, m_bgImage->text());
    else
        file =
            QFileDialog::getOpenFileName(this, QStringLiteral("Фоновый рисунок"), m_bgImage->text(),
                                         QStringLiteral("Рисунки (*.jpg *.jpeg *.png *.bmp)"));
    // An empty result, as from a cancelled file dialog, leaves the picture path as it was.
    if (!file.isEmpty())
        m_bgImage->setText(file);
}
