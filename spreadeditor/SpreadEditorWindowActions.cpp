// The main window's commands, mouse handlers and spread files.
#include "SpreadEditorWindow.h"

#include "DescriptionFile.h"
#include "EditorUi.h"
#include "GridImage.h"
#include "JpegCodec.h"
#include "PositionDescriptionDialog.h"
#include "SpreadPropertiesDialog.h"
#include "SpreadSketchView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vxeditor {

namespace {

// Dialog filter for spread files. It is kept as UTF-8 and converted with QString::fromUtf8
// wherever it is passed to a file dialog.
const char *const kSpreadFilter = "Файл расклада (vxa) (*.vxa)";
const char *const kExchangeFilter = "Файлы обмена раскладами vxe (*.vxe)";
// Undo keeps this many steps.
const std::size_t kUndoDepth = 100;

// Where the dialogs start when no file is known yet: the spreads of the data folder.
QString SpreadFolderEntry()
{
    // The trailing slash lets the result serve both as a folder to open a dialog in and as a
    // prefix that ActionSaveExecute appends a proposed file name to.
    return vtx::ResolvePath(vtx::DataFolder(), QStringLiteral("Arranging")) + QLatin1Char('/');
}

// Drops the folder and the first ".vxa" found anywhere in the name, in any letter case. For
// example, "/data/Arranging/Cross.VXA" gives "Cross" and "a.vxa.bak" gives "a.bak".
QString WithoutVxa(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const int at = name.indexOf(QLatin1String(".vxa"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.remove(at, 4);
    return name;
}

// HTML for the help dialog of ActionHelpExecute, shown in a QTextBrowser.
const char *const kHelpText =
    "<h3>VX Редактор раскладов</h3>"
    "<p>Расклад строится на сетке из половинок карт.</p>"
    "<ul>"
    "<li><b>Создать...</b> задаёт название, автора, описание и размер сетки нового расклада.</li>"
    "<li><b>Разложить</b>: щелчок по пустой клетке кладёт на неё место для карты.</li>"
    "<li><b>Пронумеровать</b>: щелчки по местам задают порядок раскладывания карт.</li>"
    "<li><b>Cигнификатор</b>: место становится сигнификатором (S1, S2...).</li>"
    "<li><b>Описание</b>: значение позиции и значение каждой карты в ней, прямой и "
    "перевёрнутой, группа для печати и угол наклона.</li>"
    "<li><b>Переместить</b>: первый щелчок выбирает карту, второй указывает новое место.</li>"
    "<li><b>Убрать</b>: нумерованные карты и сигнификаторы убираются начиная с последнего "
    "номера.</li>"
    "<li><b>Отменить</b> (Ctrl+Z) возвращает расклад к состоянию до последнего изменения, "
    "<b>Повторить</b> (Ctrl+Shift+Z или Ctrl+Y) возвращает отменённое.</li>"
    "<li><b>Эскиз</b> показывает, как расклад ляжет на стол.</li>"
    "</ul>"
    "<p>Расклады хранятся в папке Arranging программы Vaticinatorix.</p>";

} // namespace

// ---- Mouse and changes ----------------------------------------------------------------------

QByteArray SpreadEditorWindow::Snapshot()
{
    // A picked cell is saved with its real kind, so undo never loses it.
    vtx::SpreadCell *picked = m_spread.Cell(m_spread.PickedCell.x(), m_spread.PickedCell.y());
    // Cell returns null when nothing is picked. Otherwise the cell's displayed kind is kept here
    // and put back once the bytes are taken, so the move tool's pick survives the snapshot.
    const int kind = picked ? picked->Kind : 0;
    if (picked)
        picked->Kind = m_spread.PickedKind;
    // Sign is restored after SaveToBytes, so whatever saving does to it never reaches the live
    // spread.
    const bool sign = m_spread.Sign;
    QByteArray snapshot = m_spread.SaveToBytes();
    m_spread.Sign = sign;
    if (picked)
        picked->Kind = kind;
    return snapshot;
}

void SpreadEditorWindow::RestoreSnapshot(const QByteArray &snapshot)
{
    // The tool drops to kToolNone while the bytes load and is set again afterwards. A pick of the
    // move tool is thus put back before the cells are replaced, and the same tool stays selected.
    const int tool = m_spread.ToolMode;
    m_spread.SetToolMode(vtx::Spread::kToolNone);
    m_spread.LoadChunkedData(snapshot);
    m_spread.SetToolMode(tool);
    // Callers pop and push the stacks before calling here, so these flags match the stacks as they
    // now stand. Save is enabled because the restored state need not match the file.
    ActionUndo->setEnabled(!m_undo.empty());
    ActionRedo->setEnabled(!m_redo.empty());
    ActionSave->setEnabled(true);
    ShowGrid();
}

void SpreadEditorWindow::SpreadChanged()
{
    // Called before a change is made, so the snapshot holds the state that the change replaces.
    // ActionSpreadInfoExecute, for one, calls it before writing the new fields.
    m_undo.push_back(Snapshot());
    // Once kUndoDepth steps are held, the oldest is dropped: the 101st push removes the first.
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
    // A new change starts a new branch, so undone steps can no longer be redone.
    m_redo.clear();
    ActionUndo->setEnabled(true);
    ActionRedo->setEnabled(false);
    ActionSave->setEnabled(true);
}

void SpreadEditorWindow::GridMouseMoved(int x, int y)
{
    m_spread.HoverAt(x, y);
}

void SpreadEditorWindow::GridMousePressed()
{
    Guarded([this] { m_spread.ClickCell(); });
    m_gridImage->update();
}

void SpreadEditorWindow::GridLeft()
{
    m_spread.ForgetHover();
}

void SpreadEditorWindow::ShowGrid()
{
    // The grid is shown only when a grid image exists and the spread has columns.
    m_gridImage->FitPicture();
    m_gridImage->setVisible(!m_grid.isNull() && m_spread.CountX > 0);
}

void SpreadEditorWindow::SelectTool(int tool)
{
    m_spread.SetToolMode(tool);
    const QList<QAction *> actions = {ActionPlace,  ActionNumber, ActionDescribe,
                                      ActionRemove, ActionSign,   ActionMove};
    // Tools 1 to 6 check their actions in list order: 1 is ActionPlace, 5 is ActionSign and 6 is
    // ActionMove. Any other value changes the mode but leaves the checked action as it was.
    if (tool >= 1 && tool <= 6)
        actions[tool - 1]->setChecked(true);
}

void SpreadEditorWindow::SetCaptionFromFile(const QString &path)
{
    // Qt shows the window-modified mark where "[*]" stands. For example, "/x/Cross.vxa" gives
    // "Cross[*] - " followed by m_titleBase.
    setWindowTitle(WithoutVxa(path) + QStringLiteral("[*] - ") + m_titleBase);
}

bool SpreadEditorWindow::ConfirmDiscard()
{
    // An enabled Save action is the editor's mark of unsaved changes, so with it disabled there is
    // nothing to ask.
    if (!ActionSave->isEnabled())
        return true;
    const vtx::Answer answer =
        vtx::AskYesNoCancel(QStringLiteral("Сохранение изменений"),
                            QStringLiteral("Сохранить изменения в текущем раскладе?"));
    if (answer == vtx::Answer::Cancel)
        return false;
    if (answer == vtx::Answer::Yes) {
        ActionSaveExecute();
        // ActionSaveExecute disables Save only when the spread was written. A declined warning or
        // a cancelled file dialog therefore keeps the current spread open.
        return !ActionSave->isEnabled();
    }
    return true;
}

// ---- Files ------------------------------------------------------------------------------

bool SpreadEditorWindow::OpenSpread(const QString &path)
{
    if (!ConfirmDiscard())
        return false;
    QString file = path;
    // Exchange files are not remembered as the file to reopen, so LastFile and the recent list
    // keep the last spread file.
    if (!file.contains(QLatin1String(".vxe"), Qt::CaseInsensitive))
        m_openFileName = file;
    // A blank or whitespace-only path asks the user for a file. Cancelling returns false and
    // leaves the current spread open.
    if (vtx::TrimBlanks(file).isEmpty()) {
        file = CurrentFileDialogs().Open(
            this, m_openFileName.isEmpty() ? SpreadFolderEntry() : m_openFileName,
            QString::fromUtf8(kSpreadFilter));
        if (file.isEmpty())
            return false;
        m_openFileName = file;
    }
    // A path that is not an existing file is refused without a message.
    if (!QFileInfo(file).isFile())
        return false;
    if (!OpenSpreadFile(file))
        return false;
    SelectTool(vtx::Spread::kToolLayOut);
    // A freshly opened spread has no unsaved changes, so Save is disabled. ActionImportExecute
    // enables it again for exchange files.
    ActionSave->setEnabled(false);
    ActionSpreadInfo->setEnabled(true);
    ActionSaveAs->setEnabled(true);
    SetCaptionFromFile(file);
    // m_openFileName is stored rather than file: for an exchange file it still holds the
    // previously opened spread.
    StoreValue(QStringLiteral("LastFile"), m_openFileName);
    UpdateRecentFiles(m_openFileName);
    return true;
}

bool SpreadEditorWindow::OpenSpreadFile(const QString &file)
{
    // The format decides the loader: kTextSpread uses LoadTextData, and any other spread format
    // uses LoadChunkedData.
    const int format = vtx::Spread::DetectFormat(file);
    QByteArray data;
    if (format == vtx::kNotASpread || !vtx::ReadWholeFile(file, data)) {
        vtx::ShowError(QStringLiteral("Этот файл не является файлом расклада или повреждён.\n") +
                       QDir::toNativeSeparators(file));
        return false;
    }
    const auto load = [&](vtx::Spread &spread) {
        if (format == vtx::kTextSpread)
            spread.LoadTextData(data);
        else
            spread.LoadChunkedData(data);
    };
    // The file is read without drawing first, so a damaged one leaves the open spread as
    // it was.
    {
        // The probe is a throwaway Spread. Only VtxError becomes a message here, and other
        // exceptions pass on to the caller.
        vtx::Spread probe;
        try {
            load(probe);
        } catch (const vtx::VtxError &error) {
            vtx::ShowError(QStringLiteral("Файл расклада повреждён и не может быть открыт:\n") +
                           QDir::toNativeSeparators(file) + QStringLiteral("\n(") + error.Text() +
                           QLatin1Char(')'));
            return false;
        }
        // A spread that loads but has no columns or rows is refused too.
        if (probe.CountX <= 0 || probe.CountY <= 0) {
            vtx::ShowError(QStringLiteral("В файле расклада нет сетки позиций:\n") +
                           QDir::toNativeSeparators(file));
            return false;
        }
    }
    // The tool is set to kToolNone before loading, so a move-tool pick goes back onto the old
    // cells before they are replaced.
    m_spread.SetToolMode(vtx::Spread::kToolNone);
    m_saveFileName = file;
    m_spread.Visual = true;
    load(m_spread);
    // Undo and redo steps belong to the previous spread and are dropped.
    m_undo.clear();
    m_redo.clear();
    ActionUndo->setEnabled(false);
    ActionRedo->setEnabled(false);
    ShowGrid();
    return true;
}

QStringList SpreadEditorWindow::SaveWarnings() const
{
    QStringList warnings;
    const bool nameless = vtx::TrimBlanks(m_spread.SpreadName).isEmpty();
    if (nameless)
        warnings << QStringLiteral("не задано название расклада: в списке раскладов он будет "
                                   "показан без имени («Описание расклада»);");
    if (m_spread.HasNoPositions())
        warnings << QStringLiteral("в раскладе нет ни одной позиции: в нём нечего раскладывать;");
    // Cells of a grid point, in reading order of the grid (row by row).
    std::vector<const vtx::SpreadCell *> places;
    std::vector<const vtx::SpreadCell *> positions;
    for (int row = 0; row < m_spread.CountY; ++row) {
        for (int col = 0; col < m_spread.CountX; ++col) {
            const vtx::SpreadCell *cell = m_spread.Cell(col, row);
            if (!cell)
                continue;
            // The cell the move tool holds counts by PickedKind, its real kind, not by what it
            // shows while picked.
            const int kind = cell == m_spread.Cell(m_spread.PickedCell.x(), m_spread.PickedCell.y())
                                 ? m_spread.PickedKind
                                 : cell->Kind;
            // A numbered cell counts as a position whatever its kind. An unnumbered cell of any
            // kind but kEmpty is a place the reading never uses.
            if (cell->PIndex != -1)
                positions.push_back(cell);
            else if (kind != vtx::SpreadCell::kEmpty)
                places.push_back(cell);
        }
    }
    if (!places.empty()) {
        QStringList named;
        for (const vtx::SpreadCell *cell : places)
            named << QStringLiteral("столбец %1, ряд %2").arg(cell->Col + 1).arg(cell->Row + 1);
        warnings << QStringLiteral("места без номера не используются в гадании (%1): %2;")
                        .arg(places.size())
                        .arg(named.join(QStringLiteral("; ")));
    }
    // A card takes two half cells each way. Cards that cross at a right angle overlap on
    // purpose; two lying the same way hide one another.
    QStringList overlaps;
    for (std::size_t a = 0; a < positions.size(); ++a) {
        for (std::size_t b = a + 1; b < positions.size(); ++b) {
            const vtx::SpreadCell &p = *positions[a];
            const vtx::SpreadCell &q = *positions[b];
            // Two cards can overlap only when their cells are less than 2 half cells apart both
            // across and down.
            if (qAbs(p.Col - q.Col) >= 2 || qAbs(p.Row - q.Row) >= 2)
                continue;
            // The angle difference is reduced to 0..179 even when negative. Angles 0 and 270 give
            // ((-270 % 180) + 180) % 180 = 90 and are skipped as crossing, while 0 and 180 give 0
            // and are reported.
            if (((p.Angle - q.Angle) % 180 + 180) % 180 == 90)
                continue;
            overlaps << vtx::PositionLabel(p.PIndex) + QStringLiteral(" и ") +
                            vtx::PositionLabel(q.PIndex);
        }
    }
    if (!overlaps.isEmpty())
        warnings << QStringLiteral("позиции лежат одна на другой и закрывают друг друга: %1;")
                        .arg(overlaps.join(QStringLiteral(", ")));
    // Each warning ends in ';', and the last one loses it, so the list ConfirmSaveable shows ends
    // cleanly.
    if (!warnings.isEmpty())
        warnings.last().chop(1);
    return warnings;
}

bool SpreadEditorWindow::ConfirmSaveable()
{
    // Only a spread with neither a name nor a position is refused outright; either lack alone is
    // just a warning.
    if (vtx::TrimBlanks(m_spread.SpreadName).isEmpty() && m_spread.HasNoPositions()) {
        vtx::ShowInformation(
            QStringLiteral("Расклад не сохранён: в нём нет ни одной позиции и не задано "
                           "название.\r\nЗадайте название в «Описание расклада» и разложите "
                           "и пронумеруйте карты."));
        return false;
    }
    const QStringList warnings = SaveWarnings();
    if (warnings.isEmpty())
        return true;
    return vtx::AskYesNo(QString::fromUtf8(vtx::kCaptionWarning),
                         QStringLiteral("Расклад сохраняется с недочётами:\r\n- ") +
                             warnings.join(QStringLiteral("\r\n- ")) +
                             QStringLiteral("\r\n\r\nСохранить всё равно?")) == vtx::Answer::Yes;
}

void SpreadEditorWindow::SaveSpreadAs(const QString &path)
{
    // Setting a tool mode puts back a card held by the move tool. Going through kToolLayOut and
    // back saves the card in place while the move tool stays selected.
    if (m_spread.ToolMode == vtx::Spread::kToolMove) {
        m_spread.SetToolMode(vtx::Spread::kToolLayOut);
        m_spread.SetToolMode(vtx::Spread::kToolMove);
        m_gridImage->update();
    }
    // Written first: a file that could not be written is not offered as the current one.
    m_spread.SaveToFile(path);
    SetCaptionFromFile(path);
    StoreValue(QStringLiteral("LastFile"), path);
    UpdateRecentFiles(path);
}

void SpreadEditorWindow::OpenRecent(int k)
{
    if (k < m_lastFiles.size())
        OpenSpread(m_lastFiles[k]);
}

// ---- Commands ----------------------------------------------------------------------------

void SpreadEditorWindow::ActionNewExecute()
{
    if (!ConfirmDiscard())
        return;
    // A default SpreadProperties seeds the dialog, so each new spread starts from the same values
    // and not from the open spread's.
    SpreadProperties info;
    // A pick of the move tool is put back before anything else happens.
    m_spread.SetToolMode(m_spread.ToolMode);
    m_gridImage->update();
    // A new spread may choose its grid size and signifier, while ActionSpreadInfoExecute restricts
    // both for an existing one.
    m_infoForm->SetGridEditable(true);
    m_infoForm->SetSignEditable(true);
    // On cancel nothing changes beyond the put-back pick: the open spread, its title and its undo
    // steps all stay.
    if (!m_infoForm->EditSpreadInfo(info))
        return;
    // m_createdCount numbers unsaved spreads in the title, as "Расклад1", "Расклад2", and
    // ActionSaveExecute proposes the same number as the file name.
    ++m_createdCount;
    setWindowTitle(QStringLiteral("Расклад") + QString::number(m_createdCount) +
                   QStringLiteral("[*] - ") + m_titleBase);
    SelectTool(vtx::Spread::kToolLayOut);
    m_spread.Clear();
    m_spread.Author = info.Author;
    m_spread.SpreadName = info.SpreadName;
    m_spread.SpreadDescription = info.SpreadDescription;
    m_spread.Turned = info.Turned;
    m_spread.Major = info.Major;
    m_spread.Minor = info.Minor;
    m_spread.Sign = info.Sign;
    m_spread.ArrangingCardsOnly = info.ArrangingCardsOnly;
    m_spread.PGCount = info.PGCount;
    m_spread.ToSiteName = info.ToSiteName;
    m_spread.Visual = true;
    // SetupGrid takes half-card counts, which the dialog has already converted from whole cards.
    m_spread.SetupGrid(info.CountX, info.CountY);
    // With no file name the first save asks where to write. Save stays enabled, so ConfirmDiscard
    // asks before the new spread is dropped.
    m_saveFileName.clear();
    ActionSave->setEnabled(true);
    ActionSaveAs->setEnabled(true);
    ActionSpreadInfo->setEnabled(true);
    m_undo.clear();
    m_redo.clear();
    ActionUndo->setEnabled(false);
    ActionRedo->setEnabled(false);
    ShowGrid();
}

void SpreadEditorWindow::ActionLoadExecute()
{
    OpenSpread(QString());
}

void SpreadEditorWindow::ActionSaveExecute()
{
    if (!ConfirmSaveable())
        return;
    if (m_saveFileName.isEmpty()) {
        const QString proposal =
            SpreadFolderEntry() + QStringLiteral("Расклад") + QString::number(m_createdCount);
        m_saveFileName = CurrentFileDialogs().Save(this, proposal, QString::fromUtf8(kSpreadFilter),
                                                   QStringLiteral("vxa"));
        if (m_saveFileName.isEmpty())
            return;
        try {
            SaveSpreadAs(m_saveFileName);
        } catch (...) {
            // A place that could not be written is not kept: the next save asks again.
            m_saveFileName.clear();
            throw;
        }
    } else {
        SaveSpreadAs(m_saveFileName);
    }
    // Reached only after the write returned. A declined warning or a cancelled dialog returns
    // earlier and leaves Save enabled.
    ActionSave->setEnabled(false);
}

void SpreadEditorWindow::ActionSaveAsExecute()
{
    if (!ConfirmSaveable())
        return;
    // The dialog starts at the current file name, which is empty for a spread never saved.
    const QString name = CurrentFileDialogs().Save(
        this, m_saveFileName, QString::fromUtf8(kSpreadFilter), QStringLiteral("vxa"));
    if (name.isEmpty())
        return;
    SaveSpreadAs(name);
    // The name is taken only after SaveSpreadAs returns, so a failed write keeps the old one.
    m_saveFileName = name;
    ActionSave->setEnabled(false);
}

void SpreadEditorWindow::ActionSpreadInfoExecute()
{
    vtx::Spread &s = m_spread;
    SpreadProperties info;
    info.Author = s.Author;
    info.SpreadName = s.SpreadName;
    info.SpreadDescription = s.SpreadDescription;
    info.ToSiteName = s.ToSiteName;
    info.CountX = s.CountX;
    info.CountY = s.CountY;
    info.PGCount = s.PGCount;
    info.ArrangingCardsOnly = s.ArrangingCardsOnly;
    info.Sign = s.Sign;
    info.Minor = s.Minor;
    info.Major = s.Major;
    info.Turned = s.Turned;
    // The grid size of an existing spread is fixed, and the signifier may change only while the
    // spread has no positions.
    m_infoForm->SetGridEditable(false);
    m_infoForm->SetSignEditable(s.HasNoPositions());
    const bool accepted = m_infoForm->EditSpreadInfo(info);
    // The form is shared with ActionNewExecute, so the grid fields are enabled again whatever the
    // answer.
    m_infoForm->SetGridEditable(true);
    if (!accepted)
        return;
    // The snapshot is taken before the fields change, so undo returns the old values. Any accepted
    // dialog makes an undo step and marks the spread changed, even with nothing edited. CountX and
    // CountY are not copied back.
    SpreadChanged();
    s.Author = info.Author;
    s.SpreadName = info.SpreadName;
    s.SpreadDescription = info.SpreadDescription;
    s.Turned = info.Turned;
    s.Major = info.Major;
    s.Minor = info.Minor;
    s.Sign = info.Sign;
    s.ArrangingCardsOnly = info.ArrangingCardsOnly;
    s.PGCount = info.PGCount;
    s.ToSiteName = info.ToSiteName;
}

void SpreadEditorWindow::ActionPreviewExecute()
{
    QImage background;
    const QString path =
        vtx::ResolvePath(vtx::DataFolder(), QStringLiteral("Arranging\\CardBg.jpg"));
    QByteArray jpeg;
    if (QFileInfo(path).isFile() && vtx::ReadWholeFile(path, jpeg))
        background = vtx::DecodeJpeg(jpeg);
    // Without a background picture, cards are drawn 100 by 160.
    QSize card(100, 160);
    if (!background.isNull() && background.height() > 0)
        card = QSize(qMax(1, background.width() * 160 / background.height()), 160);
    // The renderer keeps its own copies of background and card and is called for each window size
    // with the label's area. A null background is passed on as nullptr.
    m_previewForm->SetRenderer([this, background, card](QSize area) {
        QImage picture;
        m_spread.RenderSketch(picture, card, area, background.isNull() ? nullptr : &background);
        return picture;
    });
    m_previewForm->ShowSketchWindow();
}

void SpreadEditorWindow::ActionImportExecute()
{
    const QString file =
        CurrentFileDialogs().Open(this, SpreadFolderEntry(), QString::fromUtf8(kExchangeFilter));
    // Only files whose DetectFormat value is above kTextSpread are imported. Anything else, and a
    // cancelled dialog, returns silently.
    if (file.isEmpty() || vtx::Spread::DetectFormat(file) <= vtx::kTextSpread)
        return;
    // Only a spread that was really opened becomes unsaved, with no file name of its own.
    if (!OpenSpread(file))
        return;
    // An imported spread gets no file of its own, so the first save asks for a name.
    m_saveFileName.clear();
    ActionSave->setEnabled(true);
    ActionSaveAs->setEnabled(true);
    m_spread.ClearExportData();
}

void SpreadEditorWindow::ActionUndoExecute()
{
    if (m_undo.empty())
        return;
    // The step is removed before RestoreSnapshot runs, so the Undo and Redo flags it sets reflect
    // the final stacks. The current state goes to redo so the step can be taken again.
    const QByteArray snapshot = m_undo.back();
    m_undo.pop_back();
    m_redo.push_back(Snapshot());
    RestoreSnapshot(snapshot);
}

void SpreadEditorWindow::ActionRedoExecute()
{
    if (m_redo.empty())
        return;
    const QByteArray snapshot = m_redo.back();
    m_redo.pop_back();
    // Redo mirrors undo: the current state goes back onto the undo stack before the later one is
    // restored.
    m_undo.push_back(Snapshot());
    RestoreSnapshot(snapshot);
}

void SpreadEditorWindow::ActionHelpExecute()
{
    // The dialog lives on the stack, and the browser, buttons and layout are its children, so they
    // go with it when exec returns.
    QDialog help(this);
    help.setObjectName(QStringLiteral("FormHelp"));
    help.setWindowTitle(QStringLiteral("Справка"));
    auto *text = new QTextBrowser(&help);
    text->setHtml(QString::fromUtf8(kHelpText));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &help);
    connect(buttons, &QDialogButtonBox::rejected, &help, &QDialog::reject);
    auto *layout = new QVBoxLayout(&help);
    layout->addWidget(text);
    layout->addWidget(buttons);
    help.resize(560, 420);
    help.exec();
}

void SpreadEditorWindow::ActionAboutExecute()
{
    QMessageBox::about(this, QStringLiteral("О программе"),
                       QStringLiteral("<h3>VX Редактор раскладов</h3><p>Версия %1</p>"
                                      "<p>Редактор раскладов для программы Vaticinatorix.</p>")
                           .arg(QApplication::applicationVersion()));
}

} // namespace vxeditor
