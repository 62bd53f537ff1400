/*
 * Builds the main window's command hooks. Each hook is a lambda sharing one CommandDialogs, which
 * makes each dialog on first use as a child of the window. It keeps each dialog in a QPointer, so
 * a deleted dialog is made again on its next use. Commands that load a reading set
 * CurrentSpreadFile, open the target deck or the spread, and stop when the window reports
 * SpreadRefused. File names come from FileDialogOpener, a replaceable function whose default is a
 * modal QFileDialog.
 */
#include "ProgramHooks.h"

#include "AppMessages.h"
#include "ArchiveAttach.h"
#include "ArchiveWindow.h"
#include "Backup.h"
#include "ClientDialogs.h"
#include "ClientReport.h"
#include "ContentSeed.h"
#include "DeckChooserDialog.h"
#include "DeckRegistry.h"
#include "ExchangeFile.h"
#include "LoadProgressWindow.h"
#include "OpenReadingDialog.h"
#include "PrintPreviewDialog.h"
#include "ProgramSettings.h"
#include "ReadingCommands.h"
#include "ReadingsDatabase.h"
#include "SaveReadingDialog.h"
#include "SpreadChooserDialog.h"
#include "SpreadRegistry.h"
#include "StatisticsWindow.h"
#include "vtxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace vtxapp {

// Returns an empty string when the dialog is cancelled or nothing is selected. Save mode accepts
// any name; open mode requires an existing file.
std::function<QString(QWidget *, const FileDialogRequest &)> FileDialogOpener =
    [](QWidget *parent, const FileDialogRequest &request) {
        QFileDialog dialog(parent, request.caption, QString(), request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A name typed without an extension gets this suffix.
        dialog.setDefaultSuffix(request.suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

namespace {

// The dialogs of the commands, children of the main window, made when first needed.
struct CommandDialogs
{
    explicit CommandDialogs(MainWindow &window)
        : main(window)
    {
    }

    MainWindow &main;
    // Each QPointer becomes null when its dialog is deleted, which is what makes the getters build
    // it again; RestoreExecute relies on this.
    QPointer<SaveReadingDialog> save;
    QPointer<OpenReadingDialog> open;
    QPointer<ClientListDialog> clients;
    QPointer<PrintPreviewDialog> preview;
    QPointer<DeckChooserDialog> decks;
    QPointer<SpreadChooserDialog> spreads;
    QPointer<ArchiveWindow> zip;
    QPointer<StatisticsWindow> statistics;

    // Built afresh at every call, so it always names the window's current table, deck, spread and
    // spread file.
    ReadingContext Context() const
    {
        return ReadingContext{main.Table(), main.CurrentDeck(), main.CurrentSpread(),
                              main.CurrentSpreadFile, main.ProgramFolder()};
    }

    SaveReadingDialog &Save()
    {
        if (!save)
            save = new SaveReadingDialog(main.Readings(), &main, main.ProgramFolder());
        return *save;
    }
    OpenReadingDialog &Open()
    {
        if (!open)
            open = new OpenReadingDialog(main.Readings(), &main, main.ProgramFolder());
        return *open;
    }
    ClientListDialog &Clients()
    {
        if (!clients) {
            clients = new ClientListDialog(main.Readings(), &main);
            // The report and save-file hooks are set once, when the list is made.
            clients->ComposeReport = [this](int clientId) {
                return ClientReportRtf(main.Readings(), clientId, main.ProgramFolder());
            };
            clients->AskSaveFile = [](QWidget *parent, const QString &filter,
                                      const QString &suffix) {
                return FileDialogOpener(parent,
                                        {true, QStringLiteral("Сохранить как"), filter, suffix});
            };
        }
        return *clients;
    }
    PrintPreviewDialog &Preview()
    {
        if (!preview)
            preview = new PrintPreviewDialog(&main);
        return *preview;
    }
    DeckChooserDialog &Decks()
    {
        if (!decks) {
            decks = new DeckChooserDialog(main.Decks(), main.ProgramFolder(), &main);
            decks->OnShowLoadProgress = [this](const QString &caption) {
                main.ShowLoadProgress(caption);
            };
            decks->OnSetLoadProgress = [this](int percent) { main.SetLoadProgress(percent); };
            decks->OnHideLoadProgress = [this] { main.LoadProgress().hide(); };
        }
        // The background picture is taken from the settings on every call, not only when the
        // dialog is made.
        decks->BackgroundPicture = CurrentSettings().BackgroundPicture;
        return *decks;
    }
    SpreadChooserDialog &Spreads()
    {
        if (!spreads)
            spreads =
                new SpreadChooserDialog(main.Spreads(), main.Decks(), main.ProgramFolder(), &main);
        return *spreads;
    }
    ArchiveWindow &Zip()
    {
        if (!zip)
            zip = new ArchiveWindow(main.Decks(), main.ProgramFolder(), &main);
        return *zip;
    }

    // Opens the target deck of a saved or exchanged reading, which lays CurrentSpreadFile out
    // on it; with no other deck to open, the spread is laid out on the current deck.
    void OpenReadingOn(const DeckTarget &target)
    {
        if (target.changeDeck) {
            // After LoadDeck, the new deck's background is loaded and table and pile are redrawn.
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
        // Nothing is loaded when no reading is chosen.
        const std::optional<ChosenReading> chosen = ChooseReadingToOpen(Open());
        if (chosen)
            LoadChosen(*chosen);
    }

    // "Статистика": the window is made once and brought up again with fresh counts.
    void StatisticsExecute()
    {
        if (!statistics)
            statistics = new StatisticsWindow(
                main.Readings(), [this](int id) { LoadById(id); }, &main);
        statistics->Reload();
        statistics->show();
        statistics->raise();
        statistics->activateWindow();
    }

    // A reading picked in the statistics opens on its own deck, as "Загрузить" opens it.
    void LoadById(int id)
    {
        // An id with no saved reading does nothing.
        const std::optional<SavedReading> reading = main.Readings().Reading(id);
        if (!reading)
            return;
        ChosenReading chosen{*reading, PathsOfReading(main.ProgramFolder(), *reading, false)};
        const QString missing = MissingSpreadMessage(chosen.paths, chosen.reading);
        // A reading whose spread cannot be found is refused with a message before anything on the
        // table changes.
        if (!missing.isEmpty()) {
            vtx::ShowError(missing);
            return;
        }
        LoadChosen(chosen);
        main.raise();
        main.activateWindow();
    }

    void LoadChosen(const ChosenReading &chosen)
    {
        // Pending events other than user input are handled before the load starts; clicks and keys
        // stay queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const DeckTarget target = ReadingDeckTarget(main.Decks(), main.CurrentDeck().DeckFileName(),
                                                    chosen.paths.deckStatePath);
        main.CurrentSpreadFile = chosen.paths.spreadPath;
        OpenReadingOn(target);
        // If the window refused the spread, the saved cards are not placed.
        if (main.SpreadRefused)
            return;
        PlaceSavedCards(main.Table(), main.CurrentDeck(), chosen.reading.ID);
        main.RedrawTableAndPile();
    }

    void RtfExecute(bool withPictures)
    {
        const QString path = FileDialogOpener(&main, {true, QStringLiteral("Сохранить как"),
                                                      QStringLiteral("Документ rtf (*.rtf)"),
                                                      QStringLiteral("rtf")});
        if (!path.isEmpty())
            SaveReadingRtf(main.Table(), path, withPictures);
    }

    void PdfExecute()
    {
        const QString path = FileDialogOpener(&main, {true, QStringLiteral("Сохранить как"),
                                                      QStringLiteral("Документ PDF (*.pdf)"),
                                                      QStringLiteral("pdf")});
        if (!path.isEmpty())
            SaveReadingPdf(main.Table(), path);
    }

    void ExportExecute()
    {
        // Only a complete reading is exported; the file dialog is not shown otherwise.
        if (!main.Table().CheckComplete())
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
        const ExchangeReading reading = ReadExchangeFile(path, main.ProgramFolder());
        // A missing deck is only reported; the import goes on with the deck that ReadingDeckTarget
        // picks.
        if (!reading.missingDeckMessage.isEmpty())
            vtx::ShowInformation(reading.missingDeckMessage);
        const DeckTarget target = ReadingDeckTarget(main.Decks(), main.CurrentDeck().DeckFileName(),
                                                    reading.deckStatePath);
        main.CurrentSpreadFile = path;
        OpenReadingOn(target);
        if (main.SpreadRefused)
            return;
        PlaceExchangeCards(main.Table(), main.CurrentDeck(), main.CurrentSpread());
        main.RedrawTableAndPile();
    }

    void ChangeDeckExecute()
    {
        QString path = main.CurrentDeck().DeckFileName();
        QString background;
        bool reversed = false;
        if (!Decks().ChooseDeck(path, background, reversed))
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const DeckInfo info = main.Decks().GetDeckInfo(QFileInfo(path).absolutePath());
        if (info.NotFound)
            return;
        // A deck file with fewer cards than the spread has positions is refused. For example, 22
        // cards cannot fill a spread of 24 positions.
        if (info.IsDeckFile && info.CardCount < main.Table().PositionCount()) {
            vtx::ShowError(QStringLiteral(
                "Этот расклад нельзя выполнить на колоде состоящей из 22-х арканов."));
            return;
        }
        main.LoadDeck(info.OpenPath, info.IsDeckFile);
        // The reversed choice from the dialog is applied to the new deck before the background and
        // redraw.
        main.SetReversedCards(reversed);
        main.LoadTableBackground(info);
        main.RedrawTableAndPile();
    }

    void BackupExecute()
    {
        // The backup goes to a new path, which is shown to the user afterwards.
        const QString path = vxbackup::NewBackupPath(main.ProgramFolder());
        vxbackup::CreateBackup(main.ProgramFolder(), path,
                               {vxbackup::BackupWithDecks(), vtxcontent::FindContentFolder()});
        vtx::ShowInformation(QStringLiteral("Резервная копия сохранена в файле «%1».")
                                 .arg(QDir::toNativeSeparators(path)));
    }

    void RestoreExecute()
    {
        const QString path = FileDialogOpener(&main, {false, QStringLiteral("Восстановить"),
                                                      QStringLiteral("Резервные копии (*.zip)"),
                                                      QStringLiteral("zip")});
        if (path.isEmpty())
            return;
        const QString problem = vxbackup::CheckBackup(main.ProgramFolder(), path);
        if (!problem.isEmpty()) {
            vtx::ShowError(vxbackup::RefusalMessage(path, problem));
            return;
        }
        if (vtx::AskYesNo(QStringLiteral("Восстановить"),
                          QStringLiteral("Заменить базу раскладов и параметры резервной копией "
                                         "«%1»? Текущая база будет сохранена рядом с ней.")
                              .arg(QDir::toNativeSeparators(path))) != vtx::Answer::Yes)
            return;
        // The lists keep queries of the connection; they are made again on their next use.
        delete save;
        delete open;
        delete clients;
        main.Readings().Close();
        QString kept;
        // The database is reopened whether the restore succeeds or throws; a VtxError is passed on
        // after reopening.
        try {
            kept = vxbackup::RestoreBackup(main.ProgramFolder(), path);
        } catch (const vtx::VtxError &) {
            ReopenReadings();
            throw;
        }
        ReopenReadings();
        // The session's deck and spread are still the ones on the table.
        ProgramSettings &settings = CurrentSettings();
        const ProgramSettings restored = ProgramSettings::Read();
        const QString lastDeck = settings.LastDeck;
        const QString lastSpread = settings.LastSpread;
        // All restored settings replace the current ones, except LastDeck and LastSpread, which
        // keep their values from before the restore.
        settings = restored;
        settings.LastDeck = lastDeck;
        settings.LastSpread = lastSpread;
        vtx::ShowInformation(
            kept.isEmpty()
                ? QStringLiteral("База раскладов восстановлена из резервной копии.")
                : QStringLiteral("База раскладов восстановлена из резервной копии. Прежняя база "
                                 "сохранена в файле «%1».")
                      .arg(QDir::toNativeSeparators(kept)));
    }

    // The restored database goes through the start-up upgrades like any other.
    void ReopenReadings()
    {
        ReadingsDatabase &readings = main.Readings();
        // After Upgrade, the table is pointed at the reopened connection by name.
        readings.Upgrade();
        main.Table().SetDatabaseName(readings.Database().connectionName());
    }

    void ChangeSpreadExecute()
    {
        // The chooser starts from the last spread in the settings. If it is cancelled,
        // CurrentSpreadFile is left at that value and nothing is loaded.
        main.CurrentSpreadFile = CurrentSettings().LastSpread;
        main.Spreads().RefreshRegistry(true, false);
        QString path = main.CurrentSpreadFile;
        if (!Spreads().ChooseSpread(path))
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        main.CurrentSpreadFile = path;
        main.LoadSpread(path);
    }
};

} // namespace

MainWindowHooks ProgramHooks(MainWindow &window)
{
    // Shared by every hook; lives as long as the window does.
    auto dialogs = std::make_shared<CommandDialogs>(window);

    MainWindowHooks hooks;
    hooks.SaveReading = [dialogs] { dialogs->SaveExecute(); };
    hooks.OpenReading = [dialogs] { dialogs->LoadExecute(); };
    hooks.Statistics = [dialogs] { dialogs->StatisticsExecute(); };
    hooks.Clients = [dialogs] { dialogs->Clients().SelectClient(); };
    // Printing goes through the preview dialog, made on first use.
    hooks.Print = [dialogs] { PrintReading(dialogs->Preview(), dialogs->main.Table()); };
    hooks.ExportRtf = [dialogs] { dialogs->RtfExecute(false); };
    hooks.ExportRtfWithPictures = [dialogs] { dialogs->RtfExecute(true); };
    hooks.ExportPdf = [dialogs] { dialogs->PdfExecute(); };
    hooks.CopyToClipboard = [dialogs] { CopyReadingToClipboard(dialogs->main.Table(), false); };
    hooks.CopyToClipboardWithPictures = [dialogs] {
        CopyReadingToClipboard(dialogs->main.Table(), true);
    };
    hooks.ExportExchange = [dialogs] { dialogs->ExportExecute(); };
    hooks.ImportExchange = [dialogs] { dialogs->ImportExecute(); };
    hooks.ImportExchangeFile = [dialogs](const QString &path) { dialogs->ImportFile(path); };
    hooks.ChangeSpread = [dialogs] { dialogs->ChangeSpreadExecute(); };
    hooks.ChangeDeck = [dialogs] { dialogs->ChangeDeckExecute(); };
    hooks.AttachDeck = [dialogs] { dialogs->Zip().AttachArchives(AttachMode::Decks); };
    hooks.AttachSpread = [dialogs] { dialogs->Zip().AttachArchives(AttachMode::Spreads); };
    hooks.Backup = [dialogs] { dialogs->BackupExecute(); };
    hooks.Restore = [dialogs] { dialogs->RestoreExecute(); };
    hooks.AtExit = [dialogs] {
        // On exit a backup is made only if ChangedIfChanged finds changes.
        vxbackup::BackupIfChanged(dialogs->main.ProgramFolder(), vtxcontent::FindContentFolder());
    };
    hooks.DropDeckPreviews = [dialogs] {
        // Previews are dropped only if the deck dialog already exists; this hook never creates it.
        if (dialogs->decks)
            dialogs->decks->DropPreviews();
    };
    return hooks;
}

} // namespace vtxapp
