/*
 * Fills a deck's name, flags, rights notice, suit names and six texts per card from one of two
 * sources: a folder deck's own description file, or the headers and text blocks of a deck
 * container. Both loaders first set the deck-level fields and then the per-card texts. They end
 * with a pass over the generic description file through FillFromGeneric, which writes only where a
 * text is still blank, so the deck's own texts always win. kCardFields pairs each section name
 * with a CardDescription member, so one table drives reading, clearing and filling of all six
 * texts.
 */
#include "DeckTexts.h"

#include "Deck.h"
#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "RtfText.h"

#include <QFileInfo>

#include <algorithm>

namespace vtx {

namespace {

// The six texts of a card in the order of the description file's sections.
struct CardField
{
    const char *section;
    // Member pointer applied as card.*f.field, so one loop body serves all six texts.
    QString CardDescription::*field;
};
const CardField kCardFields[6] = {
    {"CardName", &CardDescription::Name},
    {"CardDescription", &CardDescription::Description},
    {"CardTextNormal", &CardDescription::TextNormal},
    {"CardTextTurned", &CardDescription::TextTurned},
    {"CardSense", &CardDescription::Sense},
    {"CardAddition", &CardDescription::Addition},
};

QString Tag(const char *section, int n)
{
    // The card number follows the section name with no separator: Tag("CardName", 5) gives
    // "[CardName5]".
    return QStringLiteral("[%1%2]").arg(QLatin1String(section)).arg(n);
}

// Every text of the card that is blank after trimming, from the generic sections of n.
void FillFromGeneric(DescriptionFile &generic, int n, CardDescription &card)
{
    // A text the deck already holds is left alone; if the generic file could not be read,
    // ReadSection gives empty text, so blanks stay empty.
    for (const CardField &f : kCardFields)
        if (IsBlank(card.*f.field))
            card.*f.field = generic.ReadSection(Tag(f.section, n));
}

} // namespace

bool LoadFolderDeckTexts(Deck &deck, const QString &deckInfoPath, const QString &genericInfoPath,
                         QStringList *pictureFileNames)
{
    deck.SetIsDeckFile(false);
    deck.SetStrengthIsEight(true);
    DescriptionFile own;
    // When the file is absent or unreadable, own holds no lines, and every ReadSection below
    // returns empty text.
    const bool hasOwn = QFileInfo(deckInfoPath).isFile() && own.Open(deckInfoPath);
    deck.SetHasOwnTexts(hasOwn);
    // Missing sections (and a missing file) read as empty texts and false flags.
    deck.SetDeckName(own.ReadSection("[DeckName]"));
    deck.SetPossibleTurned(IsTrue(own.ReadSection("[POSSIBLE_TURNED]")));
    deck.SetRightsNotice(own.ReadSection("[COPYRIGHT]"));
    deck.SetHasDescription(IsTrue(own.ReadSection("[DeckDescription]")));
    deck.SetHasTextNormal(IsTrue(own.ReadSection("[DeckTextNormal]")));
    deck.SetHasTextTurned(IsTrue(own.ReadSection("[DeckTextTurned]")));
    deck.SetHasSense(IsTrue(own.ReadSection("[DeckSense]")));
    deck.SetHasAddition(IsTrue(own.ReadSection("[DeckAddition]")));
    // Suit order here is the order of SetSuitNames' array: wands, cups, swords, coins.
    std::array<QString, 4> suits;
    const char *const suitTags[4] = {"[WANDS]", "[CUPS]", "[SWORDS]", "[COINS]"};
    for (int s = 0; s < 4; ++s)
        suits[s] = own.ReadSection(suitTags[s]);
    deck.SetSuitNames(suits);
    for (int n = 0; n < kCardCount; ++n) {
        CardDescription &card = deck.Info(n);
        for (const CardField &f : kCardFields)
            card.*f.field = own.ReadSection(Tag(f.section, n));
    }

    DescriptionFile generic;
    const bool genericRead = generic.Open(genericInfoPath);
    // A name is appended for every card, even an empty one, so index n of the list always belongs
    // to card n.
    if (pictureFileNames)
        pictureFileNames->clear();
    for (int n = 0; n < kCardCount; ++n) {
        FillFromGeneric(generic, n, deck.Info(n));
        const QString fileName = generic.ReadSection(Tag("CardFileName", n));
        if (pictureFileNames)
            *pictureFileNames << fileName;
    }
    // The result reflects only the generic file; a missing deck file shows up as HasOwnTexts false
    // instead.
    return genericRead;
}

QStringList DeckFileSourceLines(const DeckContainer &io)
{
    const QString notice = io.TextHeader().RightsNotice();
    // A negative or too large count from the header is clamped to 0..kTextKinds before it bounds
    // the list read.
    const int count = std::clamp(io.TextHeader().TextKindCount(), 0, int(kTextKinds));
    QStringList lines = DeckContainer::ReadTextList(io.BlockStream(kBlockSources), count);
    // Padding guarantees at least five entries whatever the block held, so callers can index the
    // five text kinds without a size check.
    while (lines.size() < 5)
        lines << QString();
    for (QString &line : lines) {
        if (IsBlank(line))
            line = notice;
        // A notice "Foo" filling a blank line becomes "© Foo"; a line already holding a "©"
        // anywhere is kept as it is.
        if (!line.contains(QStringLiteral("©")))
            line = QStringLiteral("© ") + line;
    }
    return lines;
}

bool LoadDeckFileTexts(Deck &deck, const DeckContainer &io, const QString &genericInfoPath)
{
    const DeckTextHeader &th = io.TextHeader();
    deck.SetIsDeckFile(true);
    deck.SetDeckName(io.ReadText(kBlockDeckName));
    deck.SetPossibleTurned(th.PossibleTurned());
    deck.SetRightsNotice(th.RightsNotice());
    deck.SetHasDescription(th.HasDescription());
    deck.SetHasTextNormal(th.HasTextNormal());
    deck.SetHasTextTurned(th.HasTextTurned());
    deck.SetHasSense(th.HasSense());
    deck.SetHasAddition(th.HasAddition());
    deck.SetStrengthIsEight(io.FileHeader().StrengthIsEight());
    // Entry 0 of the group list is not a suit; entries 1 to 4 are, and value() gives empty text
    // for any entry the list lacks.
    const QStringList groups = io.ReadRawList(kBlockGroupNames);
    std::array<QString, 4> suits;
    for (int s = 0; s < 4; ++s)
        suits[s] = groups.value(s + 1);
    deck.SetSuitNames(suits);
    // Example: normal and turned texts give true; normal texts without turned texts give true only
    // when the deck has no turned position.
    deck.SetHasOwnTexts((th.HasTextNormal() && th.HasTextTurned()) ||
                        (th.HasTextNormal() && !th.PossibleTurned()));

    const QStringList sources = DeckFileSourceLines(io);
    // Names are indexed by block id, so card n's name is at kBlockFirstCard + n, as used below.
    const QStringList names =
        DeckContainer::ReadTextList(io.BlockStream(kBlockNames), io.BlockCount());
    const DeckContainer::CardTexts texts = io.ReadCardTexts();
    const QString placeholder = QString::fromUtf8(kTextNotSupplied);

    struct Kind
    {
        int kind;
        QString CardDescription::*field;
        bool flag;
    };
    const Kind kinds[5] = {
        {kTextNormal, &CardDescription::TextNormal, th.HasTextNormal()},
        {kTextTurned, &CardDescription::TextTurned, th.HasTextTurned()},
        {kTextDescription, &CardDescription::Description, th.HasDescription()},
        {kTextSense, &CardDescription::Sense, th.HasSense()},
        {kTextAddition, &CardDescription::Addition, th.HasAddition()},
    };
    // Only the first held cards have records in the file; the header's count is clamped to
    // 0..kCardCount.
    const int held = std::clamp(io.FileHeader().ArcanaCount(), 0, kCardCount);
    for (int n = 0; n < kCardCount; ++n) {
        CardDescription &card = deck.Info(n);
        // Every card starts blank, so a card past held ends up with generic texts only.
        for (const CardField &f : kCardFields)
            (card.*f.field).clear();
        if (n >= held)
            continue; // only generic names and texts for records the file does not hold
        const int id = kBlockFirstCard + n;
        card.Name = TrimBlanks(names.value(id));
        for (const Kind &k : kinds) {
            // value() gives empty text when the kind's list has no entry for this id.
            const QString fileText = texts[k.kind].value(id);
            // Three cases: a record with text gets it, followed by three line breaks and that
            // kind's source line; a blank record of a kind the header promises gets the
            // placeholder; otherwise the blank record is kept.
            if (!IsBlank(fileText))
                card.*k.field = fileText + QStringLiteral("\r\n\r\n\r\n") + sources[k.kind];
            else if (k.flag)
                card.*k.field = placeholder;
            else
                card.*k.field = fileText;
        }
        // With normal texts present, a blank record of any kind but Addition gets the placeholder
        // even when its own header flag is off.
        if (th.HasTextNormal()) {
            for (const Kind &k : kinds)
                if (k.kind != kTextAddition && IsBlank(texts[k.kind].value(id)))
                    card.*k.field = placeholder;
        }
    }

    DescriptionFile generic;
    const bool genericRead = generic.Open(genericInfoPath);
    const bool strength8 = io.FileHeader().StrengthIsEight();
    for (int n = 0; n < kCardCount; ++n)
        FillFromGeneric(generic, n, deck.Info(ExchangeStrengthJustice(n, strength8)));
    return genericRead;
}

void MarkCardHeadings(Deck &deck)
{
    for (int n = 0; n < kCardCount; ++n) {
        CardDescription &card = deck.Info(n);
        // The name is not marked; only these five texts are.
        for (QString *text :
             {&card.Description, &card.TextNormal, &card.TextTurned, &card.Sense, &card.Addition})
            *text = MarkHeadings(*text);
    }
}

} // namespace vtx
