// The reading table on the demo content: composing the interpretation of the ten-card Celtic
// cross, painting all its slots, and composing and showing one card hint.
#include "CardHint.h"
#include "CardsTable.h"
#include "Deck.h"
#include "PaintBox.h"
#include "Spread.h"
#include "vtxUtils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <memory>

namespace {

QString ContentPath(const QString &relative)
{
    return QDir(QStringLiteral(VX_CONTENT_DIR)).filePath(relative);
}

// The demo deck folder on a 1280 × 800 table, the Celtic cross dealt with three cards
// reversed and one extra card.
struct Reading
{
    Reading()
    {
        qputenv("VATICINATORIX_HOME", QByteArray(VX_CONTENT_DIR));
        deck.SetScreenHeight(800);
        deck.OpenDeck(ContentPath(QStringLiteral("Cards/Demo/DeckState.dat")), false);
        deck.SetDeckFileName(QStringLiteral("default.dll"));
        box.resize(1280, 800);
        box.Loaded();
        QImage background(1280, 800, QImage::Format_RGB32);
        background.fill(QColor(0, 70, 40));
        box.DrawOnBoth(0, 0, background);
        spread.LoadFromFile(ContentPath(QStringLiteral("Arranging/celtic.vxa")));
        const int xOffset = 40 + 2 * deck.PileBackWidth() + 4;
        spread.ComputeLayout(deck.PileBackWidth(), deck.PileBackHeight(), 1280 - xOffset, 770);
        hint.SetImMain(&box);
        hint.SetShowPause(0);
        table.SetDeck(&deck);
        table.SetImMain(&box);
        table.SetCardHint(&hint);
        table.LayOut(spread, true, xOffset);
        const int cards[10] = {3, 16, 8, 40, 55, 70, 21, 11, 25, 60};
        for (int i = 0; i < 10; ++i) {
            deck.SetNormal(cards[i], i % 3 != 1);
            table.SetCurrentIndex(i);
            table.PlaceCard(cards[i]);
        }
        table.SetCurrentIndex(5);
        table.PlaceExtraCard(1);
    }
    ~Reading()
    {
        table.ClearTable();
        table.SetDeck(nullptr);
    }

    PaintBox box;
    CardHint hint;
    Deck deck;
    vtx::Spread spread;
    CardsTable table;
};

// Made on first use, gone before the application object.
std::unique_ptr<Reading> g_reading;

Reading &TheReading()
{
    if (!g_reading)
        g_reading = std::make_unique<Reading>();
    return *g_reading;
}

void BM_ComposeInterpretation(benchmark::State &state)
{
    Reading &r = TheReading();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.table.ComposeInterpretation(false));
}
BENCHMARK(BM_ComposeInterpretation)->Unit(benchmark::kMillisecond);

// With the spread picture and every card's picture as metafiles (printing and export).
void BM_ComposeInterpretationWithPictures(benchmark::State &state)
{
    Reading &r = TheReading();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.table.ComposeInterpretation(true));
}
BENCHMARK(BM_ComposeInterpretationWithPictures)->Unit(benchmark::kMillisecond);

// Every slot paints its turned card with its shadow (what raising and redrawing cost).
void BM_PaintAllSlots(benchmark::State &state)
{
    Reading &r = TheReading();
    for (auto _ : state) {
        r.box.SetUpdating(true);
        for (int i = 0; i < r.table.PositionCount(); ++i)
            r.table.Slot(i).Paint();
        r.box.SetUpdating(false);
    }
}
BENCHMARK(BM_PaintAllSlots)->Unit(benchmark::kMillisecond);

// Every slot composes its face anew (shrink, turn, label) and paints it: a new table picture.
void BM_RedrawAll(benchmark::State &state)
{
    Reading &r = TheReading();
    for (auto _ : state)
        r.table.RedrawAll();
}
BENCHMARK(BM_RedrawAll)->Unit(benchmark::kMillisecond);

// Hovering a card whose hint is not cached: texts, layout, gradient, picture, justified lines,
// then the reveal (shadow and blit) and the hide.
void BM_HintComposeAndShow(benchmark::State &state)
{
    Reading &r = TheReading();
    PositionSlot &slot = r.table.Slot(6);
    const QPoint p = slot.CardRect().center();
    for (auto _ : state) {
        slot.HintCached = false;
        r.table.HoverAt(p.x(), p.y());
        r.hint.Reveal();
        r.table.ForgetHover();
    }
}
BENCHMARK(BM_HintComposeAndShow)->Unit(benchmark::kMillisecond);

// Hovering back: the cached picture, one copy and one shadow pass.
void BM_HintCached(benchmark::State &state)
{
    Reading &r = TheReading();
    const QPoint p = r.table.Slot(6).CardRect().center();
    r.table.HoverAt(p.x(), p.y());
    r.table.ForgetHover();
    for (auto _ : state) {
        r.table.HoverAt(p.x(), p.y());
        r.hint.Reveal();
        r.table.ForgetHover();
    }
}
BENCHMARK(BM_HintCached)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_reading.reset();
    benchmark::Shutdown();
    return 0;
}
