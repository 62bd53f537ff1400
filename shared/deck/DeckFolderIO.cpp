/*
 * Converts between a deck container and a deck folder of JPEG files plus an "Info.dat" description
 * file. UnpackDeck writes every picture block the container holds under its folder name, then
 * gathers header flags, suit names and per-card texts into a DescriptionWriter and writes Info.dat
 * last, so a failed picture write returns before Info.dat is written. PackDeckFolder goes the
 * other way: it first probes which pictures exist to choose the arcana and blank counts for fresh
 * headers, then reads Info.dat texts, and loads pictures last. Both directions name sections
 * through kSections and Tag and name pictures through FolderPictureName with the same
 * cardFileNames, so they agree on the folder layout.
 */
#include "DeckFolderIO.h"

#include "Deck.h"
#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>

namespace vtx {

namespace {

// Items beyond the 78 cards whose texts a folder may carry: the 79th arcana and the
// blanks, as [CardName78] ... [CardAddition81].
constexpr int kLastFolderItem = 81;

// Pairs an Info.dat section prefix with the index of the card text list it fills; kind -1 selects
// the names list instead of a CardTexts entry.
struct TextSection
{
    const char *section;
    int kind; // -1 for the name
};
const TextSection kSections[6] = {
    {"CardName", -1},
    {"CardDescription", kTextDescription},
    {"CardTextNormal", kTextNormal},
    {"CardTextTurned", kTextTurned},
    {"CardSense", kTextSense},
    {"CardAddition", kTextAddition},
};
// Suit tags map to group names 1..4 in order; group 0 is neither written nor read from the folder.
const char *const kSuitTags[4] = {"[WANDS]", "[CUPS]", "[SWORDS]", "[COINS]"};

// Tag("CardName", 5) gives "[CardName5]"; the number is appended without padding.
QString Tag(const char *section, int n)
{
    return QStringLiteral("[%1%2]").arg(QLatin1String(section)).arg(n);
}

// For ids outside the card range (cover, back, blanks) cardFileNames is never consulted, and
// value() yields an empty name for a card past the end of a short list, so that card falls back to
// the container name too.
QString FolderPictureName(int id, const QStringList &cardFileNames)
{
    const int card = id - kBlockFirstCard;
    // A name from a file never leads out of the deck folder ("../x.jpg", "/tmp/x.jpg").
    const QString name = IsCardNumber(card) ? TrimBlanks(cardFileNames.value(card)) : QString();
    if (!IsBlank(name) && IsSafeRelativeName(name))
        return name;
    return DeckContainer::PictureFileName(id);
}

// Block IDs that carry pictures in a Tarot deck.
QList<int> PictureIds()
{
    // The four deck-wide pictures come first, then each id from the first card through the third
    // blank.
    QList<int> ids = {kBlockCover, kBlockBackground, kBlockBoxBack, kBlockBack};
    for (int id = kBlockFirstCard; id <= kBlockFirstBlank + 2; ++id)
        ids << id;
    return ids;
}

} // namespace

QStringList GenericPictureFileNames(const QString &genericInfoPath)
{
    DescriptionFile generic;
    if (!generic.Open(genericInfoPath))
        return {};
    QStringList names;
    for (int n = 0; n < kCardCount; ++n)
        names << generic.ReadSection(Tag("CardFileName", n));
    return names;
}

bool UnpackDeck(const DeckContainer &io, const QString &dir, const QStringList &cardFileNames,
                QStringList *written, QString *error)
{
    // mkpath also succeeds when dir already exists, so files of the same names there are
    // overwritten.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    const bool strength8 = io.FileHeader().StrengthIsEight();
    // Folder item of a container ID: cards 8 and 11 change places for a deck that
    // numbers them the other way.
    const auto folderId = [strength8](int id) {
        const int card = id - kBlockFirstCard;
        return IsCardNumber(card) ? kBlockFirstCard + ExchangeStrengthJustice(card, strength8) : id;
    };
    // On failure WriteFileAtomic fills error, and written keeps only the names written before it.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = QDir(dir).filePath(name);
        if (!WriteFileAtomic(path, bytes, error))
            return false;
        if (written)
            *written << name;
        return true;
    };

    for (int id : PictureIds()) {
        const QByteArray *jpeg = io.PictureStream(id);
        // A picture block the container lacks is skipped without error.
        if (jpeg && !write(FolderPictureName(folderId(id), cardFileNames), *jpeg))
            return false;
    }

    const DeckTextHeader &th = io.TextHeader();
    DescriptionWriter info;
    info.AddSection("[DeckName]", io.ReadText(kBlockDeckName));
    info.AddFlag("[POSSIBLE_TURNED]", th.PossibleTurned());
    info.AddSection("[COPYRIGHT]", th.RightsNotice());
    info.AddFlag("[DeckDescription]", th.HasDescription());
    info.AddFlag("[DeckTextNormal]", th.HasTextNormal());
    info.AddFlag("[DeckTextTurned]", th.HasTextTurned());
    info.AddFlag("[DeckSense]", th.HasSense());
    info.AddFlag("[DeckAddition]", th.HasAddition());
    const QStringList groups = io.ReadRawList(kBlockGroupNames);
    for (int s = 0; s < 4; ++s)
        info.AddSection(kSuitTags[s], groups.value(s + 1));
    const QStringList names =
        DeckContainer::ReadTextList(io.BlockStream(kBlockNames), io.BlockCount());
    const DeckContainer::CardTexts texts = io.ReadCardTexts();
    // value(id) makes a text missing from a short list read as empty rather than failing.
    const auto text = [&](int kind, int id) {
        return kind < 0 ? names.value(id) : texts[kind].value(id);
    };
    // Items 0..77 are always written, even when blank; items 78..81 only when at least one of
    // their six texts is not blank.
    for (int n = 0; n <= kLastFolderItem; ++n) {
        const int id = folderId(kBlockFirstCard + n); // the container item of folder item n
        if (n >= kCardCount) {
            bool any = false;
            for (const TextSection &s : kSections)
                any = any || !IsBlank(text(s.kind, id));
            if (!any)
                continue;
        }
        for (const TextSection &s : kSections)
            info.AddSection(Tag(s.section, n), text(s.kind, id));
    }
    info.AddSection("[Dop0]", io.ReadText(kBlockDescription));
    return write(QStringLiteral("Info.dat"), info.Bytes());
}

bool PackDeckFolder(const QString &dir, const QStringList &cardFileNames, DeckContainer &io,
                    QString *error)
{
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("%1 is not a folder").arg(dir);
        return false;
    }
    // A picture of the folder: the generic name first, then the container's own name;
    // names match without regard to case when nothing matches exactly.
    const auto picturePath = [&](int id) -> QString {
        QStringList candidates = {FolderPictureName(id, cardFileNames),
                                  DeckContainer::PictureFileName(id)};
        // Whatever is there under the name counts: one that cannot be read fails the pack.
        for (const QString &name : candidates) {
            const QString path = ResolvePath(dir, name);
            // An empty candidate name is skipped, so ids without any picture file name resolve to
            // no path.
            if (!name.isEmpty() && QFileInfo::exists(path))
                return path;
        }
        return {};
    };
    const auto fail = [error](const QString &path) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    };

    bool anyMinor = false;
    // The scan stops at the first minor card picture found.
    for (int card = kMajorCount; card < kCardCount && !anyMinor; ++card)
        anyMinor = !picturePath(kBlockFirstCard + card).isEmpty();
    const bool extra = !picturePath(kBlockExtraArcana).isEmpty();
    // Example: only major pictures present gives 22; one minor picture gives 78; the extra arcana
    // picture gives 79 whatever else is there.
    const int arcana = extra ? 79 : anyMinor ? 78 : 22;
    // The blank cards up to the last blank picture present.
    int blanks = 0;
    // Gaps still count: with only the third blank present, blanks becomes 3.
    for (int b = 0; b < 3; ++b)
        if (!picturePath(kBlockFirstBlank + b).isEmpty())
            blanks = b + 1;

    // Resetting io happens before Info.dat is read, so a later failure leaves io holding a partly
    // built deck.
    io = DeckContainer();
    io.SetFileHeader(
        DeckFileHeader::Presets(QFileInfo(dir).fileName(), arcana, blanks, true, false));
    DescriptionFile info;
    const QString infoPath = ResolvePath(dir, QStringLiteral("Info.dat"));
    // An absent Info.dat is not a failure; only one that exists but cannot be opened fails the
    // pack.
    if (QFileInfo::exists(infoPath) && !info.Open(infoPath))
        return fail(infoPath);
    io.WriteText(info.ReadSection("[DeckName]"), kBlockDeckName);
    DeckTextHeader th;
    th.SetPossibleTurned(IsTrue(info.ReadSection("[POSSIBLE_TURNED]")));
    th.SetRightsNotice(info.ReadSection("[COPYRIGHT]"));
    th.SetHasDescription(IsTrue(info.ReadSection("[DeckDescription]")));
    th.SetHasTextNormal(IsTrue(info.ReadSection("[DeckTextNormal]")));
    th.SetHasTextTurned(IsTrue(info.ReadSection("[DeckTextTurned]")));
    th.SetHasSense(IsTrue(info.ReadSection("[DeckSense]")));
    th.SetHasAddition(IsTrue(info.ReadSection("[DeckAddition]")));
    io.SetTextHeader(th);
    // Default group names stay wherever the folder's suit section is blank.
    QStringList groups = DeckContainer::DefaultGroupNames();
    for (int s = 0; s < 4; ++s) {
        const QString name = info.ReadSection(kSuitTags[s]);
        if (!IsBlank(name))
            groups[s + 1] = name;
    }
    io.WriteRawList(groups, kBlockGroupNames);

    // The lists are sized by the block count of the header set just above and indexed by container
    // id.
    const int count = io.BlockCount();
    QStringList names(count);
    std::array<QStringList, kTextKinds> texts;
    for (QStringList &list : texts)
        list = QStringList(count);
    for (int n = 0; n <= kLastFolderItem; ++n) {
        // No exchange of cards 8 and 11 here: the presets make the packed deck StrengthIsEight,
        // which is the folder's own numbering.
        const int id = kBlockFirstCard + n;
        for (const TextSection &s : kSections) {
            const QString value = info.ReadSection(Tag(s.section, n));
            if (s.kind < 0)
                names[id] = value;
            else
                texts[s.kind][id] = value;
        }
    }
    // A blank name is replaced by the card title, but only for ids that have a picture file name.
    for (int id = 0; id < count; ++id)
        if (IsBlank(names[id]) && !DeckContainer::PictureFileName(id).isEmpty())
            names[id] = io.CardTitle(id);
    io.WriteCardTexts(texts[kTextNormal], texts[kTextTurned], texts[kTextDescription],
                      texts[kTextSense], texts[kTextAddition]);
    io.WriteBlock(DeckContainer::WriteTextList(names), kBlockNames);
    info.Rewind(); // the description may stand anywhere
    io.WriteText(info.ReadSection("[Dop0]"), kBlockDescription);

    // Pictures load last; a failure returns with the texts and headers already in io.
    for (int id : PictureIds()) {
        const QString path = picturePath(id);
        if (!path.isEmpty() && !io.LoadPictureFile(path, id))
            return fail(path);
    }
    return true;
}

} // namespace vtx
