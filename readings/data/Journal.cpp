/*
 * Keeps a journal over the readings database. It holds notes and outcomes per reading, a table of
 * card names, and a trigram full-text index JournalSearch whose rowid is the reading ID. Triggers
 * on Arranging, Cards, Clients and ReadingNotes rebuild a reading's index row whenever any of its
 * sources change. EnsureJournal sets all this up and rebuilds the index with fresh triggers when
 * the index is missing, fails its integrity check, or has a different row count from Arranging.
 * Where turns a Filter into SQL conditions with named parameters, shared by listing, finding,
 * drill-down and statistics. ShortWords holds a lowercase in-memory copy of the index bodies and
 * matches short terms when a filter supplies it.
 */
#include "Journal.h"

#include "Deck.h"
#include "SqlSupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <map>

namespace vxjournal {
namespace {

// One row per reading, keyed by the reading ID. Change times are ISO text, or null when never set.
const char *const kCreateNotes = "CREATE TABLE IF NOT EXISTS ReadingNotes (\n"
                                 "    ArrID INTEGER PRIMARY KEY,\n"
                                 "    Notes TEXT NOT NULL DEFAULT '',\n"
                                 "    NotesChanged TEXT,\n"
                                 "    Outcome TEXT NOT NULL DEFAULT '',\n"
                                 "    OutcomeChanged TEXT)";
// Card names kept in the database so the index statement can put them in a reading's text.
const char *const kCreateCardNames = "CREATE TABLE IF NOT EXISTS JournalCardNames (\n"
                                     "    CardN INTEGER PRIMARY KEY,\n"
                                     "    Name TEXT NOT NULL)";
// Trigrams find any substring of three characters or more, folding case in every alphabet.
const char *const kCreateSearch =
    "CREATE VIRTUAL TABLE JournalSearch USING fts5(Body, tokenize='trigram')";

// A reading's searchable text: one line each for the question, the client, the notes, the
// outcome, the deck, the spread and the names of its cards. rowid is the reading's ID.
QString BodySelect(const QString &clientName, const QString &where)
{
    // Builds one INSERT statement ending in a semicolon, as trigger bodies need. Every part is
    // coalesced to '', so a reading with no client, note or cards still keeps all its line
    // separators. where and clientName are pasted into the SQL as text.
    return QStringLiteral(
               "INSERT INTO JournalSearch(rowid, Body) SELECT a.ID, "
               "coalesce(a.Question,'') || char(10) || "
               "coalesce((SELECT %1 FROM Clients c WHERE c.ID=a.ClientID),'') || char(10) || "
               "coalesce((SELECT n.Notes || char(10) || n.Outcome FROM ReadingNotes n "
               "WHERE n.ArrID=a.ID),'') || char(10) || "
               "coalesce(a.Deck,'') || char(10) || coalesce(a.Arranging,'') || char(10) || "
               "coalesce((SELECT group_concat(k.Name, char(10)) FROM Cards d "
               "JOIN JournalCardNames k ON k.CardN=d.CardN WHERE d.ArrID=a.ID),'') "
               "FROM Arranging a WHERE %2;")
        .arg(clientName, where);
}

// The client's names as the list shows them; only the name columns the table has, as some
// older tables lack some of them.
QString ClientNameSql(const QSqlDatabase &db)
{
    // With SurName and FirstName present, the result is trim(coalesce(c.SurName,'')||'
    // '||coalesce(c.FirstName,'')). With none of the columns, it is the literal ''.
    const QSqlRecord clients = db.record(QStringLiteral("Clients"));
    QStringList parts;
    for (const char *column : {"SurName", "FirstName", "LastName"})
        if (clients.indexOf(QLatin1String(column)) >= 0)
            parts << QStringLiteral("coalesce(c.%1,'')").arg(QLatin1String(column));
    return parts.isEmpty() ? QStringLiteral("''")
                           : QStringLiteral("trim(%1)").arg(parts.join(QStringLiteral("||' '||")));
}

// Replaces one reading's index row. id is an SQL expression, such as NEW.ID inside a trigger.
QString Refresh(const QString &clientName, const QString &id)
{
    return QStringLiteral("DELETE FROM JournalSearch WHERE rowid=%1;").arg(id) +
           BodySelect(clientName, QStringLiteral("a.ID=%1").arg(id));
}

// Replaces the index rows of every reading that belongs to the client.
QString RefreshClient(const QString &clientName, const QString &id)
{
    return QStringLiteral(
               "DELETE FROM JournalSearch WHERE rowid IN (SELECT ID FROM Arranging WHERE "
               "ClientID=%1);")
               .arg(id) +
           BodySelect(clientName, QStringLiteral("a.ClientID=%1").arg(id));
}

// A trigger's name, its timing and table clause, and the statements placed between BEGIN and END.
struct Trigger
{
    const char *name;
    const char *event;
    QString body;
};

// Update triggers refresh both the old and the new key, so a card, note or client moved between
// readings updates both readings.
std::vector<Trigger> Triggers(const QString &name)
{
    return {
        {"JournalArrangingInsert", "AFTER INSERT ON Arranging", Refresh(name, "NEW.ID")},
        {"JournalArrangingUpdate", "AFTER UPDATE ON Arranging",
         QStringLiteral("DELETE FROM JournalSearch WHERE rowid=OLD.ID;") + Refresh(name, "NEW.ID")},
        // A reading's note goes with it.
        {"JournalArrangingDelete", "AFTER DELETE ON Arranging",
         QStringLiteral("DELETE FROM JournalSearch WHERE rowid=OLD.ID;"
                        "DELETE FROM ReadingNotes WHERE ArrID=OLD.ID;")},
        {"JournalCardsInsert", "AFTER INSERT ON Cards", Refresh(name, "NEW.ArrID")},
        {"JournalCardsUpdate", "AFTER UPDATE ON Cards",
         Refresh(name, "OLD.ArrID") + Refresh(name, "NEW.ArrID")},
        {"JournalCardsDelete", "AFTER DELETE ON Cards", Refresh(name, "OLD.ArrID")},
        {"JournalClientsInsert", "AFTER INSERT ON Clients", RefreshClient(name, "NEW.ID")},
        {"JournalClientsUpdate", "AFTER UPDATE ON Clients",
         RefreshClient(name, "OLD.ID") + RefreshClient(name, "NEW.ID")},
        {"JournalClientsDelete", "AFTER DELETE ON Clients", RefreshClient(name, "OLD.ID")},
        {"JournalNotesInsert", "AFTER INSERT ON ReadingNotes", Refresh(name, "NEW.ArrID")},
        {"JournalNotesUpdate", "AFTER UPDATE ON ReadingNotes",
         Refresh(name, "OLD.ArrID") + Refresh(name, "NEW.ArrID")},
        {"JournalNotesDelete", "AFTER DELETE ON ReadingNotes", Refresh(name, "OLD.ArrID")},
    };
}

// Looks up the object's name in sqlite_master, ignoring case.
bool HasObject(const QSqlDatabase &db, const char *type, const QString &name)
{
    return vxdb::Scalar(db,
                        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type=:T AND "
                                       "name=:N COLLATE NOCASE"),
                        {{QStringLiteral("T"), QLatin1String(type)}, {QStringLiteral("N"), name}})
               .toInt() > 0;
}

// Refills the index for every reading, using the condition "1".
void RebuildSearch(const QSqlDatabase &db, const QString &clientName)
{
    vxdb::Exec(db, QStringLiteral("DROP TABLE IF EXISTS JournalSearch"));
    vxdb::Exec(db, QString::fromUtf8(kCreateSearch));
    QString fill = BodySelect(clientName, QStringLiteral("1"));
    // Drops the semicolon that BodySelect adds for trigger bodies.
    fill.chop(1);
    vxdb::Exec(db, fill);
}

// A phrase for MATCH: quotes doubled, the whole term one string.
QString Phrase(const QString &term)
{
    // ab"c becomes "ab""c", which FTS5 reads as one phrase.
    QString quoted = term;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Terms shorter than a trigram cannot use the index: the text is scanned for each way of
// writing the term in small and capital letters (at most four for two letters).
QStringList ShortTermSpellings(const QString &term)
{
    // Starts from one empty string, and each character adds its small and capital forms to every
    // candidate. "ab" gives ab, aB, Ab and AB. A character with one case, such as "1", adds only
    // one form, because duplicates are skipped.
    QStringList spellings = {QString()};
    for (const QChar ch : term) {
        QStringList next;
        for (const QString &start : spellings)
            for (const QString &letter : {QString(ch).toLower(), QString(ch).toUpper()})
                if (!next.contains(start + letter))
                    next << start + letter;
        spellings = next;
    }
    return spellings;
}

// The conditions on Arranging a of filter, joined by AND; "1" when there are none.
QString Where(const Filter &filter, QVariantMap &params)
{
    // Terms are split on whitespace. Terms of three or more characters become phrases in a single
    // MATCH. Shorter terms go to filter.shortWords when it is set. Otherwise they become instr
    // scans over Body, one condition per term, OR-ing its spellings. The counter numbers S0, S1
    // and so on across all terms, so parameter names never collide.
    QStringList where;
    QStringList phrases;
    QStringList shortWords;
    int shortTerms = 0;
    for (const QString &term :
         filter.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (term.size() >= 3) {
            phrases << Phrase(term);
        } else if (filter.shortWords) {
            shortWords << term;
        } else {
            QStringList any;
            for (const QString &spelling : ShortTermSpellings(term)) {
                const QString name = QStringLiteral("S%1").arg(shortTerms++);
                any << QStringLiteral("instr(Body, :%1)>0").arg(name);
                params.insert(name, spelling);
            }
            where << QStringLiteral("a.ID IN (SELECT rowid FROM JournalSearch WHERE %1)")
                         .arg(any.join(QStringLiteral(" OR ")));
        }
    }
    if (!shortWords.isEmpty()) {
        // Numbers only: the list goes into the statement as it is.
        QStringList ids;
        // Short words are matched in memory against the cached bodies, and the matching IDs become
        // a literal list.
        for (int id : filter.shortWords->Matching(shortWords))
            ids << QString::number(id);
        where << QStringLiteral("a.ID IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    if (!phrases.isEmpty()) {
        where << QStringLiteral("a.ID IN (SELECT rowid FROM JournalSearch WHERE JournalSearch "
                                "MATCH :Q)");
        // Phrases joined by AND: a reading must contain every long term.
        params.insert(QStringLiteral("Q"), phrases.join(QStringLiteral(" AND ")));
    }
    // A negative clientId means any client. 0 means readings without a client, where ClientID is
    // null or 0. A positive value means that client.
    if (filter.clientId >= 0) {
        where << (filter.clientId == 0 ? QStringLiteral("coalesce(a.ClientID,0)=0")
                                       : QStringLiteral("a.ClientID=:Client"));
        if (filter.clientId > 0)
            params.insert(QStringLiteral("Client"), filter.clientId);
    }
    if (filter.since.isValid()) {
        where << QStringLiteral("a.Data>=:Since");
        params.insert(QStringLiteral("Since"), vxdb::DateText(filter.since));
    }
    if (filter.until.isValid()) {
        // Stored dates may carry a time after the day.
        where << QStringLiteral("a.Data<:Until");
        // The exclusive bound is the day after until, so readings timed during the last day still
        // count.
        params.insert(QStringLiteral("Until"), vxdb::DateText(filter.until.addDays(1)));
    }
    if (!filter.deck.isEmpty()) {
        where << QStringLiteral("a.Deck=:Deck");
        params.insert(QStringLiteral("Deck"), filter.deck);
    }
    if (!filter.spread.isEmpty()) {
        where << QStringLiteral("a.Arranging=:Spread");
        params.insert(QStringLiteral("Spread"), filter.spread);
    }
    if (filter.card >= 0) {
        where << QStringLiteral("EXISTS (SELECT 1 FROM Cards d WHERE d.ArrID=a.ID AND "
                                "d.CardN=:Card)");
        params.insert(QStringLiteral("Card"), filter.card);
    }
    return where.isEmpty() ? QStringLiteral("1") : where.join(QStringLiteral(" AND "));
}

// The column name goes into the SQL as text. Callers pass only fixed names. Empty and null values
// are left out, and the rest are sorted without regard to case.
QStringList Distinct(const QSqlDatabase &db, const char *column)
{
    QStringList values;
    QSqlQuery query =
        vxdb::Exec(db, QStringLiteral("SELECT DISTINCT %1 FROM Arranging WHERE coalesce(%1,'')<>'' "
                                      "ORDER BY %1 COLLATE NOCASE")
                           .arg(QLatin1String(column)));
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// A null value gives an invalid QDateTime. Text is parsed as ISO.
QDateTime ReadTime(const QVariant &value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromString(value.toString(), Qt::ISODate);
}

} // namespace

// Replaces the whole cache with every index row, lowercased.
void ShortWords::Load(const QSqlDatabase &db)
{
    m_texts.clear();
    QSqlQuery query = vxdb::Exec(db, QStringLiteral("SELECT rowid, Body FROM JournalSearch"));
    while (query.next())
        m_texts.emplace_back(query.value(0).toInt(), query.value(1).toString().toLower());
}

// Drops the reading's cached text and reads it again. When the reading has no index row any more,
// for example after it was deleted, it stays out of the cache.
void ShortWords::Reload(const QSqlDatabase &db, int readingId)
{
    std::erase_if(m_texts, [readingId](const auto &text) { return text.first == readingId; });
    QSqlQuery query =
        vxdb::Exec(db, QStringLiteral("SELECT Body FROM JournalSearch WHERE rowid=:R"),
                   {{QStringLiteral("R"), readingId}});
    if (query.next())
        m_texts.emplace_back(readingId, query.value(0).toString().toLower());
}

// A reading matches when its lowercased text contains every word as a plain substring. Results
// keep the cache order. An empty word list matches every cached reading.
std::vector<int> ShortWords::Matching(const QStringList &words) const
{
    QStringList lower;
    for (const QString &word : words)
        lower << word.toLower();
    std::vector<int> ids;
    for (const auto &[id, text] : m_texts)
        if (std::all_of(lower.cbegin(), lower.cend(),
                        [&text](const QString &word) { return text.contains(word); }))
            ids.push_back(id);
    return ids;
}

// Whitespace-only text counts as no text. shortWords plays no part.
bool Filter::IsEmpty() const
{
    return text.trimmed().isEmpty() && clientId < 0 && !since.isValid() && !until.isValid() &&
           deck.isEmpty() && spread.isEmpty() && card < 0;
}

QString CardName(int card)
{
    return CardTitle(card, true);
}

// True only when the index exists, passes the FTS5 integrity check, and has one row per reading.
bool SearchIndexSound(const QSqlDatabase &db)
{
    if (!HasObject(db, "table", QStringLiteral("JournalSearch")))
        return false;
    QString error;
    // A database the program may only read cannot be repaired: it is taken as it is.
    if (!vxdb::TryExec(db,
                       QStringLiteral("INSERT INTO JournalSearch(JournalSearch) "
                                      "VALUES('integrity-check')"),
                       &error) &&
        !error.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
        return false;
    // Rows written while the triggers were gone leave the index short of readings.
    return vxdb::Scalar(db, QStringLiteral("SELECT count(*) FROM JournalSearch")).toInt() ==
           vxdb::Scalar(db, QStringLiteral("SELECT count(*) FROM Arranging")).toInt();
}

// Everything runs in one transaction. The card names are refilled whenever their count differs
// from kCardCount. The client-name expression is built from the Clients columns present now and
// written into the trigger bodies. A sound index keeps the triggers it already has.
void EnsureJournal(const QSqlDatabase &db)
{
    vxdb::Transaction transaction(db);
    vxdb::Exec(db, QString::fromUtf8(kCreateNotes));
    vxdb::Exec(db, QString::fromUtf8(kCreateCardNames));
    const int named =
        vxdb::Scalar(db, QStringLiteral("SELECT count(*) FROM JournalCardNames")).toInt();
    if (named != kCardCount) {
        vxdb::Exec(db, QStringLiteral("DELETE FROM JournalCardNames"));
        for (int card = 0; card < kCardCount; ++card)
            vxdb::Exec(db,
                       QStringLiteral("INSERT INTO JournalCardNames (CardN, Name) VALUES "
                                      "(:N, :Name)"),
                       {{QStringLiteral("N"), card}, {QStringLiteral("Name"), CardName(card)}});
    }
    const QString clientName = ClientNameSql(db);
    const bool rebuild = !SearchIndexSound(db);
    if (rebuild)
        RebuildSearch(db, clientName);
    for (const Trigger &trigger : Triggers(clientName)) {
        const QString name = QString::fromUtf8(trigger.name);
        // A rebuilt index gets its triggers anew too, in case they were what was wrong.
        if (rebuild)
            vxdb::Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
        else if (HasObject(db, "trigger", name))
            continue;
        vxdb::Exec(db, QStringLiteral("CREATE TRIGGER %1 %2 BEGIN %3 END")
                           .arg(name, QLatin1String(trigger.event), trigger.body));
    }
    transaction.Commit();
}

// A reading without a note row gives empty texts and invalid times, with ArrID still set.
ReadingNote LoadNote(const QSqlDatabase &db, int readingId)
{
    ReadingNote note;
    note.ArrID = readingId;
    QSqlQuery query = vxdb::Exec(db,
                                 QStringLiteral("SELECT Notes, NotesChanged, Outcome, "
                                                "OutcomeChanged FROM ReadingNotes WHERE ArrID=:A"),
                                 {{QStringLiteral("A"), readingId}});
    if (query.next()) {
        note.Notes = query.value(0).toString();
        note.NotesChanged = ReadTime(query.value(1));
        note.Outcome = query.value(2).toString();
        note.OutcomeChanged = ReadTime(query.value(3));
    }
    return note;
}

// The stored note is loaded inside the transaction, and a field's change time is set to now only
// when that field's text differs. Saving the same texts again keeps the earlier times. The upsert
// writes both fields either way.
ReadingNote SaveNote(const QSqlDatabase &db, int readingId, const QString &notes,
                     const QString &outcome, const QDateTime &now)
{
    vxdb::Transaction transaction(db);
    ReadingNote note = LoadNote(db, readingId);
    const QDateTime stamp = now.toLocalTime();
    if (note.Notes != notes) {
        note.Notes = notes;
        note.NotesChanged = stamp;
    }
    if (note.Outcome != outcome) {
        note.Outcome = outcome;
        note.OutcomeChanged = stamp;
    }
    auto timeText = [](const QDateTime &time) {
        return time.isValid() ? QVariant(time.toString(Qt::ISODate)) : QVariant();
    };
    vxdb::Exec(
        db,
        QStringLiteral("INSERT INTO ReadingNotes (ArrID, Notes, NotesChanged, Outcome, "
                       "OutcomeChanged) VALUES (:A, coalesce(:N,''), :NC, coalesce(:O,''), :OC) "
                       "ON CONFLICT(ArrID) DO UPDATE SET Notes=excluded.Notes, "
                       "NotesChanged=excluded.NotesChanged, Outcome=excluded.Outcome, "
                       "OutcomeChanged=excluded.OutcomeChanged"),
        {{QStringLiteral("A"), readingId},
         {QStringLiteral("N"), note.Notes},
         {QStringLiteral("NC"), timeText(note.NotesChanged)},
         {QStringLiteral("O"), note.Outcome},
         {QStringLiteral("OC"), timeText(note.OutcomeChanged)}});
    transaction.Commit();
    // What was stored, read back at the precision it keeps.
    note.NotesChanged = ReadTime(timeText(note.NotesChanged));
    note.OutcomeChanged = ReadTime(timeText(note.OutcomeChanged));
    return note;
}

// The caller must bind params, which Where has filled. Newest readings come first.
QString ReadingsListSql(const Filter &filter, QVariantMap &params)
{
    return QStringLiteral("Select a.* from Arranging a\nWhere %1\nOrder By a.Data desc")
        .arg(Where(filter, params));
}

// The same selection as ReadingsListSql, returning only IDs, newest first.
std::vector<int> FindReadings(const QSqlDatabase &db, const Filter &filter)
{
    QVariantMap params;
    const QString sql = QStringLiteral("Select a.ID from Arranging a\nWhere %1\nOrder By "
                                       "a.Data desc")
                            .arg(Where(filter, params));
    std::vector<int> ids;
    QSqlQuery query = vxdb::Exec(db, sql, params);
    while (query.next())
        ids.push_back(query.value(0).toInt());
    return ids;
}

// A range of one card.
Part CardPart(int card)
{
    return {.cardFrom = card, .cardTo = card};
}

Part MajorPart()
{
    return {.cardFrom = 0, .cardTo = kMajorCount - 1};
}

// From the suit's first rank to its last rank.
Part SuitPart(int suit)
{
    return {.cardFrom = MinorCardNumber(suit, 0),
            .cardTo = MinorCardNumber(suit, kRanksPerSuit - 1)};
}

Part ReversedPart()
{
    return {.reversed = true};
}

Part MonthPart(const QString &month)
{
    return {.month = month};
}

// One card at one position of one spread.
Part PositionPart(const QString &spread, int position, int card)
{
    return {.cardFrom = card, .cardTo = card, .spread = spread, .position = position};
}

// Lists the readings behind a figure from Collect: the filter's conditions plus the part's. Card
// conditions share one EXISTS, so they must hold on the same card row. A position counts only
// cards whose DopCardPos is negative, and a month compares the first seven characters of Data.
// Both match how Collect counts.
std::vector<int> ReadingsBehind(const QSqlDatabase &db, const Filter &filter, const Part &part)
{
    QVariantMap params;
    QString where = Where(filter, params);
    QStringList cardTerms;
    if (part.cardFrom >= 0) {
        cardTerms << QStringLiteral("d.CardN BETWEEN :CardFrom AND :CardTo");
        params.insert(QStringLiteral("CardFrom"), part.cardFrom);
        params.insert(QStringLiteral("CardTo"), part.cardTo);
    }
    if (part.reversed)
        cardTerms << QStringLiteral("coalesce(d.Dop,0)<>0");
    if (part.position >= 0) {
        cardTerms << QStringLiteral("d.CardPos=:Position AND coalesce(d.DopCardPos,-1)<0");
        params.insert(QStringLiteral("Position"), part.position);
    }
    if (!cardTerms.isEmpty())
        where += QStringLiteral(" AND EXISTS (SELECT 1 FROM Cards d WHERE d.ArrID=a.ID AND %1)")
                     .arg(cardTerms.join(QStringLiteral(" AND ")));
    if (!part.spread.isEmpty()) {
        where += QStringLiteral(" AND a.Arranging=:PartSpread");
        params.insert(QStringLiteral("PartSpread"), part.spread);
    }
    if (!part.month.isEmpty()) {
        where += QStringLiteral(" AND substr(a.Data,1,7)=:Month");
        params.insert(QStringLiteral("Month"), part.month);
    }
    std::vector<int> ids;
    QSqlQuery query = vxdb::Exec(
        db,
        QStringLiteral("Select a.ID from Arranging a\nWhere %1\nOrder By a.Data desc").arg(where),
        params);
    while (query.next())
        ids.push_back(query.value(0).toInt());
    return ids;
}

QStringList StoredDecks(const QSqlDatabase &db)
{
    return Distinct(db, "Deck");
}

QStringList StoredSpreads(const QSqlDatabase &db)
{
    return Distinct(db, "Arranging");
}

// Makes two passes with the same conditions and parameters: one over the readings and one over
// their cards.
Statistics Collect(const QSqlDatabase &db, const Filter &filter)
{
    Statistics stats;
    QVariantMap params;
    const QString where = Where(filter, params);

    // One pass over the chosen readings and one over their cards, counted here: grouping in
    // the statement would sort every card three times.
    QHash<int, int> spreadOf; // reading ID → index into spreads
    QStringList spreads;
    QHash<QString, int> spreadIndex;
    std::map<QString, int> months;
    QSqlQuery readings =
        vxdb::Exec(db,
                   QStringLiteral("SELECT a.ID, coalesce(a.Arranging,''), substr(a.Data,1,7) FROM "
                                  "Arranging a WHERE %1")
                       .arg(where),
                   params);
    while (readings.next()) {
        ++stats.readings;
        const QString spread = readings.value(1).toString();
        // Each spread name gets an index in the order it is first seen. spreadOf maps every
        // reading to that index.
        auto known = spreadIndex.constFind(spread);
        if (known == spreadIndex.constEnd()) {
            known = spreadIndex.insert(spread, int(spreads.size()));
            spreads << spread;
        }
        spreadOf.insert(readings.value(0).toInt(), *known);
        if (!readings.isNull(2))
            ++months[readings.value(2).toString()];
    }
    for (const auto &[month, count] : months)
        stats.months.emplace_back(month, count);

    std::array<int, kCardCount> counts{};
    // Per spread and position, how often each card lay there.
    std::map<std::pair<int, int>, std::array<int, kCardCount>> atPosition;
    std::map<std::pair<int, int>, int> positionReadings;
    QSqlQuery cards = vxdb::Exec(
        db,
        QStringLiteral("SELECT d.ArrID, d.CardN, d.CardPos, coalesce(d.Dop,0), "
                       "coalesce(d.DopCardPos,-1) FROM Cards d JOIN Arranging a ON a.ID=d.ArrID "
                       "WHERE %1")
            .arg(where),
        params);
    while (cards.next()) {
        const int card = cards.value(1).toInt();
        // The total and the reversed count include card rows whose number is out of range. The
        // per-card counts leave those rows out.
        ++stats.cardsDealt;
        if (cards.value(3).toInt() != 0)
            ++stats.reversed;
        if (card < 0 || card >= kCardCount)
            continue;
        ++counts[size_t(card)];
        // Only cards with a negative DopCardPos count toward spread positions.
        if (cards.value(4).toInt() < 0) {
            const auto key =
                std::make_pair(spreadOf.value(cards.value(0).toInt()), cards.value(2).toInt());
            ++atPosition[key][size_t(card)];
            ++positionReadings[key];
        }
    }
    for (int card = 0; card < kCardCount; ++card) {
        const int count = counts[size_t(card)];
        if (count == 0)
            continue;
        // The third value is cardsDealt divided by kCardCount: each card's share if all cards came
        // up equally often.
        stats.cards.push_back({card, count, double(stats.cardsDealt) / kCardCount});
        if (IsMajorCard(card))
            stats.major += count;
        else
            stats.suits[size_t(CardSuit(card))] += count;
    }
    // A stable sort keeps card order among equal counts.
    std::stable_sort(stats.cards.begin(), stats.cards.end(),
                     [](const CardCount &a, const CardCount &b) { return a.count > b.count; });

    for (const auto &[key, byCard] : atPosition) {
        PositionTop top;
        top.spread = spreads.value(key.first);
        top.position = key.second;
        // The number of counted card rows at that spread and position.
        top.readings = positionReadings[key];
        // The strict comparison gives ties to the lower card number.
        for (int card = 0; card < kCardCount; ++card)
            if (byCard[size_t(card)] > top.count) {
                top.card = card;
                top.count = byCard[size_t(card)];
            }
        stats.positions.push_back(top);
    }
    // By spread name, then position.
    std::sort(stats.positions.begin(), stats.positions.end(),
              [](const PositionTop &a, const PositionTop &b) {
                  return a.spread != b.spread ? a.spread < b.spread : a.position < b.position;
              });
    return stats;
}

} // namespace vxjournal
