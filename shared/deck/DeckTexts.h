#pragma once
// Where a deck's texts come from: the deck folder's "Info.dat", the texts of a deck file,
// and the generic "Cards\Info.dat", which fills every text a deck leaves empty. Opening a
// deck calls one of the two loaders and then MarkCardHeadings.

#include <QString>
#include <QStringList>

class Deck;

namespace vtx {

class DeckContainer;

// The text of a card whose deck promises a kind of text but brings none for the card.
inline const char *const kTextNotSupplied =
    "\tС описанием колоды не поставляется. Либо не заполнено.";

// Texts of a folder deck. With deckInfoPath present: HasOwnTexts, the deck's name, flags,
// rights notice, suit names and the six texts of every card from it; without: HasOwnTexts
// false and empty texts. Then every text still blank comes from the generic file, and
// pictureFileNames (when given) receives [CardFileName n] of n = 0..77. IsDeckFile is set
// false and StrengthIsEight true. False when the generic file cannot be read.
bool LoadFolderDeckTexts(Deck &deck, const QString &deckInfoPath, const QString &genericInfoPath,
                         QStringList *pictureFileNames = nullptr);

// Texts of a deck file read into io: deck fields from its headers and blocks, card texts
// followed by their source lines (or the placeholder for a promised kind), then the
// generic texts for whatever is still blank, with 8 and 11 exchanged for a deck without
// StrengthIsEight. Records the file does not hold get only generic names and texts.
// IsDeckFile is set. False when the generic file cannot be read.
bool LoadDeckFileTexts(Deck &deck, const DeckContainer &io, const QString &genericInfoPath);

// Bold headings in Description, TextNormal, TextTurned, Sense and Addition of all cards.
void MarkCardHeadings(Deck &deck);

// The deck file's source lines as the cards show them: five lines, a blank one replaced by
// the rights notice, each with "© " in front unless it already has a "©".
QStringList DeckFileSourceLines(const DeckContainer &io);

} // namespace vtx
