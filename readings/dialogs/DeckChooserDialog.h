#pragma once
// "Доступные колоды": the deck chooser. Lists the registered decks with a preview picture
// and a description of each, and maintains the deck registry: attaching decks from archives,
// editing a deck's data, moving decks up and down, and removing a deck into an archive.

#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;
class DeckRegistry;
class DeckParametersDialog;
class ArchiveWindow;
class QueryModel;

// One cached preview, in list order.
struct DeckPreview
{
    QImage picture;
    QString source; // the deck file, or the folder deck's "ETC1.jpg"
    bool isDeckFile = false;
};

class DeckChooserDialog : public QDialog
{
    Q_OBJECT

public:
    DeckChooserDialog(DeckRegistry &decks, const QString &programFolder, QWidget *parent = nullptr);
    ~DeckChooserDialog() override;

    // The progress window of the main window; without them nothing is shown.
    std::function<void(const QString &caption)> OnShowLoadProgress;
    std::function<void(int percent)> OnSetLoadProgress;
    std::function<void()> OnHideLoadProgress;
    // The table background picture of the settings, for decks without their own.
    QString BackgroundPicture;

    // The dialogs the commands open, replaceable so that tests can answer them.
    static std::function<int(ArchiveWindow &window)> OpenZipWindow;
    static std::function<bool(DeckParametersDialog &dialog, int id, QString &dirName)> OpenEditDeck;

    // "Сменить колоду": deckPath in is the current deck (its deck file or state file); on a
    // choice it becomes the chosen deck's path, with its background and reversed-cards flag.
    bool ChooseDeck(QString &deckPath, QString &backgroundPath, bool &reversed);
    // ChooseDeck up to showing the window (tests show it themselves).
    void Prepare(const QString &deckPath);
    // Rebuilds the previews when the number of decks changed; true when it rebuilt.
    bool BuildDeckPreviews();
    // Forgets the previews (the settings' background changed).
    void DropPreviews();

    // The list and its state, for the main window's wiring and for tests.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    int RowCount() const;
    QString RowField(int row, const QString &field) const;
    QString DeckPath() const { return m_deckPath; }
    const std::vector<DeckPreview> &Previews() const { return m_previews; }
    bool PreviewsComplete() const { return m_complete; }
    int PreviewBuilds() const { return m_builds; }
    QImage PreviewPicture() const { return m_preview; }
    QSize PreviewSize() const;
    QString DescriptionText() const;
    bool ChooseEnabled() const;
    ArchiveWindow &ZipWindow();
    DeckParametersDialog &EditWindow();

    void ActionAttachDeckExecute();
    void ActionEditDeckExecute();
    void ActionDeleteDeckExecute();
    void MoveDeckUp();
    void MoveDeckDown();

private:
    void RowChanged();
    void Locate(const QString &field, const QString &value);
    void LocateLast();
    QImage LoadPreviewBackground(const QString &path) const;
    // The cover of a deck file, or a folder deck's "ETC1.jpg", centred on the entry's picture.
    void DrawCover(DeckPreview &entry, const QString &bgPath, bool stampNotice) const;
    void MoveDeck(int step);
    void ChooseExecute();
    QAction *NewAction(const char *name, const QString &text, const QString &icon,
                       void (DeckChooserDialog::*execute)());

    DeckRegistry &m_decks;
    QString m_programFolder;
    QueryModel *m_model = nullptr;
    std::vector<DeckPreview> m_previews;
    bool m_complete = false;
    int m_builds = 0;
    QString m_deckPath;
    QString m_openedDeckPath;
    QImage m_preview;

    QTableView *m_grid = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_picture = nullptr;
    QTextEdit *m_description = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_cancel = nullptr;
    ArchiveWindow *m_zip = nullptr;
    DeckParametersDialog *m_edit = nullptr;
};
