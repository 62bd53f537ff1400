#pragma once
// The charts of the statistics of saved readings: the most frequent cards against chance,
// the shares of the arcana, suits and reversed cards, and the readings of each month.

#include "Journal.h"

#include <QImage>
#include <QSize>
#include <QStringList>

class QChart;

namespace vxcharts {

// How many of the most frequent cards the chart shows.
inline constexpr int kTopCards = 12;

// "Чаще всего": horizontal bars "Выпало" and "Случайно" for the most frequent cards, the most
// frequent at the top.
QChart *NewCardsChart(const vxjournal::Statistics &stats);
// The card of bar index of the cards chart; −1 outside it.
int CardOfBar(const vxjournal::Statistics &stats, int index);
// The group names of the shares chart, in bar order.
QStringList ShareGroups();
// "Доли": percent of the cards dealt for each of ShareGroups, the first at the top.
QChart *NewSharesChart(const vxjournal::Statistics &stats);
// "По месяцам": readings per month, bar i being stats.months[i].
QChart *NewMonthsChart(const vxjournal::Statistics &stats);
// The group (index into ShareGroups) of bar index of the shares chart; −1 outside it.
int ShareGroupOfBar(int index);
// The part of the readings behind a group of ShareGroups.
vxjournal::Part SharePart(int group);

// The three charts on one picture, for vtx.
QImage StatisticsPicture(const vxjournal::Statistics &stats, const QSize &size);

} // namespace vxcharts
