/*
 * Carries out the steps of the reading commands that need no window. Each print, export and save
 * first asks the table whether the reading is complete and stops on false. It then builds the
 * interpretation or the exchange records from the table and hands them to a writer. Saving and
 * exporting also read the spread's ExportCount, which is above zero for a reading taken from an
 * exchange file: saving is refused, and exporting keeps the sender's spread name. Every table load
 * and save gets the deck's StrengthIsEight, so cards are numbered the way the deck is.
 */
#include "ReadingCommands.h"

#include "InterpretationOutput.h"
#include "PrintPreviewDialog.h"
#include "SaveReadingDialog.h"
#include "SavedReadings.h"

#include <QFileInfo>

int SaveTableReading(SaveReadingDialog &dialog, const ReadingContext &context)
{
    // An incomplete reading stops before the ExportCount check, so the exchange-file message only
    // appears for a complete reading.
    if (!context.table.CheckComplete())
        return -1;
    if (context.spread.ExportCount > 0) {
        vtx::ShowError(QString::fromUtf8(kExportedCannotBeSaved));
        return -1;
    }
    // The dialog calls the lambda with the new reading's ID to write the cards. The table is
    // captured by reference and the strength flag by value, so the flag is read once, here.
    CardsTable &table = context.table;
    const bool strengthIsEight = context.deck.StrengthIsEight();
    return dialog.SaveReading(
        context.deck.DeckFileName(), context.spreadFile,
        [&table, strengthIsEight](int id) { return table.SaveCards(id, strengthIsEight); });
}

std::optional<ChosenReading> ChooseReadingToOpen(OpenReadingDialog &dialog)
{
    std::optional<ChosenReading> chosen = dialog.ChooseSavedReading();
    if (!chosen)
        return std::nullopt;
    // An empty message means the spread file is there; any text is the refusal, shown before
    // returning nothing.
    const QString missing = MissingSpreadMessage(chosen->paths, chosen->reading);
    if (!missing.isEmpty()) {
        vtx::ShowError(missing);
        return std::nullopt;
    }
    return chosen;
}

DeckTarget ReadingDeckTarget(DeckRegistry &decks, const QString &currentDeckFileName,
                             const QString &deckStatePath)
{
    DeckTarget target;
    // The saved path is used only while its folder still exists. Otherwise the current deck stands
    // in, so an empty deckStatePath ends at the comparison below with changeDeck false.
    QString path = deckStatePath;
    const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        path = currentDeckFileName;
    // Decks are compared by folder name without case, so "Demo" and "demo" count as the same deck
    // and nothing changes.
    if (vtx::DeckFolderName(currentDeckFileName)
            .compare(vtx::DeckFolderName(path), Qt::CaseInsensitive) == 0)
        return target;
    target.info = decks.GetDeckInfo(path);
    if (target.info.NotFound) {
        // A deck copied into Cards by hand: registered now, so that it opens like any other.
        decks.RegisterDeckFolder(folder);
        target.info = decks.GetDeckInfo(path);
    }
    // If the deck is still not found after registering, the reading opens on the current deck.
    target.changeDeck = !target.info.NotFound;
    return target;
}

bool PlaceSavedCards(CardsTable &table, Deck &deck, int readingId)
{
    return table.LoadCards(readingId, deck.StrengthIsEight());
}

void PrintReading(PrintPreviewDialog &preview, CardsTable &table)
{
    if (!table.CheckComplete())
        return;
    // false: the preview gets the interpretation without pictures.
    preview.ShowReport(table.ComposeInterpretation(false));
}

bool SaveReadingRtf(CardsTable &table, const QString &path, bool withPictures)
{
    if (!table.CheckComplete())
        return false;
    WriteRtfDocument(path, table.ComposeInterpretation(withPictures));
    return true;
}

bool SaveReadingPdf(CardsTable &table, const QString &path)
{
    if (!table.CheckComplete())
        return false;
    WriteReportPdf(path, table.ComposeInterpretation(false));
    return true;
}

bool CopyReadingToClipboard(CardsTable &table, bool withPictures, QClipboard *clipboard)
{
    if (!table.CheckComplete())
        return false;
    CopyRtfToClipboard(table.ComposeInterpretation(withPictures), clipboard);
    return true;
}

bool ExportReading(const ReadingContext &context, const QString &path)
{
    if (!context.table.CheckComplete())
        return false;
    vtx::ExchangeRecords cards;
    vtx::ExchangeTexts texts;
    // ExportCards fills both containers; on false no file is written.
    if (!context.table.ExportCards(cards, texts, context.deck.StrengthIsEight()))
        return false;
    // A reading that came in an exchange file names the spread the sender used; a spread
    // from outside the spread folder goes by its file name, as a path would be refused.
    QString spreadFile = context.spread.ExportCount > 0
                             ? context.spread.ExportSpreadFile
                             : SpreadRelativePath(context.programFolder, context.spreadFile);
    // For example, "/home/u/my.vxa" is written as "my.vxa".
    if (QFileInfo(spreadFile).isAbsolute())
        spreadFile = QFileInfo(spreadFile).fileName();
    WriteExchangeFile(context.spread, std::move(cards), std::move(texts),
                      vtx::DeckFolderName(context.deck.DeckFileName()), spreadFile, path);
    return true;
}

bool PlaceExchangeCards(CardsTable &table, Deck &deck, vtx::Spread &spread)
{
    // The spread keeps its block: it marks the reading as one that cannot be saved.
    vtx::ExchangeRecords cards = spread.ExportCards;
    vtx::ExchangeTexts texts = spread.ExportTexts;
    return table.ImportCards(cards, texts, deck.StrengthIsEight());
}
