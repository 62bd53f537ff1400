/*
 * Carries out the reading commands on the cards table. Each output command first asks the table
 * whether the reading is complete and stops when it is not. It then has the table compose or
 * export its cards and hands the result to the RTF writer, the preview, the clipboard or the
 * exchange writer. Saving, exporting and placing cards all pass the deck's StrengthIsEight flag,
 * so cards keep the deck's numbering. ReadingDeckTarget decides from a saved deck path whether the
 * window must switch decks.
 */
#include "ReadingCommands.h"

#include "InterpretationOutput.h"
#include "SavedReadings.h"
#include "UnitFRPrev.h"
#include "UnitSaveRasklad.h"

#include <QFileInfo>

int SaveTableReading(TFormSaveRasklad &dialog, const TReadingContext &context)
{
    if (!context.table.CheckComplete())
        return -1;
    // A spread with ExportCount above zero came from an exchange file. It is refused with a
    // message before the dialog opens.
    if (context.spread.ExportCount > 0) {
        vtx::ShowError(QString::fromUtf8(kExportedCannotBeSaved));
        return -1;
    }
    TCardsTable &table = context.table;
    const bool strengthIsEight = context.deck.StrengthIsEight();
    // The lambda holds the table by reference and the flag by value. The dialog calls it with the
    // new reading's id, so cards are written only once an id exists.
    return dialog.SaveReading(
        context.deck.DeckFileName(), context.spreadFile,
        [&table, strengthIsEight](int id) { return table.SaveCards(id, strengthIsEight); });
}

std::optional<TChosenReading> ChooseReadingToOpen(TFormOpenRasklad &dialog)
{
    std::optional<TChosenReading> chosen = dialog.ChooseSavedReading();
    if (!chosen)
        return std::nullopt;
    // A reading whose spread file is gone is refused here, before the window starts any loading
    // step.
    const QString missing = MissingSpreadMessage(chosen->paths, chosen->reading);
    if (!missing.isEmpty()) {
        vtx::ShowError(missing);
        return std::nullopt;
    }
    return chosen;
}

TDeckTarget ReadingDeckTarget(TFormDMDeck &decks, const QString &currentDeckFileName,
                              const QString &deckStatePath)
{
    TDeckTarget target;
    QString path = deckStatePath;
    // An empty path, or one whose folder is not there, falls back to the current deck file. The
    // name comparison then matches it, and changeDeck stays false.
    const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        path = currentDeckFileName;
    // Deck folder names are compared without regard to case.
    if (vtx::DeckFolderName(currentDeckFileName)
            .compare(vtx::DeckFolderName(path), Qt::CaseInsensitive) == 0)
        return target;
    target.info = decks.GetDeckInfo(path);
    if (target.info.NotFound) {
        // A deck copied into Cards by hand: registered now, so that it opens like any other.
        decks.RegisterDeckFolder(folder);
        target.info = decks.GetDeckInfo(path);
    }
    // If the deck is still unknown after registering its folder, the current deck is kept.
    target.changeDeck = !target.info.NotFound;
    return target;
}

bool PlaceSavedCards(TCardsTable &table, TDeck &deck, int readingId)
{
    return table.LoadCards(readingId, deck.StrengthIsEight());
}

void PrintReading(TFormFRPrev &preview, TCardsTable &table)
{
    if (!table.CheckComplete())
        return;
    preview.ShowReport(table.ComposeInterpretation(false));
}

bool SaveReadingRtf(TCardsTable &table, const QString &path, bool withPictures)
{
    if (!table.CheckComplete())
        return false;
    WriteRtfDocument(path, table.ComposeInterpretation(withPictures));
    return true;
}

bool CopyReadingToClipboard(TCardsTable &table, bool withPictures, QClipboard *clipboard)
{
    if (!table.CheckComplete())
        return false;
    CopyRtfToClipboard(table.ComposeInterpretation(withPictures), clipboard);
    return true;
}

bool ExportReading(const TReadingContext &context, const QString &path)
{
    if (!context.table.CheckComplete())
        return false;
    vtx::TExportArray cards;
    vtx::TExportTextArray texts;
    if (!context.table.ExportCards(cards, texts, context.deck.StrengthIsEight()))
        return false;
    // A reading that came in an exchange file names the spread the sender used; a spread
    // from outside the spread folder goes by its file name, as a path would be refused.
    QString raskladFile = context.spread.ExportCount > 0
                              ? context.spread.ExportRaskladFile
                              : SpreadRelativePath(context.programFolder, context.spreadFile);
    if (QFileInfo(raskladFile).isAbsolute())
        raskladFile = QFileInfo(raskladFile).fileName();
    WriteExchangeFile(context.spread, std::move(cards), std::move(texts),
                      vtx::DeckFolderName(context.deck.DeckFileName()), raskladFile, path);
    return true;
}

bool PlaceExchangeCards(TCardsTable &table, TDeck &deck, vtx::TCreaterasklad &spread)
{
    // The spread keeps its block: it marks the reading as one that cannot be saved.
    vtx::TExportArray cards = spread.ExportCards;
    vtx::TExportTextArray texts = spread.ExportTexts;
    return table.ImportCards(cards, texts, deck.StrengthIsEight());
}
