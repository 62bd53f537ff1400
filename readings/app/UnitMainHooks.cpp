/*
 * Builds the hooks the main window runs for its file, client, print, export, import, deck-change
 * and spread-change commands. Every lambda captures one shared TCommandDialogs object. It holds
 * the main window and creates each child dialog when first needed, tracking it with a QPointer so
 * that a dialog destroyed with its parent is rebuilt on next use. Loading a saved reading and
 * importing an exchange file follow the same order: pick the target deck, set CurrentSpreadFile,
 * open the deck or lay out the spread, and only when SpreadRefused stays false place the cards and
 * redraw. File names come from the replaceable FileDialogOpener.
 */
#include "UnitMainHooks.h"

#include "AppMessages.h"
#include "ArchiveAttach.h"
#include "ExchangeFile.h"
#include "ReadingCommands.h"
#include "UnitClients.h"
#include "UnitDMArranging.h"
#include "UnitDMBugFix.h"
#include "UnitDMDeck.h"
#include "UnitFRPrev.h"
#include "UnitFindCards.h"
#include "UnitFindRasklads.h"
#include "UnitINI.h"
#include "UnitLoadProgress.h"
#include "UnitOpenRasklad.h"
#include "UnitSaveRasklad.h"
#include "UnitZip.h"
#include "vtxUtils.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace vtxapp {

// A function variable, so tests can answer in place of the dialog. It returns the first selected
// path, or an empty string when the dialog is cancelled or nothing is selected. A save request
// accepts any name and adds the suffix when the typed name has none.
std::function<QString(QWidget *, const TFileDialogRequest &)> FileDialogOpener =
    [](QWidget *parent, const TFileDialogRequest &request) {
        QFileDialog dialog(parent, request.caption, QString(), request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(request.suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

namespace {

// The dialogs of the commands, children of the main window, made when first needed.
struct TCommandDialogs
{
    explicit TCommandDialogs(TFormMain &window)
        : main(window)
    {
    }

    // Held by reference, so the window must outlive every call of a hook.
    TFormMain &main;
    // Each pointer turns null when its dialog is destroyed, which makes the matching accessor
    // below create it again.
    QPointer<TFormSaveRasklad> save;
    QPointer<TFormOpenRasklad> open;
    QPointer<TFormClients> clients;
    QPointer<TFormFRPrev> preview;
    QPointer<TFormFindCards> decks;
    QPointer<TFormFindRasklads> spreads;
    QPointer<TFormZip> zip;

    // Built anew on each call, so it carries the CurrentSpreadFile of that moment rather than the
    // one at creation.
    TReadingContext Context() const
    {
        return TReadingContext{main.CardsTable1(), main.Deck1(), main.Createrasklad1(),
                               main.CurrentSpreadFile, main.ProgramFolder()};
    }

    TFormSaveRasklad &Save()
    {
        if (!save)
            save = new TFormSaveRasklad(main.DMBugFix(), &main, main.ProgramFolder());
        return *save;
    }
    TFormOpenRasklad &Open()
    {
        if (!open)
            open = new TFormOpenRasklad(main.DMBugFix(), &main, main.ProgramFolder());
        return *open;
    }
    TFormClients &Clients()
    {
        if (!clients)
            clients = new TFormClients(main.DMBugFix(), &main);
        return *clients;
    }
    TFormFRPrev &Preview()
    {
        if (!preview)
            preview = new TFormFRPrev(&main);
        return *preview;
    }
    TFormFindCards &Decks()
    {
        if (!decks) {
            decks = new TFormFindCards(main.DMDeck(), main.ProgramFolder(), &main);
            // The deck chooser reports its loading through the main window's progress form; these
            // callbacks are wired once, when the dialog is created.
            decks->OnShowLoadProgress = [this](const QString &caption) {
                main.ShowLoadProgress(caption);
            };
            decks->OnSetLoadProgress = [this](int percent) { main.SetLoadProgress(percent); };
            decks->OnHideLoadProgress = [this] { main.LoadProgress().hide(); };
        }
        // Re-read from the settings on every use, because the settings dialog can change the
        // picture between two deck changes.
        decks->BackgroundPicture = WorkINI().BackgroundPicture;
        return *decks;
    }
    TFormFindRasklads &Spreads()
    {
        if (!spreads)
            spreads = new TFormFindRasklads(main.DMArranging(), main.DMDeck(), main.ProgramFolder(),
                                            &main);
        return *spreads;
    }
    TFormZip &Zip()
    {
        if (!zip)
            zip = new TFormZip(main.DMDeck(), main.ProgramFolder(), &main);
        return *zip;
    }

    // Opens the target deck of a saved or exchanged reading, which lays CurrentSpreadFile out
    // on it; with no other deck to open, the spread is laid out on the current deck.
    void OpenReadingOn(const TDeckTarget &target)
    {
        // LoadDeck lays out CurrentSpreadFile by itself, so callers must set CurrentSpreadFile
        // before calling this. Without a deck change the same file is laid out on the deck already
        // open.
        if (target.changeDeck) {
            main.LoadDeck(target.info.OpenPath, target.info.IsDeckFile);
            main.LoadTableBackground(target.info);
            main.RedrawTableAndPile();
        } else {
            main.LoadSpread(main.CurrentSpreadFile);
        }
    }

    void SaveExecute() { SaveTableReading(Save(), Context()); }

    void LoadExecute()
    {
        // An empty result means the user chose nothing, and nothing changes.
        const std::optional<TChosenReading> chosen = ChooseReadingToOpen(Open());
        if (!chosen)
            return;
        // Non-input events are handled first so the closed dialog is repainted; user input is held
        // back so that no command starts in the middle of the load.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const TDeckTarget target = ReadingDeckTarget(main.DMDeck(), main.Deck1().DeckFileName(),
                                                     chosen->paths.deckStatePath);
        main.CurrentSpreadFile = chosen->paths.spreadPath;
        OpenReadingOn(target);
        // A refused spread leaves the table as it was, so the saved cards are placed only after a
        // successful layout.
        if (main.SpreadRefused)
            return;
        PlaceSavedCards(main.CardsTable1(), main.Deck1(), chosen->reading.ID);
        main.RedrawTableAndPile();
    }

    void RtfExecute(bool withPictures)
    {
        // An empty path means the dialog was cancelled, and no file is written.
        const QString path = FileDialogOpener(&main, {true, QStringLiteral("Сохранить как"),
                                                      QStringLiteral("Документ rtf (*.rtf)"),
                                                      QStringLiteral("rtf")});
        if (!path.isEmpty())
            SaveReadingRtf(main.CardsTable1(), path, withPictures);
    }

    void ExportExecute()
    {
        // The table is checked before the file dialog opens, so the user is never asked for a name
        // when the export cannot run.
        if (!main.CardsTable1().CheckComplete())
            return;
        const QString path = FileDialogOpener(&main, {true, QStringLiteral("Сохранить как"),
                                                      QString::fromUtf8(kExchangeFilter),
                                                      QString::fromLatin1(kExchangeSuffix)});
        if (!path.isEmpty())
            ExportReading(Context(), path);
    }

    void ImportExecute()
    {
        const QString path = FileDialogOpener(&main, {false, QStringLiteral("Открыть"),
                                                      QString::fromUtf8(kExchangeFilter),
                                                      QString::fromLatin1(kExchangeSuffix)});
        if (!path.isEmpty())
            ImportFile(path);
    }

    // Everything in the file is checked before the table, the pile or the spread change.
    void ImportFile(const QString &path)
    {
        const TExchangeReading reading = ReadExchangeFile(path, main.ProgramFolder());
        // The message about a missing deck is only informative. The import goes on with whichever
        // deck ReadingDeckTarget picks.
        if (!reading.missingDeckMessage.isEmpty())
            vtx::ShowInformation(reading.missingDeckMessage);
        const TDeckTarget target =
            ReadingDeckTarget(main.DMDeck(), main.Deck1().DeckFileName(), reading.deckStatePath);
        // The exchange file itself is the spread file that gets laid out.
        main.CurrentSpreadFile = path;
        OpenReadingOn(target);
        if (main.SpreadRefused)
            return;
        PlaceExchangeCards(main.CardsTable1(), main.Deck1(), main.Createrasklad1());
        main.RedrawTableAndPile();
    }

    void DeckChengeExecute()
    {
        // path starts as the current deck and receives the chooser's pick; background and reversed
        // are filled by the chooser as well.
        QString path = main.Deck1().DeckFileName();
        QString background;
        bool reversed = false;
        if (!Decks().ChooseDeck(path, background, reversed))
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const TInfoDeck info = main.DMDeck().GetDeckInfo(QFileInfo(path).absolutePath());
        if (info.NotFound)
            return;
        // The deck is refused before anything loads when it has fewer cards than the table has
        // positions. For example, a 22-card deck file cannot take a 26-position spread.
        if (info.IsDeckFile && info.CardCount < main.CardsTable1().PositionCount()) {
            vtx::ShowError(QStringLiteral(
                "Этот расклад нельзя выполнить на колоде состоящей из 22-х арканов."));
            return;
        }
        main.LoadDeck(info.OpenPath, info.IsDeckFile);
        // Applied after LoadDeck, so CanToggleReversed is judged against the newly opened deck.
        main.SetReversedCards(reversed);
        main.LoadTableBackground(info);
        main.RedrawTableAndPile();
    }

    void SpreadChengeExecute()
    {
        // The chooser starts at the last spread from the settings, and the arranging registry is
        // refreshed before the chooser opens.
        main.CurrentSpreadFile = WorkINI().LastSpread;
        main.DMArranging().RefreshRegistry(true, false);
        QString path = main.CurrentSpreadFile;
        if (!Spreads().ChooseSpread(path))
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        main.CurrentSpreadFile = path;
        main.LoadSpread(path);
    }
};

} // namespace

TMainHooks ProgramHooks(TFormMain &window)
{
    // Shared by every hook; lives as long as the window does.
    auto dialogs = std::make_shared<TCommandDialogs>(window);

    TMainHooks hooks;
    hooks.TSave = [dialogs] { dialogs->SaveExecute(); };
    hooks.TLoad = [dialogs] { dialogs->LoadExecute(); };
    hooks.Klients = [dialogs] { dialogs->Clients().SelectClient(); };
    hooks.TPrint = [dialogs] { PrintReading(dialogs->Preview(), dialogs->main.CardsTable1()); };
    hooks.ERTF = [dialogs] { dialogs->RtfExecute(false); };
    hooks.ERTFpict = [dialogs] { dialogs->RtfExecute(true); };
    hooks.EClipBoard = [dialogs] { CopyReadingToClipboard(dialogs->main.CardsTable1(), false); };
    hooks.EClipBoardPict = [dialogs] { CopyReadingToClipboard(dialogs->main.CardsTable1(), true); };
    hooks.ExportVTX = [dialogs] { dialogs->ExportExecute(); };
    hooks.ImportVTX = [dialogs] { dialogs->ImportExecute(); };
    hooks.ImportExchangeFile = [dialogs](const QString &path) { dialogs->ImportFile(path); };
    hooks.TNew = [dialogs] { dialogs->SpreadChengeExecute(); };
    hooks.DeckChenge = [dialogs] { dialogs->DeckChengeExecute(); };
    hooks.AddDeck = [dialogs] { dialogs->Zip().AttachArchives(TAttachMode::Decks); };
    hooks.AddRasklad = [dialogs] { dialogs->Zip().AttachArchives(TAttachMode::Spreads); };
    // Previews are dropped only when the deck chooser already exists; calling Decks() here would
    // create it for nothing.
    hooks.DropDeckPreviews = [dialogs] {
        if (dialogs->decks)
            dialogs->decks->DropPreviews();
    };
    return hooks;
}

} // namespace vtxapp
