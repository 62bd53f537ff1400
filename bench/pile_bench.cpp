// The pile and the carried card on a 1920 × 1080 table: one frame of the carried card (compose,
// turn, shadow, flush of the dirty rectangle) at 0° and at 45°, and the frames of the shuffle
// animation. The argument is the screen's scale: at 2 the table, the pile and the cards have
// twice as many pixels each way, as the table is drawn on a 2× screen.
#include "CardsTable.h"
#include "CarriedCard.h"
#include "Deck.h"
#include "PaintBox.h"
#include "PileBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <memory>

namespace {

QString ContentPath(const QString &relative)
{
    return QDir(QStringLiteral(VX_CONTENT_DIR)).filePath(relative);
}

// The demo deck, its pile at the left, one empty position at the given angle to carry to.
struct Scene
{
    Scene(int angle, int scale)
        : pile(1080 * scale)
    {
        const int s = scale;
        qputenv("VATICINATORIX_HOME", QByteArray(VX_CONTENT_DIR));
        deck.SetScreenHeight(1080 * s);
        deck.OpenDeck(ContentPath(QStringLiteral("Cards/Demo/DeckState.dat")), false);
        deck.SetDeckFileName(QStringLiteral("default.dll"));
        box.resize(1920 * s, 1080 * s);
        box.Loaded();
        QImage background(1920 * s, 1080 * s, QImage::Format_RGB32);
        background.fill(QColor(0, 70, 40));
        box.DrawOnBoth(0, 0, background);
        pile.SetDeck(&deck);
        pile.SetFImMain(&box);
        pile.LeftDraw = 40;
        pile.SleepTime = 0;
        pile.RebuildImages();
        table.SetDeck(&deck);
        table.SetImMain(&box);
        table.SetSpreadInfo(QString(), QStringLiteral("bench"), 160 * s, 100 * s, false, true, true,
                            false, false, 1, QString(), QString());
        vtx::LaidPosition position;
        position.CardWidth = 100 * s;
        position.CardHeight = 160 * s;
        position.Left = 900 * s;
        position.Top = 400 * s;
        position.Label = QStringLiteral("1");
        position.Angle = angle;
        table.AddPosition(position, 0);
        table.ResetTable();
        move.OpenedDeck = &deck;
        move.Table = &table;
        move.SetDeckBox(&pile);
        move.SetImMain(&box);
    }
    ~Scene()
    {
        table.ClearTable();
        table.SetDeck(nullptr);
    }

    PaintBox box;
    Deck deck;
    PileBox pile;
    CardsTable table;
    CarriedCard move;
};

void CarriedFrame(benchmark::State &state, int angle)
{
    const int s = int(state.range(0));
    Scene scene(angle, s);
    scene.deck.SetReadingState(rsChoose);
    scene.pile.PressAt(45, 10 + scene.pile.Lift() + 1);
    scene.move.StartMove(1200 * s, 300 * s);
    int x = 1200 * s;
    for (auto _ : state) {
        x = x == 1200 * s ? 1200 * s + 3 : 1200 * s;
        scene.move.MoveTo(Qt::LeftButton, x, 300 * s);
    }
    scene.move.EndMove(true);
}

void BM_CarriedFrame0(benchmark::State &state)
{
    CarriedFrame(state, 0);
}
BENCHMARK(BM_CarriedFrame0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CarriedFrame45(benchmark::State &state)
{
    CarriedFrame(state, 45);
}
BENCHMARK(BM_CarriedFrame45)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A whole shuffle animation; items are its frames, so the rate gives frames per second.
void BM_ShuffleAnimation(benchmark::State &state)
{
    Scene scene(0, int(state.range(0)));
    scene.deck.SetReadingState(rsShuffle);
    scene.pile.Opened = true;
    scene.pile.RebuildImages();
    std::int64_t frames = 0;
    for (auto _ : state) {
        const int before = scene.pile.FrameCount();
        scene.pile.PressAt(45, 10 + scene.pile.Lift() + 30 * scene.pile.Step() + 1);
        frames += scene.pile.FrameCount() - before;
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = benchmark::Counter(double(frames) / double(state.iterations()));
}
BENCHMARK(BM_ShuffleAnimation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
    benchmark::Shutdown();
    return 0;
}
