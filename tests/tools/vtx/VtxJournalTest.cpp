/*
 * Checks the vtx reading subcommands search, note and stats against a data folder of three saved
 * readings. SetUp stores the readings with fixed dates and card lists and keeps their ids. Search
 * results are requested as JSON and reduced by Ids to the ids in output order. The tests compare
 * those lists, the plain text columns, the refusal codes and messages, the stored notes, the
 * counted statistics and the drawn PNG.
 */
#include "VtxRun.h"

#include "Journal.h"
#include "ReadingsDatabase.h"
#include "SavedReadings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A data folder with three saved readings: two for one client, one without a client.
class VtxJournal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VATICINATORIX_HOME", m_home.path().toUtf8());
        ReadingsDatabase dm(m_home.path());
        Client client;
        client.SurName = "Петрова";
        client.FirstName = "Анна";
        m_client = dm.SaveClient(client);
        // Every reading is dealt at noon on the demo deck and "three.vxa"; position 1 is stored
        // with a true third field, so each reading has one card that stats counts as reversed.
        auto add = [&](const char *question, QDate date, int clientId, QList<int> cards) {
            SavedReading r;
            r.Question = QString::fromUtf8(question);
            r.Data = date;
            r.Time = QTime(12, 0);
            r.Deck = "Demo";
            r.Arranging = "three.vxa";
            r.ClientID = clientId;
            return dm.SaveReading(r, [&](int id) {
                for (int pos = 0; pos < cards.size(); ++pos)
                    ReadingsDatabase::InsertCard(dm.Database(), id,
                                                 {cards[pos], pos, pos == 1, -1});
                return true;
            });
        };
        // Card lists are: move 16, 36, 8; work 0, 16, 50; other 1, 2, 3. m_other is saved with
        // client id 0, meaning no client.
        m_move = add("О переезде весной", QDate(2025, 4, 1), m_client, {16, 36, 8});
        m_work = add("Работа", QDate(2025, 5, 2), m_client, {0, 16, 50});
        m_other = add("Отпуск", QDate(2025, 5, 3), 0, {1, 2, 3});
    }

    static std::vector<int> Ids(const QString &json)
    {
        std::vector<int> ids;
        // An output that is not a JSON array yields no ids, which fails the comparison.
        for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array())
            ids.push_back(v.toObject()["id"].toInt());
        return ids;
    }

    QTemporaryDir m_home;
    int m_client = 0;
    int m_move = 0;
    int m_work = 0;
    int m_other = 0;
};

} // namespace

TEST_F(VtxJournal, SearchFindsTextAndFiltersAsTheDialogDoes)
{
    struct Case
    {
        QStringList args;
        std::vector<int> ids;
    };
    // Expected ids are newest first (work on 2 May before move on 1 April). Matching ignores case,
    // "--until 2025-04-01" keeps the reading of that very day, and "--client 0" picks the reading
    // without a client.
    const Case cases[] = {
        {{"ПЕРЕЕЗД"}, {m_move}},
        {{"башня"}, {m_work, m_move}},
        {{"башня", "--since", "2025-05-01"}, {m_work}},
        {{"башня", "--until", "2025-04-01"}, {m_move}},
        {{"", "--client", "петрова"}, {m_work, m_move}},
        {{"", "--client", "0"}, {m_other}},
        {{"", "--card", "Сила"}, {m_move}},
        {{"", "--card", "50"}, {m_work}},
        {{"о", "--client", QString::number(m_client), "--card", "туз кубков"}, {m_move}},
    };
    for (const Case &c : cases) {
        const VtxResult r =
            RunVtx(QStringList{"reading", "search"} + c.args + QStringList{"--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(Ids(r.out), c.ids) << c.args.join(' ').toStdString();
    }
    // Without --json: the columns of vtx reading list.
    const VtxResult plain = RunVtx({"reading", "search", "переезд"});
    // Plain output is tab-separated: id, date as dd.MM.yyyy, time, surname and first name,
    // question, spread and deck.
    EXPECT_EQ(plain.out, QStringLiteral("%1\t01.04.2025\t12:00\tПетрова Анна\tО переезде весной\t"
                                        "three.vxa\tDemo\n")
                             .arg(m_move));

    // A bad date and --png are usage errors (2); an ambiguous card name, a card number outside 0
    // to 77 and an unknown client are refusals (1).
    const struct
    {
        QStringList args;
        int code;
        const char *says;
    } refusals[] = {
        {{"x", "--since", "вчера"}, 2, "YYYY-MM-DD"}, {{"x", "--card", "туз"}, 1, "names 4 cards"},
        {{"x", "--card", "78"}, 1, "0 to 77"},        {{"x", "--client", "Иванов"}, 1, "no client"},
        {{"x", "--png", "a.png"}, 2, "stats"},
    };
    for (const auto &refusal : refusals) {
        const VtxResult r = RunVtx(QStringList{"reading", "search"} + refusal.args);
        EXPECT_EQ(r.exitCode, refusal.code) << refusal.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(refusal.says))) << r.err.toStdString();
    }
}

TEST_F(VtxJournal, NoteIsWrittenShownAndFound)
{
    VtxResult r = RunVtx({"reading", "note", QString::number(m_work), "--note", "Смена отдела",
                          "--outcome", "Перевели в мае"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Giving only --outcome replaces the outcome and keeps the earlier note, as the printed result
    // shows.
    r = RunVtx({"reading", "note", QString::number(m_work), "--outcome", "Перевели в июне"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Смена отдела")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Перевели в июне")) << r.out.toStdString();
    // Search also looks into notes, again ignoring case.
    r = RunVtx({"reading", "search", "ОТДЕЛ", "--json"});
    EXPECT_EQ(Ids(r.out), std::vector<int>{m_work});
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject()["outcome"].toString(),
              "Перевели в июне");

    r = RunVtx({"reading", "note", "999", "--note", "x"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no saved reading 999")) << r.err.toStdString();
    EXPECT_EQ(RunVtx({"reading", "note", "abc"}).exitCode, 2);
}

TEST_F(VtxJournal, StatsCountTheChosenReadingsAndDrawThem)
{
    VtxResult r = RunVtx({"reading", "stats", "--client", "Петрова", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject s = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(s["readings"].toInt(), 2);
    // Two readings of three cards make 6 dealt, and each reading has one reversed card.
    EXPECT_EQ(s["cardsDealt"].toInt(), 6);
    EXPECT_EQ(s["major"].toInt(), 4); // 16, 8, 0, 16
    EXPECT_EQ(s["reversed"].toInt(), 2);
    const QJsonObject top = s["cards"].toArray()[0].toObject();
    EXPECT_EQ(top["card"].toInt(), 16);
    EXPECT_EQ(top["count"].toInt(), 2);
    // Card 16 appears twice; its expected count is cards dealt over 78, so 6/78 ≈ 0.077.
    EXPECT_DOUBLE_EQ(top["expected"].toDouble(), 6.0 / 78);
    EXPECT_EQ(s["months"].toObject(), (QJsonObject{{"2025-04", 1}, {"2025-05", 1}}));

    const QString png = m_home.filePath("stats.png");
    // Without a filter all three readings are counted, and the charts go to a 1400 by 900 PNG.
    r = RunVtx({"reading", "stats", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Раскладов: 3")) << r.out.toStdString();
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1400, 900));
    // The charts drew something besides the white page.
    int coloured = 0;
    // Every fourth pixel each way is sampled, 350 × 225 = 78750 points, and more than 500 of them
    // must be clearly coloured.
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            const QColor c = picture.pixelColor(x, y);
            coloured += c.saturation() > 60;
        }
    EXPECT_GT(coloured, 500);
}
