#include "OpenReadingDialog.h"

#include "DialogUtil.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

struct ReadingColumn
{
    const char *caption;
    const char *field; // nullptr: the client's display name
};
const ReadingColumn kReadingColumns[] = {{"Дата", "Data"},         {"Время", "Time"},
                                         {"Клиент", nullptr},      {"Вопрос", "Question"},
                                         {"Расклад", "Arranging"}, {"Колода", "Deck"}};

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
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column : {0, 1})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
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
    resize(880, 460);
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
    if (m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(0, 0));
        m_grid->selectRow(0);
        m_grid->scrollToTop();
    }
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
    std::optional<ChosenReading> result;
    if (chosen)
        result = CurrentChoice();
    m_model->clear();
    return result;
}
