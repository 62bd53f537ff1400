#pragma once
// The steps of the main window's commands for a finished reading that need no window of
// their own: "Сохранить", "Загрузить", "Печать", the exports and "Из формата Vaticinatorix".
// The window asks for file names, owns the dialogs (created on first use, kept for the run),
// loads decks and lays spreads out; these functions do the rest.

#include "CardsTable.h"
#include "DeckRegistry.h"
#include "ExchangeFile.h"
#include "OpenReadingDialog.h"

#include <QString>

#include <optional>

class QClipboard;
class PrintPreviewDialog;
class SaveReadingDialog;

// What the commands work on: the table with its deck, the spread model and the file it came
// from, and the program folder.
struct ReadingContext
{
    CardsTable &table;
    Deck &deck;
    vtx::Spread &spread;
    QString spreadFile;
    QString programFolder = vtx::DataFolder();
};

inline const char *const kExportedCannotBeSaved =
    "Этот расклад получен через экспорт. Сохранение невозможно.";

// "Сохранить": the reading must be complete and not come from an exchange file (each refusal
// is shown); then the save dialog, whose "ОК" writes the reading and its cards in one
// transaction. The new reading's ID, or −1.
int SaveTableReading(SaveReadingDialog &dialog, const ReadingContext &context);

// "Загрузить", first steps: the open dialog; a reading whose spread file is gone is refused
// with a message. Nothing when nothing is to be opened.
std::optional<ChosenReading> ChooseReadingToOpen(OpenReadingDialog &dialog);

// The deck a saved or exchanged reading opens on. changeDeck is false when the current deck
// is that deck (or the reading's deck folder is gone, or "Оставить текущую колоду" was
// ticked); otherwise info is the registry entry to open. A deck folder that exists but is
// missing from the registry is registered first.
struct DeckTarget
{
    bool changeDeck = false;
    DeckInfo info;
};
DeckTarget ReadingDeckTarget(DeckRegistry &decks, const QString &currentDeckFileName,
                             const QString &deckStatePath);

// "Загрузить", last step, after the window has laid the reading's spread out on the target
// deck: the saved cards go onto their positions with the loaded deck's numbering.
bool PlaceSavedCards(CardsTable &table, Deck &deck, int readingId);

// "Печать": the interpretation without pictures in the preview.
void PrintReading(PrintPreviewDialog &preview, CardsTable &table);
// "В Word документ (rtf)" with or without pictures. False when the reading is not complete.
bool SaveReadingRtf(CardsTable &table, const QString &path, bool withPictures);
// "Экспорт в PDF": the printed report, without the print dialog. False when the reading is not
// complete.
bool SaveReadingPdf(CardsTable &table, const QString &path);
// "В буфер обмена" with or without pictures.
bool CopyReadingToClipboard(CardsTable &table, bool withPictures, QClipboard *clipboard = nullptr);
// "В формат Vaticinatorix".
bool ExportReading(const ReadingContext &context, const QString &path);

// "Из формата Vaticinatorix", after ReadExchangeFile and after the window made the file's
// spread its own and laid it out on the target deck: the file's cards go onto the table.
// False (the reason shown) when the table refuses them.
bool PlaceExchangeCards(CardsTable &table, Deck &deck, vtx::Spread &spread);
