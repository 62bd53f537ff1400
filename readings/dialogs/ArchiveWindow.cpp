/*
 * A modal tool dialog that gathers ZIP archive paths and hands them to ArchiveAttacher, which
 * attaches decks or spreads depending on the mode. AttachArchives calls Prepare to set the mode's
 * texts and empty the lists, centres and runs the dialog, then counts the results marked attached.
 * The attach button runs AttachListedArchives, which wires the replacement question and the
 * unpacking progress into the status bar and the log, then shows a message and closes. The
 * progress callbacks repaint the window while user input waits, so no button can be clicked during
 * an attach.
 */
#include "ArchiveWindow.h"

#include "DeckRegistry.h"
#include "ScreenFit.h"
#include "WindowGuard.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

// A cancelled dialog returns an empty list, which adds nothing to the archive list.
std::function<QStringList(QWidget *)> ArchiveWindow::ChooseArchives = [](QWidget *parent) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Добавить"), QString(),
                                         QStringLiteral("Zip архив (*.zip)"));
};

namespace {

QPushButton *NewButton(const QString &text, const QString &hint, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // With auto-default off, no button becomes the default when it gets focus, so Enter does not
    // press one.
    button->setAutoDefault(false);
    return button;
}

QProgressBar *NewBar(const char *name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    // Bars count percent from 0 to 100, the range of the values ShowFileProgress receives.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setMaximumWidth(160);
    return bar;
}

} // namespace

ArchiveWindow::ArchiveWindow(DeckRegistry &decks, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_decks(decks)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FormZip"));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_label = new QLabel(this);
    m_archives = new QListWidget(this);
    m_archives->setObjectName(QStringLiteral("ListBoxArchives"));
    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("ListBoxLog"));
    m_log->setSelectionMode(QAbstractItemView::NoSelection);

    m_add = NewButton(QStringLiteral("Добавить"), QStringLiteral("Добавить Zip архив к списку"),
                      "ButtonAdd", this);
    m_clear = NewButton(QStringLiteral("Очистить"), QStringLiteral("Очистить список"),
                        "ButtonClear", this);
    m_attach = NewButton(QStringLiteral("Подключить"), QString(), "ButtonAttach", this);
    m_close = NewButton(QStringLiteral("Закрыть"), QString(), "ButtonClose", this);
    connect(m_add, &QPushButton::clicked, this,
            [this] { GuardedCommand([this] { AddExecute(); }); });
    connect(m_clear, &QPushButton::clicked, this,
            [this] { GuardedCommand([this] { ClearExecute(); }); });
    connect(m_attach, &QPushButton::clicked, this,
            [this] { GuardedCommand([this] { AttachExecute(); }); });
    // Closing only rejects; since Prepare emptied m_results, closing before attaching makes
    // AttachArchives return 0.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    m_fileName = new QLabel(status);
    m_fileName->setObjectName(QStringLiteral("PanelFileName"));
    m_fileName->setMinimumWidth(200);
    m_fileBar = NewBar("ProgressFile", status);
    m_archiveBar = NewBar("ProgressArchive", status);
    m_spare = new QLabel(status);
    status->addWidget(m_fileName, 1);
    status->addWidget(m_fileBar);
    status->addWidget(m_archiveBar);
    status->addWidget(m_spare);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_clear);
    buttons->addSpacing(12);
    buttons->addWidget(m_attach);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *top = new QHBoxLayout;
    auto *list = new QVBoxLayout;
    list->addWidget(m_label);
    list->addWidget(m_archives);
    top->addLayout(list, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    // Extra height is shared three to two between the archive part and the log.
    layout->addLayout(top, 3);
    layout->addWidget(m_log, 2);
    layout->addWidget(status);
    resize(620, 420);
    // The fit runs after the size is set, so it works on the 620 by 420 starting size.
    vtx::FitToAvailableScreen(this);
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::Prepare(AttachMode mode)
{
    m_mode = mode;
    // The deck registry is made to exist in either mode before anything is attached.
    m_decks.EnsureDeckRegistry();
    const bool decks = mode == AttachMode::Decks;
    setWindowTitle(decks ? QStringLiteral("Подключение новых колод")
                         : QStringLiteral("Подключение новых раскладов"));
    m_label->setText(decks ? QStringLiteral("Список Zip архивов с подключаемыми колодами")
                           : QStringLiteral("Список Zip архивов с подключаемыми раскладами"));
    m_attach->setToolTip(decks ? QStringLiteral("Подключить выбранные колоды")
                               : QStringLiteral("Подключить выбранные расклады"));
    // List, results, log, file name and both bars are reset, so a second call starts with nothing
    // left from the first.
    m_archives->clear();
    m_results.clear();
    SetLog({QStringLiteral("Нажмите кнопку \"Добавить\" для выбора нужного архива."),
            QStringLiteral("После формирования списка нажмите кнопку \"Подключить\".")});
    m_fileName->clear();
    m_fileBar->setValue(0);
    m_archiveBar->setValue(0);
}

int ArchiveWindow::AttachArchives(AttachMode mode)
{
    Prepare(mode);
    // Centred on the primary screen's available area; without a screen the window keeps its place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The return value of exec is not used; the count comes from m_results, which only the attach
    // fills.
    exec();
    int attached = 0;
    // Only results with attached set count: an archive that failed or was declined adds 0.
    for (const AttachResult &r : m_results)
        attached += r.attached ? 1 : 0;
    return attached;
}

QStringList ArchiveWindow::Archives() const
{
    QStringList paths;
    for (int i = 0; i < m_archives->count(); ++i)
        paths << m_archives->item(i)->text();
    return paths;
}

void ArchiveWindow::AddArchives(const QStringList &paths)
{
    // Paths are appended as given, duplicates included.
    m_archives->addItems(paths);
}

QStringList ArchiveWindow::Log() const
{
    QStringList lines;
    for (int i = 0; i < m_log->count(); ++i)
        lines << m_log->item(i)->text();
    return lines;
}

void ArchiveWindow::SetLog(const QStringList &lines)
{
    m_log->clear();
    m_log->addItems(lines);
    m_log->scrollToBottom();
}

void ArchiveWindow::AddExecute()
{
    AddArchives(ChooseArchives(this));
}

void ArchiveWindow::ClearExecute()
{
    m_archives->clear();
}

void ArchiveWindow::AttachExecute()
{
    AttachListedArchives();
    vtx::ShowInformation(QStringLiteral("Подключение завершено."));
    // The message appears however many archives succeeded; accept then ends the exec in
    // AttachArchives.
    accept();
}

void ArchiveWindow::ShowFileProgress(int filePercent, int archivePercent)
{
    // Unchanged values return early, so repeated callbacks with the same percents process no
    // events.
    if (filePercent == m_fileBar->value() && archivePercent == m_archiveBar->value())
        return;
    m_fileBar->setValue(filePercent);
    m_archiveBar->setValue(archivePercent);
    // Paint now; clicks wait until the archive is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ArchiveWindow::AttachListedArchives()
{
    ArchiveAttacher attacher(m_decks, m_programFolder, m_mode);
    // The attacher receives true only when the answer is Yes.
    attacher.ConfirmReplace = [](const QString &folder) {
        return vtx::AskYesNo(QStringLiteral("Подключение колоды"),
                             QStringLiteral("Колода «%1» уже подключена. Заменить её файлы "
                                            "файлами из архива?")
                                 .arg(folder)) == vtx::Answer::Yes;
    };
    vtx::ZipProgress progress;
    progress.fileStarted = [this](const QString &file) {
        // Only the part after the last '/' is shown: "deck/cards/1.png" shows "1.png"; the file
        // bar starts again at 0 for each file.
        m_fileName->setText(file.section('/', -1));
        m_fileBar->setValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    progress.progressed = [this](int file, int archive) { ShowFileProgress(file, archive); };
    QStringList log;
    // The last callback shows the log collected so far and empties both bars; log is captured by
    // reference, so it sees every line added up to that call.
    m_results = attacher.AttachListedArchives(Archives(), log, progress, [this, &log] {
        SetLog(log);
        m_fileBar->setValue(0);
        m_archiveBar->setValue(0);
    });
    // After the run the file name is cleared and the whole log is shown once more.
    m_fileName->clear();
    SetLog(log);
}
