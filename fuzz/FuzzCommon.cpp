/*
 * Holds the process-wide setup that each fuzz program shares. Init runs once: with the offscreen
 * platform and Qt logging silenced, it creates the application object (through the optional
 * factory), installs a sink that only counts messages, makes a scratch folder, and points
 * VATICINATORIX_HOME at it. Scratch, WriteInput and GenericInfoPath all depend on that folder, so
 * Init must run first. LLVMFuzzerInitialize calls Init, then writes the generic description file,
 * then runs the optional start-up hook. Guarded wraps each reader so that only the project's own
 * error counts as a normal end.
 */
#include "FuzzCommon.h"

#include "Deck.h"
#include "DescriptionFile.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace vxfuzz {
namespace {

class SilentSink : public vtx::MessageSink
{
public:
    // Each message and each question adds one to count, which MessageCount returns.
    void Show(vtx::MessageKind, const QString &, const QString &) override { ++count; }
    vtx::Answer Ask(const QString &, const QString &, bool withCancel) override
    {
        ++count;
        // Every question is declined: Cancel when it can be cancelled, otherwise No.
        return withCancel ? vtx::Answer::Cancel : vtx::Answer::No;
    }
    int count = 0;
};

SilentSink g_sink;
// Never destroyed: at exit Qt's own globals may already be gone.
QGuiApplication *g_app = nullptr;
std::unique_ptr<QTemporaryDir> g_scratch;

} // namespace

ApplicationFactory &MakeApplication()
{
    // A function-local static is initialized on first use, so a static initializer in another file
    // can set the factory safely, whatever order the files are initialized in.
    static ApplicationFactory factory = nullptr;
    return factory;
}

StartUp &BeforeFirstInput()
{
    static StartUp startUp = nullptr;
    return startUp;
}

void Init()
{
    // Later calls return at once, so Init can be called from every input.
    if (g_app)
        return;
    // Set before the application object exists, because Qt reads the platform when the object is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about damaged pictures would flood the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // QGuiApplication keeps references to argc and argv for its whole life, so both are static
    // here.
    static int argc = 1;
    static char name[] = "vxfuzz";
    static char *argv[] = {name, nullptr};
    g_app = MakeApplication() ? MakeApplication()(argc, argv) : new QGuiApplication(argc, argv);
    vtx::SetMessageSink(&g_sink);
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // QTemporaryDir replaces the XXXXXX with a unique suffix, so parallel fuzz processes get
    // separate folders.
    g_scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vxfuzz-XXXXXX"));
    if (!g_scratch->isValid()) {
        std::fprintf(stderr, "vxfuzz: no scratch folder\n");
        std::abort();
    }
    // The readings program's data folder: generic texts and decks go below it.
    qputenv("VATICINATORIX_HOME", g_scratch->path().toLocal8Bit());
}

QString Scratch()
{
    return g_scratch->path();
}

QString WriteInput(const QString &name, const QByteArray &data)
{
    const QString path = Scratch() + QLatin1Char('/') + name;
    // section(…, 0, -2) drops the last path part, so "Cards/Info.dat" creates Scratch()/Cards
    // before the file is opened.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    // Both a failed open and a short write abort the process; otherwise a reader would run on a
    // file that is missing or cut short.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "vxfuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QByteArray InputBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

QString WriteInput(const QString &name, const std::uint8_t *data, std::size_t size)
{
    return WriteInput(name, InputBytes(data, size));
}

void Guarded(const std::function<void()> &reader)
{
    try {
        reader();
    } catch (const vtx::VtxError &) {
        // The reader refused the file the way it refuses any damaged file.
    }
}

QString GenericInfoPath()
{
    // An empty path means the file has not been written yet, so the file is written only once per
    // process.
    static QString path;
    if (path.isEmpty()) {
        vtx::DescriptionWriter w;
        for (int n = 0; n < kCardCount; ++n) {
            // Each of the kCardCount cards gets seven sections; the description, both texts and
            // the file name carry the card number, for example "card5.jpg" for card 5.
            w.AddSection(QStringLiteral("[CardName%1]").arg(n), CardTitle(n, true));
            w.AddSection(QStringLiteral("[CardDescription%1]").arg(n),
                         QStringLiteral("РИСУНОК. Карта %1").arg(n));
            w.AddSection(QStringLiteral("[CardTextNormal%1]").arg(n),
                         QStringLiteral("Прямое %1").arg(n));
            w.AddSection(QStringLiteral("[CardTextTurned%1]").arg(n),
                         QStringLiteral("Перевёрнутое %1").arg(n));
            w.AddSection(QStringLiteral("[CardSense%1]").arg(n), QStringLiteral("СМЫСЛ"));
            w.AddSection(QStringLiteral("[CardAddition%1]").arg(n), QString());
            w.AddSection(QStringLiteral("[CardFileName%1]").arg(n),
                         QStringLiteral("card%1.jpg").arg(n));
        }
        path = WriteInput(QStringLiteral("Cards/Info.dat"), w.Bytes());
    }
    return path;
}

int MessageCount()
{
    return g_sink.count;
}

} // namespace vxfuzz

// Every fuzz program starts the same way; the generic texts that the deck readers fall back
// on are written here once rather than inside the first input's run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vxfuzz::Init();
    vxfuzz::GenericInfoPath();
    // The hook runs last, after the scratch folder and the generic file exist, so it can open
    // decks that rely on them.
    if (vxfuzz::BeforeFirstInput())
        vxfuzz::BeforeFirstInput()();
    return 0;
}
