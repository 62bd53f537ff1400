// The statistics window for the README: a year of made-up readings for three clients, the
// same every time.
#include "ScreenshotRun.h"

#include "Deck.h"
#include "ReadingsDatabase.h"
#include "StatisticsWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

bool SaveStatisticsScreenshot(const QString &folder)
{
    // The journal lives in a temporary folder that is removed when home goes out of scope, after
    // the picture is saved.
    QTemporaryDir home;
    ReadingsDatabase dm(home.path());
    // A fixed seed makes every draw below repeat, so names, dates, spreads and cards come out
    // alike on each run.
    QRandomGenerator random(20070305);
    const char *const names[][2] = {
        {"Петрова", "Анна"}, {"Соколов", "Игорь"}, {"Лебедева", "Ольга"}};
    QList<int> clients;
    for (const auto &name : names) {
        Client client;
        client.SurName = QString::fromUtf8(name[0]);
        client.FirstName = QString::fromUtf8(name[1]);
        // The ID SaveClient returns is what each reading's ClientID refers to.
        clients << dm.SaveClient(client);
    }
    const char *const questions[] = {"Переезд весной", "Новая работа",    "Отношения с партнёром",
                                     "Учёба дочери",   "Ремонт и деньги", "Поездка летом"};
    // Some cards come up more often than chance, as they do in a real journal.
    const QList<int> favourites = {16, 17, 36, 50, 0, 64};
    const QDate first(2025, 1, 1);
    for (int i = 0; i < 90; ++i) {
        SavedReading reading;
        reading.Question = QString::fromUtf8(questions[random.bounded(6)]);
        reading.Data = first.addDays(random.bounded(365));
        reading.Time = QTime(10 + random.bounded(9), random.bounded(60));
        reading.Deck = QStringLiteral("Demo");
        // bounded(3) gives 0, 1 or 2, and only 0 picks three.vxa, so two readings in three use the
        // ten-position celtic spread.
        const bool celtic = random.bounded(3) != 0;
        reading.Arranging = celtic ? QStringLiteral("celtic.vxa") : QStringLiteral("three.vxa");
        reading.ClientID = clients[random.bounded(int(clients.size()))];
        dm.SaveReading(reading, [&](int id) {
            QList<int> pile;
            for (int card = 0; card < kCardCount; ++card)
                pile << card;
            // Each position takes its card out of the pile, so no card repeats within one reading.
            for (int pos = 0; pos < (celtic ? 10 : 3); ++pos) {
                int card = pile.takeAt(random.bounded(int(pile.size())));
                // One time in five the drawn card goes back into the pile and the position's
                // favourite is taken instead, if it is still in the pile. Position 7 uses
                // favourites[1], since 7 % 6 = 1.
                if (random.bounded(5) == 0 && pile.contains(favourites[pos % 6])) {
                    pile << card;
                    card = favourites[pos % 6];
                    pile.removeOne(card);
                }
                // bounded(3) == 0 puts 1 in the third field for about one card in three.
                ReadingsDatabase::InsertCard(dm.Database(), id,
                                             {card, pos, random.bounded(3) == 0 ? 1 : 0, -1});
            }
            return true;
        });
    }
    StatisticsWindow window(dm, {});
    window.Reload();
    window.show();
    // Showing fits the window to the (small) offscreen screen; the picture is made larger.
    window.resize(1400, 900);
    // Lets the resize and the layout take effect before the grab.
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath(QStringLiteral("vaticinatorix-statistics.png"));
    if (window.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
    return false;
}
