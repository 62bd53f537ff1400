#include "OpenReadingDialog.h"

#include "DialogUtil.h"
#include "ProgramSettings.h"
#include "ReadingsDatabase.h"
#include "ScreenFit.h"
#include "SqlSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSettings>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct ReadingColumn
{
    const char *caption;
    const char *field; // nullptr: the client's display name
};
const ReadingColumn kReadingColumns[] = {{"Дата", "Data"},         {"Время", "Time"},
                                         {"Клиент", nullptr},      {"Вопрос", "Question"},
                                         {"Расклад", "Arranging"}, {"Колода", "Deck"}};
constexpr int kQuestionColumn = 3;
// A column fitted to its longest text stays within this, so that the question keeps room.
constexpr int kWidestFittedColumn = 260;
// The widths the user gave the columns, every column's in list order ("80,50,…").
const char *const kColumnWidthsKey = "OpenReadingColumns";

} // namespace

int ReadingsModel::columnCount(const QModelIndex &parent) const
{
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
    header->setSectionResizeMode(kQuestionColumn, QHeaderView::Stretch);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fittingColumns && column != kQuestionColumn)
            m_columnsSetByUser = true;
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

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
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
    resize(1000, 500);
    vtx::FitToAvailableScreen(this);
}

void OpenReadingDialog::Reopen()
{
    QHash<int, QString> names;
    const QHash<int, Client> clients = m_dm.AllClients();
    for (auto it = clients.cbegin(); it != clients.cend(); ++it)
        names.insert(it.key(), ClientDisplayName(*it));
    m_model->SetClientNames(names);
    m_model->SetStatement(m_dm.Database(), ReadingsDatabase::SqlReadingsList());
    m_model->Reopen();
    if (!m_columnsSetByUser)
        FitColumns();
    if (m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(0, 0));
        m_grid->selectRow(0);
        m_grid->scrollToTop();
    }
}

QList<int> OpenReadingDialog::StoredColumnWidths() const
{
    const QString text =
        vxsettings::OpenParams()->value(QLatin1String(kColumnWidthsKey)).toString();
    QList<int> widths;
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
            header->resizeSection(column, std::max(stored[column], header->minimumSectionSize()));
        } else {
            m_grid->resizeColumnToContents(column);
            if (header->sectionSize(column) > kWidestFittedColumn)
                header->resizeSection(column, kWidestFittedColumn);
        }
    }
    m_fittingColumns = false;
}

void OpenReadingDialog::StoreColumnWidths()
{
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
    Reopen();
}

std::optional<ChosenReading> OpenReadingDialog::ChooseSavedReading()
{
    Reopen();
    const bool chosen = exec() == QDialog::Accepted;
    StoreColumnWidths();
    std::optional<ChosenReading> result;
    if (chosen)
        result = CurrentChoice();
    m_model->clear();
    return result;
}
