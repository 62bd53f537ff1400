/*
 * Builds the Qt Charts views of the journal statistics: the most frequent cards, the shares of
 * groups, and the readings per month. The two horizontal charts draw their first category at the
 * bottom, so their builders feed the data in reverse, and CardOfBar and ShareGroupOfBar undo the
 * same reversal to map a clicked bar back to its source. StatisticsPicture places the three charts
 * in one graphics scene and renders them onto a single image.
 */
#include "JournalCharts.h"

#include "Deck.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace vxcharts {
namespace {

// Every chart is built with animation off and its legend at the bottom.
QChart *NewChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// A value axis of whole numbers from 0 to a round number above max.
QValueAxis *NewValueAxis(double max, const QString &format)
{
    auto *axis = new QValueAxis;
    axis->setLabelFormat(format);
    // The top of the axis is 10% above max, rounded up, and never below 1. For example, max 7
    // gives ceil(7.7) = 8, so the range is 0..8 with 9 ticks, one per unit. Max 0 gives 1, so the
    // range is never empty. Max 40 gives 44, and applyNiceNumbers then rounds the range and ticks.
    const int top = std::max(1, int(std::ceil(max * 1.1)));
    axis->setRange(0, top);
    if (top <= 10)
        axis->setTickCount(top + 1);
    else
        axis->applyNiceNumbers();
    return axis;
}

const QColor kDealtColour(0x2a, 0x7a, 0xb9);
const QColor kChanceColour(0xb4, 0xb4, 0xb4);

// "Выпало" and "Случайно" look the same in every chart.
std::pair<QBarSet *, QBarSet *> NewDealtAndChance()
{
    auto *dealt = new QBarSet(QStringLiteral("Выпало"));
    dealt->setColor(kDealtColour);
    dealt->setBorderColor(kDealtColour);
    auto *chance = new QBarSet(QStringLiteral("Случайно"));
    chance->setColor(kChanceColour);
    chance->setBorderColor(kChanceColour);
    return {dealt, chance};
}

} // namespace

QChart *NewCardsChart(const vxjournal::Statistics &stats)
{
    QChart *chart = NewChart(QStringLiteral("Чаще всего"));
    // The chart shows up to kTopCards (12) entries, fewer when stats.cards is shorter. The loop
    // walks backwards, so stats.cards[0] ends up as the top bar.
    const int shown = std::min<int>(kTopCards, int(stats.cards.size()));
    auto [dealt, chance] = NewDealtAndChance();
    QStringList names;
    double max = 0;
    // A horizontal chart draws its first category at the bottom; the most frequent goes on top.
    for (int i = shown - 1; i >= 0; --i) {
        const vxjournal::CardCount &c = stats.cards[size_t(i)];
        names << vxjournal::CardName(c.card);
        *dealt << c.count;
        *chance << c.expected;
        // Max covers both the counts and the expected values, so neither set of bars runs past the
        // axis.
        max = std::max({max, double(c.count), c.expected});
    }
    auto *series = new QHorizontalBarSeries;
    series->append(chance);
    series->append(dealt);
    chart->addSeries(series);
    auto *axisY = new QBarCategoryAxis;
    axisY->append(names);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    QValueAxis *axisX = NewValueAxis(max, QStringLiteral("%d"));
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    return chart;
}

int CardOfBar(const vxjournal::Statistics &stats, int index)
{
    const int shown = std::min<int>(kTopCards, int(stats.cards.size()));
    // This reverses the reversed loop above. With 12 cards shown, bar index 0 (the bottom bar) is
    // stats.cards[11] and index 11 is stats.cards[0]. With only 5 cards, index 5 and above give
    // -1.
    return index >= 0 && index < shown ? stats.cards[size_t(shown - 1 - index)].card : -1;
}

QStringList ShareGroups()
{
    return {QStringLiteral("Старшие арканы"), QStringLiteral("Жезлы"),
            QStringLiteral("Кубки"),          QStringLiteral("Мечи"),
            QStringLiteral("Денарии"),        QStringLiteral("Перевёрнутые")};
}

int ShareGroupOfBar(int index)
{
    const int groups = int(ShareGroups().size());
    // Same reversal as the chart: with six groups, bar 0 is group 5 ("Перевёрнутые") and bar 5 is
    // group 0.
    return index >= 0 && index < groups ? groups - 1 - index : -1;
}

vxjournal::Part SharePart(int group)
{
    // Group 0 is the major arcana and groups 1..4 are suits 0..3. Anything else falls through to
    // reversed cards, including -1 and out-of-range values.
    if (group == 0)
        return vxjournal::MajorPart();
    if (group >= 1 && group <= 4)
        return vxjournal::SuitPart(group - 1);
    return vxjournal::ReversedPart();
}

QChart *NewSharesChart(const vxjournal::Statistics &stats)
{
    QChart *chart = NewChart(QStringLiteral("Доли, % от сданных карт"));
    auto [share, chance] = NewDealtAndChance();
    // The divisor is at least 1, so when no cards were dealt every share is 0% instead of a
    // division by zero.
    const double dealt = std::max(1, stats.cardsDealt);
    const int counts[] = {stats.major,    stats.suits[0], stats.suits[1],
                          stats.suits[2], stats.suits[3], stats.reversed};
    // By chance: 22 of 78 cards are major arcana, 14 of each suit; reversed has no chance
    // figure, as reversed cards may be switched off.
    const double chances[] = {
        100.0 * kMajorCount / kCardCount,   100.0 * kRanksPerSuit / kCardCount,
        100.0 * kRanksPerSuit / kCardCount, 100.0 * kRanksPerSuit / kCardCount,
        100.0 * kRanksPerSuit / kCardCount, 0};
    QStringList groups = ShareGroups();
    // The first group on top: a horizontal chart draws its first category at the bottom.
    for (int group = int(groups.size()) - 1; group >= 0; --group) {
        *share << std::round(1000.0 * counts[group] / dealt) / 10;
        *chance << std::round(10 * chances[group]) / 10;
    }
    // The names are reversed to match the reversed data, so category i labels bar i.
    std::reverse(groups.begin(), groups.end());
    auto *series = new QHorizontalBarSeries;
    series->append(chance);
    series->append(share);
    chart->addSeries(series);
    auto *axisY = new QBarCategoryAxis;
    axisY->append(groups);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    auto *axisX = new QValueAxis;
    // The percent axis is fixed at 0..100 with 6 ticks, one every 20%, whatever the data.
    axisX->setRange(0, 100);
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisX->setTickCount(6);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    return chart;
}

QChart *NewMonthsChart(const vxjournal::Statistics &stats)
{
    QChart *chart = NewChart(QStringLiteral("Раскладов по месяцам"));
    chart->legend()->hide();
    auto *set = new QBarSet(QStringLiteral("Раскладов"));
    set->setColor(kDealtColour);
    set->setBorderColor(kDealtColour);
    QStringList months;
    int max = 0;
    for (const auto &[month, count] : stats.months) {
        // A month key of the form yyyy-MM is parsed as the first day of that month and shown as
        // MM.yy. A key that does not parse is shown unchanged.
        const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
        months << (first.isValid() ? first.toString(QStringLiteral("MM.yy")) : month);
        *set << count;
        max = std::max(max, count);
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(months);
    // A year and more of months stand upright to keep their labels whole.
    if (months.size() > 8)
        axisX->setLabelsAngle(-90);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    QValueAxis *axisY = NewValueAxis(max, QStringLiteral("%d"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    return chart;
}

QImage StatisticsPicture(const vxjournal::Statistics &stats, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QGraphicsScene scene;
    // The cards chart takes the left half at full height, and the right half is split between
    // shares (top) and months (bottom). The right and bottom parts take the remainders, so odd
    // sizes leave no gap: a width of 801 gives a left half of 400 and a right part of 401.
    const int half = size.width() / 2;
    const QRectF places[] = {
        QRectF(0, 0, half, size.height()), QRectF(half, 0, size.width() - half, size.height() / 2),
        QRectF(half, size.height() / 2, size.width() - half, size.height() - size.height() / 2)};
    QChart *charts[] = {NewCardsChart(stats), NewSharesChart(stats), NewMonthsChart(stats)};
    for (int i = 0; i < 3; ++i) {
        // The scene owns the charts once they are added, so they are deleted with the scene when
        // the function returns.
        scene.addItem(charts[i]);
        charts[i]->setGeometry(places[i]);
    }
    scene.setSceneRect(0, 0, size.width(), size.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole scene rectangle is drawn onto the whole image, whose white fill shows through
    // anywhere the charts leave uncovered.
    scene.render(&painter, QRectF(QPointF(0, 0), size), scene.sceneRect());
    return image;
}

} // namespace vxcharts
