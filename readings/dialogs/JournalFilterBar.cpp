/*
 * A two-row bar of filter widgets that all report through the single Changed signal; Filter turns
 * their current state into a vxjournal::Filter. Every combo box keeps an "all" entry at index 0,
 * and index 0 means no filter on that field. Reload refills the client, deck and spread choices
 * from the database with signals blocked, keeping the previous choice where it still exists. The
 * card list is fixed at construction, and the dates count only while the period box is checked.
 */
#include "JournalFilterBar.h"

#include "Deck.h"

#include "ReadingsDatabase.h"
#include "SavedReadings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Item data of the client box: -1 for "Все клиенты", 0 for "Без клиента", and client IDs after
// those.
constexpr int kAnyClient = -1;
constexpr int kNoClient = 0;

QComboBox *NewBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// Puts texts after the first "any" entry, keeping the chosen one when it is still there.
void Refill(QComboBox *box, const QString &any, const QStringList &values)
{
    // Index 0 is the "any" entry, so it counts as nothing chosen.
    const QString chosen = box->currentIndex() > 0 ? box->currentText() : QString();
    // Signals are blocked so that clearing and refilling emit no currentIndexChanged, and
    // therefore no Changed, for the intermediate states.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(any);
    box->addItems(values);
    // Matching is by text. For example, with "B" chosen and values {"A","B"}, indexOf gives 1 and
    // the box selects index 2, the "B" entry after "any". If "B" is gone, indexOf gives -1 and the
    // box falls back to index 0, "any".
    const int at = chosen.isEmpty() ? -1 : int(values.indexOf(chosen));
    box->setCurrentIndex(at + 1);
}

} // namespace

JournalFilterBar::JournalFilterBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("JournalFilters"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    m_search->setPlaceholderText(QStringLiteral("Поиск: вопрос, клиент, заметки, карты…"));
    m_search->setClearButtonEnabled(true);

    m_client = NewBox(this, "ComboClient");
    m_period = new QCheckBox(QStringLiteral("Период с"), this);
    m_period->setObjectName(QStringLiteral("CheckPeriod"));
    auto newDate = [this](const char *name, const QDate &date) {
        auto *edit = new QDateEdit(date, this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
        // Both date edits start disabled; only the period box enables them.
        edit->setEnabled(false);
        return edit;
    };
    const QDate today = QDate::currentDate();
    m_since = newDate("EditSince", today.addYears(-1));
    m_until = newDate("EditUntil", today);
    m_deck = NewBox(this, "ComboDeck");
    m_spread = NewBox(this, "ComboSpread");
    m_card = NewBox(this, "ComboCard");
    m_card->addItem(QStringLiteral("Все карты"));
    // Each card entry carries its card number, 0 to kCardCount-1, as item data. The "Все карты"
    // entry has no data.
    for (int card = 0; card < kCardCount; ++card)
        m_card->addItem(vxjournal::CardName(card), card);
    m_client->addItem(QStringLiteral("Все клиенты"), kAnyClient);
    m_deck->addItem(QStringLiteral("Все колоды"));
    m_spread->addItem(QStringLiteral("Все расклады"));

    auto *first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(m_search, 1);
    first->addWidget(m_client);
    auto *second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(m_period);
    second->addWidget(m_since);
    second->addWidget(new QLabel(QStringLiteral("по"), this));
    second->addWidget(m_until);
    second->addSpacing(8);
    second->addWidget(m_deck, 1);
    second->addWidget(m_spread, 1);
    second->addWidget(m_card, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(first);
    layout->addLayout(second);

    connect(m_search, &QLineEdit::textChanged, this, &JournalFilterBar::Changed);
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_since->setEnabled(on);
        m_until->setEnabled(on);
        emit Changed();
    });
    for (QDateEdit *edit : {m_since, m_until})
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            // With the period box off the dates are not part of the filter, so changing them emits
            // nothing.
            if (m_period->isChecked())
                emit Changed();
        });
    for (QComboBox *box : {m_client, m_deck, m_spread, m_card})
        connect(box, &QComboBox::currentIndexChanged, this, &JournalFilterBar::Changed);
}

void JournalFilterBar::Reload(ReadingsDatabase &dm)
{
    {
        // The chosen client ID is read before the clear. findData restores it afterwards, and if
        // that client is gone, findData's -1 becomes index 0, "Все клиенты".
        const int chosen = m_client->currentData().toInt();
        std::vector<std::pair<QString, int>> clients;
        const QHash<int, Client> all = dm.AllClients();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            clients.emplace_back(ClientDisplayName(*it), it.key());
        // Names are compared locale-aware, so the list sorts in the user's alphabet rather than by
        // code point.
        std::sort(clients.begin(), clients.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        // Everything Reload changes happens with signals blocked, so it never emits Changed, even
        // when a choice falls back to "all". The caller has to query again itself.
        const QSignalBlocker blocker(m_client);
        m_client->clear();
        m_client->addItem(QStringLiteral("Все клиенты"), kAnyClient);
        m_client->addItem(QStringLiteral("Без клиента"), kNoClient);
        for (const auto &[name, id] : clients)
            m_client->addItem(name, id);
        m_client->setCurrentIndex(std::max(0, m_client->findData(chosen)));
    }
    const QSqlDatabase db = dm.Database();
    Refill(m_deck, QStringLiteral("Все колоды"), vxjournal::StoredDecks(db));
    Refill(m_spread, QStringLiteral("Все расклады"), vxjournal::StoredSpreads(db));
}

vxjournal::Filter JournalFilterBar::Filter() const
{
    vxjournal::Filter filter;
    filter.text = m_search->text();
    // An item without data counts as -1, the same as kAnyClient.
    filter.clientId = m_client->currentData().isValid() ? m_client->currentData().toInt() : -1;
    // With the period box off, since and until keep the Filter's default values.
    if (m_period->isChecked()) {
        filter.since = m_since->date();
        filter.until = m_until->date();
    }
    // Deck and spread are filtered by their display text, as filled from the stored values.
    if (m_deck->currentIndex() > 0)
        filter.deck = m_deck->currentText();
    if (m_spread->currentIndex() > 0)
        filter.spread = m_spread->currentText();
    if (m_card->currentIndex() > 0)
        filter.card = m_card->currentData().toInt();
    return filter;
}
