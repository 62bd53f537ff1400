#pragma once
// The spread editor's main window: the half-card grid of a spread in a scroll area, the tools
// that lay out, number, describe, move and remove positions, and the spread's files.

#include "Spread.h"

#include <QByteArray>
#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <vector>

class QAction;
class QActionGroup;
class QScrollArea;

namespace vxeditor {

class PositionDescriptionDialog;
class SpreadSketchView;
class SpreadPropertiesDialog;
class GridImage;

inline const char *const kTitleBase = "VX Редактор раскладов";
inline const char *const kSettingsGroup = "VIderir/Params";

class SpreadEditorWindow : public QMainWindow
{
    Q_OBJECT
public:
    // arguments: the program's arguments without the program name; a first one that names
    // an existing file is opened.
    explicit SpreadEditorWindow(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~SpreadEditorWindow() override;

    // Opens a spread or exchange file (an empty path asks for one); false when nothing was
    // opened. A damaged file is refused with a message and the open spread stays.
    bool OpenSpread(const QString &path);
    // Writes the spread to path in the chunk format and makes it the current file.
    void SaveSpreadAs(const QString &path);
    // Puts path at the top of the recent files and refreshes LF1..LF5.
    void UpdateRecentFiles(const QString &path);

    vtx::Spread &EditedSpread() { return m_spread; }
    const QImage &GridPicture() const { return m_grid; }
    QStringList RecentFiles() const { return m_lastFiles; }
    QWidget *GridWidget() const;
    PositionDescriptionDialog *DescriptionForm() const { return m_descForm; }
    SpreadPropertiesDialog *InfoForm() const { return m_infoForm; }
    SpreadSketchView *PreviewForm() const { return m_previewForm; }
    // The file the next "Сохранить" writes; empty when it will ask.
    QString SaveFileName() const { return m_saveFileName; }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // What a save would leave unusable in the readings program, one line each; empty when
    // nothing.
    QStringList SaveWarnings() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildActions();
    void BuildMenus();
    QAction *NewAction(const char *name, const QString &text, const QString &hint, const char *icon,
                       void (SpreadEditorWindow::*execute)());
    QAction *NewTool(const char *name, const QString &text, const QString &hint, const char *icon,
                     int tool);
    void RestorePlacement();
    void StoreValue(const QString &key, const QVariant &value);
    void SetCaptionFromFile(const QString &path);
    void ShowGrid();
    void SelectTool(int tool);
    // The question about unsaved changes; true when the caller may go on.
    bool ConfirmDiscard();
    bool OpenSpreadFile(const QString &path);
    // The spread as a save would write it, a picked cell with its real kind.
    QByteArray Snapshot();
    void RestoreSnapshot(const QByteArray &snapshot);
    // Asks before a spread that is empty, nameless or has unused places is written; false
    // when it must not be.
    bool ConfirmSaveable();

    // Handlers.
    void SpreadChanged();
    void GridMouseMoved(int x, int y);
    void GridMousePressed();
    // Leaving the grid (onto the scroll box or the rest of the window) forgets the hit cell.
    void GridLeft();
    void ActionNewExecute();
    void ActionLoadExecute();
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void ActionSpreadInfoExecute();
    void ActionPreviewExecute();
    void ActionImportExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    void ActionHelpExecute();
    void ActionAboutExecute();
    void OpenRecent(int k);

    vtx::Spread m_spread;
    QImage m_grid; // ImMain
    QScrollArea *m_gridScroll = nullptr;
    GridImage *m_gridImage = nullptr;
    PositionDescriptionDialog *m_descForm = nullptr;
    SpreadPropertiesDialog *m_infoForm = nullptr;
    SpreadSketchView *m_previewForm = nullptr;
    QActionGroup *m_tools = nullptr;
    QAction *ActionPlace = nullptr;
    QAction *ActionNumber = nullptr;
    QAction *ActionDescribe = nullptr;
    QAction *ActionMove = nullptr;
    QAction *ActionRemove = nullptr;
    QAction *ActionSign = nullptr;
    QAction *ActionNew = nullptr;
    QAction *ActionLoad = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionSaveAs = nullptr;
    QAction *ActionSpreadInfo = nullptr;
    QAction *ActionPreview = nullptr;
    QAction *ActionImport = nullptr;
    QAction *ActionUndo = nullptr;
    QAction *ActionRedo = nullptr;
    QAction *ActionHelp = nullptr;
    QAction *ActionAbout = nullptr;
    QAction *ActionExit = nullptr;
    QAction *m_lf[5] = {};

    QString m_titleBase;
    int m_createdCount = 0;
    QStringList m_lastFiles;
    QString m_openFileName; // OpenDialog1's file name
    QString m_saveFileName; // SaveDialog1's file name
    // Snapshots taken before each change, newest last.
    std::vector<QByteArray> m_undo;
    // Snapshots taken before each undo, the latest undone last; a new change drops them.
    std::vector<QByteArray> m_redo;
};

} // namespace vxeditor
