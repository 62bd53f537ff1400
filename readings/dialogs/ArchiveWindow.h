#pragma once
// The window that attaches new decks or spreads from ZIP archives: the archive list, the
// log, and a status bar with the file being unpacked and the progress of that file and of
// the whole archive.

#include "ArchiveAttach.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class DeckRegistry;

class ArchiveWindow : public QDialog
{
    Q_OBJECT

public:
    ArchiveWindow(DeckRegistry &decks, const QString &programFolder, QWidget *parent = nullptr);
    ~ArchiveWindow() override;

    // The file dialog of "Добавить": the chosen archives, none when cancelled. Tests replace it.
    static std::function<QStringList(QWidget *parent)> ChooseArchives;

    // "Подключить колоду" / "Подключить расклад": sets the mode's texts, empties the lists and
    // shows the window modally. Returns how many archives were attached.
    int AttachArchives(AttachMode mode);
    // The same without showing: what AttachArchives does before the window opens.
    void Prepare(AttachMode mode);

    // Runs the listed archives (the "Подключить" button without its message and close).
    void AttachListedArchives();

    AttachMode Mode() const { return m_mode; }
    QStringList Archives() const;
    void AddArchives(const QStringList &paths);
    QStringList Log() const;
    const std::vector<AttachResult> &Results() const { return m_results; }

private:
    void AddExecute();
    void ClearExecute();
    void AttachExecute();
    void SetLog(const QStringList &lines);
    void ShowFileProgress(int filePercent, int archivePercent);

    DeckRegistry &m_decks;
    QString m_programFolder;
    AttachMode m_mode = AttachMode::Decks;
    std::vector<AttachResult> m_results;

    QLabel *m_label = nullptr;
    QListWidget *m_archives = nullptr;
    QListWidget *m_log = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_attach = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_fileName = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QProgressBar *m_archiveBar = nullptr;
    QLabel *m_spare = nullptr;
};
