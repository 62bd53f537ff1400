#pragma once
// The deck creator's main window: its pages show the project (Изображения, Описания карт,
// Описание оракула, Реклама, Настройки для описания, Основные настройки); entering a page
// fills it from the deck container, leaving it writes it back. The commands of the menus
// create, load, save, import, format and build.

#include "CreatorSettingsDialog.h"
#include "DeckProject.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class DeckBasicsFields;
class PresetsDialog;
class PreviewLabel;

// The dialogs the main window opens, replaceable so that tests can answer them.
struct DeckCreatorOpeners
{
    // A file to open; empty when cancelled. filter in Qt's form.
    std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                          const QString &filter)>
        OpenFile;
    // Runs the presets dialog; true on "ОК".
    std::function<bool(PresetsDialog &dialog)> AskPresets;
    // Runs the folder dialog "Экспорт/Импорт"; true on "ОК".
    std::function<bool(ExportFolderDialog &dialog)> ChooseFolder;
    // Runs the settings dialog; true on "ОК".
    std::function<bool(CreatorSettingsDialog &dialog)> EditSettings;

    static DeckCreatorOpeners Dialogs();
};

class DeckCreatorWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Grid cells carry the item ID in this role.
    static constexpr int kIdRole = Qt::UserRole + 1;

    enum Page {
        PagePictures,
        PageCards,
        PageDescription,
        PageAdvertisement,
        PageDeckTexts,
        PageBasics,
        PageCount
    };

    explicit DeckCreatorWindow(const QString &programFolder, QWidget *parent = nullptr);
    ~DeckCreatorWindow() override;

    // False when "DBDecks" could not be created (the message was shown; the program ends).
    bool Ready() const { return m_ready; }

    DeckCreatorOpeners &Openers() { return m_openers; }
    DeckProject &Project() { return *m_project; }
    const CreatorSettings &Settings() const { return m_ini; }
    QTabWidget *Pages() const { return m_pages; }

    // The commands (each also an action named Action...).
    void NewPackage();
    void LoadPackageCommand();
    // Loads a package or deck file as the project; the open project stays when it fails.
    bool LoadPackage(const QString &path);
    // fromQuestion: the save was confirmed in a question, so it clears the changed mark.
    bool SavePackage(bool fromQuestion);
    void CreateDeck();
    void ImportOldPictures();
    void ImportOldDescriptions();
    void FormatCardTexts();
    void EditSettings();
    // False when the user cancelled; saves first when asked to.
    bool AskToSave();
    bool ValidateProjectNames();

    // Shows a page; the page that is left writes its controls back unless writeBack is false.
    void ShowPage(int page, bool writeBack = true);
    // Writes the controls of the shown page into the project.
    void WriteBackPage();
    // The grids select the row of id on the shown page.
    void SelectItem(int id);
    int CurrentItem() const;
    // Saves a PNG of the window on every page into folder (the README's screenshots).
    bool SaveScreenshots(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *NewAction(const char *name, const QString &text, const QString &icon,
                       void (DeckCreatorWindow::*execute)());
    void Guarded(const std::function<void()> &work);
    void BuildMenus();
    QWidget *BuildPicturesPage();
    QWidget *BuildCardsPage();
    QWidget *BuildDeckTextsPage();
    void EnableProject(bool enabled);
    void EnterPage(int page);
    void LeavePage(int page);
    void OnPageChanged(int page);
    void FillGrids(int keepId);
    void FillPictureGrid(int keepId);
    void FillCardGrid(int keepId);
    RowFilter CurrentFilter() const;
    void ShowRowTexts(int id);
    void PostRowEdit();
    void UpdatePreview();
    void ShowBigPreview();
    void ChoosePicture(int id);
    void DeletePicture(int id);
    void SetProjectReplaced();
    void ShowHelp();
    void ShowAbout();

    QString m_programFolder;
    std::unique_ptr<DeckProject> m_project;
    CreatorSettings m_ini;
    DeckCreatorOpeners m_openers;
    bool m_ready = false;
    bool m_filling = false; // controls being filled: their change signals are not edits
    int m_currentPage = PagePictures;
    int m_textRowId = 0;  // row whose texts the card page shows
    int m_lastItemId = 0; // the current row, kept while a page without a grid is shown
    QString m_lastPictureFolder;

    QTabWidget *m_pages = nullptr;
    // Изображения
    QTableWidget *m_pictureGrid = nullptr;
    PreviewLabel *m_preview = nullptr;
    QButtonGroup *m_quality = nullptr;
    // Описания карт
    QTableWidget *m_cardGrid = nullptr;
    QLineEdit *m_cardName = nullptr;
    QTabWidget *m_textTabs = nullptr;
    QPlainTextEdit *m_texts[5] = {}; // normal, turned, description, sense, addition
    QWidget *m_textPages[5] = {};
    QLabel *m_noTextsHint = nullptr;
    // Описание оракула, Реклама
    QPlainTextEdit *m_description = nullptr;
    QPlainTextEdit *m_advertisement = nullptr;
    // Настройки для описания
    QLineEdit *m_deckName = nullptr;
    QLineEdit *m_rights = nullptr;
    QCheckBox *m_possibleTurned = nullptr;
    QCheckBox *m_brings[5] = {};  // normal, turned, description, sense, addition
    QLineEdit *m_sources[5] = {}; // same order
    QLineEdit *m_suits[4] = {};
    // Основные настройки
    DeckBasicsFields *m_basics = nullptr;
    // Status bar: text, progress, item being worked on, text.
    QLabel *m_status[3] = {};
    QProgressBar *m_progress = nullptr;
};
