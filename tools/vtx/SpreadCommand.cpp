// vtx spread: what a spread file holds, its sketch, and conversion to the chunk format.
#include "ArchiveCommands.h"
#include "Spread.h"
#include "VtxCommands.h"
#include "vtxUtils.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace vtxcli {
namespace {

using vtx::Spread;
using vtx::SpreadCell;

// The help for spread and its errors append kSpreadAttachUsage, so the attach sub-command appears
// beside these three.
const char *const kUsage =
    "  vtx spread info FILE [--json]\n"
    "                   name, author, flags, groups, positions and exchange block of a spread\n"
    "  vtx spread sketch FILE OUT.png [--size WxH] [--card WxH] [--background PICTURE]\n"
    "                   the spread's sketch (default size 1000x700, card 100x160)\n"
    "  vtx spread convert IN OUT\n"
    "                   any readable spread (text or chunk format) to the chunk format\n";

// Collects what the model would show in message boxes.
class ErrorCollector : public vtx::MessageSink
{
public:
    // Installs itself as the message sink for its lifetime and removes itself on destruction. Show
    // keeps only the text of each message, and Ask answers No to every question, so loading never
    // waits for a person.
    ErrorCollector() { vtx::SetMessageSink(this); }
    ~ErrorCollector() override { vtx::SetMessageSink(nullptr); }
    void Show(vtx::MessageKind, const QString &, const QString &text) override { texts << text; }
    vtx::Answer Ask(const QString &, const QString &, bool) override { return vtx::Answer::No; }
    QStringList texts;
};

// Prints both the spread usage and the attach usage, then returns exit code 2.
int Usage()
{
    Err(QStringLiteral("usage:\n") + QString::fromUtf8(kUsage) +
        QString::fromUtf8(kSpreadAttachUsage));
    return 2;
}

// Loads a spread; false (with the reason on standard error) when it cannot be read.
bool Load(const QString &path, Spread &spread)
{
    if (!QFileInfo(path).isFile()) {
        Err(QStringLiteral("vtx spread: no such file: %1\n").arg(path));
        return false;
    }
    // Any message shown while loading makes the load fail, even when LoadFromFile does not throw.
    // Several messages are joined with spaces into one line.
    ErrorCollector errors;
    // Without a screen the grid is sized for a common work area; nothing is drawn.
    spread.WorkArea = QSize(1024, 738);
    try {
        spread.LoadFromFile(path);
    } catch (const vtx::VtxError &e) {
        Err(QStringLiteral("vtx spread: %1: %2\n").arg(path, e.Text()));
        return false;
    }
    if (!errors.texts.isEmpty()) {
        Err(QStringLiteral("vtx spread: %1: %2\n").arg(path, errors.texts.join(' ')));
        return false;
    }
    return true;
}

// Accepts 1 to 10000 on each side, for example "100x160". Unlike vtx reading deal, there is no
// lower bound of 320x240.
bool ParseSize(const QString &text, QSize &size)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return size.width() > 0 && size.height() > 0 && size.width() <= 10000 && size.height() <= 10000;
}

// Any kind not listed here, kEmpty included, prints as empty.
QString KindName(int kind)
{
    switch (kind) {
    case SpreadCell::kPlace:
        return QStringLiteral("place");
    case SpreadCell::kNumbered:
        return QStringLiteral("numbered");
    case SpreadCell::kDescribed:
        return QStringLiteral("described");
    case SpreadCell::kPicked:
        return QStringLiteral("picked");
    case SpreadCell::kSignificator:
        return QStringLiteral("significator");
    default:
        return QStringLiteral("empty");
    }
}

// 1 and 2 print as minor and major; every other value prints as full.
QString DeckKindName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("minor");
    case 2:
        return QStringLiteral("major");
    default:
        return QStringLiteral("full");
    }
}

// Counts the entries of Descs whose Normal or Turned text holds something besides white space.
int MeaningCount(const SpreadCell &cell)
{
    return int(std::count_if(cell.Descs.begin(), cell.Descs.end(), [](const vtx::CardMeaning &d) {
        return !d.Normal.trimmed().isEmpty() || !d.Turned.trimmed().isEmpty();
    }));
}

// Cells that are not empty: numbered positions by index, then significators, then places.
std::vector<const SpreadCell *> UsedCells(const Spread &spread)
{
    // A cell is kept when it has a kind or a position index. Only cells that are kEmpty with
    // PIndex -1 are dropped.
    std::vector<const SpreadCell *> cells;
    for (const auto &column : spread.Cells)
        for (const auto &cell : column)
            if (cell->Kind != SpreadCell::kEmpty || cell->PIndex != -1)
                cells.push_back(cell.get());
    // Cells with PIndex -1 go last and the others are ordered by PIndex. stable_sort keeps the
    // grid order among the -1 cells. For example, indices -1, 3, 0 come out as 0, 3, -1.
    std::stable_sort(cells.begin(), cells.end(), [](const auto *a, const auto *b) {
        const bool aPlace = a->PIndex == -1;
        const bool bPlace = b->PIndex == -1;
        if (aPlace != bPlace)
            return bPlace;
        return !aPlace && a->PIndex < b->PIndex;
    });
    return cells;
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

int Info(const QStringList &args)
{
    QStringList rest = args;
    // --json may appear anywhere. removeAll drops every copy of it, and exactly one file name must
    // remain.
    const bool json = rest.removeAll(QStringLiteral("--json")) > 0;
    if (rest.size() != 1)
        return Usage();
    const QString path = rest[0];
    // Any format other than kTextSpread is reported as chunk.
    const int format = Spread::DetectFormat(path);
    Spread spread;
    if (!Load(path, spread))
        return 1;
    const auto cells = UsedCells(spread);
    const QString formatName =
        format == vtx::kTextSpread ? QStringLiteral("text") : QStringLiteral("chunk");

    // The JSON carries more than the text form: the description, printGroup2, each position's
    // text, the picture's byte size, and reversed as a boolean. It also does not trim the name or
    // the author.
    if (json) {
        QJsonObject o;
        o["file"] = path;
        o["format"] = formatName;
        o["name"] = spread.SpreadName;
        o["description"] = spread.SpreadDescription;
        o["author"] = spread.Author;
        o["exportName"] = spread.ToSiteName;
        o["columns"] = spread.CountX;
        o["rows"] = spread.CountY;
        o["deckKind"] = spread.DeckKind;
        o["turned"] = spread.Turned;
        o["major"] = spread.Major;
        o["minor"] = spread.Minor;
        o["sign"] = spread.Sign;
        o["arrangingCardsOnly"] = spread.ArrangingCardsOnly;
        o["printGroups"] = spread.PGCount;
        o["numberedCount"] = spread.NumberedCount;
        o["significatorCount"] = spread.SignCount;
        o["positionCount"] = spread.PositionCount;
        o["pictureBytes"] = int(spread.BgImage.size());
        QJsonArray positions;
        for (const SpreadCell *c : cells) {
            QJsonObject p;
            p["label"] = vtx::PositionLabel(c->PIndex);
            p["index"] = c->PIndex;
            p["column"] = c->Col;
            p["row"] = c->Row;
            p["angle"] = c->Angle;
            p["printGroup"] = c->PrintGroup;
            p["printGroup2"] = c->PrintGroup2;
            p["kind"] = KindName(c->Kind);
            p["text"] = c->PosText;
            p["meanings"] = MeaningCount(*c);
            positions.append(p);
        }
        o["positions"] = positions;
        // The exchange block is written only when ExportCount is positive, listing the records in
        // ExportCards.
        if (spread.ExportCount > 0) {
            QJsonObject e;
            e["deckFolder"] = spread.ExportDeckDir;
            e["spreadFile"] = spread.ExportSpreadFile;
            QJsonArray records;
            for (const vtx::ExchangeRecord &r : spread.ExportCards) {
                QJsonObject j;
                j["position"] = r.Position;
                j["card"] = r.Card;
                j["reversed"] = r.Reversed != 0;
                j["extra"] = r.Extra;
                records.append(j);
            }
            e["cards"] = records;
            o["exchange"] = e;
        }
        Out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return 0;
    }

    QString t;
    t += QStringLiteral("File: %1 (%2 format)\n").arg(path, formatName);
    t += QStringLiteral("Name: %1\n").arg(spread.SpreadName.trimmed());
    t += QStringLiteral("Author: %1\n").arg(spread.Author.trimmed());
    if (!spread.ToSiteName.isEmpty())
        t += QStringLiteral("Export name: %1\n").arg(spread.ToSiteName);
    t += QStringLiteral("Grid: %1 x %2 half-card steps\n").arg(spread.CountX).arg(spread.CountY);
    t += QStringLiteral("Deck kind: %1 (%2)\n")
             .arg(spread.DeckKind)
             .arg(DeckKindName(spread.DeckKind));
    t += QStringLiteral("Flags: turned=%1 major=%2 minor=%3 sign=%4 arranging-cards-only=%5\n")
             .arg(YesNo(spread.Turned), YesNo(spread.Major), YesNo(spread.Minor),
                  YesNo(spread.Sign), YesNo(spread.ArrangingCardsOnly));
    t += QStringLiteral("Print groups: %1\n").arg(spread.PGCount);
    t += QStringLiteral("Positions: %1 (numbered %2, significators %3)\n")
             .arg(spread.PositionCount)
             .arg(spread.NumberedCount)
             .arg(spread.SignCount);
    // Negative field widths left-align each heading and each value, so the header row lines up
    // with the rows below it.
    t += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
             .arg(QStringLiteral("label"), -6)
             .arg(QStringLiteral("index"), -6)
             .arg(QStringLiteral("col,row"), -8)
             .arg(QStringLiteral("angle"), -6)
             .arg(QStringLiteral("group"), -6)
             .arg(QStringLiteral("kind"), -13)
             .arg(QStringLiteral("meanings"));
    for (const SpreadCell *c : cells) {
        t += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                 .arg(vtx::PositionLabel(c->PIndex), -6)
                 .arg(QString::number(c->PIndex), -6)
                 .arg(QStringLiteral("%1,%2").arg(c->Col).arg(c->Row), -8)
                 .arg(QString::number(c->Angle), -6)
                 .arg(QString::number(c->PrintGroup), -6)
                 .arg(KindName(c->Kind), -13)
                 .arg(MeaningCount(*c));
    }
    if (spread.ExportCount > 0) {
        t += QStringLiteral("Exchange block: deck folder \"%1\", spread file \"%2\", %3 cards\n")
                 .arg(spread.ExportDeckDir, spread.ExportSpreadFile)
                 .arg(spread.ExportCount);
        for (const vtx::ExchangeRecord &r : spread.ExportCards) {
            // Extra counts from 0 in the record and is printed counting from 1; a negative Extra
            // is the main card. For example, Extra 0 prints as extra 1.
            t += QStringLiteral("  position %1: card %2%3, %4\n")
                     .arg(r.Position)
                     .arg(r.Card)
                     .arg(r.Reversed ? QStringLiteral(" reversed") : QString())
                     .arg(r.Extra < 0 ? QStringLiteral("main card")
                                      : QStringLiteral("extra %1").arg(r.Extra + 1));
        }
    }
    Out(t);
    return 0;
}

int Sketch(const QStringList &args)
{
    QStringList files;
    QSize size(1000, 700);
    QSize card(100, 160);
    QString backgroundPath;
    // Options may come in any order. Every other argument is a file name, and exactly two are
    // needed: the spread, then the PNG.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--size") || a == QLatin1String("--card")) {
            // The option name picks which QSize receives the value. i moves past the value only
            // after it has parsed.
            if (i + 1 >= args.size() || !ParseSize(args[i + 1], a == "--size" ? size : card)) {
                Err(QStringLiteral("vtx spread sketch: %1 needs WIDTHxHEIGHT\n").arg(a));
                return 2;
            }
            ++i;
        } else if (a == QLatin1String("--background")) {
            if (i + 1 >= args.size())
                return Usage();
            backgroundPath = args[++i];
        } else {
            files << a;
        }
    }
    if (files.size() != 2)
        return Usage();
    QImage background;
    // An unreadable background ends the command before the spread is loaded.
    if (!backgroundPath.isEmpty() && !background.load(backgroundPath)) {
        Err(QStringLiteral("vtx spread sketch: cannot read picture %1\n").arg(backgroundPath));
        return 1;
    }
    Spread spread;
    if (!Load(files[0], spread))
        return 1;
    QImage sketch;
    // Passes nullptr when no background was given.
    spread.RenderSketch(sketch, card, size, background.isNull() ? nullptr : &background);
    QString error;
    if (!SavePng(sketch, files[1], &error)) {
        Err(QStringLiteral("vtx spread sketch: cannot write %1: %2\n").arg(files[1], error));
        return 1;
    }
    // The summary prints LaidCardWidth and LaidCardHeight as the spread holds them after
    // RenderSketch.
    Out(QStringLiteral("%1: %2 positions, card %3 x %4\n")
            .arg(files[1])
            .arg(spread.PositionCount)
            .arg(spread.LaidCardWidth)
            .arg(spread.LaidCardHeight));
    return 0;
}

// Any message raised during loading stops the conversion before SaveToFile is called.
int Convert(const QStringList &args)
{
    if (args.size() != 2)
        return Usage();
    Spread spread;
    if (!Load(args[0], spread))
        return 1;
    try {
        spread.SaveToFile(args[1]);
    } catch (const vtx::VtxError &e) {
        Err(QStringLiteral("vtx spread convert: %1: %2\n").arg(args[1], e.Text()));
        return 1;
    }
    Out(QStringLiteral("%1: %2 positions written\n").arg(args[1]).arg(spread.PositionCount));
    return 0;
}

// attach is handled by RunSpreadAttach. An empty or unknown sub-command prints the usage and
// returns 2.
int RunSpread(const QStringList &args)
{
    if (args.isEmpty())
        return Usage();
    const QString sub = args[0];
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("info"))
        return Info(rest);
    if (sub == QLatin1String("sketch"))
        return Sketch(rest);
    if (sub == QLatin1String("convert"))
        return Convert(rest);
    if (sub == QLatin1String("attach"))
        return RunSpreadAttach(rest);
    return Usage();
}

// Registration runs during static initialisation, with the attach usage included in the help text.
const bool registered = RegisterCommand(
    {"spread", QString::fromUtf8(kUsage) + QString::fromUtf8(kSpreadAttachUsage), RunSpread});

} // namespace
} // namespace vtxcli
