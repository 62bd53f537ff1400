// The main window's commands, mouse handlers and spread files.
#include "UnitRaskladCreate.h"

#include "DescriptionFile.h"
#include "EditorUi.h"
#include "GridImage.h"
#include "JpegCodec.h"
#include "Unit78Desc.h"
#include "UnitPreview.h"
#include "UnitRaskladInfo.h"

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

// File dialog filter for the editor's own spread files; the import filter below is for exchange
// files.
const char *const kSpreadFilter = "Файл расклада (vxa) (*.vxa)";
const char *const kExchangeFilter = "Файлы обмена раскладами vxe (*.vxe)";
// Undo keeps this many steps.
const std::size_t kUndoDepth = 100;

// Where the dialogs start when no file is known yet: the spreads of the data folder.
QString SpreadFolderEntry()
{
    // The trailing slash lets callers append a file name directly, as ActionSaveExecute does, and
    // makes the dialogs start inside the folder.
    return vtx::ResolvePath(vtx::DataFolder(), QStringLiteral("Arranging")) + QLatin1Char('/');
}

// Removes the first ".vxa" found anywhere in the file name, in any letter case, not only at the
// end. So "Spread.VXA" gives "Spread" and "a.vxa.bak" gives "a.bak".
QString WithoutVxa(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const int at = name.indexOf(QLatin1String(".vxa"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.remove(at, 4);
    return name;
}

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
    "<li><b>Отменить</b> (Ctrl+Z) возвращает расклад к состоянию до последнего изменения.</li>"
    "<li><b>Эскиз</b> показывает, как расклад ляжет на стол.</li>"
    "</ul>"
    "<p>Расклады хранятся в папке Arranging программы Vaticinatorix.</p>";

} // namespace

// ---- Mouse and changes ----------------------------------------------------------------------

void TFormRaskladCreate::Createrasklad1Chenge()
{
    // A picked cell is saved with its real kind, so undo never loses it.
    vtx::TCardRasklad *picked =
        Createrasklad1.Cell(Createrasklad1.PickedCell.x(), Createrasklad1.PickedCell.y());
    // While the move tool holds a pick, the live cell's kind is swapped for the picked kind just
    // for the snapshot, then put back. Sign is read before serializing and written back after, so
    // whatever SaveToBytes does to it does not leak into the live spread.
    const int kind = picked ? picked->Kind : 0;
    if (picked)
        picked->Kind = Createrasklad1.PickedKind;
    const bool sign = Createrasklad1.Sign;
    // The snapshot is the state to return to. ActionRaskladInfoExecute relies on this by calling
    // here before it applies the new values.
    m_undo.push_back(Createrasklad1.SaveToBytes());
    Createrasklad1.Sign = sign;
    if (picked)
        picked->Kind = kind;
    // On the 101st push the oldest entry is erased, so the stack never holds more than kUndoDepth
    // snapshots.
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
    ActionUndo->setEnabled(true);
    ActionSave->setEnabled(true);
}

void TFormRaskladCreate::Image1MouseMove(int x, int y)
{
    Createrasklad1.HoverAt(x, y);
}

void TFormRaskladCreate::Image1MouseDown()
{
    Guarded([this] { Createrasklad1.ClickCell(); });
    // The repaint runs even when the click threw inside Guarded, so the grid always reflects the
    // model's current state.
    Image1->update();
}

void TFormRaskladCreate::Image1Leave()
{
    Createrasklad1.ForgetHover();
}

void TFormRaskladCreate::ShowGrid()
{
    Image1->FitPicture();
    // The grid is shown only when the image exists and the spread has columns; after a failed load
    // it stays as it was.
    Image1->setVisible(!m_grid.isNull() && Createrasklad1.CountX > 0);
}

void TFormRaskladCreate::SelectTool(int tool)
{
    Createrasklad1.SetToolMode(tool);
    // The list order must follow the tool numbers: tool 1 checks Action1, tool 4 ActionTo0, tool 6
    // Action4. Numbers outside 1 to 6 change the mode but leave the check marks as they were.
    const QList<QAction *> actions = {Action1, Action2, Action3, ActionTo0, ActionSign, Action4};
    if (tool >= 1 && tool <= 6)
        actions[tool - 1]->setChecked(true);
}

void TFormRaskladCreate::SetCaptionFromFile(const QString &path)
{
    setWindowTitle(WithoutVxa(path) + QStringLiteral(" - ") + m_titleBase);
}

// Returns true to go ahead when nothing is unsaved or the user answers No, and false on Cancel. On
// Yes it goes ahead only if the save cleared ActionSave. The save is not wrapped here, so an
// exception reaches the caller's own Guarded.
bool TFormRaskladCreate::ConfirmDiscard()
{
    if (!ActionSave->isEnabled())
        return true;
    const vtx::Answer answer =
        vtx::AskYesNoCancel(QStringLiteral("Сохранение изменений"),
                            QStringLiteral("Сохранить изменения в текущем раскладе?"));
    if (answer == vtx::Answer::Cancel)
        return false;
    if (answer == vtx::Answer::Yes) {
        ActionSaveExecute();
        return !ActionSave->isEnabled();
    }
    return true;
}

// ---- Files ------------------------------------------------------------------------------

bool TFormRaskladCreate::OpenSpread(const QString &path)
{
    // Opens a spread or an exchange file. A blank path first shows the open dialog. On success the
    // layout tool is selected, the spread is marked saved, and the title, last file and recent
    // list are updated.
    if (!ConfirmDiscard())
        return false;
    QString file = path;
    // Exchange files are not remembered as the open file name. After an import, LastFile and the
    // recent list therefore keep naming the previously opened spread.
    if (!file.contains(QLatin1String(".vxe"), Qt::CaseInsensitive))
        m_openFileName = file;
    if (vtx::TrimBlanks(file).isEmpty()) {
        // The dialog starts at the last opened file, or at the spread folder when none is known.
        file = FileDialogs().Open(this,
                                  m_openFileName.isEmpty() ? SpreadFolderEntry() : m_openFileName,
                                  QString::fromUtf8(kSpreadFilter));
        if (file.isEmpty())
            return false;
        m_openFileName = file;
    }
    // A path that is not an existing file fails silently, with no message.
    if (!QFileInfo(file).isFile())
        return false;
    if (!OpenSpreadFile(file))
        return false;
    SelectTool(vtx::TCreaterasklad::kToolLayOut);
    ActionSave->setEnabled(false);
    ActionRaskladInfo->setEnabled(true);
    ActionSaveAs->setEnabled(true);
    SetCaptionFromFile(file);
    StoreValue(QStringLiteral("LastFile"), m_openFileName);
    UpdateRecentFiles(m_openFileName);
    return true;
}

bool TFormRaskladCreate::OpenSpreadFile(const QString &file)
{
    // Files not recognized as spreads are rejected. Text spreads use the text loader; every other
    // recognized format uses the chunked loader.
    const int format = vtx::TCreaterasklad::DetectFormat(file);
    QByteArray data;
    if (format == vtx::kNotASpread || !vtx::ReadWholeFile(file, data)) {
        vtx::ShowError(QStringLiteral("Этот файл не является файлом расклада или повреждён.\n") +
                       QDir::toNativeSeparators(file));
        return false;
    }
    const auto load = [&](vtx::TCreaterasklad &spread) {
        if (format == vtx::kTextSpread)
            spread.LoadTextData(data);
        else
            spread.LoadChunkedData(data);
    };
    // The file is read without drawing first, so a damaged one leaves the open spread as
    // it was.
    {
        // A throwaway model takes the first parse, so a bad file is caught before anything in
        // Createrasklad1 changes.
        vtx::TCreaterasklad probe;
        try {
            load(probe);
        } catch (const vtx::VtxError &error) {
            vtx::ShowError(QStringLiteral("Файл расклада повреждён и не может быть открыт:\n") +
                           QDir::toNativeSeparators(file) + QStringLiteral("\n(") + error.Text() +
                           QLatin1Char(')'));
            return false;
        }
        // A file that parses but has no columns or no rows is refused, because ShowGrid would have
        // nothing to display.
        if (probe.CountX <= 0 || probe.CountY <= 0) {
            vtx::ShowError(QStringLiteral("В файле расклада нет сетки позиций:\n") +
                           QDir::toNativeSeparators(file));
            return false;
        }
    }
    Createrasklad1.SetToolMode(vtx::TCreaterasklad::kToolNone);
    // Set even for an exchange file; ActionImportExecute clears it again afterwards.
    m_saveFileName = file;
    Createrasklad1.Visual = true;
    load(Createrasklad1);
    // Snapshots from the previous spread must not be undone onto this one.
    m_undo.clear();
    ActionUndo->setEnabled(false);
    ShowGrid();
    return true;
}

void TFormRaskladCreate::SaveSpreadAs(const QString &path)
{
    // As in ActionNewExecute, leaving and re-entering the move mode puts back a pending move pick;
    // here that happens before the spread is written.
    if (Createrasklad1.ToolMode == vtx::TCreaterasklad::kToolMove) {
        Createrasklad1.SetToolMode(vtx::TCreaterasklad::kToolLayOut);
        Createrasklad1.SetToolMode(vtx::TCreaterasklad::kToolMove);
        Image1->update();
    }
    // Written first: a file that could not be written is not offered as the current one.
    Createrasklad1.SaveToFile(path);
    SetCaptionFromFile(path);
    StoreValue(QStringLiteral("LastFile"), path);
    UpdateRecentFiles(path);
}

void TFormRaskladCreate::OpenRecent(int k)
{
    // k runs from 1 to 5 and indexes m_lastFiles directly, so index 0, the current file, is never
    // reopened from here. The bound check covers a list shorter than the menu.
    if (k < m_lastFiles.size())
        OpenSpread(m_lastFiles[k]);
}

// ---- Commands ----------------------------------------------------------------------------

void TFormRaskladCreate::ActionNewExecute()
{
    if (!ConfirmDiscard())
        return;
    TSpreadInfo info;
    // A pick of the move tool is put back before anything else happens.
    Createrasklad1.SetToolMode(Createrasklad1.ToolMode);
    Image1->update();
    // Both the grid size and the significator setting may be chosen for a new spread.
    m_infoForm->SetGridEditable(true);
    m_infoForm->SetSignEditable(true);
    if (!m_infoForm->EditSpreadInfo(info))
        return;
    // The counter rises only after the dialog is accepted, so a cancelled New does not skip a
    // number.
    ++m_createdCount;
    setWindowTitle(QStringLiteral("Расклад") + QString::number(m_createdCount) +
                   QStringLiteral(" - ") + m_titleBase);
    SelectTool(vtx::TCreaterasklad::kToolLayOut);
    Createrasklad1.Clear();
    Createrasklad1.Autor = info.Autor;
    Createrasklad1.RaskladName = info.RaskladName;
    Createrasklad1.RaskladDescription = info.RaskladDescription;
    Createrasklad1.Turned = info.Turned;
    Createrasklad1.Major = info.Major;
    Createrasklad1.Minor = info.Minor;
    Createrasklad1.Sign = info.Sign;
    Createrasklad1.ArrangingCardsOnly = info.ArrangingCardsOnly;
    Createrasklad1.PGCount = info.PGCount;
    Createrasklad1.ToSiteName = info.ToSiteName;
    Createrasklad1.Visual = true;
    Createrasklad1.SetupGrid(info.CountX, info.CountY);
    // A new spread has no file yet, so the first save asks for one. It counts as unsaved from the
    // start.
    m_saveFileName.clear();
    ActionSave->setEnabled(true);
    ActionSaveAs->setEnabled(true);
    ActionRaskladInfo->setEnabled(true);
    m_undo.clear();
    ActionUndo->setEnabled(false);
    ShowGrid();
}

void TFormRaskladCreate::ActionLoadExecute()
{
    OpenSpread(QString());
}

void TFormRaskladCreate::ActionSaveExecute()
{
    if (m_saveFileName.isEmpty()) {
        // The proposed name is built from the creation count. After two New commands it is
        // "Расклад2" in the spread folder; before any, it is "Расклад0".
        const QString proposal =
            SpreadFolderEntry() + QStringLiteral("Расклад") + QString::number(m_createdCount);
        m_saveFileName = FileDialogs().Save(this, proposal, QString::fromUtf8(kSpreadFilter),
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
        // If this write throws, the line below is not reached and the spread stays marked unsaved.
        SaveSpreadAs(m_saveFileName);
    }
    ActionSave->setEnabled(false);
}

void TFormRaskladCreate::ActionSaveAsExecute()
{
    const QString name = FileDialogs().Save(this, m_saveFileName, QString::fromUtf8(kSpreadFilter),
                                            QStringLiteral("vxa"));
    if (name.isEmpty())
        return;
    // The new name is adopted only after the write succeeds; a throw keeps the previous save
    // target.
    SaveSpreadAs(name);
    m_saveFileName = name;
    ActionSave->setEnabled(false);
}

void TFormRaskladCreate::ActionRaskladInfoExecute()
{
    vtx::TCreaterasklad &s = Createrasklad1;
    TSpreadInfo info;
    info.Autor = s.Autor;
    info.RaskladName = s.RaskladName;
    info.RaskladDescription = s.RaskladDescription;
    info.ToSiteName = s.ToSiteName;
    info.CountX = s.CountX;
    info.CountY = s.CountY;
    info.PGCount = s.PGCount;
    info.ArrangingCardsOnly = s.ArrangingCardsOnly;
    info.Sign = s.Sign;
    info.Minor = s.Minor;
    info.Major = s.Major;
    info.Turned = s.Turned;
    // An existing spread keeps its grid size. Significators may be switched only while no
    // positions are placed. Grid editing is turned back on right after the dialog, for the next
    // New.
    m_infoForm->SetGridEditable(false);
    m_infoForm->SetSignEditable(s.HasNoPositions());
    const bool accepted = m_infoForm->EditSpreadInfo(info);
    m_infoForm->SetGridEditable(true);
    if (!accepted)
        return;
    // The undo snapshot is pushed before the edited values are applied, so undo returns to the old
    // properties. CountX and CountY are shown but never written back.
    Createrasklad1Chenge();
    s.Autor = info.Autor;
    s.RaskladName = info.RaskladName;
    s.RaskladDescription = info.RaskladDescription;
    s.Turned = info.Turned;
    s.Major = info.Major;
    s.Minor = info.Minor;
    s.Sign = info.Sign;
    s.ArrangingCardsOnly = info.ArrangingCardsOnly;
    s.PGCount = info.PGCount;
    s.ToSiteName = info.ToSiteName;
}

void TFormRaskladCreate::ActionPreviewExecute()
{
    QImage background;
    const QString path =
        vtx::ResolvePath(vtx::DataFolder(), QStringLiteral("Arranging\\CardBg.jpg"));
    QByteArray jpeg;
    if (QFileInfo(path).isFile() && vtx::ReadWholeFile(path, jpeg))
        background = vtx::DecodeJpeg(jpeg);
    // Cards are 160 pixels tall, and the width follows the background's proportions. A 300 by 480
    // background gives 300*160/480 = 100, so 100 by 160. A 500 by 400 one gives 200 by 160.
    // Without a usable background the card stays 100 by 160.
    QSize card(100, 160);
    if (!background.isNull() && background.height() > 0)
        card = QSize(qMax(1, background.width() * 160 / background.height()), 160);
    // The renderer holds its own copies of the background and card size, and draws the live spread
    // each time the preview shows or resizes.
    m_previewForm->SetRenderer([this, background, card](QSize area) {
        QImage picture;
        Createrasklad1.RenderSketch(picture, card, area,
                                    background.isNull() ? nullptr : &background);
        return picture;
    });
    m_previewForm->ShowSketchWindow();
}

void TFormRaskladCreate::ActionImportExecute()
{
    const QString file =
        FileDialogs().Open(this, SpreadFolderEntry(), QString::fromUtf8(kExchangeFilter));
    // Only formats ordered above kTextSpread pass, so a plain text spread or an unrecognized file
    // is ignored without a message.
    if (file.isEmpty() || vtx::TCreaterasklad::DetectFormat(file) <= vtx::kTextSpread)
        return;
    // Only a spread that was really opened becomes unsaved, with no file name of its own.
    if (!OpenSpread(file))
        return;
    // After a successful import the spread has no save target and counts as unsaved. Its exchange
    // data is cleared from the model.
    m_saveFileName.clear();
    ActionSave->setEnabled(true);
    ActionSaveAs->setEnabled(true);
    Createrasklad1.ClearExportData();
}

void TFormRaskladCreate::ActionUndoExecute()
{
    if (m_undo.empty())
        return;
    // The tool mode is set to none for the load and restored afterwards, so the user keeps the
    // same tool. Undo is disabled once the stack empties, and the spread counts as unsaved even if
    // it now matches the file.
    const QByteArray snapshot = m_undo.back();
    m_undo.pop_back();
    const int tool = Createrasklad1.ToolMode;
    Createrasklad1.SetToolMode(vtx::TCreaterasklad::kToolNone);
    Createrasklad1.LoadChunkedData(snapshot);
    Createrasklad1.SetToolMode(tool);
    ActionUndo->setEnabled(!m_undo.empty());
    ActionSave->setEnabled(true);
    ShowGrid();
}

void TFormRaskladCreate::ActionHelpExecute()
{
    // The help dialog lives on the stack and runs modally; the close button rejects it.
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

void TFormRaskladCreate::ActionAboutExecute()
{
    // The version shown is whatever the application object reports.
    QMessageBox::about(this, QStringLiteral("О программе"),
                       QStringLiteral("<h3>VX Редактор раскладов</h3><p>Версия %1</p>"
                                      "<p>Редактор раскладов для программы Vaticinatorix.</p>")
                           .arg(QApplication::applicationVersion()));
}

} // namespace vxeditor
