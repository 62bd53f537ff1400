#pragma once
// Exchange files (".vxe"): a spread file whose exchange block carries the cards of a finished
// reading, its deck folder and its spread. They come from other people, so everything in
// them is checked before anything on the table changes.

#include "Spread.h"

#include <QString>

#include <memory>

inline const char *const kExchangeFilter = "Файлы обмена раскладами vxe (*.vxe)";
inline const char *const kExchangeSuffix = "vxe";

// The reason an exchange block cannot be laid out on a spread of positionCount positions,
// the last fixedCount of them significators; empty when it can. Every position holds one
// main card; cards are 0..77 (−1 only on a significator), none twice; extra cards (at most
// three, indices 0..2, each once) lie only on numbered positions.
QString CheckExchangeCards(const vtx::ExchangeRecords &cards, int positionCount, int fixedCount);

// An exchange file read and checked, not yet laid out.
struct ExchangeReading
{
    std::unique_ptr<vtx::Spread> spread; // with its exchange block
    // Cards\<ExportDeckDir>\DeckState.dat below the program folder; empty when that folder
    // does not exist (missingDeckMessage then says so).
    QString deckStatePath;
    QString missingDeckMessage;
};

// Reads path into a spread model of its own. Throws vtx::VtxError with a message that says
// why when the file is not an exchange file, is damaged, names its deck or spread by a path
// instead of a name, or holds cards that do not fit its spread; the caller's spread, table
// and pile are then untouched.
ExchangeReading ReadExchangeFile(const QString &path, const QString &programFolder);

// Writes spread with the exchange block made of cards and texts (taken over) to path,
// atomically; afterwards the spread's block is as before (empty, or the block of the
// exchange file it came from), also when writing fails.
void WriteExchangeFile(vtx::Spread &spread, vtx::ExchangeRecords cards, vtx::ExchangeTexts texts,
                       const QString &deckDir, const QString &spreadFile, const QString &path);

// The "Колода ..., на которой выполнялся расклад, не найдена" text.
QString MissingExchangeDeckMessage(const QString &deckDir);
