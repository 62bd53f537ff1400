// vtx reading search | stats | note: the journal of saved readings without a window.
#include "ReadingCommand.h"

#include "Deck.h"
#include "Journal.h"
#include "JournalCharts.h"
#include "ReadingsDatabase.h"
#include "SavedReadings.h"
#include "vtxUtils.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vtxcli {
namespace {

// Shared by search and stats. Usage appends it to every usage text except that of note, and the
// search registration appends it to its help text.
const char *const kFilterUsage =
    "                   filters: --client ID|NAME  --since YYYY-MM-DD  --until YYYY-MM-DD\n"
    "                   --deck DECK  --spread FILE.vxa  --card NUMBER|NAME\n";
const char *const kSearchUsage =
    "  vtx reading search TEXT [filters] [--json]\n"
    "                   the saved readings whose question, client, notes, outcome, deck,\n"
    "                   spread or card names contain every word of TEXT (any case), newest\n"
    "                   first, as vtx reading list prints them\n";
const char *const kStatsUsage =
    "  vtx reading stats [filters] [--json] [--png FILE]\n"
    "                   the cards of the chosen readings: the most frequent against chance,\n"
    "                   the shares of arcana, suits and reversed cards, the most frequent card\n"
    "                   of each position, readings per month; --png draws the charts\n";
const char *const kNoteUsage =
    "  vtx reading note ID [--note TEXT] [--outcome TEXT]\n"
    "                   writes the note and the outcome of a saved reading; without them\n"
    "                   prints both with the time each was last changed\n";

// Every failure after parsing goes through here, so each message names its command as "reading
// <command>".
int Fail(const char *command, const QString &problem)
{
    return CommandFailed("reading", command, problem);
}

// Only note leaves out the filter lines, since it accepts no filter.
int Usage(const char *command, const char *usage, const QString &problem)
{
    return CommandUsage("reading", command, problem,
                        QString::fromUtf8(usage) + (qstrcmp(command, "note") == 0
                                                        ? QString()
                                                        : QString::fromUtf8(kFilterUsage)));
}

// The options every journal command shares, and what is left over.
struct Options
{
    // Parse fills since, until, deck and spread directly. clientId, card and text are filled later
    // by ResolveFilter and the Run functions.
    vxjournal::Filter filter;
    // Kept as typed until ResolveFilter turns it into filter.clientId, because resolving a name
    // needs the open database.
    QString clientText;
    // Turned into filter.card by ResolveCard once parsing has succeeded.
    QString cardText;
    bool json = false;
    QString png;
    QString note;
    // Tells an absent --note apart from --note "" given to clear the note; note alone cannot do
    // that.
    bool hasNote = false;
    QString outcome;
    // Same role for --outcome as hasNote has for --note.
    bool hasOutcome = false;
    // Every argument that does not start with "--"; each command decides how many it accepts.
    QStringList positional;
};

// Returns the first problem found, or an empty string when all is well. On a problem, o may
// already hold the options parsed before it. A repeated option keeps its last value.
QString Parse(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        static const QStringList withValue = {"--client", "--since",  "--until",
                                              "--deck",   "--spread", "--card",
                                              "--png",    "--note",   "--outcome"};
        if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (withValue.contains(a)) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(a);
            // The value is taken as it stands, even when it starts with "--", so "--deck --json"
            // sets the deck to "--json".
            const QString v = args[++i];
            if (a == QLatin1String("--client")) {
                o.clientText = v;
            } else if (a == QLatin1String("--since") || a == QLatin1String("--until")) {
                const QDate date = QDate::fromString(v, Qt::ISODate);
                if (!date.isValid())
                    return QStringLiteral("%1 needs a date as YYYY-MM-DD, not \"%2\"").arg(a, v);
                (a == QLatin1String("--since") ? o.filter.since : o.filter.until) = date;
            } else if (a == QLatin1String("--deck")) {
                o.filter.deck = v;
            } else if (a == QLatin1String("--spread")) {
                o.filter.spread = v;
            } else if (a == QLatin1String("--card")) {
                o.cardText = v;
            } else if (a == QLatin1String("--png")) {
                o.png = v;
            } else if (a == QLatin1String("--note")) {
                o.note = v;
                o.hasNote = true;
            } else {
                o.outcome = v;
                o.hasOutcome = true;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            o.positional << a;
        }
    }
    return {};
}

// A card by its number or by a part of its name that only one card has.
QString ResolveCard(const QString &text, int &card)
{
    // Any text that parses as an integer is handled as a number and never as a name, so "7" is
    // always card 7 and out-of-range numbers fail at once.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        if (number < 0 || number >= kCardCount)
            return QStringLiteral("no card %1: cards are numbered 0 to 77").arg(text);
        card = number;
        return {};
    }
    QList<int> found;
    // An exact match returns at once, even when earlier cards matched only as substrings.
    // Substring matches are only collected and decide the result after the loop.
    for (int c = 0; c < kCardCount; ++c) {
        const QString name = vxjournal::CardName(c);
        // A major arcanum may be named without its numeral ("Сила", "Верховная жрица").
        if (name.compare(text, Qt::CaseInsensitive) == 0 ||
            (IsMajorCard(c) &&
             name.section(QLatin1Char(' '), -1).compare(text, Qt::CaseInsensitive) == 0) ||
            (IsMajorCard(c) &&
             name.section(QLatin1Char(' '), 1, -1).compare(text, Qt::CaseInsensitive) == 0)) {
            card = c;
            return {};
        }
        if (name.contains(text, Qt::CaseInsensitive))
            found << c;
    }
    // A substring that only one card has is enough. Two or more matches fail and report the count,
    // so the user can give the number instead.
    if (found.size() == 1) {
        card = found.first();
        return {};
    }
    return found.isEmpty() ? QStringLiteral("no card is named \"%1\"").arg(text)
                           : QStringLiteral("\"%1\" names %2 cards; give its number or more of "
                                            "its name")
                                 .arg(text)
                                 .arg(found.size());
}

// A client by ID or by a part of the name that only one client has.
QString ResolveClient(ReadingsDatabase &dm, const QString &text, int &client)
{
    // A number is checked against the clients from AllClients; 0 passes without any lookup.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    const QHash<int, Client> clients = dm.AllClients();
    if (isNumber) {
        if (number != 0 && !clients.contains(number))
            return QStringLiteral("no client %1").arg(number);
        client = number;
        return {};
    }
    QList<int> found;
    // Names match only by substring, with no exact-match shortcut, so a text that is part of two
    // display names is ambiguous even when it equals one of them.
    for (auto it = clients.cbegin(); it != clients.cend(); ++it)
        if (ClientDisplayName(*it).contains(text, Qt::CaseInsensitive))
            found << it.key();
    if (found.size() == 1) {
        client = found.first();
        return {};
    }
    return found.isEmpty() ? QStringLiteral("no client is named \"%1\"").arg(text)
                           : QStringLiteral("\"%1\" names %2 clients; give the client's ID")
                                 .arg(text)
                                 .arg(found.size());
}

// The readings database of the data folder; never created by these commands.
bool OpenStore(ReadingsDatabase &dm, const char *command, int &code)
{
    // On failure the code comes from Fail, so the caller can return it directly. code is left
    // untouched on success.
    const QString problem =
        OpenReadingsDatabase(dm, QStringLiteral("no saved readings in %1").arg(vtx::DataFolder()));
    if (!problem.isEmpty())
        code = Fail(command, problem);
    return problem.isEmpty();
}

// The client is resolved before the card, and the first problem stops the resolution. Both results
// are written straight into o.filter.
QString ResolveFilter(ReadingsDatabase &dm, Options &o)
{
    if (!o.clientText.isEmpty()) {
        const QString why = ResolveClient(dm, o.clientText, o.filter.clientId);
        if (!why.isEmpty())
            return why;
    }
    if (!o.cardText.isEmpty())
        return ResolveCard(o.cardText, o.filter.card);
    return {};
}

int RunSearch(const QStringList &args)
{
    Options o;
    QString problem = Parse(args, o);
    // The checks run in a fixed order, and only the first problem found is reported with the usage
    // text.
    if (problem.isEmpty() && !o.png.isEmpty())
        problem = QStringLiteral("--png belongs to vtx reading stats");
    if (problem.isEmpty() && (o.hasNote || o.hasOutcome))
        problem = QStringLiteral("--note and --outcome belong to vtx reading note");
    if (problem.isEmpty() && o.positional.size() > 1)
        problem = QStringLiteral("takes one TEXT; quote words that go together");
    if (!problem.isEmpty())
        return Usage("search", kSearchUsage, problem);
    // value(0) yields an empty string when no TEXT was given.
    o.filter.text = o.positional.value(0);
    ReadingsDatabase dm(vtx::DataFolder());
    int code = 0;
    if (!OpenStore(dm, "search", code))
        return code;
    // Both resolving and reading can throw vtx::VtxError; every such error ends the command
    // through Fail with exit code 1.
    try {
        const QString why = ResolveFilter(dm, o);
        if (!why.isEmpty())
            return Fail("search", why);
        const QSqlDatabase db = dm.Database();
        const QHash<int, Client> clients = dm.AllClients();
        QJsonArray found;
        // The ids come in the order FindReadings returns them; the usage text promises newest
        // first.
        for (int id : vxjournal::FindReadings(db, o.filter)) {
            const std::optional<SavedReading> r = dm.Reading(id);
            // An id that Reading cannot load is skipped silently instead of failing the whole
            // search.
            if (!r)
                continue;
            const auto client = clients.constFind(r->ClientID);
            // A reading whose client is no longer in AllClients gets an empty client name in both
            // outputs.
            const QString clientName =
                client == clients.constEnd() ? QString() : ClientDisplayName(*client);
            const QString date = r->Data.toString(QStringLiteral("dd.MM.yyyy"));
            const QString time = r->Time.toString(QStringLiteral("HH:mm"));
            if (!o.json) {
                // One tab-separated line per reading: id, date as dd.MM.yyyy, time, client,
                // question, spread and deck.
                Out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                        .arg(r->ID)
                        .arg(date, time, clientName, r->Question, r->Arranging, r->Deck));
                continue;
            }
            // Notes and outcome are loaded only for JSON, since the text line has no columns for
            // them.
            const vxjournal::ReadingNote note = vxjournal::LoadNote(db, id);
            found.append(QJsonObject{{"id", r->ID},
                                     {"date", r->Data.toString(Qt::ISODate)},
                                     {"time", r->Time.toString(QStringLiteral("HH:mm"))},
                                     {"clientId", r->ClientID},
                                     {"client", clientName},
                                     {"question", r->Question},
                                     {"spread", r->Arranging},
                                     {"deck", r->Deck},
                                     {"notes", note.Notes},
                                     {"outcome", note.Outcome}});
        }
        // The array is printed once after the loop, so the JSON output is always a single array,
        // and "[]" when nothing matches.
        if (o.json)
            Out(QString::fromUtf8(QJsonDocument(found).toJson()));
    } catch (const vtx::VtxError &e) {
        return Fail("search", e.Text());
    }
    return 0;
}

// For example, Share(13, 52) gives "25.0%". A whole of 0 gives "-" instead of dividing by zero.
QString Share(int part, int whole)
{
    return whole > 0 ? QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%')
                     : QStringLiteral("-");
}

int RunStats(const QStringList &args)
{
    Options o;
    QString problem = Parse(args, o);
    if (problem.isEmpty() && (o.hasNote || o.hasOutcome))
        problem = QStringLiteral("--note and --outcome belong to vtx reading note");
    if (problem.isEmpty() && o.positional.size() > 1)
        problem = QStringLiteral("takes at most one TEXT");
    if (!problem.isEmpty())
        return Usage("stats", kStatsUsage, problem);
    // Unlike search, TEXT may be left out; the empty string then counts as no text.
    o.filter.text = o.positional.value(0);
    ReadingsDatabase dm(vtx::DataFolder());
    int code = 0;
    if (!OpenStore(dm, "stats", code))
        return code;
    try {
        const QString why = ResolveFilter(dm, o);
        if (!why.isEmpty())
            return Fail("stats", why);
        const vxjournal::Statistics s = vxjournal::Collect(dm.Database(), o.filter);
        // suitNames[i] labels s.suits[i] in both outputs, so the two must keep the same suit
        // order.
        static const char *const suitNames[] = {"Жезлы", "Кубки", "Мечи", "Денарии"};
        if (o.json) {
            QJsonArray cards;
            for (const vxjournal::CardCount &c : s.cards)
                cards.append(QJsonObject{{"card", c.card},
                                         {"name", vxjournal::CardName(c.card)},
                                         {"count", c.count},
                                         {"expected", c.expected}});
            QJsonArray positions;
            for (const vxjournal::PositionTop &p : s.positions)
                positions.append(QJsonObject{{"spread", p.spread},
                                             {"position", p.position + 1},
                                             {"card", p.card},
                                             {"name", vxjournal::CardName(p.card)},
                                             {"count", p.count},
                                             {"readings", p.readings}});
            // Each month becomes a key of one object, so each month appears only once in the JSON.
            QJsonObject months;
            for (const auto &[month, count] : s.months)
                months.insert(month, count);
            QJsonObject suits;
            for (int suit = 0; suit < 4; ++suit)
                suits.insert(QString::fromUtf8(suitNames[suit]), s.suits[size_t(suit)]);
            Out(QString::fromUtf8(QJsonDocument(QJsonObject{{"readings", s.readings},
                                                            {"cardsDealt", s.cardsDealt},
                                                            {"major", s.major},
                                                            {"suits", suits},
                                                            {"reversed", s.reversed},
                                                            {"cards", cards},
                                                            {"positions", positions},
                                                            {"months", months}})
                                      .toJson()));
        } else {
            QString text =
                QStringLiteral("Раскладов: %1\nСдано карт: %2\n").arg(s.readings).arg(s.cardsDealt);
            text += QStringLiteral("Старшие арканы: %1 (%2)\n")
                        .arg(s.major)
                        .arg(Share(s.major, s.cardsDealt));
            for (int suit = 0; suit < 4; ++suit)
                text += QStringLiteral("%1: %2 (%3)\n")
                            .arg(QString::fromUtf8(suitNames[suit]))
                            .arg(s.suits[size_t(suit)])
                            .arg(Share(s.suits[size_t(suit)], s.cardsDealt));
            text += QStringLiteral("Перевёрнутые: %1 (%2)\n")
                        .arg(s.reversed)
                        .arg(Share(s.reversed, s.cardsDealt));
            text += QStringLiteral("Чаще всего (выпало / случайно):\n");
            // The text lists at most vxcharts::kTopCards cards, while the JSON lists all of
            // s.cards.
            for (size_t i = 0; i < s.cards.size() && i < size_t(vxcharts::kTopCards); ++i)
                text += QStringLiteral("  %1\t%2\t%3\n")
                            .arg(vxjournal::CardName(s.cards[i].card))
                            .arg(s.cards[i].count)
                            .arg(s.cards[i].expected, 0, 'f', 2);
            text += QStringLiteral("Чаще всего в позиции:\n");
            for (const vxjournal::PositionTop &p : s.positions)
                text += QStringLiteral("  %1\t%2\t%3\t%4 из %5\n")
                            .arg(p.spread)
                            .arg(p.position + 1)
                            .arg(vxjournal::CardName(p.card))
                            .arg(p.count)
                            .arg(p.readings);
            text += QStringLiteral("По месяцам:\n");
            for (const auto &[month, count] : s.months)
                text += QStringLiteral("  %1\t%2\n").arg(month).arg(count);
            Out(text);
        }
        // The chart is written after the statistics are printed, so a failed write still leaves
        // them on screen but ends with a failure code.
        if (!o.png.isEmpty()) {
            QString error;
            if (!SavePng(vxcharts::StatisticsPicture(s, QSize(1400, 900)), o.png, &error))
                return Fail("stats", QStringLiteral("cannot write %1: %2").arg(o.png, error));
        }
    } catch (const vtx::VtxError &e) {
        return Fail("stats", e.Text());
    }
    return 0;
}

int RunNote(const QStringList &args)
{
    Options o;
    QString problem = Parse(args, o);
    bool ok = false;
    // Without a positional argument, value(0) is empty and toInt fails, so a missing ID falls into
    // the same error as a bad one.
    const int id = o.positional.value(0).toInt(&ok);
    if (problem.isEmpty() && (o.positional.size() != 1 || !ok || id <= 0))
        problem = QStringLiteral("needs the ID of one saved reading");
    // Any filter, --json or --png is rejected here, even though Parse accepts them.
    if (problem.isEmpty() && (o.json || !o.png.isEmpty() || !o.clientText.isEmpty() ||
                              !o.cardText.isEmpty() || !o.filter.IsEmpty()))
        problem = QStringLiteral("takes only --note and --outcome");
    if (!problem.isEmpty())
        return Usage("note", kNoteUsage, problem);
    ReadingsDatabase dm(vtx::DataFolder());
    int code = 0;
    if (!OpenStore(dm, "note", code))
        return code;
    try {
        // Checking that the reading exists first keeps SaveNote from writing a note for an id that
        // has no reading.
        if (!dm.Reading(id))
            return Fail("note", QStringLiteral("no saved reading %1").arg(id));
        const QSqlDatabase db = dm.Database();
        vxjournal::ReadingNote note = vxjournal::LoadNote(db, id);
        // A field not given keeps its loaded value, so --note alone leaves the outcome as it was.
        // SaveNote's result replaces note, so the printed times include this write.
        if (o.hasNote || o.hasOutcome)
            note = vxjournal::SaveNote(db, id, o.hasNote ? o.note : note.Notes,
                                       o.hasOutcome ? o.outcome : note.Outcome);
        // A time that is not valid, for example a field never changed, prints no parentheses at
        // all.
        auto changed = [](const QDateTime &time) {
            return time.isValid() ? QStringLiteral(" (%1)").arg(time.toString(Qt::ISODate))
                                  : QString();
        };
        Out(QStringLiteral("Заметки%1:\n%2\nКак сбылось%3:\n%4\n")
                .arg(changed(note.NotesChanged), note.Notes, changed(note.OutcomeChanged),
                     note.Outcome));
    } catch (const vtx::VtxError &e) {
        return Fail("note", e.Text());
    }
    return 0;
}

// The registrations run when the program starts, through these namespace-scope initialisers. Only
// search adds the filter lines to its help text.
const bool searchRegistered = RegisterReadingSubcommand(
    {"search", QString::fromUtf8(kSearchUsage) + QString::fromUtf8(kFilterUsage), RunSearch});
const bool statsRegistered =
    RegisterReadingSubcommand({"stats", QString::fromUtf8(kStatsUsage), RunStats});
const bool noteRegistered =
    RegisterReadingSubcommand({"note", QString::fromUtf8(kNoteUsage), RunNote});

} // namespace
} // namespace vtxcli
