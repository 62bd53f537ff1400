/*
 * Lists saved readings so one can be loaded, with the filter bar above the grid and editable notes
 * and outcome for the current reading below it. ReadingsModel shows the rows of whichever
 * statement the dialog gives it, turning client IDs into display names and formatting dates and
 * times. Requery chooses between the plain list and SQL built from the filters. Notes belong to
 * the reading in m_notesReading: they are saved on a row change, on a requery, on "ОК" and by
 * their button, then shown again. ChooseSavedReading runs the whole cycle: Reopen, exec, store the
 * column widths, build the choice, then clear.
 */
#include "OpenReadingDialog.h"

#include "DialogUtil.h"
#include "Journal.h"
#include "JournalFilterBar.h"
#include "ProgramSettings.h"
#include "ReadingsDatabase.h"
#include "ScreenFit.h"
#include "SqlSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct ReadingColumn
{
    const char *caption;
    // A column with no field shows the client's name, looked up from the row's ClientID.
    const char *field; // nullptr: the client's display name
};
const ReadingColumn kReadingColumns[] = {{"Дата", "Data"},         {"Время", "Time"},
                                         {"Клиент", nullptr},      {"Вопрос", "Question"},
                                         {"Расклад", "Arranging"}, {"Колода", "Deck"}};
// Index of the "Вопрос" entry in kReadingColumns, the column that stretches.
constexpr int kQuestionColumn = 3;
// A column fitted to its longest text stays within this, so that the question keeps room.
constexpr int kWidestFittedColumn = 260;
// The widths the user gave the columns, every column's in list order ("80,50,…").
const char *const kColumnWidthsKey = "OpenReadingColumns";

} // namespace

int ReadingsModel::columnCount(const QModelIndex &parent) const
{
    // The model is a flat table: valid parents have no children.
    return parent.isValid() ? 0 : int(std::size(kReadingColumns));
}

QVariant ReadingsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount())
        return {};
    const char *field = kReadingColumns[index.column()].field;
    if (!field)
        return m_clientNames.value(FieldText(index.row(), QStringLiteral("ClientID")).toInt());
    const QString text = FieldText(index.row(), QLatin1String(field));
    // Date and time are stored as text, so they are parsed by the vxdb helpers and shown as
    // dd.MM.yyyy and HH:mm.
    if (qstrcmp(field, "Data") == 0)
        return vxdb::ReadDate(text).toString(QStringLiteral("dd.MM.yyyy"));
    if (qstrcmp(field, "Time") == 0)
        return vxdb::ReadTime(text).toString(QStringLiteral("HH:mm"));
    return text;
}

QVariant ReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return QString::fromUtf8(kReadingColumns[section].caption);
    return {};
}

OpenReadingDialog::OpenReadingDialog(ReadingsDatabase &dm, QWidget *parent,
                                     const QString &programFolder)
    : QDialog(parent)
    , m_dm(dm)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FormOpenRasklad"));
    setWindowTitle(QStringLiteral("Загрузка выполненного расклада"));
    m_model = new ReadingsModel(this);
    m_grid = vxdlg::NewGrid(this, "GridReadings");
    m_grid->setModel(m_model);
    // The question takes what the other columns leave; those the user can widen.
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Every column can be resized by hand except the question column, which stretches over what
    // the others leave.
    header->setSectionResizeMode(kQuestionColumn, QHeaderView::Stretch);
    // sectionResized also fires for resizes made in code, and the stretching question column
    // resizes whenever another column does. So only resizes outside FitColumns, and of columns
    // other than the question, count as the user's choice.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fittingColumns && column != kQuestionColumn)
            m_columnsSetByUser = true;
    });
    // A double-click accepts the dialog, just as "ОК" does.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // Moving to another reading keeps what was typed about the one left.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                vxdlg::Guarded([&] {
                    // SaveNotes runs first, while m_notesReading still names the reading being
                    // left; ShowNotes then loads the new one.
                    SaveNotes();
                    ShowNotes(current.isValid()
                                  ? m_model->FieldText(current.row(), QStringLiteral("ID")).toInt()
                                  : -1);
                });
            });
    m_filters = new JournalFilterBar(this);
    connect(m_filters, &JournalFilterBar::Changed, this,
            [this] { vxdlg::Guarded([this] { Requery(); }); });

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("EditNotes"));
    m_outcome = new QPlainTextEdit(this);
    m_outcome->setObjectName(QStringLiteral("EditOutcome"));
    m_notesLabel = new QLabel(this);
    m_outcomeLabel = new QLabel(this);
    m_saveNotes = new QPushButton(QStringLiteral("Сохранить заметки"), this);
    m_saveNotes->setObjectName(QStringLiteral("ButtonSaveNotes"));
    m_saveNotes->setAutoDefault(false);
    m_saveNotes->setEnabled(false);
    for (QPlainTextEdit *edit : {m_notes, m_outcome}) {
        // In both edits Tab moves focus instead of inserting a tab, the height is about four
        // lines, and the save button stays enabled while either document has unsaved changes.
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
        connect(edit, &QPlainTextEdit::modificationChanged, this, [this] {
            m_saveNotes->setEnabled(m_notes->document()->isModified() ||
                                    m_outcome->document()->isModified());
        });
    }
    connect(m_saveNotes, &QPushButton::clicked, this,
            [this] { vxdlg::Guarded([this] { SaveNotes(); }); });
    // The dialog starts with no reading, so both note edits are empty and disabled.
    ShowNotes(-1);

    m_keepDeck = new QCheckBox(QStringLiteral("Оставить текущую колоду"), this);
    m_keepDeck->setObjectName(QStringLiteral("CheckKeepDeck"));
    auto *remove = new QPushButton(QStringLiteral("Удалить"), this);
    remove->setObjectName(QStringLiteral("ButtonDelete"));
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this,
            [this] { vxdlg::Guarded([this] { ConfirmDeleteReading(); }); });
    QDialogButtonBox *buttons = vxdlg::NewOkCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(m_keepDeck);
    row->addStretch(1);
    row->addWidget(remove);
    row->addSpacing(16);
    row->addWidget(buttons);
    auto *notes = new QGridLayout;
    notes->addWidget(m_notesLabel, 0, 0);
    notes->addWidget(m_outcomeLabel, 0, 1);
    notes->addWidget(m_notes, 1, 0);
    notes->addWidget(m_outcome, 1, 1);
    notes->addWidget(m_saveNotes, 1, 2, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(notes);
    layout->addLayout(row);
    resize(1000, 620);
    vtx::FitToAvailableScreen(this);
}

void OpenReadingDialog::Reopen()
{
    // The client-name map is rebuilt on every open, so clients added since the last open get
    // names.
    QHash<int, QString> names;
    const QHash<int, Client> clients = m_dm.AllClients();
    for (auto it = clients.cbegin(); it != clients.cend(); ++it)
        names.insert(it.key(), ClientDisplayName(*it));
    m_model->SetClientNames(names);
    m_filters->Reload(m_dm);
    m_shortWords.Load(m_dm.Database());
    Requery(true);
    // If the user has resized columns since the widths were last stored, for example before
    // deleting a reading, which reopens the list, their widths are left as they are.
    if (!m_columnsSetByUser)
        FitColumns();
}

void OpenReadingDialog::Requery(bool fetchAll)
{
    // Notes are saved before the model's statement changes, while m_notesReading still refers to a
    // row of the old list.
    SaveNotes();
    vxjournal::Filter filter = m_filters->Filter();
    filter.shortWords = &m_shortWords;
    // An empty filter uses the plain list statement. Otherwise ReadingsListSql builds the SQL and
    // fills params for it.
    if (filter.IsEmpty()) {
        m_model->SetStatement(m_dm.Database(), ReadingsDatabase::SqlReadingsList());
    } else {
        QVariantMap params;
        const QString sql = vxjournal::ReadingsListSql(filter, params);
        m_model->SetStatement(m_dm.Database(), sql, params);
    }
    m_model->Reopen(fetchAll);
    // The first row becomes current. The ShowNotes call below also covers an empty result, where
    // no row is current and the notes are cleared with ID -1.
    if (m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(0, 0));
        m_grid->selectRow(0);
        m_grid->scrollToTop();
    }
    const int row = CurrentRow();
    ShowNotes(row >= 0 ? m_model->FieldText(row, QStringLiteral("ID")).toInt() : -1);
}

void OpenReadingDialog::ShowNotes(int readingId)
{
    vxjournal::ReadingNote note;
    // With no reading, the note stays default: empty texts and invalid times, so the captions show
    // no date.
    if (readingId >= 0)
        note = vxjournal::LoadNote(m_dm.Database(), readingId);
    // Remembers which reading the edits belong to; SaveNotes writes to this ID.
    m_notesReading = readingId;
    auto caption = [](const char *text, const QDateTime &changed) {
        QString caption = QString::fromUtf8(text);
        if (changed.isValid())
            caption +=
                QStringLiteral(" (%1)").arg(changed.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        return caption;
    };
    m_notesLabel->setText(caption("Заметки", note.NotesChanged));
    m_outcomeLabel->setText(caption("Как сбылось", note.OutcomeChanged));
    m_notes->setPlainText(note.Notes);
    m_outcome->setPlainText(note.Outcome);
    m_notes->setEnabled(readingId >= 0);
    m_outcome->setEnabled(readingId >= 0);
}

void OpenReadingDialog::SaveNotes()
{
    // Nothing is written when there is no reading or neither text was changed.
    if (m_notesReading < 0 ||
        (!m_notes->document()->isModified() && !m_outcome->document()->isModified()))
        return;
    const int id = m_notesReading;
    vxjournal::SaveNote(m_dm.Database(), id, m_notes->toPlainText(), m_outcome->toPlainText());
    // m_shortWords is refreshed for that reading after its texts change, because the filter passes
    // it to the search.
    m_shortWords.Reload(m_dm.Database(), id);
    // The note is shown again so the captions pick up the new change times.
    ShowNotes(id);
}

void OpenReadingDialog::done(int result)
{
    // A note typed before choosing is kept; with "Отмена" the unsaved edits of the current
    // reading go.
    if (result == QDialog::Accepted && !vxdlg::Guarded([this] { SaveNotes(); }))
        return;
    QDialog::done(result);
}

QList<int> OpenReadingDialog::StoredColumnWidths() const
{
    const QString text =
        vxsettings::OpenParams()->value(QLatin1String(kColumnWidthsKey)).toString();
    QList<int> widths;
    // For example, "80,50,,120" skips the empty part. Any part that is not a number, or lies
    // outside 0..10000, discards all stored widths. The count must also equal the six columns, or
    // nothing is used.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        if (!ok || width < 0 || width > 10000)
            return {};
        widths << width;
    }
    return widths.size() == m_model->columnCount() ? widths : QList<int>();
}

void OpenReadingDialog::FitColumns()
{
    const QList<int> stored = StoredColumnWidths();
    QHeaderView *header = m_grid->horizontalHeader();
    m_fittingColumns = true;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column == kQuestionColumn)
            continue;
        if (!stored.isEmpty()) {
            // The stored width of the question column is ignored, and no width goes below the
            // header's minimum section size.
            header->resizeSection(column, std::max(stored[column], header->minimumSectionSize()));
        } else {
            // Without stored widths, each column is fitted to its contents but kept to at most
            // 260.
            m_grid->resizeColumnToContents(column);
            if (header->sectionSize(column) > kWidestFittedColumn)
                header->resizeSection(column, kWidestFittedColumn);
        }
    }
    m_fittingColumns = false;
}

void OpenReadingDialog::StoreColumnWidths()
{
    // Widths are written only when the user resized a column since the last store, and the flag is
    // reset afterwards, so the next exec starts fresh.
    if (!m_columnsSetByUser)
        return;
    QStringList widths;
    for (int column = 0; column < m_model->columnCount(); ++column)
        widths << QString::number(m_grid->horizontalHeader()->sectionSize(column));
    vxsettings::OpenParams()->setValue(QLatin1String(kColumnWidthsKey), widths.join(','));
    m_columnsSetByUser = false;
}

int OpenReadingDialog::CurrentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

std::optional<ChosenReading> OpenReadingDialog::CurrentChoice() const
{
    const int row = CurrentRow();
    if (row < 0)
        return std::nullopt;
    ChosenReading chosen;
    // The current row's record is turned into a reading, and its paths are resolved against the
    // program folder; checking "Оставить текущую колоду" passes true to PathsOfReading.
    chosen.reading = ReadingsDatabase::ReadingFromRecord(m_model->RowRecord(row));
    chosen.paths = PathsOfReading(m_programFolder, chosen.reading, m_keepDeck->isChecked());
    return chosen;
}

void OpenReadingDialog::ConfirmDeleteReading()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (vtx::AskYesNo(QStringLiteral("Удаление"), QStringLiteral("Удалить выбранный расклад?")) !=
        vtx::Answer::Yes)
        return;
    m_dm.DeleteReading(m_model->FieldText(row, QStringLiteral("ID")).toInt());
    // Reopen refreshes the names, the filter choices and the list, and the first row becomes
    // current.
    Reopen();
}

std::optional<ChosenReading> OpenReadingDialog::ChooseSavedReading()
{
    Reopen();
    const bool chosen = exec() == QDialog::Accepted;
    // Widths are stored whichever button closed the dialog.
    StoreColumnWidths();
    std::optional<ChosenReading> result;
    if (chosen)
        result = CurrentChoice();
    // Setting the ID to -1 means a later SaveNotes cannot write to the reading that was last
    // shown; clearing the model drops the list until the next open.
    ShowNotes(-1);
    m_model->clear();
    return result;
}
