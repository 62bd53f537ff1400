// DeckCreatorWindow: the commands of the menus.
#include "DeckCreatorWindow.h"

#include "DataFolderLock.h"
#include "DeckBuild.h"
#include "DescriptionFile.h"
#include "PresetsDialog.h"
#include "vtxUtils.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace vtx;

namespace {

// Shared by AskToSave and closeEvent, so both ways of leaving a project ask the same question.
const char *const kAskSave =
    "Возможно, изменения в редактируемом пакете не были сохранены.\r\nСохранить сейчас?";

// Shown as HTML in a QTextBrowser by ShowHelp; the raw string lets quotes and tags stand without
// escapes.
const char *const kHelpText = R"(<h2>VX DeckCreator</h2>
<p>Программа собирает колоду для Vaticinatorix из изображений и текстов и сохраняет её
как пакет (<b>.vxo</b>), который можно дополнять, а затем как готовую колоду.</p>
<h3>От изображений к колоде</h3>
<ol>
<li><b>Файл → Новый пакет</b>: число арканов (22, 78 или 79), число пустых карт, уникальное
имя файла (латиница или кириллица, без «/», «\», «:» и подобных знаков) и порядок VIII и XI.</li>
<li><b>Изображения</b>: для каждой карты, рубашки, обложек и фона кнопка «…» выбирает файл
JPEG (изображения выше 800 точек уменьшаются), кнопка удаления убирает его. Папку со
всеми изображениями сразу загружает <b>Совместимость → Загрузить пакет из изображений
предыдущего формата</b>: файлы должны называться Major00.jpg … Major21.jpg,
Wands01.jpg … Coins14.jpg, BackL.jpg, ETC1.jpg, ETC2.jpg, Table.jpg, Blank1.jpg … Blank4.jpg.</li>
<li><b>Описания карт</b>: названия и тексты карт; <b>Загрузка описаний из предыдущего
формата</b> берёт их из файла Info.dat. «Форматировать текст» выравнивает абзацы.</li>
<li><b>Описание оракула</b>, <b>Реклама</b>, <b>Настройки для описания</b>: описание колоды,
название, авторские права, какие тексты поставляются, названия мастей.</li>
<li><b>Файл → Сохранить пакет</b> записывает пакет в папку пакетов (Свойства → Установки).</li>
<li><b>Файл → Создать колоду</b> проверяет проект и записывает в папку готовых колод папку
колоды с файлом <b>.vxk</b> и рядом ZIP-архив этой папки. В Vaticinatorix этот архив
подключается командой «Подключить колоду».</li>
</ol>)";

} // namespace

// The result tells the caller whether it may go on and replace or drop the project. An unchanged
// project passes without a question. On "Yes", SavePackage(true) clears the changed mark only when
// the save succeeds. So a save that is refused returns false here and the caller stops. That
// covers an opened deck file, a missing or bad name, or a failed write.
bool DeckCreatorWindow::AskToSave()
{
    if (!m_project->PossiblyChanged())
        return true;
    switch (AskYesNoCancel(QStringLiteral("Сохранение"), QString::fromUtf8(kAskSave))) {
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        SavePackage(true);
        return !m_project->PossiblyChanged();
    case Answer::No:
        return true;
    }
    // Reached only by an answer outside the three handled; it counts as a cancel.
    return false;
}

// Common tail after the project's content was replaced. It marks the project changed, so
// discarding it later asks first. It passes writeBack false because the controls of the page being
// left still hold the old project.
void DeckCreatorWindow::SetProjectReplaced()
{
    m_project->SetHasProject(true);
    m_project->SetPossiblyChanged(true);
    EnableProject(true);
    // Zeroed so that a later PostRowEdit does not copy the old project's card editors into a row
    // of the new one.
    m_textRowId = 0;
    ShowPage(PagePictures, false);
    // When -1 matches no row ID, each grid selects its last row.
    FillGrids(-1);
    m_status[0]->setText(m_project->Container().FileHeader().FileName());
}

// Writes the shown page back first, so the save offered by AskToSave includes its edits.
void DeckCreatorWindow::NewPackage()
{
    WriteBackPage();
    if (!AskToSave())
        return;
    m_project->SetHasProject(true);
    m_project->SetPossiblyChanged(true);
    EnableProject(true);
    PresetsDialog dialog(this);
    if (!m_openers.AskPresets(dialog))
        return;
    // The new container is built from the header chosen in the presets dialog, then the pages and
    // grids are refilled for it.
    m_project->StartNew(dialog.PresetsHeader());
    SetProjectReplaced();
}

void DeckCreatorWindow::LoadPackageCommand()
{
    WriteBackPage();
    if (!AskToSave())
        return;
    // The filter lists package files first and finished deck files second; a cancelled dialog
    // gives an empty path and nothing happens.
    const QString path = m_openers.OpenFile(
        this, QStringLiteral("Загрузить пакет"), m_ini.PackageFolder,
        QStringLiteral("Файлы пакетов с колодами (*.vxo *.VXO);;Файлы с колодами (*.vxk *.VXK)"));
    if (!path.isEmpty())
        LoadPackage(path);
}

// On failure the window is not refreshed, so the grids and pages keep showing the previous
// project.
bool DeckCreatorWindow::LoadPackage(const QString &path)
{
    if (!m_project->LoadPackage(path))
        return false;
    SetProjectReplaced();
    return true;
}

// Checks both names and reports each problem instead of stopping at the first. Each failure shows
// its page, focuses the field and shows the message. When both fail, the deck-texts page stays
// shown because it is checked second.
bool DeckCreatorWindow::ValidateProjectNames()
{
    bool valid = true;
    // Trimmed so a name made only of blanks counts as empty and gets the "no unique name" message
    // rather than UniqueNameProblem's.
    const QString name = TrimBlanks(m_project->Container().FileHeader().FileName());
    const QString problem =
        name.isEmpty() ? QString::fromUtf8(kMsgNoUniqueName) : UniqueNameProblem(name);
    if (!problem.isEmpty()) {
        ShowPage(PageBasics);
        m_basics->UniqueNameField()->setFocus();
        ShowError(problem);
        valid = false;
    }
    // Reads the container, not the field; callers show the pictures page first so a shown
    // deck-texts page has been written back.
    if (IsBlank(m_project->Container().ReadText(kBlockDeckName))) {
        ShowPage(PageDeckTexts);
        m_deckName->setFocus();
        ShowError(QString::fromUtf8(kMsgNoDeckName));
        valid = false;
    }
    return valid;
}

// A project opened from a deck file (.vxk) cannot be written as a package.
bool DeckCreatorWindow::SavePackage(bool fromQuestion)
{
    if (!m_project->Container().FileHeader().IsPackage()) {
        ShowInformation(QStringLiteral("Открытый файл с колодой нельзя сохранить как пакет.\r\n"
                                       "Воспользуйтесь пунктом \"Создать колоду\"."),
                        QString::fromUtf8(kCaptionError));
        return false;
    }
    // Leaving the shown page writes its controls into the project before the check and the write.
    ShowPage(PagePictures);
    if (!ValidateProjectNames())
        return false;
    // Settings are reloaded from disk, so the package folder follows the current settings file. A
    // plain save without fromQuestion keeps the changed mark even after a successful write.
    m_ini = CreatorSettings::Load(m_programFolder);
    if (!m_project->WritePackage(m_ini.PackageFolder))
        return false;
    m_status[0]->setText(
        QStringLiteral("Пакет сохранён: %1")
            .arg(QDir::toNativeSeparators(m_project->PackagePath(m_ini.PackageFolder))));
    if (fromQuestion)
        m_project->SetPossiblyChanged(false);
    return true;
}

// The steps run in order: write back and check names, store texts, then stop on blocking problems.
// After that come questions about partly filled texts and an existing deck. Last the data folder
// is locked and the deck is written. Any "No" or failure returns before files are touched.
void DeckCreatorWindow::CreateDeck()
{
    ShowPage(PagePictures);
    if (!ValidateProjectNames())
        return;
    m_project->StoreProjectTexts(true);
    const DeckContainer &deck = m_project->Container();
    // An empty string means nothing blocks the build.
    const QString problems = BuildProblems(deck);
    if (!problems.isEmpty()) {
        ShowError(QStringLiteral("Колода не создана.\r\n\r\n") + problems);
        return;
    }
    // Only a "Yes" goes on; the question is skipped when every enabled text kind is filled on all
    // cards.
    if (const QStringList partial = PartlyFilledTextKinds(deck);
        !partial.isEmpty() &&
        AskYesNo(QStringLiteral("Создание колоды"),
                 QStringLiteral("Некоторые тексты заполнены не у всех карт:\r\n    %1\r\n"
                                "Для карт без такого текста Vaticinatorix не покажет и общего "
                                "значения карты: этот вид текста колода берёт на себя целиком.\r\n"
                                "Заполните тексты на странице «Описания карт» или снимите отметку "
                                "вида на странице «Настройки для описания».\r\n\r\n"
                                "Создать колоду всё равно?")
                     .arg(partial.join(QStringLiteral("\r\n    ")))) != Answer::Yes)
        return;
    m_ini = CreatorSettings::Load(m_programFolder);
    const QString name = TrimBlanks(deck.FileHeader().FileName());
    // Non-empty when a deck of this name already exists; its paths are listed in the question
    // below.
    const QStringList replaced = ReplacedByBuild(m_ini.DeckFolder, name, m_programFolder);
    if (!replaced.isEmpty() &&
        AskYesNo(QStringLiteral("Создание колоды"),
                 QStringLiteral("Колода с именем «%1» уже есть:\r\n    %2\r\nЗаменить её новой?\r\n"
                                "Чтобы сохранить прежнюю, ответьте «Нет» и задайте другое "
                                "уникальное имя на странице «Основные настройки».")
                     .arg(name, replaced.join(QStringLiteral("\r\n    ")))) != Answer::Yes)
        return;
    m_progress->setValue(0);
    // A deck built into the data folder installs there: one install at a time.
    DataFolderLock lock(m_programFolder);
    // Fails while another install holds the data folder; the lock's own message says why.
    if (!lock.AcquireFor(m_ini.DeckFolder)) {
        ShowError(QStringLiteral("Колода не создана: %1").arg(lock.BusyMessage()));
        return;
    }
    DeckBuildPaths paths;
    QString error;
    // On success paths receives the deck file and the archive shown below; on failure error holds
    // the reason.
    if (!WriteFinishedDeck(deck, m_ini.DeckFolder, &paths, &error)) {
        m_progress->setValue(0);
        ShowError(QStringLiteral("Колода не создана: %1").arg(error));
        return;
    }
    m_progress->setValue(100);
    m_status[0]->setText(
        QStringLiteral("Колода создана: %1").arg(QDir::toNativeSeparators(paths.archive)));
    ShowInformation(
        QStringLiteral("Колода создана.\r\nФайл колоды: %1\r\nАрхив для подключения: %2\r\n"
                       "В Vaticinatorix подключите архив командой «Подключить колоду».")
            .arg(QDir::toNativeSeparators(paths.deckFile),
                 QDir::toNativeSeparators(paths.archive)));
    // The bar shows the build in progress, not the last one.
    m_progress->setValue(0);
}

void DeckCreatorWindow::ImportOldPictures()
{
    // Stores the card editors first so the import does not race with unsaved text edits of the
    // current row.
    PostRowEdit();
    ExportFolderDialog dialog(this);
    if (!m_openers.ChooseFolder(dialog))
        return;
    // Remembered as the starting folder for ImportOldDescriptions and ChoosePicture.
    m_lastPictureFolder = dialog.Folder();
    // The import is limited to the rows of the shown page's kind; FillGrids keeps the current row
    // selected.
    const int taken = m_project->ImportOldPictures(m_lastPictureFolder, CurrentFilter());
    FillGrids(CurrentItem());
    m_status[0]->setText(QStringLiteral("Загружено изображений: %1").arg(taken));
}

void DeckCreatorWindow::ImportOldDescriptions()
{
    // The file dialog starts in the folder of the last picture import.
    const QString path =
        m_openers.OpenFile(this, QStringLiteral("Загрузка описаний"), m_lastPictureFolder,
                           QStringLiteral("Файлы с описанием (info.dat Info.dat INFO.DAT)"));
    if (path.isEmpty())
        return;
    // Leaving the shown page now runs PostRowEdit before the import. Otherwise leaving the card
    // page later would write the editor contents over the imported texts.
    ShowPage(PagePictures);
    if (m_project->ImportOldDescriptions(path))
        FillGrids(-1);
}

void DeckCreatorWindow::FormatCardTexts()
{
    // Stores the editors first so the row being edited is formatted too. The card page is then
    // reloaded, under m_filling, to show the formatted text.
    PostRowEdit();
    m_project->FormatCardTexts(CurrentFilter());
    if (m_currentPage == PageCards)
        ShowRowTexts(m_textRowId);
}

void DeckCreatorWindow::EditSettings()
{
    CreatorSettingsDialog dialog(m_programFolder, this);
    // On "ОК" the window uses the dialog's settings; a cancel keeps the previous ones.
    if (m_openers.EditSettings(dialog))
        m_ini = dialog.Ini();
}

// Unlike AskToSave, the page is written back only when the project is already marked changed. A
// save that fails or is refused keeps the window open.
void DeckCreatorWindow::closeEvent(QCloseEvent *event)
{
    bool close = true;
    Guarded([&] {
        if (!m_project->PossiblyChanged())
            return;
        WriteBackPage();
        switch (AskYesNoCancel(QStringLiteral("Сохранение"), QString::fromUtf8(kAskSave))) {
        case Answer::Yes:
            SavePackage(true);
            close = !m_project->PossiblyChanged();
            break;
        case Answer::No:
            break;
        case Answer::Cancel:
            close = false;
            break;
        }
    });
    if (close)
        event->accept();
    else
        event->ignore();
}

// A modal help window; the Close button's rejected signal ends exec.
void DeckCreatorWindow::ShowHelp()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FormHelp"));
    dialog.setWindowTitle(QStringLiteral("Справка"));
    auto *text = new QTextBrowser(&dialog);
    text->setHtml(QString::fromUtf8(kHelpText));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(640, 560);
    dialog.exec();
}

void DeckCreatorWindow::ShowAbout()
{
    // Message text followed by the caption, the same order ShowInformation gets in SavePackage.
    ShowInformation(QStringLiteral("VX DeckCreator\r\nСоставление колод для Vaticinatorix: "
                                   "изображения и тексты карт, пакеты .vxo и готовые колоды."),
                    QStringLiteral("О программе"));
}
