// The list of saved readings: columns as wide as their texts, the question over the rest,
// and the widths the user drags kept for the next run.
#include "OpenReadingDialog.h"
#include "ReadingsDatabase.h"
#include "readings/data/StorageTestUtil.h"
#include "readings/dialogs/DialogTestUtil.h"

#include <QHeaderView>
#include <QSettings>
#include <QTableView>

using namespace storagetest;
using namespace dialogtest;

namespace {

// Reads the stored column widths as one string from the program's settings key; with the user
// scope redirected in SetUp this is the test's own store, and an empty result means nothing was
// written.
QString StoredWidths()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"))
        .value(QStringLiteral("Params/OpenReadingColumns"))
        .toString();
}

// Collects the header size of each model column in column order, so widths taken after the drag
// can be compared index by index with a later dialog's.
QList<int> Widths(const OpenReadingDialog &dialog)
{
    QList<int> widths;
    for (int c = 0; c < dialog.Model()->columnCount(); ++c)
        widths << dialog.Grid()->horizontalHeader()->sectionSize(c);
    return widths;
}

// Drags the right edge of a column's header by dx, as the user does.
void DragColumnEdge(QTableView *grid, int column, int dx)
{
    QHeaderView *header = grid->horizontalHeader();
    // The point lies one pixel left of the section's right edge, at half the header height, where
    // the header starts a resize. Moving first by half of dx and then by all of it lets the header
    // see a drag in progress before the release.
    const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                      header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(dx / 2, 0));
    QTest::mouseMove(header->viewport(), edge + QPoint(dx, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
}

} // namespace

class SavedReadingsList : public ProgramFolder
{
protected:
    void SetUp() override
    {
        // Redirects native user-scope settings to the temporary folder, so stored widths neither
        // come from nor reach the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        Client client;
        client.SurName = "Антонова";
        client.FirstName = "Вера";
        client.Address = "Омск";
        SavedReading reading;
        reading.ClientID = m_dm.SaveClient(client);
        // The question is long enough to need more room than the other columns, which shows
        // whether the question column takes the rest of the row.
        reading.Question = "Стоит ли мне в этом году переезжать в другой город вместе с семьёй?";
        reading.Data = QDate(2024, 3, 5);
        reading.Time = QTime(14, 7);
        reading.Deck = "DemoFile";
        reading.Arranging = "Extra\\Отношения двоих.vxa";
        m_dm.SaveReading(reading, {});
    }

    QTemporaryDir m_config;
    ReadingsDatabase m_dm{Folder()};
};

TEST_F(SavedReadingsList, ColumnsFitTheirTextsAndKeepTheWidthsTheUserSets)
{
    OpenReadingDialog dialog(m_dm, nullptr, Folder());
    QList<int> dragged;
    WhenShown([&] {
        QTableView *grid = dialog.Grid();
        QHeaderView *header = grid->horizontalHeader();
        const QFontMetrics metrics(grid->font());
        // Every text but the question's whole in its column; the question has the rest.
        for (int c = 0; c < dialog.Model()->columnCount(); ++c) {
            const QString text = dialog.Model()->data(dialog.Model()->index(0, c)).toString();
            SCOPED_TRACE(text.toStdString());
            // Column 3 holds the question and stretches, so its width is not compared with its
            // text; the header length check below covers it.
            if (c == 3) {
                EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Stretch);
                continue;
            }
            EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(text));
            EXPECT_GT(header->sectionSize(3), header->sectionSize(c));
        }
        EXPECT_EQ(header->length(), grid->viewport()->width()) << "the question fills the rest";
        SaveShot(dialog, "open-reading");

        const int client = header->sectionSize(2);
        // With a client column of, say, 150 pixels, the drag must leave it at exactly 210.
        DragColumnEdge(grid, 2, 60);
        EXPECT_EQ(header->sectionSize(2), client + 60);
        dragged = Widths(dialog);
        Click(&dialog, "ButtonOk");
    });
    ASSERT_TRUE(dialog.ChooseSavedReading().has_value());
    ASSERT_FALSE(StoredWidths().isEmpty());

    // Opened again, in this run and in the next, the list keeps the dragged widths.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        OpenReadingDialog next(m_dm, nullptr, Folder());
        // Run 0 reuses the accepted dialog, which tests the widths within this run. Run 1 builds a
        // new dialog that must read them from the store, as the next start of the program would.
        OpenReadingDialog &shown = run == 0 ? dialog : next;
        WhenShown([&] {
            const QList<int> widths = Widths(shown);
            // Column 3 stretches with the viewport, so only the other columns are compared.
            for (int c : {0, 1, 2, 4, 5})
                EXPECT_EQ(widths[c], dragged[c]) << "column " << c;
            Click(&shown, "ButtonCancel");
        });
        EXPECT_FALSE(shown.ChooseSavedReading().has_value());
    }
}
