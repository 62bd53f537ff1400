// Writes small valid files of every format the fuzz programs read, one folder per fuzz
// program: the seeds from which the fuzzer starts mutating.
//   fuzz_seeds OUTDIR
#include "Deck.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

QString g_out;

void Put(const QString &target, const QString &name, const QByteArray &data)
{
    const QString dir = g_out + QLatin1Char('/') + target;
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
}

QByteArray ReadBack(const QString &path)
{
    QByteArray data;
    vtx::ReadWholeFile(path, data);
    return data;
}

void StateSeeds(const QString &work)
{
    const QString path = work + QStringLiteral("/DeckState.dat");
    {
        TDeck deck;
        deck.SetDeckFileName(path);
        deck.SaveState();
        Put(QStringLiteral("fuzz_state"), QStringLiteral("identity.dat"), ReadBack(path));
        TMoveMap moves{};
        deck.SetUseReversed(true);
        for (int i = 0; i < 5; ++i)
            deck.ShufflePile(moves, 30 + i, true, 3);
        deck.SaveState();
        Put(QStringLiteral("fuzz_state"), QStringLiteral("shuffled.dat"), ReadBack(path));
        deck.SetDeckFileName(QStringLiteral("default.dll"));
    }
    Put(QStringLiteral("fuzz_state"), QStringLiteral("tag-only.dat"), "DeckState!\r\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    vtx::RecordingSink quiet;
    const QString work = g_out + QStringLiteral("/.work");
    QDir().mkpath(work);
    StateSeeds(work);
    QDir(work).removeRecursively();
    return 0;
}
