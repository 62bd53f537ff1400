// From a spread or exchange file to the interpretation, as "vtx reading deal --text", the
// window's printing, the rich-text export and the clipboard compose it: the file is read
// (an exchange file the way the window opens one, anything else as a spread), laid out on
// a reading table, dealt (the exchange block's cards, or the pile in order onto every
// numbered position) and composed, plain and with pictures.
#include "Deck.h"
#include "DeckContainer.h"
#include "ExchangeFile.h"
#include "FuzzCommon.h"
#include "JpegCodec.h"
#include "RtfReader.h"
#include "Spread.h"
#include "vtxUtils.h"

#include "CardsTable.h"
#include "PaintBox.h"

#include <QApplication>
#include <QImage>

#include <memory>

namespace {

constexpr int kPileLeft = 40;
const QSize kTableSize(800, 600);

Deck &TheDeck();

// A deck file with small pictures, opened once: the texts come from the generic file.
Deck &TheDeck()
{
    static Deck *deck = [] {
        QImage picture(24, 36, QImage::Format_RGB32);
        picture.fill(QColor(200, 180, 120));
        const QByteArray jpeg = vtx::EncodeJpeg(picture, 80);
        vtx::DeckContainer io;
        io.SetFileHeader(vtx::DeckFileHeader::Presets(QStringLiteral("Fuzz"), 78, 1, true, false));
        io.SetTextHeader(vtx::DeckTextHeader());
        io.WriteText(QStringLiteral("Fuzz"), vtx::kBlockDeckName);
        io.WritePicture(jpeg, vtx::kBlockBack);
        io.WritePicture(jpeg, vtx::kBlockFirstCard);
        io.WritePicture(jpeg, vtx::kBlockFirstBlank);
        const QString path =
            vxfuzz::WriteInput(QStringLiteral("Cards/Fuzz/Fuzz.vxk"), io.ContainerBytes());
        auto *d = new Deck;
        d->SetScreenHeight(kTableSize.height());
        VXFUZZ_CHECK(d->OpenDeck(path, true));
        d->SetDeckFileName(QStringLiteral("default.dll"));
        return d;
    }();
    return *deck;
}

PaintBox &TheSurface()
{
    static PaintBox *box = [] {
        auto *b = new PaintBox;
        b->resize(kTableSize);
        b->Loaded();
        QImage background(kTableSize, QImage::Format_RGB32);
        background.fill(QColor(0, 70, 40));
        b->DrawOnBoth(0, 0, background);
        return b;
    }();
    return *box;
}

// Every card back in the pile, number order, upright.
void ResetPile(Deck &deck)
{
    deck.ReturnAllSetAside();
    SortPairs pairs;
    for (int n = 0; n < kCardCount; ++n) {
        pairs.push_back({n, n});
        deck.SetNormal(n, true);
    }
    VXFUZZ_CHECK(deck.ApplyOrder(pairs));
}

void Compose(vtx::Spread &spread, bool fromExchange)
{
    Deck &deck = TheDeck();
    ResetPile(deck);
    const int xOffset = kPileLeft + 2 * deck.PileBackWidth() + 4;
    spread.ComputeLayout(deck.PileBackWidth(), deck.PileBackHeight(), kTableSize.width() - xOffset,
                         kTableSize.height() - 30);
    CardsTable table;
    table.SetDeck(&deck);
    table.SetImMain(&TheSurface());
    table.LayOut(spread, spread.Turned, xOffset);
    if (fromExchange) {
        vtx::ExchangeRecords cards = spread.ExportCards;
        vtx::ExchangeTexts texts = spread.ExportTexts;
        table.ImportCards(cards, texts, deck.StrengthIsEight());
    } else {
        for (int i = 0; i < table.PositionCount() && deck.PileCount() > 0; ++i) {
            if (table.Slot(i).IsFixed())
                continue;
            table.SetCurrentIndex(i);
            table.PlaceDrawnCard(0);
        }
    }
    const QString plain = table.ComposeInterpretation(false);
    VXFUZZ_CHECK(plain.startsWith(QLatin1String("{\\rtf1")));
    const QString text = vtx::RtfToPlainText(plain);
    VXFUZZ_CHECK(text.size() <= plain.size());
    table.ComposeInterpretation(true);
    table.ClearTable();
    table.SetDeck(nullptr);
}

const bool g_setUp = [] {
    vxfuzz::MakeApplication() = [](int &argc, char **argv) -> QGuiApplication * {
        return new QApplication(argc, argv);
    };
    // Opening the deck draws 77 placeholder cards: once, before the first input.
    vxfuzz::BeforeFirstInput() = [] { TheDeck(); };
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("Arranging/reading.vxe"), data, size);
    // The window's way in for an exchange file: read and checked before anything is laid.
    std::unique_ptr<vtx::Spread> exchange;
    vxfuzz::Guarded([&] { exchange = ReadExchangeFile(path, vxfuzz::Scratch()).spread; });
    if (exchange) {
        vxfuzz::Guarded([&] { Compose(*exchange, true); });
        return 0;
    }
    vtx::Spread spread;
    bool loaded = false;
    vxfuzz::Guarded([&] {
        const int before = vxfuzz::MessageCount();
        spread.LoadFromFile(path);
        loaded = vxfuzz::MessageCount() == before;
    });
    if (loaded)
        vxfuzz::Guarded([&] { Compose(spread, false); });
    return 0;
}
