#pragma once
// The steps of the main window's commands for a finished reading that need no window of
// their own: "Сохранить", "Загрузить", "Печать", the exports and "Из формата Vaticinatorix".
// The window asks for file names, owns the dialogs (created on first use, kept for the run),
// loads decks and lays spreads out; these functions do the rest.

#include "CardsTab.h"
#include "ExchangeFile.h"
#include "UnitDMDeck.h"
#include "UnitOpenRasklad.h"

#include <QString>

#include <optional>

class QClipboard;
class TFormFRPrev;
class TFormSaveRasklad;

// What the commands work on: the table with its deck, the spread model and the file it came
// from, and the program folder.
struct TReadingContext
{
    TCardsTable &table;
    TDeck &deck;
    vtx::TCreaterasklad &spread;
    QString spreadFile;
    QString programFolder = vtx::DataFolder();
};

inline const char *const kExportedCannotBeSaved =
    "Этот расклад получен через экспорт. Сохранение невозможно.";

// "Сохранить": the reading must be complete and not come from an exchange file (each refusal
// is shown); then the save dialog, whose "ОК" writes the reading and its cards in one
// transaction. The new reading's ID, or −1.
int SaveTableReading(TFormSaveRasklad &dialog, const TReadingContext &context);

// "Загрузить", first steps: the open dialog; a reading whose spread file is gone is refused
// with a message. Nothing when nothing is to be opened.
std::optional<TChosenReading> ChooseReadingToOpen(TFormOpenRasklad &dialog);

// The deck a saved or exchanged reading opens on. changeDeck is false when the current deck
// is that deck (or the reading's deck folder is gone, or "Оставить текущую колоду" was
// ticked); otherwise info is the registry entry to open. A deck folder that exists but is
// missing from the registry is registered first.
struct TDeckTarget
{
    bool changeDeck = false;
    TInfoDeck info;
};
TDeckTarget ReadingDeckTarget(TFormDMDeck &decks, const QString &currentDeckFileName,
                              const QString &deckStatePath);

// "Загрузить", last step, after the window has laid the reading's spread out on the target
// deck: the saved cards go onto their positions with the loaded deck's numbering.
bool PlaceSavedCards(TCardsTable &table, TDeck &deck, int readingId);

// "Печать": the interpretation without pictures in the preview.
void PrintReading(TFormFRPrev &preview, TCardsTable &table);
// "В Word документ (rtf)" with or without pictures. False when the reading is not complete.
bool SaveReadingRtf(TCardsTable &table, const QString &path, bool withPictures);
// "В буфер обмена" with or without pictures.
bool CopyReadingToClipboard(TCardsTable &table, bool withPictures, QClipboard *clipboard = nullptr);
// "В формат Vaticinatorix".
bool ExportReading(const TReadingContext &context, const QString &path);

// "Из формата Vaticinatorix", after ReadExchangeFile and after the window made the file's
// spread its own and laid it out on the target deck: the file's cards go onto the table.
// False (the reason shown) when the table refuses them.
bool PlaceExchangeCards(TCardsTable &table, TDeck &deck, vtx::TCreaterasklad &spread);
