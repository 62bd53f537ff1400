// How fast and how light a deck of 78 card pictures 1200 pixels high opens, compared with
// decoding its 80 JPEGs (cards, back, blank card) at full size.
//
// Counters: ratio_to_decode = time of one OpenDeck / time of decoding the 80 JPEGs, both
// wall-clock (opening also writes the previous state file); cpu_ratio = the same in CPU time;
// peak_added_MB = the peak resident memory that one OpenDeck adds; held_MB = what the open
// deck keeps afterwards.
#include "../tests/shared/pictures/DeckMaker.h"

#include "CardPicture.h"
#include "Deck.h"
#include "JpegCodec.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (every thread), in seconds.
double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct BenchDeck
{
    DeckMaker maker;
    QString folderPath;
    QString filePath;
    std::vector<QByteArray> jpegs; // the 80 pictures an open deck holds
    double decodeSeconds = 0;      // best of several full decodes of all 80
    double decodeCpuSeconds = 0;   // CPU time of the same
};

BenchDeck &Data()
{
    static std::unique_ptr<BenchDeck> data = [] {
        auto d = std::make_unique<BenchDeck>();
        d->maker.cardSize = QSize(700, 1200);
        d->maker.detailed = true;
        const QByteArray blank = d->maker.BackJpeg();
        d->folderPath = d->maker.MakeFolderDeck(QStringLiteral("BenchFolder"),
                                                std::bitset<78>().set(), true, blank);
        d->filePath = d->maker.MakeDeckFile(QStringLiteral("BenchFile"), 78, 1, blank);
        for (int n = 0; n < 78; ++n)
            d->jpegs.push_back(d->maker.CardJpeg(n));
        d->jpegs.push_back(d->maker.BackJpeg());
        d->jpegs.push_back(blank);
        d->decodeSeconds = d->decodeCpuSeconds = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = Clock::now();
            const double cpuStart = ProcessCpuSeconds();
            for (const QByteArray &jpeg : d->jpegs)
                benchmark::DoNotOptimize(vtx::DecodeJpeg(jpeg));
            d->decodeCpuSeconds = std::min(d->decodeCpuSeconds, ProcessCpuSeconds() - cpuStart);
            d->decodeSeconds = std::min(
                d->decodeSeconds, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return d;
    }();
    return *data;
}

long StatusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

// Peak resident memory added while fn runs, and what stays resident after it, in MB.
template <typename Fn> std::pair<double, double> MeasureMemory(Fn fn)
{
    malloc_trim(0);
    {
        std::ofstream("/proc/self/clear_refs") << "5";
    } // resets the peak to the current size
    const long before = StatusKb("VmRSS");
    fn();
    const long peak = StatusKb("VmHWM");
    malloc_trim(0);
    const long after = StatusKb("VmRSS");
    return {(peak - before) / 1024.0, (after - before) / 1024.0};
}

class SilentSink : public vtx::MessageSink
{
public:
    void Show(vtx::MessageKind, const QString &, const QString &) override {}
    vtx::Answer Ask(const QString &, const QString &, bool) override { return vtx::Answer::No; }
};

void BM_DecodeFull80(benchmark::State &state)
{
    BenchDeck &d = Data();
    for (auto _ : state)
        for (const QByteArray &jpeg : d.jpegs)
            benchmark::DoNotOptimize(vtx::DecodeJpeg(jpeg));
    state.counters["pictures"] = double(d.jpegs.size());
    double bytes = 0;
    for (const QByteArray &jpeg : d.jpegs)
        bytes += double(jpeg.size());
    state.counters["avg_jpeg_KB"] = bytes / double(d.jpegs.size()) / 1024;
}

void OpenDeckBench(benchmark::State &state, bool isDeckFile)
{
    BenchDeck &d = Data();
    const QString path = isDeckFile ? d.filePath : d.folderPath;
    SilentSink sink;
    vtx::SetMessageSink(&sink);
    {
        // Warm-up: libraries and fonts load once per process.
        Deck warm;
        warm.OpenDeck(path, isDeckFile);
    }
    vtx::CardPicture::ClearCache();
    std::unique_ptr<Deck> measured;
    const auto [peakMb, heldMb] = MeasureMemory([&] {
        measured = std::make_unique<Deck>();
        measured->SetScreenHeight(1080);
        measured->OpenDeck(path, isDeckFile);
    });
    measured.reset();

    Deck deck;
    deck.SetScreenHeight(1080);
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = ProcessCpuSeconds();
        benchmark::DoNotOptimize(deck.OpenDeck(path, isDeckFile));
        cpuSeconds += ProcessCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    vtx::SetMessageSink(nullptr);
    const double perOpen = seconds / double(state.iterations());
    state.counters["ratio_to_decode"] = perOpen / d.decodeSeconds;
    state.counters["cpu_ratio"] = cpuSeconds / double(state.iterations()) / d.decodeCpuSeconds;
    state.counters["decode80_ms"] = d.decodeSeconds * 1000;
    state.counters["peak_added_MB"] = peakMb;
    state.counters["held_MB"] = heldMb;
}

void BM_OpenDeckFolder(benchmark::State &state)
{
    OpenDeckBench(state, false);
}

void BM_OpenDeckFile(benchmark::State &state)
{
    OpenDeckBench(state, true);
}

// Drawing a card at table size from the kept JPEG (reduced decode and box shrink) versus
// the full decode that the old way needed for every card anyway.
void BM_CardAtTableSize(benchmark::State &state)
{
    BenchDeck &d = Data();
    const vtx::CardPicture picture = vtx::CardPicture::FromJpeg(d.jpegs[0]);
    for (auto _ : state) {
        vtx::CardPicture::ClearCache();
        benchmark::DoNotOptimize(picture.Shrunk(QSize(105, 180)));
    }
}

BENCHMARK(BM_DecodeFull80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDeckFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDeckFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardAtTableSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
