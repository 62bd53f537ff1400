#pragma once
// "Статистика": the cards that come up in the saved readings chosen by the journal's filters,
// as charts; a click on a bar lists the readings behind it, and one of them can be opened.

#include "Journal.h"

#include <QWidget>

#include <functional>

class QChartView;
class QLabel;
class QTableWidget;
class JournalFilterBar;
class ReadingsDatabase;

class StatisticsWindow : public QWidget
{
    Q_OBJECT

public:
    // openReading lays a saved reading out on the table (the "Загрузить" steps after the
    // choice).
    StatisticsWindow(ReadingsDatabase &dm, std::function<void(int readingId)> openReading,
                     QWidget *parent = nullptr);

    // Refills the filters' choices and counts again.
    void Reload();
    // Counts again with the filters as they are.
    void Recount();
    // Lists the readings behind a part of the statistics under caption.
    void ListReadings(const QString &caption, const vxjournal::Part &part);
    // Opens the reading of the list's current row.
    void OpenCurrent();

    const vxjournal::Statistics &Current() const { return m_stats; }
    JournalFilterBar *Filters() const { return m_filters; }
    QChartView *CardsView() const { return m_cardsView; }
    QChartView *SharesView() const { return m_sharesView; }
    QChartView *MonthsView() const { return m_monthsView; }
    QTableWidget *Positions() const { return m_positions; }
    QTableWidget *Readings() const { return m_readings; }
    QLabel *ReadingsCaption() const { return m_readingsCaption; }

private:
    void ShowCharts();
    void ShowPositions();
    vxjournal::Filter CurrentFilter() const;

    ReadingsDatabase &m_dm;
    std::function<void(int)> m_openReading;
    vxjournal::ShortWords m_shortWords;
    vxjournal::Statistics m_stats;
    JournalFilterBar *m_filters = nullptr;
    QLabel *m_summary = nullptr;
    QChartView *m_cardsView = nullptr;
    QChartView *m_sharesView = nullptr;
    QChartView *m_monthsView = nullptr;
    QTableWidget *m_positions = nullptr;
    QLabel *m_readingsCaption = nullptr;
    QTableWidget *m_readings = nullptr;
};
