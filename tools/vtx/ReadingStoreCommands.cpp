// vtx reading list | show | export: the saved readings of the data folder without a window.
#include "ReadingCommand.h"

#include "CardsTable.h"
#include "Deck.h"
#include "ExchangeFile.h"
#include "InterpretationOutput.h"
#include "PaintBox.h"
#include "ReadingsDatabase.h"
#include "RtfReader.h"
#include "SavedReadingLayout.h"
#include "SavedReadings.h"
#include "Spread.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QFileInfo>

namespace vtxcli {
namespace {

// Each usage text serves both the registration and the usage error of its own sub-command.
const char *const kListUsage =
    "  vtx reading list\n"
    "                   the saved readings of the data folder, newest first: ID, date, time,\n"
    "                   client, question, spread and deck, separated by tabs\n";
const char *const kShowUsage =
    "  vtx reading show ID [--rtf FILE] [--pictures] [--pdf FILE] [--png FILE]\n"
    "                   one saved reading: its question, client, spread, deck, cards and\n"
    "                   interpretation; --rtf writes the interpretation as a Word document\n"
    "                   (--pictures: with the card pictures), --pdf as the printed report,\n"
    "                   --png the picture of the cards\n";
const char *const kExportUsage =
    "  vtx reading export ID FILE.vxe\n"
    "                   writes the saved reading as an exchange file\n";

// show and export pass this as the message for a missing database, because both need a reading.
// list passes an empty message and treats a missing database as an empty list.
QString NoReadings()
{
    return QStringLiteral("no saved readings in %1").arg(vtx::DataFolder());
}

// Returns whatever exit code CommandFailed gives, so callers can return the result directly.
int Fail(const char *command, const QString &problem)
{
    return CommandFailed("reading", command, problem);
}

// Returns whatever exit code CommandUsage gives, with this sub-command's usage text attached.
int Usage(const char *command, const char *usage, const QString &problem)
{
    return CommandUsage("reading", command, problem, QString::fromUtf8(usage));
}

// Gives an empty name when FindClient finds no client with that ID.
QString ClientOf(ReadingsDatabase &store, int clientId)
{
    const std::optional<Client> client = store.FindClient(clientId);
    return client ? ClientDisplayName(*client) : QString();
}

int RunList(const QStringList &args)
{
    if (!args.isEmpty())
        return Usage("list", kListUsage, QStringLiteral("takes no arguments"));
    const StderrSink sink;
    ReadingsDatabase dm(vtx::DataFolder());
    // No database: nothing saved yet.
    if (const QString problem = OpenReadingsDatabase(dm, {}); !problem.isEmpty())
        return Fail("list", problem);
    // Reached when opening reported no problem but no database is open. Nothing is printed and the
    // exit code is 0.
    if (!dm.IsOpen())
        return 0;
    try {
        ReadingsDatabase &store = dm;
        // All clients are loaded once into a hash, so each row's name is a lookup rather than a
        // query per reading. A reading whose client is not in the hash gets an empty client
        // column.
        const QHash<int, Client> clients = store.AllClients();
        for (const SavedReading &r : store.Readings()) {
            const auto client = clients.constFind(r.ClientID);
            // Seven tab-separated fields in the order the usage text gives, with the date as
            // dd.MM.yyyy and the time as HH:mm. Rows follow the order of store.Readings().
            Out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                    .arg(r.ID)
                    .arg(r.Data.toString(QStringLiteral("dd.MM.yyyy")),
                         r.Time.toString(QStringLiteral("HH:mm")),
                         client == clients.constEnd() ? QString() : ClientDisplayName(*client),
                         r.Question, r.Arranging, r.Deck));
        }
    } catch (const vtx::VtxError &e) {
        return Fail("list", e.Text());
    }
    return 0;
}

// id stays 0 until ParseShow reads it from the single positional argument.
struct ShowOptions
{
    int id = 0;
    QString rtf;
    bool pictures = false;
    QString pdf;
    QString png;
};

QString ParseShow(const QStringList &args, ShowOptions &o)
{
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--rtf") || a == QLatin1String("--pdf") ||
            a == QLatin1String("--png")) {
            // The three file options share one branch. The conditional expression picks which
            // field receives the next argument, and ++i skips past that argument.
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a file name").arg(a);
            (a == QLatin1String("--rtf")   ? o.rtf
             : a == QLatin1String("--pdf") ? o.pdf
                                           : o.png) = args[++i];
        } else if (a == QLatin1String("--pictures")) {
            o.pictures = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            positional << a;
        }
    }
    // Exactly one positional argument is accepted, and ParseId must accept it as an ID.
    if (positional.size() != 1 || !ParseId(positional[0], o.id))
        return QStringLiteral("needs the ID of one saved reading");
    return {};
}

int RunShow(const QStringList &args)
{
    ShowOptions o;
    const QString problem = ParseShow(args, o);
    if (!problem.isEmpty())
        return Usage("show", kShowUsage, problem);
    const StderrSink sink;
    ReadingsDatabase dm(vtx::DataFolder());
    // Here a missing database is an error, and NoReadings names the data folder in the message.
    if (const QString problem = OpenReadingsDatabase(dm, NoReadings()); !problem.isEmpty())
        return Fail("show", problem);
    try {
        ReadingsDatabase &store = dm;
        const std::optional<SavedReading> reading = store.Reading(o.id);
        if (!reading)
            return Fail("show", QStringLiteral("no saved reading %1").arg(o.id));
        // The layout lays the stored reading out again from the data folder. Open's text explains
        // a failure and is reused below when the cards could not be placed.
        SavedReadingLayout layout(dm);
        const QString why = layout.Open(*reading, vtx::DataFolder());
        if (!layout.LaidOut())
            return Fail("show", why);
        CardsTable &table = layout.Table();
        Deck &deck = layout.CurrentDeck();

        QString text;
        // The report is built up in text and printed once at the end, including when the cards
        // could not be placed.
        text += QStringLiteral("Расклад %1: %2 %3\n")
                    .arg(reading->ID)
                    .arg(reading->Data.toString(QStringLiteral("dd.MM.yyyy")),
                         reading->Time.toString(QStringLiteral("HH:mm")));
        text += QStringLiteral("Вопрос: %1\n").arg(reading->Question);
        text += QStringLiteral("Клиент: %1\n").arg(ClientOf(store, reading->ClientID));
        text += QStringLiteral("Расклад: %1 (%2)\n")
                    .arg(layout.CurrentSpread().SpreadName, reading->Arranging);
        text += QStringLiteral("Колода: %1 (%2)\n").arg(deck.DeckName(), layout.DeckFolder());
        text += QStringLiteral("Карты:\n") + layout.CardLines();
        int code = 0;
        // When the cards were not placed, the header and card lines are still printed but the exit
        // code is the failure code, and no --rtf, --pdf or --png file is written.
        if (!layout.CardsPlaced()) {
            code = Fail("show", why);
        } else {
            text += QStringLiteral("\n") + vtx::RtfToPlainText(table.ComposeInterpretation(false));
            // Each output composes its own interpretation. The printed text never has pictures,
            // --rtf has them only with --pictures, and --pdf never has them.
            if (!o.rtf.isEmpty())
                WriteRtfDocument(o.rtf, table.ComposeInterpretation(o.pictures));
            if (!o.pdf.isEmpty())
                WriteReportPdf(o.pdf, table.ComposeInterpretation(false));
            if (!o.png.isEmpty()) {
                QImage picture;
                table.RenderSpreadPicture(picture);
                QString error;
                // Of the three files, only a failed PNG changes the exit code in this branch.
                if (!SavePng(picture, o.png, &error))
                    code = Fail("show", QStringLiteral("cannot write %1: %2").arg(o.png, error));
            }
        }
        Out(text);
        return code;
    } catch (const vtx::VtxError &e) {
        return Fail("show", e.Text());
    }
}

int RunExport(const QStringList &args)
{
    int id = 0;
    // Exactly two arguments are accepted, the ID followed by the output file.
    if (args.size() != 2 || !ParseId(args[0], id))
        return Usage("export", kExportUsage, QStringLiteral("needs a reading ID and a file"));
    const StderrSink sink;
    ReadingsDatabase dm(vtx::DataFolder());
    if (const QString problem = OpenReadingsDatabase(dm, NoReadings()); !problem.isEmpty())
        return Fail("export", problem);
    try {
        ReadingsDatabase &store = dm;
        const std::optional<SavedReading> reading = store.Reading(id);
        if (!reading)
            return Fail("export", QStringLiteral("no saved reading %1").arg(id));
        const ReadingPaths paths = PathsOfReading(vtx::DataFolder(), *reading, false);
        // The spread file must be found, because its position and significator counts are needed
        // to check the card rows.
        const QString missing = MissingSpreadMessage(paths, *reading);
        if (!missing.isEmpty())
            return Fail("export", missing);
        vtx::Spread spread;
        spread.LoadFromFile(paths.spreadPath);

        // Both the table and the file keep the stored numbering, so the rows go over as
        // they are: each position's card, then its extras.
        const std::vector<StoredCard> rows = store.Cards(id);
        vtx::ExchangeRecords cards;
        // A row with DopCardPos below 0 is a main card, followed by every row with the same
        // CardPos and DopCardPos of 0 or more. For example, rows (0 main), (1 main), (0 extra 0)
        // go out as 0 main, 0 extra 0, 1 main. An extra row whose position has no main row is left
        // out.
        for (const StoredCard &main : rows) {
            if (main.DopCardPos >= 0)
                continue;
            cards.push_back({main.CardPos, main.CardN, main.Dop, -1});
            for (const StoredCard &extra : rows)
                if (extra.DopCardPos >= 0 && extra.CardPos == main.CardPos)
                    cards.push_back({extra.CardPos, extra.CardN, extra.Dop, extra.DopCardPos});
        }
        const QString deckDir = DeckNameOfReading(reading->Deck);
        // Everything is checked before anything is written. The deck name is checked as a folder
        // name only when the cards have passed.
        QString why = CheckExchangeCards(cards, spread.PositionCount, spread.SignCount);
        if (why.isEmpty() && !vxdb::IsSafeFolderName(deckDir))
            why = QStringLiteral("the deck \"%1\" is not a folder name").arg(reading->Deck);
        if (!why.isEmpty())
            return Fail("export",
                        QStringLiteral("reading %1 cannot be exported: %2").arg(id).arg(why));
        // texts is built before cards is moved into WriteExchangeFile, so its size is the card
        // count: one empty text per record.
        vtx::ExchangeTexts texts(int(cards.size()));
        WriteExchangeFile(spread, std::move(cards), std::move(texts), deckDir, reading->Arranging,
                          args[1]);
    } catch (const vtx::VtxError &e) {
        return Fail("export", e.Text());
    }
    return 0;
}

// Each sub-command registers during static initialisation, and every registration refreshes the
// help text of reading.
const bool listRegistered =
    RegisterReadingSubcommand({"list", QString::fromUtf8(kListUsage), RunList});
const bool showRegistered =
    RegisterReadingSubcommand({"show", QString::fromUtf8(kShowUsage), RunShow});
const bool exportRegistered =
    RegisterReadingSubcommand({"export", QString::fromUtf8(kExportUsage), RunExport});

} // namespace
} // namespace vtxcli
