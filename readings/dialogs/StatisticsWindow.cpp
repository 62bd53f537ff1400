/*
 * Builds a top-level statistics window from a filter bar, a summary line, three bar charts, a
 * table of positions and a list of readings, all fed by one ReadingsDatabase. Recount collects
 * m_stats under the current filter and then rebuilds the charts and the positions table, and
 * empties the list. Clicking a bar or a position turns it into a vxjournal part and calls
 * ListReadings, which asks which reading IDs lie behind that part and fills the list from their
 * Arranging rows and the clients. OpenCurrent passes the selected row's stored ID to the
 * openReading callback. The click handlers index into m_stats, so they rely on it being the
 * statistics the charts and the table were built from.
 */
#include "StatisticsWindow.h"

#include "DialogUtil.h"
#include "JournalCharts.h"
#include "JournalFilterBar.h"
#include "ReadingsDatabase.h"
#include "ScreenFit.h"
#include "SqlSupport.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QChartView *NewChartView(QWidget *parent, const char *name)
{
    auto *view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 220);
    return view;
}

// Starts with zero rows and one column per caption. The table is read-only and selects single
// whole rows, so currentRow names exactly one reading.
QTableWidget *NewTable(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *table = new QTableWidget(0, int(captions.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(captions);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAlternatingRowColors(true);
    return table;
}

// Replaces the view's chart; the view lets the old one go, so it is deleted here.
void SetChart(QChartView *view, QChart *chart)
{
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

QString Percent(int part, int whole)
{
    // Gives one decimal place: part 3 of whole 8 gives "37.5%". A whole of 0 or less gives a dash
    // instead of dividing by zero.
    return whole > 0 ? QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%')
                     : QStringLiteral("—");
}

} // namespace

// openReading may be empty; OpenCurrent checks for that before calling it.
StatisticsWindow::StatisticsWindow(ReadingsDatabase &dm,
                                   std::function<void(int readingId)> openReading, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_dm(dm)
    , m_openReading(std::move(openReading))
{
    setObjectName(QStringLiteral("FormStatistics"));
    setWindowTitle(QStringLiteral("Статистика"));
    m_filters = new JournalFilterBar(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LabelSummary"));
    m_cardsView = NewChartView(this, "ChartCards");
    m_sharesView = NewChartView(this, "ChartShares");
    m_monthsView = NewChartView(this, "ChartMonths");
    m_positions = NewTable(this, "GridPositions",
                           {QStringLiteral("Расклад"), QStringLiteral("Позиция"),
                            QStringLiteral("Чаще всего"), QStringLiteral("Раз")});
    m_readings = NewTable(this, "GridReadings",
                          {QStringLiteral("Дата"), QStringLiteral("Клиент"),
                           QStringLiteral("Вопрос"), QStringLiteral("Расклад")});
    m_readingsCaption = new QLabel(QStringLiteral("Щёлкните столбец диаграммы или позицию"), this);
    m_readingsCaption->setObjectName(QStringLiteral("LabelReadings"));
    auto *open = new QPushButton(QStringLiteral("Открыть расклад"), this);
    open->setObjectName(QStringLiteral("ButtonOpenReading"));

    // Places the cards chart on the left, and the shares chart above the months chart on the
    // right. Below them, the positions table sits beside the readings list. The charts row gets
    // twice the stretch of the tables row.
    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_sharesView);
    right->addWidget(m_monthsView);
    auto *charts = new QSplitter(Qt::Horizontal, this);
    charts->addWidget(m_cardsView);
    charts->addWidget(right);
    charts->setStretchFactor(0, 1);
    charts->setStretchFactor(1, 1);

    auto *list = new QWidget(this);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto *listTop = new QHBoxLayout;
    listTop->addWidget(m_readingsCaption, 1);
    listTop->addWidget(open);
    listLayout->addLayout(listTop);
    listLayout->addWidget(m_readings, 1);
    auto *tables = new QSplitter(Qt::Horizontal, this);
    tables->addWidget(m_positions);
    tables->addWidget(list);
    auto *all = new QSplitter(Qt::Vertical, this);
    all->addWidget(charts);
    all->addWidget(tables);
    all->setStretchFactor(0, 2);
    all->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filters);
    layout->addWidget(m_summary);
    layout->addWidget(all, 1);

    // Each handler below runs its work through vxdlg::Guarded.
    connect(m_filters, &JournalFilterBar::Changed, this,
            [this] { vxdlg::Guarded([this] { Recount(); }); });
    connect(m_positions, &QTableWidget::cellClicked, this, [this](int row) {
        // Row N was filled from positions[N] by ShowPositions, so the row is checked against that
        // same vector. An out-of-range row is ignored.
        if (row < 0 || row >= int(m_stats.positions.size()))
            return;
        const vxjournal::PositionTop &top = m_stats.positions[size_t(row)];
        vxdlg::Guarded([&] {
            // Positions are stored from zero and shown from one. A stored position 0 reads as
            // "позиции 1".
            ListReadings(QStringLiteral("«%1» в позиции %2 расклада %3")
                             .arg(vxjournal::CardName(top.card))
                             .arg(top.position + 1)
                             .arg(top.spread),
                         vxjournal::PositionPart(top.spread, top.position, top.card));
        });
    });
    // A double-click and the button do the same thing: they open the list's current row.
    connect(m_readings, &QTableWidget::cellDoubleClicked, this, [this] { OpenCurrent(); });
    connect(open, &QPushButton::clicked, this, [this] { OpenCurrent(); });
    // Asks for 1200×820 first, then lets FitToAvailableScreen adjust it to the screen.
    resize(1200, 820);
    vtx::FitToAvailableScreen(this);
}

// The returned filter holds a pointer to m_shortWords, so it must not be used after the window is
// gone.
vxjournal::Filter StatisticsWindow::CurrentFilter() const
{
    vxjournal::Filter filter = m_filters->Filter();
    filter.shortWords = &m_shortWords;
    return filter;
}

void StatisticsWindow::Reload()
{
    m_filters->Reload(m_dm);
    // The short words are loaded before Recount, because CurrentFilter hands them to the count.
    m_shortWords.Load(m_dm.Database());
    Recount();
}

void StatisticsWindow::Recount()
{
    // The summary gives major and reversed cards as shares of the cards dealt. For example, 12
    // major cards out of 40 dealt shows "30.0%".
    m_stats = vxjournal::Collect(m_dm.Database(), CurrentFilter());
    m_summary->setText(QStringLiteral("Раскладов: %1   Сдано карт: %2   Старших арканов: %3   "
                                      "Перевёрнутых: %4")
                           .arg(m_stats.readings)
                           .arg(m_stats.cardsDealt)
                           .arg(Percent(m_stats.major, m_stats.cardsDealt),
                                Percent(m_stats.reversed, m_stats.cardsDealt)));
    // The list is emptied because it was built from the previous statistics and filter.
    ShowCharts();
    ShowPositions();
    m_readings->setRowCount(0);
    m_readingsCaption->setText(QStringLiteral("Щёлкните столбец диаграммы или позицию"));
}

void StatisticsWindow::ShowCharts()
{
    // Connects every bar set of every bar series in the chart. QBarSet::clicked gives the bar's
    // index within its set. The handler is copied into each connection.
    auto connectBars = [this](QChart *chart, const std::function<void(int)> &clicked) {
        for (QAbstractSeries *series : chart->series())
            if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
                for (QBarSet *set : bars->barSets())
                    connect(set, &QBarSet::clicked, this,
                            [clicked](int index) { vxdlg::Guarded([&] { clicked(index); }); });
    };
    QChart *cards = vxcharts::NewCardsChart(m_stats);
    connectBars(cards, [this](int index) {
        // CardOfBar maps a bar index to a card number. A negative result means no card, and the
        // click is then ignored.
        const int card = vxcharts::CardOfBar(m_stats, index);
        if (card >= 0)
            ListReadings(QStringLiteral("Расклады с картой «%1»").arg(vxjournal::CardName(card)),
                         vxjournal::CardPart(card));
    });
    QChart *shares = vxcharts::NewSharesChart(m_stats);
    connectBars(shares, [this](int index) {
        const int group = vxcharts::ShareGroupOfBar(index);
        if (group >= 0)
            ListReadings(QStringLiteral("Расклады, где есть: %1")
                             .arg(vxcharts::ShareGroups()[group].toLower()),
                         vxcharts::SharePart(group));
    });
    QChart *months = vxcharts::NewMonthsChart(m_stats);
    connectBars(months, [this](int index) {
        // Month bars index m_stats.months directly. Each entry's first value is the month's text,
        // used both in the caption and in MonthPart.
        if (index >= 0 && index < int(m_stats.months.size()))
            ListReadings(QStringLiteral("Расклады за %1").arg(m_stats.months[size_t(index)].first),
                         vxjournal::MonthPart(m_stats.months[size_t(index)].first));
    });
    // The views are switched only after all three new charts are built and connected.
    SetChart(m_cardsView, cards);
    SetChart(m_sharesView, shares);
    SetChart(m_monthsView, months);
}

void StatisticsWindow::ShowPositions()
{
    // Makes one row per PositionTop, in vector order. The last column reads "count из readings",
    // for example "5 из 12".
    m_positions->setRowCount(int(m_stats.positions.size()));
    for (int row = 0; row < int(m_stats.positions.size()); ++row) {
        const vxjournal::PositionTop &top = m_stats.positions[size_t(row)];
        const QString texts[] = {top.spread, QString::number(top.position + 1),
                                 vxjournal::CardName(top.card),
                                 QStringLiteral("%1 из %2").arg(top.count).arg(top.readings)};
        for (int column = 0; column < 4; ++column)
            m_positions->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    m_positions->resizeColumnsToContents();
}

void StatisticsWindow::ListReadings(const QString &caption, const vxjournal::Part &part)
{
    // Gets the IDs from ReadingsBehind under the current filter, then fetches their rows in one
    // query whose IN list is built from those integers. Rows are keyed by ID, so the list follows
    // the order of ids, not the query's order.
    const QSqlDatabase db = m_dm.Database();
    const std::vector<int> ids = vxjournal::ReadingsBehind(db, CurrentFilter(), part);
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    QHash<int, SavedReading> rows;
    // With no IDs the query is skipped, and the list ends up with zero rows.
    if (!ids.empty()) {
        QSqlQuery query = vxdb::Exec(
            db, QStringLiteral("Select * from Arranging where ID in (%1)").arg(idTexts.join(',')));
        while (query.next()) {
            const SavedReading reading = ReadingsDatabase::ReadingFromRecord(query.record());
            rows.insert(reading.ID, reading);
        }
    }
    const QHash<int, Client> clients = m_dm.AllClients();
    m_readingsCaption->setText(QStringLiteral("%1: %2").arg(caption).arg(ids.size()));
    m_readings->setRowCount(int(ids.size()));
    for (int row = 0; row < int(ids.size()); ++row) {
        // An ID with no fetched row gives a default-constructed SavedReading for that line.
        const SavedReading r = rows.value(ids[size_t(row)]);
        // A client ID with no matching client leaves the client cell blank.
        const auto client = clients.constFind(r.ClientID);
        const QString texts[] = {r.Data.toString(QStringLiteral("dd.MM.yyyy")),
                                 client == clients.constEnd() ? QString()
                                                              : ClientDisplayName(*client),
                                 r.Question, r.Arranging};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // Every cell carries the reading's ID, though OpenCurrent reads it only from column 0.
            item->setData(Qt::UserRole, r.ID);
            m_readings->setItem(row, column, item);
        }
    }
    m_readings->resizeColumnToContents(0);
    // Selecting the first row lets the open button work without a click first.
    if (!ids.empty())
        m_readings->selectRow(0);
}

void StatisticsWindow::OpenCurrent()
{
    // currentRow is −1 when nothing is current. item then returns null, and the method returns
    // without calling anything.
    const QTableWidgetItem *item = m_readings->item(m_readings->currentRow(), 0);
    if (!item || !m_openReading)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    vxdlg::Guarded([&] { m_openReading(id); });
}
