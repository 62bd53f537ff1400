// DeckCreatorWindow: the pages following the project: entering and leaving them, the grids, the
// card texts, the pictures and their previews, and the screenshots.
#include "DeckCreatorWindow.h"

#include "JpegCodec.h"
#include "Lanczos.h"
#include "PictureHelpers.h"
#include "PresetsDialog.h"
#include "PreviewLabel.h"
#include "vtxUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

using namespace vtx;

namespace {

// Texts keep the CR LF line ends of the deck files; the editors work with LF.
QString ToEditor(const QString &text)
{
    // Only CR LF pairs become LF; a lone CR is left as it is.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// CR LF is collapsed to LF first, so existing pairs do not become CR CR LF. Example: "a\r\nb\nc"
// becomes "a\nb\nc", then "a\r\nb\r\nc".
QString FromEditor(const QString &text)
{
    return QString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The flags leave out ItemIsEditable; the ID stored in kIdRole lets lookups find a row whatever
// its position.
QTableWidgetItem *ReadOnlyItem(const QString &text, int id)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setData(DeckCreatorWindow::kIdRole, id);
    return item;
}

} // namespace

// ---- Pages --------------------------------------------------------------------------------

void DeckCreatorWindow::ShowPage(int page, bool writeBack)
{
    // The blocker stops currentChanged from reaching OnPageChanged, which would leave and enter
    // the page a second time. m_currentPage is set before entering so CurrentItem and
    // CurrentFilter refer to the new page.
    if (writeBack)
        LeavePage(m_currentPage);
    m_currentPage = page;
    const QSignalBlocker block(m_pages);
    m_pages->setCurrentIndex(page);
    EnterPage(page);
}

void DeckCreatorWindow::OnPageChanged(int page)
{
    // Reached when the user switches tabs; the same leave-then-enter order as ShowPage.
    Guarded([this, page] {
        LeavePage(m_currentPage);
        m_currentPage = page;
        EnterPage(page);
    });
}

void DeckCreatorWindow::WriteBackPage()
{
    LeavePage(m_currentPage);
}

void DeckCreatorWindow::LeavePage(int page)
{
    // Before the window is ready the controls may hold nothing to store, so nothing is written.
    if (!m_ready)
        return;
    DeckContainer &deck = m_project->Container();
    switch (page) {
    case PageCards:
        PostRowEdit();
        break;
    case PageDescription:
        deck.WriteText(FromEditor(m_description->toPlainText()), kBlockDescription);
        break;
    case PageAdvertisement:
        deck.WriteText(FromEditor(m_advertisement->toPlainText()), kBlockAdvertisement);
        break;
    case PageDeckTexts: {
        deck.WriteText(m_deckName->text(), kBlockDeckName);
        DeckTextHeader th = deck.TextHeader();
        // The rights notice is cut to 255 characters.
        th.SetRightsNotice(m_rights->text().left(255));
        th.SetPossibleTurned(m_possibleTurned->isChecked());
        th.SetHasTextNormal(m_brings[0]->isChecked());
        th.SetHasTextTurned(m_brings[1]->isChecked());
        th.SetHasDescription(m_brings[2]->isChecked());
        th.SetHasSense(m_brings[3]->isChecked());
        th.SetHasAddition(m_brings[4]->isChecked());
        deck.SetTextHeader(th);
        // Padded to five entries so each field has a slot; entries past the fifth are kept as
        // read.
        QStringList sources = deck.ReadRawList(kBlockSources);
        while (sources.size() < 5)
            sources << QString();
        for (int k = 0; k < 5; ++k)
            sources[k] = m_sources[k]->text();
        deck.WriteRawList(sources, kBlockSources);
        // Padded to seven entries. The four suit fields fill entries 1 to 4, and entries 0, 5 and
        // 6 are written back unchanged.
        QStringList groups = deck.ReadRawList(kBlockGroupNames);
        while (groups.size() < 7)
            groups << QString();
        for (int i = 0; i < 4; ++i)
            groups[i + 1] = m_suits[i]->text();
        deck.WriteRawList(groups, kBlockGroupNames);
        break;
    }
    case PageBasics:
        m_project->ReplaceFileHeader(m_basics->ToHeader(deck.FileHeader()));
        break;
    default:
        break;
    }
}

void DeckCreatorWindow::EnterPage(int page)
{
    if (!m_ready)
        return;
    const DeckContainer &deck = m_project->Container();
    // While set, the change signals raised by the set calls below are not taken as edits.
    m_filling = true;
    switch (page) {
    case PagePictures:
        FillPictureGrid(m_lastItemId);
        break;
    case PageCards: {
        FillCardGrid(m_lastItemId);
        const DeckTextHeader &th = deck.TextHeader();
        const bool has[5] = {th.HasTextNormal(), th.HasTextTurned(), th.HasDescription(),
                             th.HasSense(), th.HasAddition()};
        // Each text tab is visible only when the deck brings that kind. The first visible tab is
        // selected, and with none the hint replaces the tabs. Example: has = {false, true, false,
        // false, false} selects tab 1.
        int first = -1;
        for (int k = 0; k < 5; ++k) {
            m_textTabs->setTabVisible(k, has[k]);
            if (has[k] && first < 0)
                first = k;
        }
        m_textTabs->setVisible(first >= 0);
        m_noTextsHint->setVisible(first < 0);
        if (first >= 0)
            m_textTabs->setCurrentIndex(first);
        break;
    }
    case PageDescription:
        m_description->setPlainText(ToEditor(deck.ReadText(kBlockDescription)));
        break;
    case PageAdvertisement:
        m_advertisement->setPlainText(ToEditor(deck.ReadText(kBlockAdvertisement)));
        break;
    case PageDeckTexts: {
        m_deckName->setText(deck.ReadText(kBlockDeckName));
        const DeckTextHeader &th = deck.TextHeader();
        m_rights->setText(th.RightsNotice());
        m_possibleTurned->setChecked(th.PossibleTurned());
        const bool has[5] = {th.HasTextNormal(), th.HasTextTurned(), th.HasDescription(),
                             th.HasSense(), th.HasAddition()};
        const QStringList sources = deck.ReadRawList(kBlockSources);
        const QStringList groups = deck.ReadRawList(kBlockGroupNames);
        for (int k = 0; k < 5; ++k) {
            m_brings[k]->setChecked(has[k]);
            // value(k) gives an empty string for a missing entry; a source field is enabled only
            // when its kind is brought.
            m_sources[k]->setText(sources.value(k));
            m_sources[k]->setEnabled(has[k]);
        }
        for (int i = 0; i < 4; ++i)
            m_suits[i]->setText(groups.value(i + 1));
        break;
    }
    case PageBasics:
        m_basics->FromHeader(deck.FileHeader());
        break;
    default:
        break;
    }
    m_filling = false;
    // Records the selection so pages without a grid keep it and the next grid page selects the
    // same row again.
    if (page == PagePictures || page == PageCards)
        m_lastItemId = CurrentItem();
    if (page == PagePictures)
        UpdatePreview();
    if (page == PageCards)
        ShowRowTexts(CurrentItem());
}

RowFilter DeckCreatorWindow::CurrentFilter() const
{
    // Every page other than the card page counts as the pictures filter.
    return m_currentPage == PageCards ? RowFilter::Cards : RowFilter::Pictures;
}

int DeckCreatorWindow::CurrentItem() const
{
    // Reads the ID from column 0 of the current row. It falls back to m_lastItemId on pages
    // without a grid or when no row is current.
    const QTableWidget *grid = m_currentPage == PageCards ? m_cardGrid : m_pictureGrid;
    const QTableWidgetItem *item =
        grid->currentRow() >= 0 ? grid->item(grid->currentRow(), 0) : nullptr;
    if (item && (m_currentPage == PageCards || m_currentPage == PagePictures))
        return item->data(kIdRole).toInt();
    return m_lastItemId;
}

void DeckCreatorWindow::SelectItem(int id)
{
    // Selects column 1 of the matching row; an ID that no row has leaves the selection as it was.
    QTableWidget *grid = m_currentPage == PageCards ? m_cardGrid : m_pictureGrid;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->data(kIdRole).toInt() == id) {
            grid->setCurrentCell(r, 1);
            return;
        }
}

void DeckCreatorWindow::FillGrids(int keepId)
{
    // Both grids are refilled under m_filling, so their selection changes do not redraw the
    // preview row by row. The preview or the texts are shown once afterwards.
    m_filling = true;
    FillPictureGrid(keepId);
    FillCardGrid(keepId);
    m_filling = false;
    if (m_currentPage == PagePictures || m_currentPage == PageCards)
        m_lastItemId = CurrentItem();
    if (m_currentPage == PagePictures)
        UpdatePreview();
    if (m_currentPage == PageCards)
        ShowRowTexts(CurrentItem());
}

void DeckCreatorWindow::FillPictureGrid(int keepId)
{
    // The outer flag is saved and restored so a call from FillGrids or EnterPage does not end
    // their filling early.
    const bool filling = m_filling;
    m_filling = true;
    const std::vector<ProjectRow> rows = m_project->Rows(RowFilter::Pictures);
    m_pictureGrid->clearContents();
    m_pictureGrid->setRowCount(int(rows.size()));
    // The last row is selected unless keepId matches a row; an empty grid leaves current at -1 and
    // selects nothing.
    int current = int(rows.size()) - 1;
    for (int r = 0; r < int(rows.size()); ++r) {
        const ProjectRow &row = rows[r];
        m_pictureGrid->setItem(r, 0, ReadOnlyItem(row.ID2, row.ID));
        m_pictureGrid->setItem(r, 1, ReadOnlyItem(row.Name, row.ID));
        m_pictureGrid->setItem(r, 2, ReadOnlyItem(QString(), row.ID));
        auto *cell = new QWidget;
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(4, 0, 0, 0);
        cellLayout->setSpacing(2);
        auto *label = new QLabel(row.OriginalPath, cell);
        auto *choose = new QToolButton(cell);
        // The buttons' object names carry the row ID, so each one can be found by name.
        choose->setObjectName(QStringLiteral("ButtonChoose%1").arg(row.ID));
        choose->setText(QStringLiteral("…"));
        choose->setToolTip(QStringLiteral("Выбрать изображение"));
        auto *remove = new QToolButton(cell);
        remove->setObjectName(QStringLiteral("ButtonDelete%1").arg(row.ID));
        remove->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
        remove->setToolTip(QStringLiteral("Удалить картинку из проекта"));
        cellLayout->addWidget(label, 1);
        cellLayout->addWidget(choose);
        cellLayout->addWidget(remove);
        // The handlers capture the ID, not the row index, so they act on the same item however the
        // rows are ordered.
        const int id = row.ID;
        connect(choose, &QToolButton::clicked, this,
                [this, id] { Guarded([this, id] { ChoosePicture(id); }); });
        connect(remove, &QToolButton::clicked, this,
                [this, id] { Guarded([this, id] { DeletePicture(id); }); });
        m_pictureGrid->setCellWidget(r, 2, cell);
        if (row.ID == keepId)
            current = r;
    }
    if (current >= 0)
        m_pictureGrid->setCurrentCell(current, 1);
    m_filling = filling;
}

void DeckCreatorWindow::FillCardGrid(int keepId)
{
    const bool filling = m_filling;
    m_filling = true;
    const std::vector<ProjectRow> rows = m_project->Rows(RowFilter::Cards);
    m_cardGrid->clearContents();
    m_cardGrid->setRowCount(int(rows.size()));
    // Same selection rule as the picture grid; here the name column is left editable.
    int current = int(rows.size()) - 1;
    for (int r = 0; r < int(rows.size()); ++r) {
        const ProjectRow &row = rows[r];
        m_cardGrid->setItem(r, 0, ReadOnlyItem(row.ID2, row.ID));
        auto *name = new QTableWidgetItem(row.Name);
        name->setData(kIdRole, row.ID);
        m_cardGrid->setItem(r, 1, name);
        if (row.ID == keepId)
            current = r;
    }
    if (current >= 0)
        m_cardGrid->setCurrentCell(current, 1);
    m_filling = filling;
}

// ---- Card texts ---------------------------------------------------------------------------

void DeckCreatorWindow::ShowRowTexts(int id)
{
    // m_textRowId takes the ID the project returns, not id; PostRowEdit writes back only to a
    // positive ID that Row still finds.
    const ProjectRow row = m_project->Row(id);
    m_textRowId = row.ID;
    const bool filling = m_filling;
    m_filling = true;
    m_cardName->setText(row.Name);
    const QString texts[5] = {row.TextNormal, row.TextTurned, row.Description, row.Sense,
                              row.Addition};
    for (int k = 0; k < 5; ++k)
        m_texts[k]->setPlainText(ToEditor(texts[k]));
    m_filling = filling;
    // Status field 1 shows the name of the row being edited.
    m_status[1]->setText(row.Name);
}

void DeckCreatorWindow::PostRowEdit()
{
    if (m_textRowId <= 0 || !m_ready)
        return;
    ProjectRow row = m_project->Row(m_textRowId);
    if (row.ID == 0)
        return;
    ProjectRow edited = row;
    edited.Name = m_cardName->text();
    edited.TextNormal = FromEditor(m_texts[0]->toPlainText());
    edited.TextTurned = FromEditor(m_texts[1]->toPlainText());
    edited.Description = FromEditor(m_texts[2]->toPlainText());
    edited.Sense = FromEditor(m_texts[3]->toPlainText());
    edited.Addition = FromEditor(m_texts[4]->toPlainText());
    // An unchanged row is not written, so the project is not updated needlessly.
    if (edited.Name == row.Name && edited.TextNormal == row.TextNormal &&
        edited.TextTurned == row.TextTurned && edited.Description == row.Description &&
        edited.Sense == row.Sense && edited.Addition == row.Addition)
        return;
    m_project->UpdateRow(edited);
    // A renamed card only has its grid cell retitled, under m_filling, instead of a full refill
    // that would move the selection.
    if (edited.Name != row.Name) {
        const bool filling = m_filling;
        m_filling = true;
        for (int r = 0; r < m_cardGrid->rowCount(); ++r)
            if (m_cardGrid->item(r, 1)->data(kIdRole).toInt() == row.ID)
                m_cardGrid->item(r, 1)->setText(edited.Name);
        m_filling = filling;
    }
}

// ---- Pictures -----------------------------------------------------------------------------

void DeckCreatorWindow::UpdatePreview()
{
    // Skipped while grids are filled, since the filler calls it once at the end, and on pages
    // other than pictures.
    if (m_filling || m_currentPage != PagePictures)
        return;
    const int id = CurrentItem();
    const QByteArray *jpeg = m_project->Container().PictureStream(id);
    m_status[1]->setText(m_project->Row(id).Name);
    // A missing stream or undecodable data gives an empty preview.
    QImage picture = jpeg ? DecodeJpeg(*jpeg) : QImage();
    if (picture.isNull()) {
        m_preview->SetPicture(QImage());
        return;
    }
    // The picture is fitted 3 pixels inside the preview's size.
    FitPicture(picture, m_preview->width() - 3, m_preview->height() - 3);
    m_preview->SetPicture(picture);
}

void DeckCreatorWindow::ShowBigPreview()
{
    const int id = CurrentItem();
    const QByteArray *jpeg = m_project->Container().PictureStream(id);
    if (!jpeg)
        return;
    const QImage full = DecodeJpeg(*jpeg);
    if (full.isNull())
        return;
    // The background is shown at 800 by 600. Other pictures are 400 high with the width keeping
    // the aspect. Example: 600×1000 gives 240×400, and std::max keeps a very narrow picture at
    // least 1 wide.
    QSize size(800, 600);
    if (id != kBlockBackground)
        size = QSize(std::max(1, Round(400.0 * full.width() / full.height())), 400);
    const QImage resized = ResampleLanczos3(full, size.width(), size.height());
    // Encoding with the selected quality and decoding again shows the picture as the chosen JPEG
    // quality would store it.
    const QImage judged = DecodeJpeg(EncodeJpeg(resized, m_quality->checkedId()));
    auto *window = new EnlargedPreviewView(judged, this);
    const QPoint anchor = m_preview->parentWidget()->mapToGlobal(QPoint(0, 0));
    window->Place(anchor);
    window->show();
}

void DeckCreatorWindow::ChoosePicture(int id)
{
    const QString folder = m_lastPictureFolder;
    const QString path = m_openers.OpenFile(
        this, QStringLiteral("Выбор изображения"), folder,
        QStringLiteral("JPEG Image File (*.jpg *.JPG);;JPEG Image File (*.jpeg *.JPEG)"));
    if (path.isEmpty())
        return;
    m_project->ChoosePicture(id, path);
    // Refills both grids and keeps the changed row selected.
    FillGrids(id);
}

void DeckCreatorWindow::DeletePicture(int id)
{
    // Only "Yes" deletes.
    if (AskYesNo(QStringLiteral("Удаление"), QStringLiteral("Удалить картинку из проекта?")) !=
        Answer::Yes)
        return;
    m_project->DeletePicture(id);
    FillGrids(id);
}

// ---- Screenshots --------------------------------------------------------------------------

bool DeckCreatorWindow::SaveScreenshots(const QString &folder)
{
    QDir().mkpath(folder);
    const char *const names[PageCount] = {"pictures",      "cards",      "description",
                                          "advertisement", "deck-texts", "basics"};
    bool ok = true;
    for (int page = 0; page < PageCount; ++page) {
        // Each ShowPage writes the previous page back and fills the next one before it is
        // captured.
        ShowPage(page);
        if (page == PagePictures)
            SelectItem(kBlockFirstCard + 1);
        if (page == PageCards)
            SelectItem(kBlockFirstCard + 1);
        // Lets the window lay out and paint the newly shown page before grab.
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(
            QStringLiteral("deckcreator-%1-%2.png").arg(page + 1).arg(QLatin1String(names[page])));
        // The save is evaluated before ok, so every page is saved even after an earlier failure.
        ok = grab().save(path) && ok;
    }
    // The dialogs, as they open.
    PresetsDialog presets(this);
    CreatorSettingsDialog settings(m_programFolder, this);
    ExportFolderDialog folderDialog(this);
    const std::pair<QDialog *, const char *> dialogs[] = {
        {&presets, "presets"}, {&settings, "settings"}, {&folderDialog, "folder"}};
    // Dialog files are numbered on after the six pages, from 7 to 9.
    int n = PageCount;
    for (const auto &[dialog, name] : dialogs) {
        dialog->show();
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(
            QStringLiteral("deckcreator-%1-%2.png").arg(++n).arg(QLatin1String(name)));
        ok = dialog->grab().save(path) && ok;
        dialog->hide();
    }
    return ok;
}
