/*
 * Holds the run's settings record and the dialog that edits it. The record is a function-local
 * static reached through WorkINI. The dialog reads the store into its controls (LoadSettings) and
 * copies the controls into the record (CopySettings); on acceptance it writes the controls back to
 * the store (SaveSettings). EditSettings builds one dialog on first use, keeps it in a guarded
 * pointer, and on cancel reloads the controls from the store. Flags are stored as the texts True
 * and False through BoolText and TextBool.
 */
#include "UnitINI.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The keys are the texts under which values are already stored; renaming one loses the value kept
// under the old text.
const char *const kBgImage = "cxButtonEditBgImage_Text";
const char *const kLoadLastDeck = "cxCheckBoxLoadLastDeck_Checked";
const char *const kLoadLastArranging = "cxCheckBoxLoadLastArranging_Checked";
const char *const kTurned = "cxCheckBoxTurned_Checked";
const char *const kAutoOpenCard = "cxCheckBoxAutoOpenCard_Checked";
const char *const kOpenRaskladInfo = "cxCheckBoxOpenRaskladInfo_Checked";
const char *const kLastDeck = "LastDeck";
const char *const kLastArranging = "LastArranging";

// QPointer turns null when the dialog is destroyed with its parent, and EditSettings then builds a
// new one.
QPointer<TFormINI> g_instance;

QCheckBox *NewCheckBox(const QString &text, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

TWorkINI &WorkINI()
{
    // Created on the first call; C++ makes that initialisation run once even with several threads.
    static TWorkINI ini;
    return ini;
}

namespace vtxini {

std::unique_ptr<QSettings> OpenParams()
{
    // Each call opens its own store object, which writes any pending changes when the unique_ptr
    // destroys it.
    auto settings =
        std::make_unique<QSettings>(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
    settings->beginGroup(QStringLiteral("Params"));
    return settings;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextBool(const QString &text, bool defaultValue)
{
    // A null text means the key is missing and gives the default; an empty but present text gives
    // false.
    if (text.isNull())
        return defaultValue;
    // Example: " true " trims to "true" and gives true; "1" or "Yes" gives false.
    return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void SaveLastDeckAndSpread(const TWorkINI &ini)
{
    auto settings = OpenParams();
    settings->setValue(QLatin1String(kLastDeck), ini.LastDeck);
    settings->setValue(QLatin1String(kLastArranging), ini.LastSpread);
    // sync writes at once rather than when the store object goes away.
    settings->sync();
}

} // namespace vtxini

TFormINI::TFormINI(QWidget *parent, bool takeLast)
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
    connect(browse, &QToolButton::clicked, this, &TFormINI::ChooseBackground);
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
    m_openRaskladInfo = NewCheckBox(QStringLiteral("Открывать описание расклада"),
                                    "cxCheckBoxOpenRaskladInfo", reading);
    // Kept for its stored value; the chosen deck decides about reversed cards.
    m_turned =
        NewCheckBox(QStringLiteral("Использовать перевернутые карты"), "cxCheckBoxTurned", reading);
    // It is not placed in readingLayout. As a child of the group box it still exists, and
    // LoadSettings and SaveSettings still carry its value.
    m_turned->hide();
    auto *readingLayout = new QVBoxLayout(reading);
    readingLayout->addWidget(m_autoOpenCard);
    readingLayout->addWidget(m_openRaskladInfo);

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
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // Constructing the dialog also fills the record, through LoadSettings and CopySettings.
    LoadSettings(takeLast);
}

void TFormINI::LoadSettings(bool takeLast)
{
    auto settings = vtxini::OpenParams();
    auto text = [&](const char *name) { return settings->value(QLatin1String(name)).toString(); };
    // A missing key passes a null text, so TextBool returns def; a key present with any text other
    // than True gives false.
    auto flag = [&](const char *name, bool def) {
        const QVariant value = settings->value(QLatin1String(name));
        return vtxini::TextBool(value.isValid() ? value.toString() : QString(), def);
    };
    m_bgImage->setText(text(kBgImage));
    m_loadLastDeck->setChecked(flag(kLoadLastDeck, true));
    m_loadLastArranging->setChecked(flag(kLoadLastArranging, true));
    m_turned->setChecked(flag(kTurned, true));
    m_autoOpenCard->setChecked(flag(kAutoOpenCard, true));
    m_openRaskladInfo->setChecked(flag(kOpenRaskladInfo, false));
    // Held in members: they reach the record only when takeLast is set.
    m_lastDeck = text(kLastDeck);
    m_lastArranging = text(kLastArranging);
    CopySettings(takeLast);
}

void TFormINI::CopySettings(bool takeLast)
{
    TWorkINI &ini = WorkINI();
    ini.BackgroundPicture = m_bgImage->text();
    ini.LoadLastDeck = m_loadLastDeck->isChecked();
    ini.LoadLastSpread = m_loadLastArranging->isChecked();
    ini.OpenDrawnCards = m_autoOpenCard->isChecked();
    ini.UseReversedSetting = m_turned->isChecked();
    ini.ShowSpreadInfo = m_openRaskladInfo->isChecked();
    // With takeLast false, the record keeps the deck and spread set during the run.
    if (takeLast) {
        ini.LastDeck = m_lastDeck;
        ini.LastSpread = m_lastArranging;
    }
}

void TFormINI::SaveSettings()
{
    // LastDeck and LastArranging are not written here; SaveLastDeckAndSpread writes them.
    auto settings = vtxini::OpenParams();
    settings->setValue(QLatin1String(kBgImage), m_bgImage->text());
    settings->setValue(QLatin1String(kLoadLastDeck), vtxini::BoolText(m_loadLastDeck->isChecked()));
    settings->setValue(QLatin1String(kLoadLastArranging),
                       vtxini::BoolText(m_loadLastArranging->isChecked()));
    settings->setValue(QLatin1String(kTurned), vtxini::BoolText(m_turned->isChecked()));
    settings->setValue(QLatin1String(kAutoOpenCard), vtxini::BoolText(m_autoOpenCard->isChecked()));
    settings->setValue(QLatin1String(kOpenRaskladInfo),
                       vtxini::BoolText(m_openRaskladInfo->isChecked()));
    settings->sync();
}

TFormINI *TFormINI::Instance()
{
    return g_instance.data();
}

bool TFormINI::EditSettings(QWidget *parent)
{
    // The parent of the first call is kept; later parents are ignored while the dialog lives.
    if (!g_instance)
        g_instance = new TFormINI(parent, false);
    TFormINI &dialog = *g_instance;
    // When set, Runner replaces the modal exec.
    const int result = Runner ? Runner(dialog) : dialog.exec();
    // The record keeps the deck and spread of this run: the store holds those of the last
    // exit until the next one.
    if (result == QDialog::Accepted) {
        dialog.SaveSettings();
        // Carries the accepted controls into the record without touching LastDeck or LastSpread.
        dialog.CopySettings(false);
        return true;
    }
    // Cancelled: reloading from the store undoes edits left in the kept controls and copies the
    // stored values back into the record.
    dialog.LoadSettings(false);
    return false;
}

void TFormINI::ChooseBackground()
{
    QString file;
    // When set, PictureOpener replaces the file dialog.
    if (PictureOpener)
        file = PictureOpener(this, m_bgImage->text());
    else
        file =
            QFileDialog::getOpenFileName(this, QStringLiteral("Фоновый рисунок"), m_bgImage->text(),
                                         QStringLiteral("Рисунки (*.jpg *.jpeg *.png *.bmp)"));
    // An empty result, as from a cancelled file dialog, keeps the current path.
    if (!file.isEmpty())
        m_bgImage->setText(file);
}
