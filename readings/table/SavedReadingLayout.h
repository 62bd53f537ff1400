#pragma once
// A saved reading laid out again without a window: its deck opened (its state file left as
// it was), its spread fitted onto a table surface of fixed size and its stored cards put
// onto the positions, so that the table composes the interpretation as it would on screen.

#include "SavedReadings.h"

#include <QString>

#include <memory>

class CardsTable;
class Deck;
class PaintBox;
class ReadingsDatabase;
namespace vtx {
class Spread;
}

class SavedReadingLayout
{
public:
    explicit SavedReadingLayout(ReadingsDatabase &dm);
    ~SavedReadingLayout();
    SavedReadingLayout(const SavedReadingLayout &) = delete;
    SavedReadingLayout &operator=(const SavedReadingLayout &) = delete;

    // Lays the reading out on the deck and spread it names in programFolder. Empty when the
    // table holds it; otherwise why not (its spread file or deck folder is gone, the deck
    // does not open, the stored cards do not fit the spread). Throws vtx::VtxError on a
    // damaged spread file or table.
    QString Open(const SavedReading &reading, const QString &programFolder);
    // The spread is laid out on the deck (the cards may still not have fitted).
    bool LaidOut() const { return m_table != nullptr; }
    bool CardsPlaced() const { return m_placed; }

    CardsTable &Table() { return *m_table; }
    Deck &CurrentDeck() { return *m_deck; }
    vtx::Spread &CurrentSpread() { return *m_spread; }
    // The deck's folder below Cards.
    QString DeckFolder() const { return m_deckFolder; }
    // One line per position, "  1. card" (", перевёрнутая" for a reversed card), and its
    // extra cards below it, "     доп. 1: card".
    QString CardLines() const;

private:
    void Clear();

    ReadingsDatabase &m_dm;
    std::unique_ptr<Deck> m_deck;
    std::unique_ptr<vtx::Spread> m_spread;
    std::unique_ptr<PaintBox> m_surface;
    std::unique_ptr<CardsTable> m_table;
    QString m_deckFolder;
    bool m_placed = false;
};
