/*
 * Two dialogs of the deck creator: one edits the default package and deck folders kept in
 * QSettings, the other asks for an export or import folder. CreatorSettings::Load reads the stored
 * folders, falls back to folders below the program folder, creates them and ends each with a
 * native separator. The settings dialog starts from Load and on OK checks and creates the folders
 * again, then saves before closing. Both dialogs build their rows and buttons with the same
 * helpers and set object names on their widgets.
 */
#include "CreatorSettingsDialog.h"

#include "DescriptionFile.h"
#include "ScreenFit.h"
#include "vtxUtils.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings group; Load and Save both enter it, so their keys must agree.
const char *const kGroup = "DeckCreator/setting";

QSettings Store()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

// Example on Windows: "C:/Decks" becomes "C:\Decks\"; a path already ending in the separator is
// returned unchanged, so applying it twice is harmless.
QString WithSeparator(const QString &folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

// A blank stored value means the fallback. The mkpath result is ignored here, so a caller that
// needs the folder must check that it exists, as accept does.
QString Existing(const QString &stored, const QString &fallback)
{
    const QString folder = vtx::IsBlank(stored) ? fallback : stored;
    QDir().mkpath(folder);
    return WithSeparator(folder);
}

// A field with a browse button that opens a folder dialog.
QWidget *FolderRow(QLineEdit *field, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *browse = new QToolButton(row);
    browse->setText(QStringLiteral("…"));
    browse->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    layout->addWidget(field, 1);
    layout->addWidget(browse);
    // The dialog opens at the field's current text; cancelling returns an empty string and leaves
    // the field unchanged.
    QObject::connect(browse, &QToolButton::clicked, row, [field, title, row] {
        const QString folder = QFileDialog::getExistingDirectory(row, title, field->text());
        if (!folder.isEmpty())
            field->setText(WithSeparator(folder));
    });
    return row;
}

QDialogButtonBox *OkCancel(QDialog *dialog)
{
    // Own captions with the accept and reject roles, so the box still emits accepted and rejected.
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)
        ->setObjectName("ButtonOk");
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName("ButtonCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

QString CreatorSettings::DefaultPackageFolder(const QString &programFolder)
{
    return vtx::ResolvePath(programFolder, QStringLiteral("Packcages"));
}

QString CreatorSettings::DefaultDeckFolder(const QString &programFolder)
{
    return vtx::ResolvePath(programFolder, QStringLiteral("CardsZip"));
}

CreatorSettings CreatorSettings::Load(const QString &programFolder)
{
    QSettings store = Store();
    store.beginGroup(QLatin1String(kGroup));
    CreatorSettings ini;
    // The key names must match those in Save.
    ini.PackageFolder = Existing(store.value(QStringLiteral("PaketDefaultDir")).toString(),
                                 DefaultPackageFolder(programFolder));
    ini.DeckFolder = Existing(store.value(QStringLiteral("DeckDefaultDir")).toString(),
                              DefaultDeckFolder(programFolder));
    return ini;
}

void CreatorSettings::Save() const
{
    QSettings store = Store();
    store.beginGroup(QLatin1String(kGroup));
    store.setValue(QStringLiteral("PaketDefaultDir"), PackageFolder);
    store.setValue(QStringLiteral("DeckDefaultDir"), DeckFolder);
}

CreatorSettingsDialog::CreatorSettingsDialog(const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_programFolder(programFolder)
    , m_ini(CreatorSettings::Load(programFolder))
    , m_package(new QLineEdit(m_ini.PackageFolder, this))
    , m_deck(new QLineEdit(m_ini.DeckFolder, this))
{
    setObjectName(QStringLiteral("FormIni"));
    setWindowTitle(QStringLiteral("Установки"));
    m_package->setObjectName(QStringLiteral("EditPackageFolder"));
    m_deck->setObjectName(QStringLiteral("EditDeckFolder"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Папка для сохранения пакета"),
                 FolderRow(m_package, QStringLiteral("Папка для сохранения пакета"), this));
    form->addRow(QStringLiteral("Папка для сохранения готовой колоды"),
                 FolderRow(m_deck, QStringLiteral("Папка для сохранения готовой колоды"), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    // Width fixed, height from the layout's hint, then reduced to fit the available screen.
    resize(640, sizeHint().height());
    vtx::FitToAvailableScreen(this);
}

// An empty field falls back to the default folder. If a folder still does not exist, an error is
// shown and the dialog stays open with nothing saved.
void CreatorSettingsDialog::accept()
{
    m_ini.PackageFolder = Existing(m_package->text().trimmed(),
                                   CreatorSettings::DefaultPackageFolder(m_programFolder));
    m_ini.DeckFolder =
        Existing(m_deck->text().trimmed(), CreatorSettings::DefaultDeckFolder(m_programFolder));
    for (const QString &folder : {m_ini.PackageFolder, m_ini.DeckFolder})
        if (!QFileInfo(folder).isDir()) {
            vtx::ShowError(QStringLiteral("Не удалось создать папку %1.\r\nУкажите другую папку.")
                               .arg(folder));
            return;
        }
    // Saved before closing, so the stored settings are written only for folders that exist.
    m_ini.Save();
    QDialog::accept();
}

ExportFolderDialog::ExportFolderDialog(QWidget *parent)
    : QDialog(parent)
    , m_folder(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FormExportDir"));
    setWindowTitle(QStringLiteral("Экспорт/Импорт"));
    m_folder->setObjectName(QStringLiteral("EditFolder"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Путь к папке"), this));
    layout->addWidget(FolderRow(m_folder, QStringLiteral("Выбор директории для экспорта"), this));
    layout->addWidget(OkCancel(this));
    resize(520, sizeHint().height());
    vtx::FitToAvailableScreen(this);
}

// Meant to be read after accept; for empty text it would return a lone separator.
QString ExportFolderDialog::Folder() const
{
    return WithSeparator(m_folder->text().trimmed());
}

void ExportFolderDialog::accept()
{
    // Tries to create a typed folder that does not exist; the dialog stays open when the text is
    // empty or creation failed.
    const QString folder = m_folder->text().trimmed();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        vtx::ShowError(QStringLiteral("Директория не выбрана или не существует"));
        return;
    }
    QDialog::accept();
}
