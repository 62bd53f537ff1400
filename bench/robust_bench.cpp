// Work that a file's size decides must grow in step with it, not with its square.
//
// - BM_AttachOverInstalledDeck/N: "vtx deck attach" of an archive whose deck folder holds N
//   files over the same deck installed before (unpacking, planning with one listing per
//   folder, the moves under the intent record, the registry, removing the replaced files).
// - BM_AttachNewDecks/N: an archive of N small decks attached into an empty data folder
//   (each deck arrives whole in one rename; the registry is read once).
// - BM_SpreadDescriptionText/N: reading a spread file whose description is one line of N
//   letters with headings, and the description as the window shows it (GetDescriptionRtf,
//   the RTF reader).
// Counter us_per_unit: time per file or per letter; it stays flat when the growth is linear.
#include "ArchiveAttach.h"
#include "DeckRegistry.h"
#include "RtfReader.h"
#include "Spread.h"
#include "ZipArchive.h"
#include "vtxUtils.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

void Write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

struct AttachData
{
    QTemporaryDir outside;
    QTemporaryDir home;
    QString zip;
};

// A data folder with the deck "Big" of files installed, and its archive.
AttachData &Attach(int files)
{
    static std::map<int, std::unique_ptr<AttachData>> all;
    auto &slot = all[files];
    if (!slot) {
        slot = std::make_unique<AttachData>();
        const QString deck = slot->outside.filePath("Big");
        Write(deck + "/BackL.jpg", "back");
        for (int i = 1; i < files; ++i)
            Write(deck + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')),
                  QByteArray::number(i));
        slot->zip = slot->outside.filePath("big.zip");
        QString error;
        vtx::PackFolderToZip(slot->zip, deck, "Big", &error);
        DeckRegistry decks(slot->home.path());
        ArchiveAttacher attacher(decks, slot->home.path(), AttachMode::Decks);
        QStringList log;
        attacher.AttachArchive(slot->zip, log);
    }
    return *slot;
}

void BM_AttachOverInstalledDeck(benchmark::State &state)
{
    const int files = int(state.range(0));
    AttachData &data = Attach(files);
    DeckRegistry decks(data.home.path());
    for (auto _ : state) {
        ArchiveAttacher attacher(decks, data.home.path(), AttachMode::Decks);
        QStringList log;
        if (!attacher.AttachArchive(data.zip, log).attached)
            state.SkipWithError(log.join(' ').toStdString().c_str());
    }
    // Inverted rate of millionths of units: microseconds per unit.
    state.counters["us_per_unit"] =
        benchmark::Counter(double(files) * double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AttachOverInstalledDeck)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An archive of N decks (a back and a text each), attached into an empty data folder.
void BM_AttachNewDecks(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir outside;
    for (int i = 0; i < count; ++i) {
        const QString deck = outside.filePath(QStringLiteral("decks/Deck%1").arg(i));
        Write(deck + "/BackL.jpg", "back");
        Write(deck + "/Info.dat", "[DeckName]\r\nDeck\r\n[DeckName]\r\n");
    }
    const QString zip = outside.filePath("decks.zip");
    QString error;
    vtx::PackFolderToZip(zip, outside.filePath("decks"), QString(), &error);
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<QTemporaryDir>();
        {
            DeckRegistry decks(home->path());
            state.ResumeTiming();
            ArchiveAttacher attacher(decks, home->path(), AttachMode::Decks);
            QStringList log;
            const AttachResult result = attacher.AttachArchive(zip, log);
            if (!result.attached || result.deckFolders.size() != count)
                state.SkipWithError(log.join(' ').toStdString().c_str());
            state.PauseTiming();
        }
        home.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_unit"] =
        benchmark::Counter(double(count) * double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AttachNewDecks)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray SpreadWithDescription(int letters)
{
    vtx::Spread spread;
    spread.SetupGrid(3, 2, QSize(1024, 738));
    spread.SpreadName = QStringLiteral("Расклад");
    QString text;
    text.reserve(letters);
    while (text.size() < letters)
        text += QStringLiteral("СМЫСЛ. Карта на этой позиции говорит о прошлом; ");
    text.truncate(letters);
    spread.SpreadDescription = text;
    return spread.SaveToBytes();
}

void BM_SpreadDescriptionText(benchmark::State &state)
{
    const int letters = int(state.range(0));
    const QByteArray file = SpreadWithDescription(letters);
    for (auto _ : state) {
        vtx::Spread spread;
        spread.LoadChunkedData(file);
        benchmark::DoNotOptimize(vtx::RtfToPlainText(spread.GetDescriptionRtf()).size());
    }
    // Inverted rate of millionths of units: microseconds per unit.
    state.counters["us_per_unit"] =
        benchmark::Counter(double(letters) * double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpreadDescriptionText)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    vtx::RecordingSink quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
