/*
 * Dialogs for the client table: a list backed by ClientsModel, and a form that edits one client
 * and saves it through ReadingsDatabase. ClientListDialog creates the form once on first use,
 * reopens its model each time it is shown, and after an edit reloads and moves to the saved row by
 * ID. The report, export and erase buttons act on the current row's ID and ask for a file through
 * AskSaveFile. Dates are typed and shown as dd.MM.yyyy, while the model's stored text is read with
 * vxdb::ReadDate.
 */
#include "ClientDialogs.h"

#include "ClientRecords.h"
#include "DialogUtil.h"
#include "InterpretationOutput.h"
#include "ReadingsDatabase.h"
#include "ScreenFit.h"
#include "SqlSupport.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used both for the list's date column and for the form's date field, whose mask below has the
// same shape.
const char *const kDateFormat = "dd.MM.yyyy";
const char *const kTimeFormat = "HH:mm";

struct ClientColumn
{
    const char *caption;
    const char *field;
};
// The list's columns in display order: caption for the header, field for the record column; only
// "Data" is reformatted.
const ClientColumn kClientColumns[] = {{"Фамилия", "SurName"},
                                       {"Имя", "FirstName"},
                                       {"Отчество", "LastName"},
                                       {"Дата рождения", "Data"},
                                       {"Адрес", "Address"}};

QLineEdit *NewField(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// The date as typed; empty when no digit was typed (the field then shows only its mask).
QString EnteredDate(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    // A field showing only its separators holds no digit and counts as empty; once any digit is
    // typed the whole text is kept, half-typed dates included, so done() can refuse them.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }) ? text
                                                                                      : QString();
}

// A date typed digit by digit ("14031985"), the dots filled in by the mask; clearing the
// field leaves no date at all.
class DateField : public QLineEdit
{
public:
    DateField(QWidget *parent, const char *name)
        : QLineEdit(parent)
    {
        setObjectName(QLatin1String(name));
        // Each 9 asks for a digit, the dots are fixed, and '_' fills the places not yet typed.
        setInputMask(QStringLiteral("99.99.9999;_"));
        setClearButtonEnabled(true);
        setToolTip(QStringLiteral("дд.мм.гггг"));
    }

protected:
    // An empty field is typed into from its start, wherever it was clicked.
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // Runs after the base handler, which would otherwise leave the cursor where the click
        // landed.
        ToStartWhenEmpty();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        ToStartWhenEmpty();
    }

private:
    void ToStartWhenEmpty()
    {
        if (EnteredDate(this).isEmpty())
            setCursorPosition(0);
    }
};

} // namespace

// ---- The list's model -------------------------------------------------------------------

int ClientsModel::columnCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children and so no columns.
    return parent.isValid() ? 0 : int(std::size(kClientColumns));
}

QVariant ClientsModel::data(const QModelIndex &index, int role) const
{
    // Only display text is given; a column past the table gives nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount())
        return {};
    const QString field = QLatin1String(kClientColumns[index.column()].field);
    const QString text = FieldText(index.row(), field);
    // Stored "1985-03-14" shows as "14.03.1985"; text that is not a date gives an invalid QDate,
    // whose text is empty.
    if (field == QLatin1String("Data"))
        return vxdb::ReadDate(text).toString(QLatin1String(kDateFormat));
    return text;
}

QVariant ClientsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return QString::fromUtf8(kClientColumns[section].caption);
    return {};
}

// ---- The client form --------------------------------------------------------------------

ClientDialog::ClientDialog(ReadingsDatabase &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("FormClientEdit"));
    auto *grid = new QGridLayout;
    // Each field takes two grid rows with its caption above: logical row 3 fills grid rows 6 and
    // 7. Span 2 covers both columns, span 1 a single half.
    auto addRow = [&](int row, int column, const QString &caption, QLineEdit *edit, int span) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, row * 2, column);
        grid->addWidget(edit, row * 2 + 1, column, 1, span);
    };
    addRow(0, 0, QStringLiteral("Фамилия"), NewField(this, "SurName", kNameLength), 2);
    addRow(1, 0, QStringLiteral("Имя"), NewField(this, "FirstName", kNameLength), 2);
    addRow(2, 0, QStringLiteral("Отчество"), NewField(this, "LastName", kNameLength), 2);
    QLineEdit *date = new DateField(this, "Data");
    // Five characters hold "HH:mm".
    QLineEdit *time = NewField(this, "Time", 5);
    time->setPlaceholderText(QStringLiteral("чч:мм"));
    addRow(3, 0, QStringLiteral("День рождения"), date, 1);
    addRow(3, 1, QStringLiteral("Время рождения"), time, 1);
    addRow(4, 0, QStringLiteral("Место рождения"), NewField(this, "SceneBirth", kSceneBirthLength),
           2);
    addRow(5, 0, QStringLiteral("Адрес"), NewField(this, "Address", kAddressLength), 2);
    addRow(6, 0, QStringLiteral("Телефон домашний"), NewField(this, "Tel", kTelLength), 1);
    addRow(6, 1, QStringLiteral("Телефон мобильный"), NewField(this, "TelMob", kTelLength), 1);
    addRow(7, 0, QStringLiteral("E Мail"), NewField(this, "EMail", kEMailLength), 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    QDialogButtonBox *buttons = vxdlg::NewOkCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // The width is fixed at 460; the height is the one the layout asks for.
    resize(460, sizeHint().height());
    vtx::FitToAvailableScreen(this);
}

QLineEdit *ClientDialog::Field(const char *name) const
{
    // Fields are found by the object names given in the constructor; a name that none has gives
    // null.
    return findChild<QLineEdit *>(QLatin1String(name));
}

bool ClientDialog::Prepare(int id)
{
    // Reset first, so a form cancelled after an earlier save still returns -1.
    m_savedId = -1;
    Client client;
    // A negative id means a new client and fills the form from an empty Client; any other id must
    // be found, or the form is not shown.
    if (id >= 0) {
        const std::optional<Client> found = m_dm.FindClient(id);
        if (!found)
            return false;
        client = *found;
    }
    m_id = id;
    setWindowTitle(id < 0 ? QStringLiteral("Добавить клиента")
                          : QStringLiteral("Редактировать информацию о клиенте"));
    Field("SurName")->setText(client.SurName);
    Field("FirstName")->setText(client.FirstName);
    Field("LastName")->setText(client.LastName);
    // An invalid date gives empty text, leaving the date field showing only its mask.
    Field("Data")->setText(client.Data.toString(QLatin1String(kDateFormat)));
    Field("Time")->setText(client.Time.toString(QLatin1String(kTimeFormat)));
    Field("SceneBirth")->setText(client.SceneBirth);
    Field("Address")->setText(client.Address);
    Field("Tel")->setText(client.Tel);
    Field("TelMob")->setText(client.TelMob);
    Field("EMail")->setText(client.EMail);
    Field("SurName")->setFocus();
    return true;
}

Client ClientDialog::EditedClient() const
{
    Client client;
    client.ID = m_id;
    client.SurName = Field("SurName")->text();
    client.FirstName = Field("FirstName")->text();
    client.LastName = Field("LastName")->text();
    const QString date = EnteredDate(Field("Data"));
    // The strict format is tried first, "d.M.yyyy" second; text from neither stays an invalid
    // date, which done() refuses unless no digit was typed.
    client.Data = QDate::fromString(date, QLatin1String(kDateFormat));
    if (!client.Data.isValid())
        client.Data = QDate::fromString(date, QStringLiteral("d.M.yyyy"));
    // "H:mm" reads "9:05" as well as "09:05"; an empty field gives an invalid time, which done()
    // accepts as no time.
    client.Time = QTime::fromString(Field("Time")->text().trimmed(), QStringLiteral("H:mm"));
    client.SceneBirth = Field("SceneBirth")->text();
    client.Address = Field("Address")->text();
    client.Tel = Field("Tel")->text();
    client.TelMob = Field("TelMob")->text();
    client.EMail = Field("EMail")->text();
    return client;
}

int ClientDialog::EditClient(int id)
{
    if (!Prepare(id))
        return -1;
    // m_savedId is set only by a successful save in done(), so Cancel returns -1.
    return exec() == QDialog::Accepted ? m_savedId : -1;
}

void ClientDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        const Client client = EditedClient();
        // A date or time the form cannot read is refused rather than dropped unseen.
        if (!EnteredDate(Field("Data")).isEmpty() && !client.Data.isValid()) {
            vtx::ShowError(QStringLiteral("День рождения «%1» не является датой "
                                          "(дд.мм.гггг).")
                               .arg(EnteredDate(Field("Data"))));
            Field("Data")->setFocus();
            return;
        }
        if (!Field("Time")->text().trimmed().isEmpty() && !client.Time.isValid()) {
            vtx::ShowError(QStringLiteral("Время рождения «%1» не является временем (чч:мм).")
                               .arg(Field("Time")->text()));
            Field("Time")->setFocus();
            return;
        }
        int id = -1;
        // On a failure the form stays open with everything typed into it.
        if (!vxdlg::Guarded([&] { id = m_dm.SaveClient(client); }))
            return;
        // SaveClient answers with a negative id when the record to update no longer exists; the
        // form then stays open.
        if (id < 0) {
            vtx::ShowError(QStringLiteral("Клиент не найден: его запись была удалена."));
            return;
        }
        m_savedId = id;
    }
    // Cancel, and Accept after a save, both close the form here.
    QDialog::done(result);
}

// ---- The client list --------------------------------------------------------------------

ClientListDialog::ClientListDialog(ReadingsDatabase &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("FormClients"));
    setWindowTitle(QStringLiteral("Список клиентов"));
    m_model = new ClientsModel(this);
    m_grid = vxdlg::NewGrid(this, "GridClients");
    m_grid->setModel(m_model);
    // A double click chooses the row as OK does.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    auto *add = new QPushButton(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("ButtonAdd"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { vxdlg::Guarded([this] { AddClient(); }); });
    auto *change = new QPushButton(QStringLiteral("Изменить"), this);
    change->setObjectName(QStringLiteral("ButtonChange"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this,
            [this] { vxdlg::Guarded([this] { ChangeClient(); }); });
    QDialogButtonBox *buttons = vxdlg::NewOkCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Makes one button that runs the given member function through vxdlg::Guarded.
    auto newButton = [this](const char *name, const QString &text,
                            void (ClientListDialog::*run)()) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, run] { vxdlg::Guarded([this, run] { (this->*run)(); }); });
        return button;
    };
    m_reportButtons = {
        newButton("ButtonReportPdf", QStringLiteral("Отчёт PDF..."), &ClientListDialog::ReportPdf),
        newButton("ButtonReportRtf", QStringLiteral("Отчёт RTF..."), &ClientListDialog::ReportRtf)};
    QPushButton *exportButton = newButton("ButtonExportClient", QStringLiteral("Экспорт данных..."),
                                          &ClientListDialog::ExportClientData);
    QPushButton *erase = newButton("ButtonEraseClient", QStringLiteral("Удалить"),
                                   &ClientListDialog::EraseClientData);
    // The save dialog returns empty when cancelled; setDefaultSuffix appends suffix to a name
    // typed without one.
    AskSaveFile = [](QWidget *parent, const QString &filter, const QString &suffix) {
        QFileDialog dialog(parent, QStringLiteral("Сохранить как"), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

    auto *row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(change);
    row->addStretch(1);
    row->addWidget(buttons);
    auto *clientRow = new QHBoxLayout;
    for (QPushButton *button : m_reportButtons)
        clientRow->addWidget(button);
    clientRow->addWidget(exportButton);
    clientRow->addWidget(erase);
    clientRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(clientRow);
    layout->addLayout(row);
    resize(720, 420);
    vtx::FitToAvailableScreen(this);
}

ClientDialog *ClientListDialog::ClientForm()
{
    // Made once as a child of this dialog and reused for every add and change.
    if (!m_form)
        m_form = new ClientDialog(m_dm, this);
    return m_form;
}

void ClientListDialog::Reopen()
{
    // The statement is set again before each reopen; afterwards the first row becomes current, or
    // no row in an empty list.
    m_model->SetStatement(m_dm.Database(), ReadingsDatabase::SqlClientsBySurname());
    m_model->Reopen();
    MakeCurrent({m_model->rowCount() > 0 ? 0 : -1, 0});
}

int ClientListDialog::CurrentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ClientListDialog::MakeCurrent(const LocatedRow &located)
{
    if (located.row < 0)
        return;
    // A scroll row of -1 leaves the scrolling to setCurrentIndex.
    if (located.scrollRow >= 0)
        m_grid->scrollTo(m_model->index(located.scrollRow, 0));
    m_grid->setCurrentIndex(m_model->index(located.row, 0));
    m_grid->selectRow(located.row);
}

void ClientListDialog::AfterEdit(int id)
{
    // Only a saved client reloads the list; the row is found by comparing the ID column with the
    // id as text, such as "42".
    if (id >= 0)
        MakeCurrent(ReopenAndLocate(*m_model, QStringLiteral("ID"), QString::number(id)));
}

void ClientListDialog::AddClient()
{
    // -1 asks the form for a new client.
    AfterEdit(ClientForm()->EditClient(-1));
}

void ClientListDialog::ChangeClient()
{
    // In an empty list this asks for the client 0, which no row has: nothing happens.
    AfterEdit(
        ClientForm()->EditClient(m_model->FieldText(CurrentRow(), QStringLiteral("ID")).toInt()));
}

ClientListDialog::Choice ClientListDialog::CurrentChoice() const
{
    const int row = CurrentRow();
    Choice choice;
    // With no current row the text is that of an empty Client.
    choice.id = m_model->FieldText(row, QStringLiteral("ID")).toInt();
    if (row >= 0)
        choice.text = ClientChoiceText(ReadingsDatabase::ClientFromRecord(m_model->RowRecord(row)));
    else
        choice.text = ClientChoiceText(Client{});
    return choice;
}

int ClientListDialog::CurrentId() const
{
    const int row = CurrentRow();
    // No row gives 0, which Report, ExportClientData and EraseClientData take as no client.
    return row < 0 ? 0 : m_model->FieldText(row, QStringLiteral("ID")).toInt();
}

void ClientListDialog::Report(const QString &filter, const QString &suffix, bool pdf)
{
    const int id = CurrentId();
    // Nothing happens without a client or without ComposeReport.
    if (id <= 0 || !ComposeReport)
        return;
    const QString path = AskSaveFile(this, filter, suffix);
    if (path.isEmpty())
        return;
    // Composed only after a file was chosen, so cancelling composes nothing; the same RTF text is
    // written either as PDF or as RTF.
    const QString rtf = ComposeReport(id);
    if (pdf)
        WriteReportPdf(path, rtf);
    else
        WriteRtfDocument(path, rtf);
}

void ClientListDialog::ReportPdf()
{
    Report(QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf"), true);
}

void ClientListDialog::ReportRtf()
{
    Report(QString::fromUtf8(kRtfFilter), QString::fromLatin1(kRtfSuffix), false);
}

void ClientListDialog::ExportClientData()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    const QString path =
        AskSaveFile(this, QStringLiteral("Данные JSON (*.json)"), QStringLiteral("json"));
    if (!path.isEmpty())
        vxclients::ExportClient(m_dm, id, path);
}

void ClientListDialog::EraseClientData()
{
    const int id = CurrentId();
    // The record is read again, so a client that no longer exists ends the command before any
    // question.
    const std::optional<Client> client = id > 0 ? m_dm.FindClient(id) : std::nullopt;
    if (!client)
        return;
    // The number of the client's readings goes into the question.
    const int count = int(vxclients::ClientReadings(m_dm, id).size());
    if (vtx::AskYesNo(QString::fromUtf8(vxclients::kEraseCaption),
                      vxclients::EraseQuestion(*client, count)) != vtx::Answer::Yes)
        return;
    // The list lets go of its rows before they are removed.
    const int row = CurrentRow();
    m_model->clear();
    try {
        vxclients::EraseClient(m_dm, id);
    } catch (...) {
        // On failure the list is filled again before the error goes on to Guarded, so it never
        // stays empty.
        Reopen();
        throw;
    }
    Reopen();
    const int rows = m_model->rowCount();
    // The current row keeps its place, or moves up to the new last row: erasing row 4 of 5 rows
    // leaves min(4, 3) = 3.
    if (rows > 0)
        MakeCurrent({std::min(row, rows - 1), -1});
}

std::optional<ClientListDialog::Choice> ClientListDialog::SelectClient()
{
    Reopen();
    // The report buttons work only when ComposeReport is set.
    for (QPushButton *button : m_reportButtons)
        button->setEnabled(bool(ComposeReport));
    const bool chosen = exec() == QDialog::Accepted;
    // The choice is read before the model is cleared, which drops the rows it comes from; on
    // cancel it is read but not returned.
    const Choice choice = CurrentChoice();
    m_model->clear();
    if (!chosen)
        return std::nullopt;
    return choice;
}
