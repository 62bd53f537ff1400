#pragma once
// "Расклады": the spread chooser. Lists the registered spreads grouped into folders, with a
// sketch and the description of each, and sorts spreads into folders that can be created,
// renamed and deleted; attaches spreads from archives.

#include "SpreadRegistry.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class SpreadRegistry;
class DeckRegistry;
class ArchiveWindow;

namespace vtx {
class Spread;
}

// "Папки": the name of a folder.
class FolderNameDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FolderNameDialog(QWidget *parent = nullptr);
    QLineEdit *NameEdit() const { return m_name; }

private:
    QLineEdit *m_name = nullptr;
};

// "Папки": one folder of the spread registry.
class ChooseFolderDialog : public QDialog
{
    Q_OBJECT

public:
    ChooseFolderDialog(SpreadRegistry &spreads, QWidget *parent = nullptr);
    // Fills the list and makes the folder with that ID current.
    void Prepare(int groupId);
    int CurrentGroupId() const;
    void SetCurrentGroupId(int id);
    QTreeWidget *List() const { return m_list; }

private:
    SpreadRegistry &m_spreads;
    QTreeWidget *m_list = nullptr;
};

class SpreadChooserDialog : public QDialog
{
    Q_OBJECT

public:
    SpreadChooserDialog(SpreadRegistry &spreads, DeckRegistry &decks, const QString &programFolder,
                        QWidget *parent = nullptr);
    ~SpreadChooserDialog() override;

    // The small dialogs, replaceable so that tests can answer them.
    // AskFolderName: name in and out; true on "ОК".
    static std::function<bool(QWidget *parent, QString &name)> AskFolderName;
    // ChooseFolder: folder ID in and out; true on "ОК".
    static std::function<bool(ChooseFolderDialog &dialog, int &groupId)> ChooseFolder;
    // The archive window of "Подключить расклад".
    static std::function<int(ArchiveWindow &window)> OpenZipWindow;

    // "Сменить расклад": path in is the spread laid out last; on a choice, the chosen one.
    bool ChooseSpread(QString &path);
    // ChooseSpread up to showing the window.
    void Prepare(const QString &path);

    // The list: one entry per row of the statement, in its order.
    using Row = SpreadListRow;
    const std::vector<Row> &Rows() const { return m_rows; }
    // The current row's index in Rows(), −1 when a folder itself or nothing is current.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The folders as shown, each with its spreads' names (an empty name for the empty row).
    QStringList ShownTree() const;
    QString SpreadPath() const { return m_path; }
    bool ChooseEnabled() const;
    QImage Sketch() const { return m_sketch; }
    QString DescriptionText() const;
    bool SketchVisible() const;
    QTreeWidget *Tree() const { return m_tree; }
    ArchiveWindow &ZipWindow();

    void ActionAttachSpreadExecute();
    void ActionMoveToFolderExecute();
    void ActionCreateFolderExecute();
    void ActionRenameFolderExecute();
    void ActionDeleteFolderExecute();

private:
    void Reopen();
    // Reopens the list on the first row that matches, else on the first spread shown.
    void Locate(const std::function<bool(const Row &)> &match);
    int FirstSpreadRow() const;
    // The registered name of the spread an exchange file's reading was made on; empty for
    // any other file.
    static QString ExchangeSpreadName(const QString &path);
    void RowChanged();
    void ChooseExecute();
    int CurrentGroupId() const;
    QString CurrentGroupName() const;
    QAction *NewAction(const char *name, const QString &text, const QString &icon,
                       void (SpreadChooserDialog::*execute)());

    SpreadRegistry &m_spreads;
    DeckRegistry &m_decks;
    QString m_programFolder;
    std::unique_ptr<vtx::Spread> m_spread;
    std::vector<Row> m_rows;
    QString m_path;
    QImage m_sketch;

    QTreeWidget *m_tree = nullptr;
    QLabel *m_sketchView = nullptr;
    QTextEdit *m_description = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_cancel = nullptr;
    ArchiveWindow *m_zip = nullptr;
    ChooseFolderDialog *m_folders = nullptr;
};
