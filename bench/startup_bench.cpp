// How long Vaticinatorix takes from creating its windows to a laid-out table ready for the
// first press, on the demo content: the settings, the three databases with their upgrades,
// both registries, the start-up deck, its spread on the table, the pile and the bars.
//
// BM_FirstStart: an empty data folder seeded with the demo content before each start (the
// registries and the readings database are created). BM_Start: the same folder again, as
// on every later start.
#include "ContentSeed.h"
#include "MainWindow.h"
#include "ProgramSettings.h"
#include "vtxUtils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// One start; returns the seconds from creating the windows to the shown, laid-out table.
double StartOnce()
{
    const auto begin = Clock::now();
    CurrentSettings() = ProgramSettings::Read(); // as at program start
    auto window = std::make_unique<MainWindow>();
    window->show();
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    window.reset();
    QCoreApplication::processEvents();
    return seconds;
}

QString Content()
{
    static const QString content = vtxcontent::FindContentFolder();
    return content;
}

void FreshFolder(QTemporaryDir &home)
{
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix")).clear();
    vtxcontent::CopyContent(Content(), home.path(), nullptr);
}

void BM_FirstStart(benchmark::State &state)
{
    vtx::RecordingSink sink; // a new deck says so; nobody is there to answer
    for (auto _ : state) {
        QTemporaryDir home;
        FreshFolder(home);
        state.SetIterationTime(StartOnce());
    }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Start(benchmark::State &state)
{
    vtx::RecordingSink sink;
    QTemporaryDir home;
    FreshFolder(home);
    StartOnce(); // creates the registries, the readings database and the deck's state
    for (auto _ : state)
        state.SetIterationTime(StartOnce());
}
BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    if (Content().isEmpty()) {
        std::fprintf(stderr, "The demo content is not built.\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
