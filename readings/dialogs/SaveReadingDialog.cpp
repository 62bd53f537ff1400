/*
 * Collects the question, date, time, client, notes and outcome for saving a reading of a given
 * deck and spread. SaveReading calls Prepare, which resets the fields and records the deck folder,
 * spread path and current moment, then runs the dialog modally. On OK, done hands the edited
 * reading to the database together with a callback that saves the cards and the note. SaveReading
 * returns the new reading's ID, or -1 when cancelled. A failed save leaves the dialog open for
 * another try.
 */
#include "SaveReadingDialog.h"

#include "ClientDialogs.h"
#include "DialogUtil.h"
#include "Journal.h"
#include "ReadingsDatabase.h"
#include "ScreenFit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

SaveReadingDialog::SaveReadingDialog(ReadingsDatabase &dm, QWidget *parent,
                                     const QString &programFolder)
    : QDialog(parent)
    , m_dm(dm)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FormSaveRasklad"));
    setWindowTitle(QStringLiteral("Сохранение расклада"));

    m_question = new QLineEdit(this);
    m_question->setObjectName(QStringLiteral("EditQuestion"));
    // Typing is cut off at kQuestionLength characters.
    m_question->setMaxLength(kQuestionLength);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("EditDate"));
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("EditTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    // Any time change after Prepare counts as the user's edit. Prepare blocks this signal while it
    // sets the time itself.
    connect(m_time, &QTimeEdit::timeChanged, this, [this] { m_timeEdited = true; });

    m_client = new QLineEdit(this);
    m_client->setObjectName(QStringLiteral("EditClient"));
    // Filled only by ChooseClient, so the shown name always matches m_reading.ClientID.
    m_client->setReadOnly(true);
    auto *chooseClient = new QToolButton(this);
    chooseClient->setObjectName(QStringLiteral("ButtonClient"));
    chooseClient->setText(QStringLiteral("…"));
    chooseClient->setToolTip(QStringLiteral("Выбрать клиента"));
    connect(chooseClient, &QToolButton::clicked, this,
            [this] { vxdlg::Guarded([this] { ChooseClient(); }); });
    auto *clientRow = new QHBoxLayout;
    clientRow->setSpacing(2);
    clientRow->addWidget(m_client, 1);
    clientRow->addWidget(chooseClient);

    m_spread = new QLineEdit(this);
    m_spread->setObjectName(QStringLiteral("EditSpread"));
    m_spread->setReadOnly(true);
    m_deck = new QLineEdit(this);
    m_deck->setObjectName(QStringLiteral("EditDeck"));
    m_deck->setReadOnly(true);

    auto newText = [this](const char *name) {
        auto *edit = new QPlainTextEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setTabChangesFocus(true);
        // High enough for four lines of text plus 12 pixels for the frame.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
        return edit;
    };
    m_notes = newText("EditNotes");
    m_outcome = newText("EditOutcome");

    auto *whenRow = new QHBoxLayout;
    whenRow->addWidget(m_date);
    whenRow->addSpacing(12);
    auto *timeForm = new QFormLayout;
    timeForm->addRow(QStringLiteral("Время"), m_time);
    whenRow->addLayout(timeForm);
    whenRow->addStretch(1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Вопрос"), m_question);
    form->addRow(QStringLiteral("Дата"), whenRow);
    form->addRow(QStringLiteral("Клиент"), clientRow);
    form->addRow(QStringLiteral("Расклад"), m_spread);
    form->addRow(QStringLiteral("Колода"), m_deck);
    form->addRow(QStringLiteral("Заметки"), m_notes);
    form->addRow(QStringLiteral("Как сбылось"), m_outcome);

    QDialogButtonBox *buttons = vxdlg::NewOkCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());
    vtx::FitToAvailableScreen(this);
}

// The client list is created on first use and reused for later choices. It is parented to this
// dialog.
ClientListDialog *SaveReadingDialog::Clients()
{
    if (!m_clients)
        m_clients = new ClientListDialog(m_dm, this);
    return m_clients;
}

void SaveReadingDialog::Prepare(const QString &deckPath, const QString &spreadPath,
                                const SaveCardsFunction &saveCards)
{
    m_saveCards = saveCards;
    // Stays -1 unless done saves successfully, so a cancelled run returns -1.
    m_savedId = -1;
    const QDateTime now = QDateTime::currentDateTime();
    m_reading = SavedReading{};
    // 0 stands until a client is chosen in ChooseClient.
    m_reading.ClientID = 0;
    m_reading.Deck = vtx::DeckFolderName(deckPath);
    m_reading.Arranging = SpreadRelativePath(m_programFolder, spreadPath);
    m_reading.Data = now.date();
    // Milliseconds are dropped: 14:05:37.412 is stored as 14:05:37.
    m_reading.Time = QTime(now.time().hour(), now.time().minute(), now.time().second());

    m_question->clear();
    m_client->clear();
    m_notes->clear();
    m_outcome->clear();
    m_spread->setText(m_reading.Arranging);
    m_deck->setText(m_reading.Deck);
    m_date->setDate(m_reading.Data);
    {
        const QSignalBlocker blocker(m_time);
        m_time->setTime(m_reading.Time);
    }
    m_timeEdited = false;
    m_question->setFocus();
}

SavedReading SaveReadingDialog::Reading() const
{
    SavedReading reading = m_reading;
    reading.Question = m_question->text();
    reading.Data = m_date->date();
    // The seconds of the moment of saving stay unless the user set the time.
    if (m_timeEdited)
        reading.Time = QTime(m_time->time().hour(), m_time->time().minute());
    return reading;
}

int SaveReadingDialog::SaveReading(const QString &deckPath, const QString &spreadPath,
                                   const SaveCardsFunction &saveCards)
{
    Prepare(deckPath, spreadPath, saveCards);
    return exec() == QDialog::Accepted ? m_savedId : -1;
}

void SaveReadingDialog::ChooseClient()
{
    const std::optional<ClientListDialog::Choice> choice = Clients()->SelectClient();
    // Cancelling the client list keeps the client chosen before.
    if (!choice)
        return;
    m_reading.ClientID = choice->id;
    m_client->setText(choice->text);
}

void SaveReadingDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        int id = -1;
        // A failure keeps the dialog open with the question and everything else as typed.
        const QString notes = m_notes->toPlainText();
        const QString outcome = m_outcome->toPlainText();
        // The note goes into the same transaction as the reading and its cards.
        auto saveAll = [&](int readingId) {
            // m_saveCards may be empty, and then no cards are written. A false from it is returned
            // from saveAll to m_dm.SaveReading.
            if (m_saveCards && !m_saveCards(readingId))
                return false;
            // A note row is written only when the note or the outcome has text.
            if (!notes.isEmpty() || !outcome.isEmpty())
                vxjournal::SaveNote(m_dm.Database(), readingId, notes, outcome);
            return true;
        };
        // Reading() is built here, at OK, so it carries the fields as they are now.
        if (!vxdlg::Guarded([&] { id = m_dm.SaveReading(Reading(), saveAll); }))
            return;
        m_savedId = id;
    }
    // Reached on cancel, or after a successful save has set m_savedId.
    QDialog::done(result);
}
