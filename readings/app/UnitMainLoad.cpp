// Loading a deck, laying out a spread, the table background and the deck's subset.
#include "UnitMain.h"

#include "PictureHelpers.h"
#include "UnitCardDescription.h"
#include "UnitDMDeck.h"
#include "UnitINI.h"
#include "UnitLoadProgress.h"
#include "UnitRaskladInfo.h"
#include "VtxDeckIO.h"
#include "VtxPaintBox.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>

void TFormMain::LoadDeck(const QString &deckPath, bool isDeckFile)
{
    // It holds a copy of a card of the old deck.
    TFormCardDescription::Destroy();

    const bool opened = m_deck->OpenDeck(deckPath, isDeckFile);
    m_loadProgress->hide();
    // Only the actions are re-evaluated here; no spread is laid out and LastDeck keeps its value.
    if (!opened && m_deck->DeckFileName() == QLatin1String("default.dll")) {
        // Nothing could be opened at all: the table stays empty.
        UpdateActions();
        return;
    }

    // With no current spread file, the program's default spread in its Arranging folder is used.
    LoadSpread(CurrentSpreadFile.isEmpty()
                   ? vtx::ResolvePath(m_programFolder, QStringLiteral("Arranging\\Путь.vxa"))
                   : CurrentSpreadFile);
    TWorkINI &ini = WorkINI();
    // Falls back to the last deck only when it differs from the one just opened. Comparing
    // absolute paths keeps the same refusing deck from being reopened.
    if (SpreadRefused && !ini.LastDeck.isEmpty() &&
        QFileInfo(ini.LastDeck).absoluteFilePath() != QFileInfo(deckPath).absoluteFilePath()) {
        const QString previous = ini.LastDeck;
        const TInfoDeck info = m_dmDeck->GetDeckInfo(QFileInfo(previous).absolutePath());
        // When no deck info is found, a ".vxk" extension decides that the previous deck is a deck
        // file.
        const bool previousIsFile =
            info.NotFound ? previous.endsWith(QLatin1String(".vxk"), Qt::CaseInsensitive)
                          : info.IsDeckFile;
        // The previous deck must be able to take the spread, or this would never end.
        ini.LastDeck.clear();
        // A pending shuffle is dropped for the fallback deck.
        m_shuffleAfterLoad = false;
        LoadDeck(previous, previousIsFile);
        return;
    }
    // LastDeck records only a deck that actually opened.
    if (opened)
        ini.LastDeck = deckPath;
    SyncSubsets();
    // The shuffle runs only on an accepted spread, and the flag is cleared either way, so it
    // affects one load only.
    if (m_shuffleAfterLoad && !SpreadRefused)
        ActionShuffleExecute();
    m_shuffleAfterLoad = false;
    m_loadProgress->hide();
    UpdateActions();
    update();
}

void TFormMain::LoadSpread(const QString &path)
{
    SpreadRefused = false;
    // Read into a fresh model: a damaged file leaves the spread on the table as it was.
    auto rasklad = std::make_unique<vtx::TCreaterasklad>();
    m_scratch = QImage(16, 16, QImage::Format_RGB32);
    rasklad->ImMain = &m_scratch;
    if (vtx::TCreaterasklad::DetectFormat(path) == vtx::kNotASpread) {
        rasklad->LoadFromFile(path); // reports the file
        SpreadRefused = true;
        return;
    }
    try {
        rasklad->LoadFromFile(path);
    } catch (...) {
        // SpreadRefused is set before rethrowing, so a caller that catches sees the refusal, and
        // the old model stays on the table.
        SpreadRefused = true;
        throw;
    }
    // A spread with no positions is refused without any message.
    if (rasklad->PositionCount <= 0) {
        SpreadRefused = true;
        return;
    }

    // A deck of major arcana only refuses a spread in three cases: it has more positions than
    // kMajorCount, it uses both kinds with ArrangingCardsOnly, or it uses only minor arcana.
    if (m_deck->DeckType() == dtMajor &&
        (rasklad->PositionCount > kMajorCount ||
         (rasklad->Major && rasklad->Minor && rasklad->ArrangingCardsOnly) ||
         (rasklad->Minor && !rasklad->Major))) {
        SpreadRefused = true;
        vtx::ShowError(
            QStringLiteral("Этот расклад нельзя выполнить на колоде состоящей из 22-х арканов."));
        return;
    }

    // Only after every check has passed does the new model replace the old one and become the
    // current and the last spread.
    m_rasklad = std::move(rasklad);
    CurrentSpreadFile = path;
    WorkINI().LastSpread = path;
    LayOutSpread();
    UpdateActions();

    // Spread info opens only while this window is active and the settings ask for it.
    if (isActiveWindow() && WorkINI().ShowSpreadInfo)
        TFormRaskladInfo::Instance().ShowRtf(SpreadInfoRtf());
}

void TFormMain::LoadTableBackground(const TInfoDeck &info)
{
    m_surface->Loaded();
    const QSize size(m_surface->SurfaceWidth(), m_surface->SurfaceHeight());
    QImage picture;
    // A deck file with a background but no separate picture file on disk has its picture read from
    // the deck file itself; the counts PeekInfo returns are ignored.
    if (info.IsDeckFile && info.HasBackground && !QFileInfo(info.BackgroundPath).isFile()) {
        int arcanaCount = 0;
        bool hasBackground = false;
        vtx::TVtxDeckIO::PeekInfo(info.OpenPath, &picture, arcanaCount, hasBackground);
    } else {
        // The first existing file wins, in this order: the deck's background, the settings'
        // picture, then the program's BG1.jpg.
        const QString candidates[] = {
            info.BackgroundPath, WorkINI().BackgroundPicture,
            vtx::ResolvePath(m_programFolder, QStringLiteral("cards\\BG1.jpg"))};
        for (const QString &candidate : candidates) {
            if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
                QImageReader reader(candidate);
                // The picture is used as stored, ignoring orientation metadata.
                reader.setAutoTransform(false);
                picture = reader.read();
                break;
            }
        }
    }
    QImage table(size, QImage::Format_RGB32);
    // Without any picture, the table is black at the surface's size.
    if (picture.isNull())
        table.fill(Qt::black);
    else
        vtx::ShrinkPicture(picture.convertToFormat(QImage::Format_RGB32), table);
    SetTablePicture(table);
}

void TFormMain::SyncSubsets()
{
    const vtx::TCreaterasklad &spread = *m_rasklad;
    // On a full deck the subset follows the spread: both kinds keep all cards, Major keeps the
    // major arcana, Minor keeps the minor. A spread with neither leaves the subset as it was.
    if (m_deck->DeckType() == dtFull) {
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
    } else if (m_deck->DeckType() == dtMajor && spread.Major) {
        m_deck->KeepMajor();
        Action("ActionMajor")->setChecked(true);
    }
    RedrawPile();
}
