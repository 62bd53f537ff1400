#pragma once
// The journal of saved readings: a note and an outcome for each reading, a search over
// everything said about a reading, and counts of the cards that came up. It lives in tables
// of its own beside the designed ones, so that a database without them opens as before and
// an older program still reads a database that has them.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <array>
#include <vector>

namespace vxjournal {

// Creates whatever of the journal is missing (its tables, the search index and the triggers
// that keep the index in step) and rebuilds the index when it is missing, damaged or out of
// step. Runs inside the caller's transaction; throws vtx::VtxError on failure.
void EnsureJournal(const QSqlDatabase &db);
// True when the index answers and covers every reading.
bool SearchIndexSound(const QSqlDatabase &db);

// One row of ReadingNotes; a time is invalid until its text was first written.
struct ReadingNote
{
    int ArrID = -1;
    QString Notes;
    QDateTime NotesChanged;
    QString Outcome;
    QDateTime OutcomeChanged;
};

ReadingNote LoadNote(const QSqlDatabase &db, int readingId);
// Writes both texts; the time of each changes only when its text did. Returns the row as
// stored. now: the moment of writing (local time).
ReadingNote SaveNote(const QSqlDatabase &db, int readingId, const QString &notes,
                     const QString &outcome, const QDateTime &now = QDateTime::currentDateTime());

class ShortWords;

// Which readings to look at. Text is matched as substrings, word by word, regardless of case,
// in the question, client, notes, outcome, deck, spread and the names of the cards dealt.
struct Filter
{
    QString text{};
    int clientId = -1; // −1: any client; 0: readings without one
    QDate since{};     // invalid: no bound
    QDate until{};
    QString deck{}; // as stored in Arranging.Deck; empty: any
    QString spread{};
    int card = -1; // stored card number dealt in the reading (main or extra); −1: any
    // Words shorter than a trigram are matched in these texts when given, else in the
    // database (a scan of every text).
    const ShortWords *shortWords = nullptr;

    bool IsEmpty() const;
};

// The searchable texts of every reading, lower-cased, kept by a window that searches as the
// user types: words of one or two characters match no trigram and are looked up here.
class ShortWords
{
public:
    void Load(const QSqlDatabase &db);
    // Reads one reading's text again (after its note changed), or forgets it.
    void Reload(const QSqlDatabase &db, int readingId);
    // The readings whose text holds every word, regardless of case.
    std::vector<int> Matching(const QStringList &words) const;

private:
    std::vector<std::pair<int, QString>> m_texts;
};

// The statement that lists the readings passing filter, every column of Arranging, newest
// first like the unfiltered list; params receives its parameters.
QString ReadingsListSql(const Filter &filter, QVariantMap &params);
// The IDs of the readings passing filter, newest first.
std::vector<int> FindReadings(const QSqlDatabase &db, const Filter &filter);

// The distinct decks and spreads named by saved readings, sorted, for the filters.
QStringList StoredDecks(const QSqlDatabase &db);
QStringList StoredSpreads(const QSqlDatabase &db);

// The generic name of a card in stored numbering ("VIII Сила", "Туз Кубков").
QString CardName(int card);

struct CardCount
{
    int card = -1;
    int count = 0;
    double expected = 0; // how often it would come up by chance among the cards dealt
};

struct PositionTop
{
    QString spread;
    int position = 0; // CardPos, from 0
    int card = -1;
    int count = 0;    // readings with that card there
    int readings = 0; // readings with any card there
};

struct Statistics
{
    int readings = 0;
    int cardsDealt = 0;           // main and extra cards
    std::vector<CardCount> cards; // most frequent first, then by card number
    int major = 0;
    std::array<int, 4> suits{}; // wands, cups, swords, coins
    int reversed = 0;
    std::vector<PositionTop> positions;          // by spread, then position
    std::vector<std::pair<QString, int>> months; // "yyyy-MM", oldest first
};

Statistics Collect(const QSqlDatabase &db, const Filter &filter);

// One bar or slice of the statistics: the readings behind it are those of the filter that
// also hold a card from cardFrom to cardTo (reversed when asked; at position of spread when
// given) or were made in month.
struct Part
{
    int cardFrom = -1;
    int cardTo = -1;
    bool reversed = false;
    QString spread{};
    int position = -1;
    QString month{}; // "yyyy-MM"
};
Part CardPart(int card);
Part MajorPart();
Part SuitPart(int suit);
Part ReversedPart();
Part MonthPart(const QString &month);
Part PositionPart(const QString &spread, int position, int card);

// Newest first.
std::vector<int> ReadingsBehind(const QSqlDatabase &db, const Filter &filter, const Part &part);

} // namespace vxjournal
