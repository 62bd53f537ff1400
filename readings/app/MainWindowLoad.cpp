// Loading a deck, laying out a spread, the table background and the deck's subset.
#include "MainWindow.h"

#include "CardDescriptionView.h"
#include "DeckContainer.h"
#include "DeckRegistry.h"
#include "LoadProgressWindow.h"
#include "PaintBox.h"
#include "PictureHelpers.h"
#include "ProgramSettings.h"
#include "SingleInstance.h"
#include "SpreadInfoView.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>

// Opens the deck, then lays out the chosen spread or the default one. If that spread is refused,
// it reloads the previously used deck by calling itself.
void MainWindow::LoadDeck(const QString &deckPath, bool isDeckFile)
{
    // It holds a copy of a card of the old deck.
    CardDescriptionView::Destroy();

    const bool opened = m_deck->OpenDeck(deckPath, isDeckFile);
    // The name is published before the open result is checked, so a failed open also publishes
    // whatever file name the deck reports.
    SingleInstance::PublishOpenDeck(m_deck->DeckFileName());
    m_loadProgress->hide();
    if (!opened && m_deck->DeckFileName() == QLatin1String("default.dll")) {
        // Nothing could be opened at all: the table stays empty.
        UpdateActions();
        return;
    }

    LoadSpread(CurrentSpreadFile.isEmpty()
                   ? vtx::ResolvePath(m_programFolder, QStringLiteral("Arranging\\Путь.vxa"))
                   : CurrentSpreadFile);
    ProgramSettings &ini = CurrentSettings();
    if (SpreadRefused && !ini.LastDeck.isEmpty() &&
        QFileInfo(ini.LastDeck).absoluteFilePath() != QFileInfo(deckPath).absoluteFilePath()) {
        const QString previous = ini.LastDeck;
        const DeckInfo info = m_deckRegistry->GetDeckInfo(QFileInfo(previous).absolutePath());
        // When the registry does not know the folder, the .vxk extension decides whether the
        // previous deck is a deck file.
        const bool previousIsFile =
            info.NotFound ? previous.endsWith(QLatin1String(".vxk"), Qt::CaseInsensitive)
                          : info.IsDeckFile;
        // The previous deck must be able to take the spread, or this would never end.
        ini.LastDeck.clear();
        // A pending shuffle is dropped for the fallback load.
        m_shuffleAfterLoad = false;
        LoadDeck(previous, previousIsFile);
        return;
    }
    // Only a deck that actually opened is remembered as the last deck.
    if (opened)
        ini.LastDeck = deckPath;
    SyncSubsets();
    // The automatic shuffle runs only for an accepted spread, and ActionShuffleExecute still needs
    // more than one card.
    if (m_shuffleAfterLoad && !SpreadRefused)
        ActionShuffleExecute();
    m_shuffleAfterLoad = false;
    m_loadProgress->hide();
    UpdateActions();
    update();
}

void MainWindow::LoadSpread(const QString &path)
{
    // SpreadRefused is the result that LoadDeck reads. It is reset here and set on every path that
    // rejects the spread.
    SpreadRefused = false;
    // Read into a fresh model: a damaged file leaves the spread on the table as it was.
    auto newSpread = std::make_unique<vtx::Spread>();
    m_scratch = QImage(16, 16, QImage::Format_RGB32);
    // ImMain points at m_scratch, a 16×16 image owned by the window, so it outlives newSpread.
    newSpread->ImMain = &m_scratch;
    if (vtx::Spread::DetectFormat(path) == vtx::kNotASpread) {
        newSpread->LoadFromFile(path); // reports the file
        SpreadRefused = true;
        return;
    }
    try {
        newSpread->LoadFromFile(path);
    } catch (...) {
        SpreadRefused = true;
        throw;
    }
    if (newSpread->PositionCount <= 0) {
        SpreadRefused = true;
        vtx::ShowError(
            QStringLiteral("В раскладе «%1» нет ни одной пронумерованной позиции: на нём "
                           "нельзя гадать. Выберите другой расклад.")
                .arg(newSpread->SpreadName.trimmed().isEmpty() ? QFileInfo(path).fileName()
                                                               : newSpread->SpreadName.trimmed()));
        return;
    }

    // A 22-arcana deck cannot serve a spread with more than kMajorCount positions, one with Minor
    // but not Major, or one using both arcana with ArrangingCardsOnly set.
    if (m_deck->Kind() == dtMajor &&
        (newSpread->PositionCount > kMajorCount ||
         (newSpread->Major && newSpread->Minor && newSpread->ArrangingCardsOnly) ||
         (newSpread->Minor && !newSpread->Major))) {
        SpreadRefused = true;
        vtx::ShowError(
            QStringLiteral("Этот расклад нельзя выполнить на колоде состоящей из 22-х арканов."));
        return;
    }

    // Only an accepted spread replaces the current model and is remembered in the settings.
    m_spread = std::move(newSpread);
    CurrentSpreadFile = path;
    CurrentSettings().LastSpread = path;
    LayOutSpread();
    UpdateActions();

    // An open information window never keeps describing the spread that went.
    const SpreadInfoView *info = SpreadInfoView::Existing();
    if ((info && info->isVisible()) || (isActiveWindow() && CurrentSettings().ShowSpreadInfo))
        SpreadInfoView::Instance().ShowRtf(SpreadInfoRtf());
}

void MainWindow::LoadTableBackground(const DeckInfo &info)
{
    // For a deck file whose background is not a separate file, the picture comes from the deck
    // container. Otherwise the first existing file is read, among the deck's background, the
    // user's picture and the bundled BG1.jpg. With no picture the table is black; otherwise the
    // picture is shrunk into a surface-sized image.
    m_surface->Loaded();
    const QSize size(m_surface->SurfaceWidth(), m_surface->SurfaceHeight());
    QImage picture;
    if (info.IsDeckFile && info.HasBackground && !QFileInfo(info.BackgroundPath).isFile()) {
        int arcanaCount = 0;
        bool hasBackground = false;
        vtx::DeckContainer::PeekInfo(info.OpenPath, &picture, arcanaCount, hasBackground);
    } else {
        const QString candidates[] = {
            info.BackgroundPath, CurrentSettings().BackgroundPicture,
            vtx::ResolvePath(m_programFolder, QStringLiteral("cards\\BG1.jpg"))};
        for (const QString &candidate : candidates) {
            if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
                QImageReader reader(candidate);
                // Orientation metadata is not applied, so the image is used as stored.
                reader.setAutoTransform(false);
                picture = reader.read();
                break;
            }
        }
    }
    QImage table(size, QImage::Format_RGB32);
    if (picture.isNull())
        table.fill(Qt::black);
    else
        vtx::ShrinkPicture(picture.convertToFormat(QImage::Format_RGB32), table);
    SetTablePicture(table);
}

void MainWindow::SyncSubsets()
{
    // A full deck keeps only the arcana the spread uses and checks the matching action; a spread
    // with neither flag leaves the deck as it is. A major-only deck keeps Major when the spread
    // uses it.
    const vtx::Spread &spread = *m_spread;
    if (m_deck->Kind() == dtFull) {
        if (spread.Major && spread.Minor) {
            m_deck->ReturnAllSetAside();
            Action("ActionAllArcanes")->setChecked(true);
        } else if (spread.Major) {
            m_deck->KeepMajor();
            Action("ActionMajor")->setChecked(true);
        } else if (spread.Minor) {
            m_deck->KeepMinor();
            Action("ActionMinor")->setChecked(true);
        }
    } else if (m_deck->Kind() == dtMajor && spread.Major) {
        m_deck->KeepMajor();
        Action("ActionMajor")->setChecked(true);
    }
    RedrawPile();
}
