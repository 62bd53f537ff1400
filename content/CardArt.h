#pragma once
// The pictures of the demo decks, drawn with QPainter: card faces, back, box covers, blank
// cards and the table background.

#include <QColor>
#include <QImage>
#include <QString>

#include <array>

namespace vtxcontent {

inline constexpr int kCardPictureWidth = 600;
inline constexpr int kCardPictureHeight = 1000;

// What tells the two demo decks apart.
struct DeckStyle
{
    QString deckName;
    QColor accent; // frames, back, covers
    QColor paper;  // card ground
    bool strengthIsEight = true;
    // The deck's own names of wands, cups, swords and coins.
    std::array<QString, 4> suitNames;
};

// Suit 0 wands, 1 cups, 2 swords, 3 coins.
QColor SuitColor(int suit);

// Face of card 0..77 in the deck's numbering: for a deck without strengthIsEight card 8
// shows Justice and card 11 Strength, each with its own numeral.
QImage DrawCardFace(int card, const DeckStyle &style);
// What DrawCardFace draws, in a few Russian sentences (the own picture descriptions of a
// demo deck file).
QString DescribeCardFace(int card, const DeckStyle &style);
QImage DrawCardBack(const DeckStyle &style);
QImage DrawBoxFront(const DeckStyle &style);
QImage DrawBoxBack(const DeckStyle &style);
// which: 0 for a plain blank, 1 for one with a faint emblem.
QImage DrawBlankCard(const DeckStyle &style, int which);
QImage DrawTableBackground();

} // namespace vtxcontent
