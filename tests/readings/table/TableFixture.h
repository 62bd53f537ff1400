#pragma once
// A reading table on the demo content the build generated: the surface, the deck (its state
// file is never written), a spread laid out as the main window lays it, and the hint.

#include "CardHint.h"
#include "CardsTable.h"
#include "Deck.h"
#include "PaintBox.h"
#include "Spread.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace tabletest {

inline QString ContentPath(const QString &relative)
{
    return QDir(QStringLiteral(VX_CONTENT_DIR)).filePath(relative);
}

enum class DemoDeck { Folder, File }; // the folder deck has 8 = Strength, the file 8 = Justice

class Table : public ::testing::Test
{
protected:
    static constexpr int kPileLeft = 40;

    Table()
        : m_oldHome(qgetenv("VATICINATORIX_HOME"))
    {
        // Only read: the generic card texts of the demo content.
        qputenv("VATICINATORIX_HOME", QByteArray(VX_CONTENT_DIR));
    }
    ~Table() override
    {
        table.ClearTable();
        table.SetDeck(nullptr);
        qputenv("VATICINATORIX_HOME", m_oldHome);
    }

    void OpenDeck(DemoDeck which)
    {
        deck.SetScreenHeight(800);
        const bool file = which == DemoDeck::File;
        const QString path = file ? ContentPath(QStringLiteral("Cards/DemoFile/DemoFile.vxk"))
                                  : ContentPath(QStringLiteral("Cards/Demo/DeckState.dat"));
        ASSERT_TRUE(deck.OpenDeck(path, file));
        deck.SetDeckFileName(QStringLiteral("default.dll"));
        // Number order, all upright, whatever the state file said.
        SortPairs order;
        for (int n = 0; n < kCardCount; ++n) {
            order.push_back({n, n});
            deck.SetNormal(n, true);
        }
        ASSERT_TRUE(deck.ApplyOrder(order));
    }

    // edit changes the loaded spread before it is laid out.
    void LayOut(const QString &spreadFile, bool reversed, QSize size = QSize(1280, 800),
                const std::function<void(vtx::Spread &)> &edit = {})
    {
        box.resize(size);
        box.Loaded();
        QImage background(size, QImage::Format_RGB32);
        background.fill(QColor(0, 70, 40));
        box.DrawOnBoth(0, 0, background);
        spread.WorkArea = QSize(1024, 738);
        spread.LoadFromFile(ContentPath(QStringLiteral("Arranging/") + spreadFile));
        if (edit)
            edit(spread);
        const int xOffset = kPileLeft + 2 * deck.PileBackWidth() + 4;
        spread.ComputeLayout(deck.PileBackWidth(), deck.PileBackHeight(), size.width() - xOffset,
                             size.height() - 30);
        hint.SetImMain(&box);
        hint.SetShowPause(0);
        table.SetDeck(&deck);
        table.SetImMain(&box);
        table.SetCardHint(&hint);
        table.LayOut(spread, reversed, xOffset);
    }

    void Open(DemoDeck which, const QString &spreadFile, bool reversed)
    {
        OpenDeck(which);
        LayOut(spreadFile, reversed);
    }

    // Deals card onto position index as the main window does after a drop.
    void Deal(int index, int card, bool reversed = false)
    {
        deck.SetNormal(card, !reversed);
        table.SetCurrentIndex(index);
        table.PlaceCard(card);
    }

    void DealExtra(int index, int card, bool reversed = false)
    {
        deck.SetNormal(card, !reversed);
        table.SetCurrentIndex(index);
        table.PlaceExtraCard(card);
    }

    // A table point on the card of a position that no other card covers, or its centre.
    QPoint PointOn(int index) const
    {
        const PositionSlot &slot = table.Slot(index);
        const QRect r = slot.CardRect();
        auto alone = [&](int x, int y) {
            if (!slot.HitTest(x, y))
                return false;
            for (int j = 0; j < table.PositionCount(); ++j)
                if (j != index && table.Slot(j).HitTest(x, y))
                    return false;
            return true;
        };
        if (alone(r.center().x(), r.center().y()))
            return r.center();
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2) {
                if (alone(x, y) && alone(x + 4, y + 4))
                    return QPoint(x + 4, y + 4);
            }
        return r.center();
    }

    vtx::RecordingSink sink;
    PaintBox box;
    CardHint hint;
    Deck deck;
    vtx::Spread spread;
    CardsTable table;

private:
    QByteArray m_oldHome;
};

} // namespace tabletest
