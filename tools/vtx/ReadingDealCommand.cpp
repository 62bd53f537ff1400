// vtx reading deal: lays a spread out on a table without a window, deals every numbered
// position from a shuffled pile and writes the interpretation and a picture of the table.
#include "ReadingCommand.h"

#include "CardsTable.h"
#include "Deck.h"
#include "JpegCodec.h"
#include "Lanczos.h"
#include "PaintBox.h"
#include "RtfReader.h"
#include "Spread.h"
#include "VtxRandom.h"
#include "vtxUtils.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vtxcli {
namespace {

// One text serves both the help listing at registration and the usage printed after a mistake in
// the arguments, so the two cannot drift apart.
const char *const kUsage =
    "  vtx reading deal DECK SPREAD [--seed N] [--reversed] [--size WxH] [--rtf FILE]\n"
    "                   [--png FILE] [--text]\n"
    "                   lays SPREAD out on a table (default 1280x800), shuffles DECK (a deck\n"
    "                   file or folder) with the seed, deals every numbered position and\n"
    "                   writes the interpretation (--rtf, --text to standard output) and a\n"
    "                   picture of the table (--png); the deck's state file is not written\n";

// The pile's place on the table, as the main window has it.
constexpr int kPileLeft = 40;

// Parse fills this. The defaults apply to any option not given: seed 1, an upright layout, a
// 1280x800 table, and no output besides the one-line summary.
struct Options
{
    QString deck;
    QString spread;
    // It is printed in the summary line, so the same reading can be dealt again by passing it
    // back.
    quint32 seed = 1;
    bool reversed = false;
    // Sets the deck's screen height, the drawing surface, the background size and the area left
    // for the spread.
    QSize size{1280, 800};
    QString rtf;
    QString png;
    bool text = false;
};

// Prints the problem followed by the whole usage text. It returns 2, the exit code for a
// command-line mistake, which the caller returns as is.
int Usage(const QString &problem)
{
    Err(QStringLiteral("vtx reading deal: %1\nusage:\n%2").arg(problem, QString::fromUtf8(kUsage)));
    return 2;
}

// Accepts one to five digits on each side of x or X, for example "1920x1080". The size is written
// before the range check, so after false it may hold a value such as 100x100; Parse then stops
// with its error.
bool ParseSize(const QString &text, QSize &size)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return size.width() >= 320 && size.height() >= 240 && size.width() <= 8000 &&
           size.height() <= 8000;
}

// Empty text when the arguments are sound, else what is wrong.
QString Parse(const QStringList &args, Options &o)
{
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read that value again as a word of its own. It returns false when the option is the last
        // argument.
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--seed")) {
            bool ok = false;
            if (!value(v))
                return QStringLiteral("--seed needs a number");
            // toUInt fails on text that is not a whole number or that does not fit in 32 bits, for
            // example "-1" or "4294967296".
            o.seed = v.toUInt(&ok);
            if (!ok)
                return QStringLiteral("--seed needs a number from 0 to 4294967295");
        } else if (a == QLatin1String("--reversed")) {
            o.reversed = true;
        } else if (a == QLatin1String("--size")) {
            if (!value(v) || !ParseSize(v, o.size))
                return QStringLiteral("--size needs WxH between 320x240 and 8000x8000");
        } else if (a == QLatin1String("--rtf")) {
            if (!value(o.rtf))
                return QStringLiteral("--rtf needs a file name");
        } else if (a == QLatin1String("--png")) {
            if (!value(o.png))
                return QStringLiteral("--png needs a file name");
        } else if (a == QLatin1String("--text")) {
            o.text = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            positional << a;
        }
    }
    // Exactly two positional words are needed, deck first and spread second. Options may come
    // before, between or after them.
    if (positional.size() != 2)
        return QStringLiteral("needs a deck and a spread");
    o.deck = positional[0];
    o.spread = positional[1];
    return {};
}

// Accepts a deck folder, a DeckState.dat file, or any other deck file. A folder gets
// /DeckState.dat appended. The second argument to Deck::OpenDeck is false in the two folder cases
// and true otherwise.
bool OpenDeck(const QString &argument, Deck &deck)
{
    const QFileInfo input(argument);
    if (!input.exists()) {
        Err(QStringLiteral("vtx reading deal: %1 does not exist\n").arg(argument));
        return false;
    }
    const bool isFolder = input.isDir() || input.fileName().compare(QStringLiteral("DeckState.dat"),
                                                                    Qt::CaseInsensitive) == 0;
    const QString path = input.isDir() ? input.absoluteFilePath() + QStringLiteral("/DeckState.dat")
                                       : input.absoluteFilePath();
    // The file name is changed whether or not the deck opened, and the result of opening is
    // returned only after that.
    const bool opened = deck.OpenDeck(path, !isFolder);
    // Dealing only looks: the deck's state file stays as it was.
    deck.SetDeckFileName(QStringLiteral("default.dll"));
    return opened;
}

// The existence and format checks run before loading, so each failure gets its own message.
// WorkArea is set before LoadFromFile, to the same fixed size that vtx spread uses.
bool OpenSpread(const QString &path, vtx::Spread &spread)
{
    if (!QFileInfo(path).isFile()) {
        Err(QStringLiteral("vtx reading deal: no such file: %1\n").arg(path));
        return false;
    }
    if (vtx::Spread::DetectFormat(path) == vtx::kNotASpread) {
        Err(QStringLiteral("vtx reading deal: %1 is not a spread file\n").arg(path));
        return false;
    }
    spread.WorkArea = QSize(1024, 738);
    try {
        spread.LoadFromFile(path);
    } catch (const vtx::VtxError &e) {
        Err(QStringLiteral("vtx reading deal: %1: %2\n").arg(path, e.Text()));
        return false;
    }
    return true;
}

// Number order, every card upright: the seed alone decides the reading, not the state the
// deck was left in.
void ResetPile(Deck &deck)
{
    // Cards set aside earlier come back into the pile before the order is applied, so the pairs
    // and the upright flag cover every one of the kCardCount cards.
    deck.ReturnAllSetAside();
    SortPairs pairs;
    for (int n = 0; n < kCardCount; ++n) {
        pairs.push_back({n, n});
        deck.SetNormal(n, true);
    }
    deck.ApplyOrder(pairs);
}

// Seven riffle shuffles and a cut, as a user would do with the pile.
void Shuffle(Deck &deck, quint32 seed)
{
    // Each call advances a 64-bit linear congruential counter that starts at the seed and returns
    // its top 53 bits. vtx::SetRandomSeed gets the same seed, so one seed always yields the same
    // pile.
    quint64 counter = seed;
    const vtx::ScopedCounterSource source([&counter] {
        counter = counter * 6364136223846793005ULL + 1442695040888963407ULL;
        return counter >> 11;
    });
    vtx::SetRandomSeed(seed);
    MoveMap moves{};
    // Makes seven ShufflePile passes, each at a point drawn from vtx::Random with the current pile
    // count, then one cut drawn the same way. The same MoveMap is passed to every pass.
    for (int k = 0; k < 7; ++k)
        deck.ShufflePile(moves, vtx::Random(deck.PileCount() - 1), true, 100);
    deck.CutPile(vtx::Random(deck.PileCount() - 1));
}

// Starts from a plain dark green fill, then replaces it with Cards\BG1.jpg from the data folder,
// resampled with Lanczos-3 to the table size. If any step fails (no file, read error, decode error
// or empty resample), the green fill is kept.
QImage TableBackground(QSize size)
{
    QImage table(size, QImage::Format_RGB32);
    table.fill(QColor(0, 70, 40));
    const QString path = vtx::ResolvePath(vtx::DataFolder(), QStringLiteral("Cards\\BG1.jpg"));
    QByteArray jpeg;
    if (QFileInfo(path).isFile() && vtx::ReadWholeFile(path, jpeg)) {
        const QImage picture = vtx::DecodeJpeg(jpeg);
        if (!picture.isNull()) {
            const QImage resampled = vtx::ResampleLanczos3(picture, size.width(), size.height());
            if (!resampled.isNull())
                table = resampled;
        }
    }
    return table;
}

int RunDeal(const QStringList &args)
{
    Options o;
    const QString problem = Parse(args, o);
    if (!problem.isEmpty())
        return Usage(problem);

    const StderrSink sink(false);
    Deck deck;
    deck.SetScreenHeight(o.size.height());
    if (!OpenDeck(o.deck, deck))
        return 1;
    vtx::Spread spread;
    if (!OpenSpread(o.spread, spread))
        return 1;

    // The surface is sized, loaded and given its background on both images before any card is
    // placed, so the cards are drawn over the background.
    PaintBox surface;
    surface.resize(o.size);
    surface.Loaded();
    const QImage background = TableBackground(o.size);
    surface.DrawOnBoth(0, 0, background);

    // The pile is reset before it is narrowed and before it is shuffled. A major-only deck keeps
    // the major cards whatever the spread says; otherwise the spread's Major and Minor flags
    // decide, and with both or neither set the full pile stays.
    ResetPile(deck);
    if (deck.Kind() == dtMajor)
        deck.KeepMajor();
    else if (spread.Major && !spread.Minor)
        deck.KeepMajor();
    else if (spread.Minor && !spread.Major)
        deck.KeepMinor();
    Shuffle(deck, o.seed);

    // The pile, two back widths plus 4 pixels, sits at kPileLeft and the spread gets the width to
    // its right. For example, a back width of 100 gives a pile 204 wide, xOffset 244, and 1036 of
    // a 1280 table for the layout; 30 pixels of height are held back.
    const int pileWidth = 2 * deck.PileBackWidth() + 4;
    const int xOffset = kPileLeft + pileWidth;
    spread.ComputeLayout(deck.PileBackWidth(), deck.PileBackHeight(), o.size.width() - xOffset,
                         o.size.height() - 30);
    // A spread without positions would deal nothing, so it is reported as an error instead of
    // writing empty output.
    if (spread.PositionCount == 0) {
        Err(QStringLiteral("vtx reading deal: the spread has no positions\n"));
        return 1;
    }
    CardsTable table;
    table.SetDeck(&deck);
    table.SetImMain(&surface);
    table.LayOut(spread, o.reversed, xOffset);

    int dealt = 0;
    for (int i = 0; i < table.PositionCount(); ++i) {
        // Fixed slots get no card and are not counted in dealt. Every other position is made
        // current and then receives the drawn card.
        if (table.Slot(i).IsFixed())
            continue;
        if (deck.PileCount() == 0) {
            Err(QStringLiteral("vtx reading deal: the pile ran out of cards\n"));
            // The table drops its deck pointer before returning, as it does at the normal end.
            table.SetDeck(nullptr);
            return 1;
        }
        table.SetCurrentIndex(i);
        table.PlaceDrawnCard(0);
        ++dealt;
    }

    // A failed output sets the exit code to 1, but the remaining outputs and the summary are still
    // written.
    int code = 0;
    if (!o.rtf.isEmpty()) {
        QString error;
        // The interpretation is composed with true for the RTF file and with false for --text.
        // Here it is converted to CP1251 and then written atomically.
        if (!vtx::WriteFileAtomic(o.rtf, vtx::ToCp1251(table.ComposeInterpretation(true)),
                                  &error)) {
            Err(QStringLiteral("vtx reading deal: cannot write %1: %2\n").arg(o.rtf, error));
            code = 1;
        }
    }
    if (!o.png.isEmpty()) {
        QString error;
        // Front() holds the table as drawn: the background with the dealt cards on it.
        if (!SavePng(surface.Front(), o.png, &error)) {
            Err(QStringLiteral("vtx reading deal: cannot write %1: %2\n").arg(o.png, error));
            code = 1;
        }
    }
    if (o.text)
        Out(vtx::RtfToPlainText(table.ComposeInterpretation(false)));
    else
        Out(QStringLiteral("%1: %2 cards dealt, seed %3\n")
                .arg(table.SpreadName())
                .arg(dealt)
                .arg(o.seed));
    // The cards go back before the deck closes.
    table.ClearTable();
    table.SetDeck(nullptr);
    return code;
}

// Registration runs while the file's statics are initialised, which adds deal to the reading
// sub-commands without any caller naming RunDeal.
const bool registered = RegisterReadingSubcommand({"deal", QString::fromUtf8(kUsage), RunDeal});

} // namespace
} // namespace vtxcli
