// Writes small valid files of every format the fuzz programs read, one folder per fuzz
// program: the seeds from which the fuzzer starts mutating. Files are kept small (tiny
// pictures, short texts) so that each run of a reader is quick.
//   fuzz_seeds OUTDIR
#include "Deck.h"
#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "RtfText.h"
#include "vtxUtils.h"

#ifdef HAVE_VX_SPREAD
#include "Spread.h"
#include "SpreadCell.h"
#endif

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <tuple>

namespace {

// The output folder from the command line; every seed folder is created under it by Put.
QString g_out;

// Writes one seed to OUTDIR/target/name, creating the folder first. A failure is only reported on
// stderr, so the remaining seeds are still written.
void Put(const char *target, const QString &name, const QByteArray &data)
{
    const QString dir = g_out + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
}

// Reads back a file that a library writer saved to the work folder, so the seed has exactly the
// bytes the program itself writes.
QByteArray ReadBack(const QString &path)
{
    QByteArray data;
    vtx::ReadWholeFile(path, data);
    return data;
}

// A small picture with some structure, so that the coded data is not trivial.
QImage Sample(int w, int h)
{
    // Red rises with x, green with y, and blue comes from ((x XOR y)·16) & 255; for example, x 12
    // in a width of 24 gives red 127.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x ^ y) * 16 & 255));
    return image;
}

// Encodes the picture in memory through QImageWriter at the given quality (75 by default), either
// baseline or progressive.
QByteArray Jpeg(const QImage &image, bool progressive = false, int quality = 75)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

void StateSeeds(const QString &work)
{
    // The state is saved to a real file in the work folder and then read back, because SaveState
    // writes to the deck's file name.
    const QString path = work + QStringLiteral("/DeckState.dat");
    Deck deck;
    deck.SetDeckFileName(path);
    deck.SaveState();
    Put("fuzz_state", QStringLiteral("identity.dat"), ReadBack(path));
    MoveMap moves{};
    // Reversed cards are switched on before shuffling, so the second seed's state can hold turned
    // cards as well as a new order.
    deck.SetUseReversed(true);
    for (int i = 0; i < 5; ++i)
        deck.ShufflePile(moves, 30 + i, true, 3);
    deck.SaveState();
    Put("fuzz_state", QStringLiteral("shuffled.dat"), ReadBack(path));
    deck.SetDeckFileName(QStringLiteral("default.dll"));
    // A file holding the tag line alone, with no state after it.
    Put("fuzz_state", QStringLiteral("tag-only.dat"), "DeckState!\r\n");
}

// A JPEG whose frame header claims another size than its data holds.
QByteArray Resized(QByteArray jpeg, int width, int height)
{
    // Finds the first SOF0 (0xFF 0xC0, baseline) or SOF2 (0xFF 0xC2, progressive) marker; i + 9 <
    // size keeps bytes i..i+8 in range. After the two marker bytes come the length (i+2, i+3) and
    // the precision (i+4), then the height and width as big-endian 16-bit values.
    for (qsizetype i = 0; i + 9 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            // Big-endian: a value of 32000 (0x7D00) is stored as 0x7D then 0x00; char() keeps the
            // low byte.
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width);
            break;
        }
    return jpeg;
}

void JpegSeeds()
{
    Put("fuzz_jpeg", QStringLiteral("baseline.jpg"), Jpeg(Sample(24, 36)));
    Put("fuzz_jpeg", QStringLiteral("progressive.jpg"), Jpeg(Sample(24, 36), true));
    Put("fuzz_jpeg", QStringLiteral("grey.jpg"),
        Jpeg(Sample(17, 9).convertToFormat(QImage::Format_Grayscale8)));
    Put("fuzz_jpeg", QStringLiteral("one-pixel.jpg"), Jpeg(Sample(1, 1), false, 100));
    // Damaged headers: sizes far beyond what the data holds, and absurd proportions.
    const QByteArray small = Jpeg(Sample(16, 16));
    // All four damaged files start from the same 16 by 16 data, so only the frame header changes
    // and the scan data no longer matches it.
    Put("fuzz_jpeg", QStringLiteral("wide.jpg"), Resized(small, 32000, 1));
    Put("fuzz_jpeg", QStringLiteral("tall.jpg"), Resized(small, 1, 32000));
    Put("fuzz_jpeg", QStringLiteral("huge.jpg"), Resized(small, 30000, 30000));
    Put("fuzz_jpeg", QStringLiteral("large.jpg"), Resized(small, 5000, 5000));
    Put("fuzz_jpeg", QStringLiteral("huge-progressive.jpg"),
        Resized(Jpeg(Sample(16, 16), true), 20000, 20000));
}

// A deck file of arcanaCount cards with a few pictures and short texts.
QByteArray DeckFile(int arcanaCount, int blankCount, bool strengthIsEight, bool package)
{
    using vtx::DeckContainer;
    // Builds the container in memory through the same writer calls the deck creator uses;
    // ContainerBytes at the end returns the whole file.
    DeckContainer io;
    io.SetFileHeader(vtx::DeckFileHeader::Presets(QStringLiteral("SeedDeck"), arcanaCount,
                                                  blankCount, strengthIsEight, package));
    vtx::DeckTextHeader text;
    text.SetRightsNotice(QStringLiteral("© Автор колоды"));
    text.SetPossibleTurned(true);
    text.SetHasTextNormal(true);
    // A deck of 22 arcana gets no reversed texts, so both with and without them are covered.
    text.SetHasTextTurned(arcanaCount != 22);
    text.SetHasDescription(true);
    io.SetTextHeader(text);
    io.WriteText(QStringLiteral("Колода для проверки"), vtx::kBlockDeckName);
    io.WriteText(QStringLiteral("<center><b>Описание</b></center>\r\nВторая строка"),
                 vtx::kBlockDescription);
    io.WriteText(QStringLiteral("Реклама"), vtx::kBlockAdvertisement);
    vtx::DeckPublication publication;
    publication.Set(vtx::DeckPublication::Author, QStringLiteral("Автор"));
    io.WritePublication(QStringLiteral("Издано"), publication);
    const QByteArray picture = Jpeg(Sample(8, 12));
    io.WritePicture(picture, vtx::kBlockBack);
    io.WritePicture(picture, vtx::kBlockCover);
    io.WritePicture(picture, vtx::kBlockFirstCard);
    // A blank's picture block is written only when the deck has blanks.
    if (blankCount > 0)
        io.WritePicture(picture, vtx::kBlockFirstBlank);
    QStringList names, normal, turned, description;
    for (int id = 0; id < io.BlockCount(); ++id) {
        // Only block ids in the card range get texts; every other block gets empty strings, so
        // each list has exactly BlockCount entries.
        const bool card = id >= vtx::kBlockFirstCard && id < vtx::kBlockFirstCard + arcanaCount;
        names << (card ? io.CardTitle(id) : QString());
        // The gaps are spread differently: a card block whose id is a multiple of 3 has no normal
        // text, one divisible by 4 has no reversed text, and one divisible by 5 has no
        // description.
        normal << (card && id % 3 ? QStringLiteral("ПРЯМОЕ. %1").arg(id) : QString());
        turned << (card && id % 4 ? QStringLiteral("Перевёрнутое\r\n%1").arg(id) : QString());
        description << (card && id % 5 ? QStringLiteral("Рисунок %1").arg(id) : QString());
    }
    io.WriteCardTexts(normal, turned, description, {}, {});
    // Block 12 is a text list of names (WritePicture stores any bytes as a block).
    io.WritePicture(DeckContainer::WriteTextList(names), vtx::kBlockNames);
    io.WriteGroupNames();
    // Five entries with empty strings among them, so empty source lines are in the seed too.
    io.WriteRawList(
        {QStringLiteral("Источник"), QString(), QStringLiteral("© Другой"), QString(), QString()},
        vtx::kBlockSources);
    return io.ContainerBytes();
}

void DeckSeeds()
{
    // Three shapes: a full deck of 78 with two blanks, a deck of major arcana alone with no blanks
    // and the other Strength order, and a package of 79 with three blanks.
    Put("fuzz_deckfile", QStringLiteral("full.vxk"), DeckFile(78, 2, true, false));
    Put("fuzz_deckfile", QStringLiteral("major.vxk"), DeckFile(22, 0, false, false));
    Put("fuzz_deckfile", QStringLiteral("package79.vxo"), DeckFile(79, 3, true, true));
}

void InfoSeeds()
{
    // deck stands for a folder deck's own description, with flags both on and off and the four
    // suit names; generic is a description of the installation kind.
    vtx::DescriptionWriter deck;
    deck.AddSection(QStringLiteral("[DeckName]"), QStringLiteral("Папка"));
    deck.AddFlag(QStringLiteral("[POSSIBLE_TURNED]"), true);
    deck.AddSection(QStringLiteral("[COPYRIGHT]"), QStringLiteral("© Кто-то"));
    deck.AddFlag(QStringLiteral("[DeckDescription]"), true);
    deck.AddSection(QStringLiteral("[DeckTextNormal]"), QStringLiteral("T"));
    deck.AddFlag(QStringLiteral("[DeckTextTurned]"), false);
    deck.AddFlag(QStringLiteral("[DeckSense]"), false);
    deck.AddFlag(QStringLiteral("[DeckAddition]"), true);
    deck.AddSection(QStringLiteral("[WANDS]"), QStringLiteral("Жезлы"));
    deck.AddSection(QStringLiteral("[CUPS]"), QStringLiteral("Кубки"));
    deck.AddSection(QStringLiteral("[SWORDS]"), QStringLiteral("Мечи"));
    deck.AddSection(QStringLiteral("[COINS]"), QStringLiteral("Денарии"));
    vtx::DescriptionWriter generic;
    for (int n = 0; n < 4; ++n) {
        // The first four cards get the same six sections in both files, including an empty sense
        // and an addition that starts with a tab.
        for (vtx::DescriptionWriter *w : {&deck, &generic}) {
            w->AddSection(QStringLiteral("[CardName%1]").arg(n), CardTitle(n, true));
            w->AddSection(QStringLiteral("[CardDescription%1]").arg(n),
                          QStringLiteral("ОПИСАНИЕ КАРТЫ. Текст\r\nещё"));
            w->AddSection(QStringLiteral("[CardTextNormal%1]").arg(n),
                          QStringLiteral("ТУЗ ЖЕЗЛОВ: огонь"));
            w->AddSection(QStringLiteral("[CardTextTurned%1]").arg(n), QStringLiteral("Наоборот"));
            w->AddSection(QStringLiteral("[CardSense%1]").arg(n), QString());
            w->AddSection(QStringLiteral("[CardAddition%1]").arg(n), QStringLiteral("\tДоп."));
        }
        // Only the generic file names picture files, with a two-digit number: card 3 gives
        // "Major03.jpg".
        generic.AddSection(QStringLiteral("[CardFileName%1]").arg(n),
                           QStringLiteral("Major%1.jpg").arg(n, 2, 10, QLatin1Char('0')));
    }
    deck.AddSection(QStringLiteral("[Dop0]"), QStringLiteral("<b>Колода</b> из папки"));
    Put("fuzz_infotext", QStringLiteral("deck-Info.dat"), deck.Bytes());
    Put("fuzz_infotext", QStringLiteral("generic-Info.dat"), generic.Bytes());
}

#ifdef HAVE_VX_SPREAD
void Sample(vtx::Spread &spread)
{
    // The cell calls below index Cells[col][row] with columns 0..3 and rows 0..2, all within the 4
    // by 3 grid set here.
    spread.SetupGrid(4, 3, QSize(1024, 738));
    spread.SpreadName = QStringLiteral("Расклад");
    spread.SpreadDescription = QStringLiteral("ОПИСАНИЕ. Строка");
    spread.Author = QStringLiteral("Автор");
    spread.ToSiteName = QStringLiteral("seed");
    spread.PGCount = 2;
    // Sets a cell's kind and position index and returns it, so that further fields can be filled
    // in place.
    const auto cell = [&spread](int col, int row, int kind, int index) -> vtx::SpreadCell & {
        vtx::SpreadCell &c = *spread.Cells[col][row];
        c.Kind = kind;
        c.PIndex = index;
        return c;
    };
    auto &described = cell(0, 0, vtx::SpreadCell::kDescribed, 1);
    described.PosText = QStringLiteral("Прошлое");
    described.Angle = 90;
    described.PrintGroup = 2;
    // Every seventh position meaning is filled and the rest stay as they were, so the seed has
    // both filled and empty entries.
    for (int i = 0; i < described.Descs.size(); i += 7)
        described.Descs[i] = {QStringLiteral("п%1").arg(i), QStringLiteral("о%1").arg(i)};
    cell(2, 1, vtx::SpreadCell::kNumbered, 2);
    cell(3, 2, vtx::SpreadCell::kPlace, -1);
    cell(1, 2, vtx::SpreadCell::kSignificator, 101);
}

void SpreadSeeds()
{
    {
        vtx::Spread spread;
        Sample(spread);
        // The same spread goes into two corpora, so each reader gets the binary format.
        Put("fuzz_spread_chunk", QStringLiteral("spread.vxa"), spread.SaveToBytes());
        Put("fuzz_interpretation", QStringLiteral("spread.vxa"), spread.SaveToBytes());
        vtx::ExchangeRecords cards;
        vtx::ExchangeTexts texts;
        for (int i = 0; i < 3; ++i) {
            vtx::ExchangeRecord r;
            r.Position = i;
            r.Card = 10 + i;
            r.Reversed = i == 1;
            r.Extra = i == 2 ? 0 : -1;
            cards.push_back(r);
            texts.push_back(QString());
        }
        // SetExportData adds three records to the spread, one of them reversed and one with an
        // extra value of 0; the next save then gives the exchange form of the file.
        spread.SetExportData(cards, texts, QStringLiteral("SeedDeck"), QStringLiteral("A.vxa"));
        Put("fuzz_spread_chunk", QStringLiteral("exchange.vxe"), spread.SaveToBytes());
        // One that a reading table takes: every position its main card, an extra on the
        // first.
        vtx::ExchangeRecords laid;
        vtx::ExchangeTexts laidTexts;
        // Three positions each get their main card, and card 13 lies on position 0 with an extra
        // of 0; every record has a text.
        for (const auto &[position, card, extra] :
             {std::tuple{0, 10, -1}, {1, 11, -1}, {2, 12, -1}, {0, 13, 0}}) {
            vtx::ExchangeRecord r;
            r.Position = position;
            r.Card = card;
            r.Extra = extra;
            laid.push_back(r);
            laidTexts.push_back(QStringLiteral("Текст %1").arg(card));
        }
        // The second SetExportData call replaces the records for the interpretation seed; the deck
        // name differs from the one given for the first.
        spread.SetExportData(laid, laidTexts, QStringLiteral("Fuzz"), QStringLiteral("A.vxa"));
        Put("fuzz_interpretation", QStringLiteral("exchange.vxe"), spread.SaveToBytes());
    }
    {
        // The older text format.
        vtx::Spread spread;
        Sample(spread);
        // Only the text-format seed names a background picture.
        spread.FileNameBgImage = QStringLiteral("bg.jpg");
        Put("fuzz_spread_text", QStringLiteral("spread.vxa"), spread.SaveToTextBytes());
        Put("fuzz_interpretation", QStringLiteral("text-spread.vxa"), spread.SaveToTextBytes());
    }
}

void VxcSeeds(const QString &work)
{
    // Every fifth of the kDescCount meanings is filled, some with a CRLF inside.
    vtx::PositionMeanings descs(vtx::kDescCount);
    for (int i = 0; i < descs.size(); i += 5)
        descs[i] = {QStringLiteral("Прямое %1").arg(i), QStringLiteral("Обратное\r\n%1").arg(i)};
    const QString path = work + QStringLiteral("/position.vxc");
    // SaveDescFile writes to a path, so the seed is written in the work folder and read back.
    vtx::SaveDescFile(path, descs);
    Put("fuzz_vxc", QStringLiteral("position.vxc"), ReadBack(path));
}
#endif

} // namespace

// Documents as the programs write them (texts with headings, braces and pictures) and a
// word processor's kind of document; metafiles as the RTF writer makes them.
void RtfSeeds()
{
    // Three documents made by the program's own writers: a text with headings marked, braces and
    // ©; a text with RTF control words and a backslash; and a picture embedded in RTF. Each is
    // converted to CP1251.
    Put("fuzz_rtf", QStringLiteral("heading.rtf"),
        vtx::ToCp1251(vtx::TextToRtf(
            vtx::MarkHeadings(QStringLiteral("СИЛА. Смысл {в скобках}\r\n\tВторая © Автор")))));
    Put("fuzz_rtf", QStringLiteral("description.rtf"),
        vtx::ToCp1251(vtx::TextToRtf(QStringLiteral("\\qc \\b Колода\\b0 \r\nО ней C:\\x"))));
    QString picture;
    vtx::BitmapToRtfPicture(Sample(6, 4), picture);
    Put("fuzz_rtf", QStringLiteral("picture.rtf"),
        vtx::ToCp1251(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\pard\\qc ") + picture +
                      QStringLiteral(" \\par}")));
    Put("fuzz_rtf", QStringLiteral("word.rtf"),
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0"
        "\\blue0;}\\f0\\fs20\\cf1\\i\\ul x\\'e0\\u1072?\\ulnone\\i0\\par\\pard\\qr\\li200\\sb100 "
        "{\\*\\unknown skipped}\\tab y\\line z}");
    // Plain text with braces and a backslash, to check input that is not RTF at all.
    Put("fuzz_rtf", QStringLiteral("plain.txt"), "Просто текст { } \\ без RTF");
    // Each size gives its own metafile, named after it, for example "bitmap-6x4.wmf".
    for (const QSize size : {QSize(6, 4), QSize(1, 1), QSize(3, 7)}) {
        const QByteArray metafile =
            vtx::BitmapToWindowsMetafile(Sample(size.width(), size.height()), 100, 100);
        Put("fuzz_rtf_wmf", QStringLiteral("bitmap-%1x%2.wmf").arg(size.width()).arg(size.height()),
            metafile);
    }
}

int main(int argc, char **argv)
{
    // The offscreen platform has to be set before the QGuiApplication is created; the application
    // object is what lets pictures be encoded without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The argument check comes after the application object is made, and a wrong count exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    vtx::RecordingSink quiet;
    const QString work = g_out + QStringLiteral("/.work");
    // The work folder holds files that library writers save and that are read back as seeds; it is
    // removed at the end.
    QDir().mkpath(work);
    StateSeeds(work);
    JpegSeeds();
    DeckSeeds();
    InfoSeeds();
    RtfSeeds();
#ifdef HAVE_VX_SPREAD
    SpreadSeeds();
    VxcSeeds(work);
#endif
    QDir(work).removeRecursively();
    return 0;
}
