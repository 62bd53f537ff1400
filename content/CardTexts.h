#pragma once
// The generic card texts of the demo content: their UTF-8 source files and the generic
// description file "Cards\Info.dat" made from them.

#include "Deck.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace vtxcontent {

// The five texts of one card besides its name.
struct CardText
{
    QString description;
    QString normal;
    QString turned;
    QString sense;
    QString addition;
};

// Indexed by card number in the order where 8 is Strength and 11 Justice.
using CardTexts = std::array<CardText, kCardCount>;

// The source files of the texts, in the order they are read.
inline constexpr const char *kTextFiles[] = {"major.txt", "wands.txt", "cups.txt", "swords.txt",
                                             "coins.txt"};

// Parses one source file into texts. A line "=== n" starts card n, a line "--- key" one of
// its texts (description, normal, turned, sense, addition); every other line is a paragraph
// of the current text. Lines before the first card are comments. Paragraphs are joined with
// CR LF. On a malformed file returns false with the line's number in error.
bool ParseCardTexts(const QString &source, CardTexts &texts, QString *error = nullptr);

// Reads all files of kTextFiles from folder; false (with the reason) when one is missing or
// malformed, or when a card is left without one of its five texts.
bool LoadCardTexts(const QString &folder, CardTexts &texts, QString *error = nullptr);

// Picture file name of a card in a deck folder: Major00.jpg .. Major21.jpg, Wands01.jpg ..
// Coins14.jpg.
QString CardPictureFileName(int card);

// The generic description file: for every card its name, five texts and picture file name,
// in Windows-1251 with CR LF line ends.
QByteArray GenericInfoDat(const CardTexts &texts);

} // namespace vtxcontent
