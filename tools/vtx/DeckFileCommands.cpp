// vtx deck info | unpack | pack: inspect a deck file and convert between deck files and
// deck folders.
#include "DeckCommand.h"
#include "DeckContainer.h"
#include "DeckFolderIO.h"
#include "DescriptionFile.h"
#include "vtxUtils.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vtxcli {
namespace {

using namespace vtx;

// The five text kinds, named in the order that brings and kinds follow in RunInfo, so index k
// names the same kind in all three.
const char *const kKindNames[5] = {"upright", "reversed", "description", "sense", "addition"};

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Takes "--generic FILE" out of args; otherwise the data folder's generic file when it
// exists. Returns the card picture names it gives (empty without one).
QStringList TakeGenericNames(QStringList &args, QString *usedPath)
{
    QString path;
    const int at = args.indexOf(QStringLiteral("--generic"));
    // A --generic with no value after it stays in args. The data folder's file is then used, and
    // the caller's count check fails.
    if (at >= 0 && at + 1 < args.size()) {
        path = args[at + 1];
        args.remove(at, 2);
    } else {
        const QString candidate = ResolvePath(DataFolder(), QStringLiteral("Cards\\Info.dat"));
        if (QFileInfo(candidate).isFile())
            path = candidate;
    }
    // usedPath receives the file the names came from, or an empty string when there was none.
    if (usedPath)
        *usedPath = path;
    return path.isEmpty() ? QStringList() : GenericPictureFileNames(path);
}

// Reads a deck file and reports its two headers, deck name, suit names and declared text kinds. It
// also lists every block that has a picture and every card that has a name or a text, either as
// indented JSON or as text. Both forms are built from the same lists, which are filled before the
// --json switch.
int RunInfo(const QStringList &argsIn)
{
    QStringList args = argsIn;
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (args.size() != 1) {
        Err(QStringLiteral("usage: vtx deck info FILE [--json]\n"));
        return 2;
    }
    DeckContainer io;
    // A file that cannot be read exits with 1 and adds no message here.
    if (!io.ReadDeckFile(args[0]))
        return 1;
    const DeckFileHeader &fh = io.FileHeader();
    const DeckTextHeader &th = io.TextHeader();
    // Says whether the text header declares each kind, in kKindNames order.
    const bool brings[5] = {th.HasTextNormal(), th.HasTextTurned(), th.HasDescription(),
                            th.HasSense(), th.HasAddition()};
    const QStringList groups = io.ReadRawList(kBlockGroupNames);
    // Card names are read as a text list of BlockCount entries, indexed by block number.
    const QStringList names =
        DeckContainer::ReadTextList(io.BlockStream(kBlockNames), io.BlockCount());
    const DeckContainer::CardTexts texts = io.ReadCardTexts();
    // Maps index k of kKindNames to the index of that kind in texts.
    const int kinds[5] = {kTextNormal, kTextTurned, kTextDescription, kTextSense, kTextAddition};

    QJsonObject header{
        {"Kind", fh.Kind()},
        {"IsPackage", fh.IsPackage()},
        {"FileName", fh.FileName()},
        {"BlockCount", io.BlockCount()},
        {"ArcanaCount", fh.ArcanaCount()},
        {"BlankCount", fh.BlankCount()},
        {"ArcanaPlusBlanks", fh.ArcanaPlusBlanks()},
        {"Has79", fh.Has79()},
        {"HasBoxBack", fh.HasBoxBack()},
        {"HasBackground", fh.HasBackground()},
        {"StrengthIsEight", fh.StrengthIsEight()},
    };
    QJsonObject textHeader{
        {"RightsNotice", th.RightsNotice()},     {"PossibleTurned", th.PossibleTurned()},
        {"GroupCount", th.GroupCount()},         {"TextKindCount", th.TextKindCount()},
        {"HasTextNormal", th.HasTextNormal()},   {"HasTextTurned", th.HasTextTurned()},
        {"HasDescription", th.HasDescription()}, {"HasSense", th.HasSense()},
        {"HasAddition", th.HasAddition()},
    };
    QJsonArray pictures;
    QString picturesText;
    // Every block is checked for a picture, including those before kBlockFirstCard; blocks without
    // one are skipped.
    for (int id = 0; id < io.BlockCount(); ++id) {
        const QByteArray *jpeg = io.PictureStream(id);
        if (!jpeg)
            continue;
        pictures.append(QJsonObject{{"id", id},
                                    {"file", DeckContainer::PictureFileName(id)},
                                    {"title", io.CardTitle(id)},
                                    {"bytes", int(jpeg->size())}});
        // The block number is padded to three characters, so block 7 prints as "  7".
        picturesText += QStringLiteral("  %1  %2  %3  (%4 bytes)\n")
                            .arg(id, 3)
                            .arg(DeckContainer::PictureFileName(id), io.CardTitle(id))
                            .arg(jpeg->size());
    }
    QJsonArray cards;
    QString cardsText;
    // Card numbers count from kBlockFirstCard, so the block at kBlockFirstCard is card 0.
    for (int id = kBlockFirstCard; id < io.BlockCount(); ++id) {
        QStringList has;
        for (int k = 0; k < 5; ++k)
            if (!IsBlank(texts[kinds[k]].value(id)))
                has << QString::fromLatin1(kKindNames[k]);
        const QString name = names.value(id);
        // Blocks with neither a name nor any text are left out of both the JSON and the text list.
        if (name.isEmpty() && has.isEmpty())
            continue;
        cards.append(QJsonObject{{"id", id},
                                 {"card", id - kBlockFirstCard},
                                 {"name", name},
                                 {"texts", QJsonArray::fromStringList(has)}});
        cardsText += QStringLiteral("  %1  %2  [%3]\n")
                         .arg(id - kBlockFirstCard, 2)
                         .arg(name, has.join(QStringLiteral(", ")));
    }
    const QString deckName = io.ReadText(kBlockDeckName);
    // Suit names are group entries 1 to 4; entry 0 is not shown, and a shorter list gives fewer
    // names.
    const QStringList suits = groups.mid(1, 4);

    if (json) {
        QJsonArray bringsJson;
        for (int k = 0; k < 5; ++k)
            if (brings[k])
                bringsJson.append(QString::fromLatin1(kKindNames[k]));
        const QJsonObject root{
            {"file", args[0]},
            {"fileHeader", header},
            {"textHeader", textHeader},
            {"deckName", deckName},
            {"suitNames", QJsonArray::fromStringList(suits)},
            {"brings", bringsJson},
            {"pictures", pictures},
            {"cards", cards},
        };
        Out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
        return 0;
    }
    QString text;
    text += QStringLiteral("Deck file: %1\n").arg(args[0]);
    text += QStringLiteral("Deck name: %1\n").arg(deckName);
    // Each arg call fills the lowest-numbered markers that remain, so the chain fills %1 to %11 in
    // order.
    text += QStringLiteral("File header: Kind %1, IsPackage %2, FileName \"%3\", BlockCount %4, "
                           "ArcanaCount %5, BlankCount %6, ArcanaPlusBlanks %7, Has79 %8, "
                           "HasBoxBack %9, HasBackground %10, StrengthIsEight %11\n")
                .arg(fh.Kind())
                .arg(YesNo(fh.IsPackage()), fh.FileName())
                .arg(io.BlockCount())
                .arg(fh.ArcanaCount())
                .arg(fh.BlankCount())
                .arg(fh.ArcanaPlusBlanks())
                .arg(YesNo(fh.Has79()), YesNo(fh.HasBoxBack()), YesNo(fh.HasBackground()),
                     YesNo(fh.StrengthIsEight()));
    text += QStringLiteral("Text header: RightsNotice \"%1\", PossibleTurned %2, GroupCount %3, "
                           "TextKindCount %4\n")
                .arg(th.RightsNotice(), YesNo(th.PossibleTurned()))
                .arg(th.GroupCount())
                .arg(th.TextKindCount());
    QStringList bringList;
    for (int k = 0; k < 5; ++k)
        bringList << QStringLiteral("%1 %2").arg(QLatin1String(kKindNames[k]), YesNo(brings[k]));
    text += QStringLiteral("Brings: %1\n").arg(bringList.join(QStringLiteral(", ")));
    text += QStringLiteral("Suit names: %1\n").arg(suits.join(QStringLiteral(", ")));
    // Both counts are the sizes of the JSON arrays, so the text and JSON forms always agree.
    text += QStringLiteral("Pictures: %1\n").arg(pictures.size()) + picturesText;
    text += QStringLiteral("Cards: %1\n").arg(cards.size()) + cardsText;
    Out(text);
    return 0;
}

int RunUnpack(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QString genericPath;
    // The names and the file they came from are taken before the count check, which removes a
    // complete --generic pair from args.
    const QStringList fileNames = TakeGenericNames(args, &genericPath);
    if (args.size() != 2) {
        Err(QStringLiteral("usage: vtx deck unpack FILE DIR [--generic INFO.DAT]\n"));
        return 2;
    }
    DeckContainer io;
    if (!io.ReadDeckFile(args[0]))
        return 1;
    QStringList written;
    QString error;
    // UnpackDeck fills written with the files it wrote; their number goes into the message.
    if (!UnpackDeck(io, args[1], fileNames, &written, &error)) {
        Err(QStringLiteral("vtx deck unpack: %1\n").arg(error));
        return 1;
    }
    QString text = QStringLiteral("Wrote %1 files to %2").arg(written.size()).arg(args[1]);
    text += genericPath.isEmpty()
                ? QStringLiteral(" (card pictures under the container's names)\n")
                : QStringLiteral(" (card picture names from %1)\n").arg(genericPath);
    // Only prints the note: for a deck that does not number VIII Strength, the usage text says the
    // folder exchanges cards 8 and 11.
    if (!io.FileHeader().StrengthIsEight())
        text += QStringLiteral("Cards 8 and 11 exchanged: the folder numbers VIII Strength.\n");
    Out(text);
    return 0;
}

int RunPack(const QStringList &argsIn)
{
    QStringList args = argsIn;
    const QStringList fileNames = TakeGenericNames(args, nullptr);
    if (args.size() != 2) {
        Err(QStringLiteral("usage: vtx deck pack DIR FILE [--generic INFO.DAT]\n"));
        return 2;
    }
    DeckContainer io;
    QString error;
    // Because of the short-circuit, no deck file is written when packing fails; either failure
    // prints its error and exits with 1.
    if (!PackDeckFolder(args[0], fileNames, io, &error) || !io.WriteDeckFile(args[1], &error)) {
        Err(QStringLiteral("vtx deck pack: %1\n").arg(error));
        return 1;
    }
    int pictures = 0;
    // The picture count is the number of blocks with a picture stream, cards and other blocks
    // alike.
    for (int id = 0; id < io.BlockCount(); ++id)
        pictures += io.PictureStream(id) != nullptr;
    Out(QStringLiteral("Wrote %1: %2 arcana, %3 pictures\n")
            .arg(args[1])
            .arg(io.FileHeader().ArcanaCount())
            .arg(pictures));
    return 0;
}

// Each registration adds its usage text to the deck command's help, in the order of the names.
const bool registeredInfo = RegisterDeckSubcommand(
    {"info",
     "  vtx deck info FILE [--json]\n"
     "                   headers, deck name, pictures, card names and texts of a deck file\n",
     RunInfo});
const bool registeredUnpack = RegisterDeckSubcommand(
    {"unpack",
     "  vtx deck unpack FILE DIR [--generic INFO.DAT]\n"
     "                   writes a deck file as a deck folder (JPEG files and Info.dat);\n"
     "                   card pictures are named by the generic Cards\\Info.dat when one is\n"
     "                   at hand. A folder cannot carry the advertisement, the publication\n"
     "                   data, the source lines under the texts, the unique file name and\n"
     "                   package flag, or the arcana and blank counts (pack derives them\n"
     "                   from the pictures); it always numbers VIII Strength, so cards 8 and\n"
     "                   11 of a deck that numbers them the other way are exchanged.\n",
     RunUnpack});
const bool registeredPack = RegisterDeckSubcommand(
    {"pack",
     "  vtx deck pack DIR FILE [--generic INFO.DAT]\n"
     "                   writes a deck folder as a deck file (not a package)\n",
     RunPack});

} // namespace
} // namespace vtxcli
