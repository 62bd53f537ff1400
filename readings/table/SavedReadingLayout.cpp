/*
 * Lays a saved reading out off-screen. Open resolves the reading's spread and deck folder, then
 * makes its own deck, spread and a fixed-size white surface. It lays the spread out right of the
 * pile area and places the stored cards. CardLines lists each position's card and extras as text.
 * All these objects are owned here, and Clear drops them with the table first, so Open can run
 * again for another reading. Open returns an empty string on success and a message otherwise.
 */
#include "SavedReadingLayout.h"

#include "CardsTable.h"
#include "Deck.h"
#include "PaintBox.h"
#include "ReadingsDatabase.h"
#include "Spread.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QFileInfo>
#include <QImage>

namespace {

constexpr int kPileLeft = 40;
const QSize kTableSize(1280, 800);

// The deck file or the state file by which the deck of folder name opens; empty when the
// folder is not there.
QString DeckOpenPath(const QString &programFolder, const QString &name, bool &isDeckFile)
{
    // The folder must resolve inside Cards and its name must pass IsSafeFolderName. The deck file
    // named after the folder is preferred, with DeckState.dat in the folder otherwise. isDeckFile
    // tells OpenDeck which one it got.
    const QString cards = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Cards"));
    const QString folder = vxdb::ResolveInside(cards, name);
    if (folder.isEmpty() || !vxdb::IsSafeFolderName(name) || !QFileInfo(folder).isDir())
        return {};
    const QString deckFile = vtx::ResolvePath(folder, name + QStringLiteral(".vxk"));
    isDeckFile = QFileInfo(deckFile).isFile();
    return isDeckFile ? deckFile : folder + QStringLiteral("/DeckState.dat");
}

} // namespace

SavedReadingLayout::SavedReadingLayout(ReadingsDatabase &dm)
    : m_dm(dm)
{
}

SavedReadingLayout::~SavedReadingLayout()
{
    Clear();
}

void SavedReadingLayout::Clear()
{
    // The table hands its cards back to the deck, so it goes first.
    if (m_table) {
        m_table->ClearTable();
        m_table->SetDeck(nullptr);
    }
    m_table.reset();
    m_surface.reset();
    m_spread.reset();
    m_deck.reset();
    m_placed = false;
}

QString SavedReadingLayout::Open(const SavedReading &reading, const QString &programFolder)
{
    // m_placed stays false after any early return, since only a successful LoadCards sets it.
    Clear();
    const ReadingPaths paths = PathsOfReading(programFolder, reading, false);
    const QString missing = MissingSpreadMessage(paths, reading);
    if (!missing.isEmpty())
        return missing;
    m_deckFolder = DeckNameOfReading(reading.Deck);
    bool isDeckFile = false;
    const QString deckPath = DeckOpenPath(programFolder, m_deckFolder, isDeckFile);
    if (deckPath.isEmpty())
        return QStringLiteral("the deck folder \"%1\" is not in %2")
            .arg(m_deckFolder, programFolder);

    m_deck = std::make_unique<Deck>();
    m_deck->SetScreenHeight(kTableSize.height());
    if (!m_deck->OpenDeck(deckPath, isDeckFile))
        return QStringLiteral("cannot open the deck %1").arg(deckPath);
    // Looking changes nothing: the deck's state file stays as it was.
    m_deck->SetDeckFileName(QStringLiteral("default.dll"));
    m_spread = std::make_unique<vtx::Spread>();
    m_spread->WorkArea = QSize(1024, 738);
    m_spread->LoadFromFile(paths.spreadPath);

    m_surface = std::make_unique<PaintBox>();
    m_surface->resize(kTableSize);
    m_surface->Loaded();
    QImage background(kTableSize, QImage::Format_RGB32);
    background.fill(Qt::white);
    m_surface->DrawOnBoth(0, 0, background);
    // The spread area starts past the pile: 40, plus two pile-back widths, plus 4. A 70-pixel back
    // gives 40 + 140 + 4 = 184, leaving 1280 - 184 = 1096 pixels of width and 800 - 30 = 770 of
    // height.
    const int xOffset = kPileLeft + 2 * m_deck->PileBackWidth() + 4;
    m_spread->ComputeLayout(m_deck->PileBackWidth(), m_deck->PileBackHeight(),
                            kTableSize.width() - xOffset, kTableSize.height() - 30);
    m_table = std::make_unique<CardsTable>();
    m_table->SetDeck(m_deck.get());
    m_table->SetImMain(m_surface.get());
    // The table reads cards through the same database connection as the reading list, found by its
    // connection name.
    m_table->SetDatabaseName(m_dm.Database().connectionName());
    // Reversed cards are on whenever the reading holds one, an extra card too, so that
    // every card shows as it was saved.
    bool anyReversed = false;
    for (const StoredCard &card : m_dm.Cards(reading.ID))
        anyReversed = anyReversed || card.Dop != 0;
    m_table->LayOut(*m_spread, anyReversed, xOffset);
    // When the stored cards do not fit, the table stays, so CardLines can still list what was laid
    // out.
    m_placed = m_table->LoadCards(reading.ID, m_deck->StrengthIsEight());
    return m_placed ? QString() : QStringLiteral("the stored cards do not fit the spread");
}

QString SavedReadingLayout::CardLines() const
{
    if (!m_table)
        return {};
    auto cardText = [&](const PositionSlot &slot) {
        // A slot with no card number shows the deck's blank card name. The reversed suffix is
        // added only when the slot drew the card reversed.
        QString name = slot.CardNumber >= 0 ? slot.Card.Name : m_deck->BlankCard().Name;
        if (!slot.ShownUpright)
            name += QStringLiteral(", перевёрнутая");
        return name;
    };
    QString text;
    for (int i = 0; i < m_table->PositionCount(); ++i) {
        text +=
            QStringLiteral("  %1. %2\n").arg(m_table->Slot(i).Label, cardText(m_table->Slot(i)));
        // Extras are listed under their position, numbered from 1.
        for (int j = 0; j < m_table->ExtraCount(i); ++j)
            text +=
                QStringLiteral("     доп. %1: %2\n").arg(j + 1).arg(cardText(m_table->Extra(i, j)));
    }
    return text;
}
