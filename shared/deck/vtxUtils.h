#pragma once
// Helpers that every part of the three programs uses: the Windows-1251 codec, the data
// folder and its paths, the rounding rules, the message sink, the error type and atomic
// file writing.

#include "VtxRounding.h"

#include <QByteArray>
#include <QString>

#include <QStringList>
#include <functional>

#include <cmath>
#include <deque>
#include <stdexcept>
#include <vector>

namespace vtx {

// ---- Windows-1251 ---------------------------------------------------------------------

// Bytes of a Windows-1251 file or table to text.
QString FromCp1251(const QByteArray &bytes);
// Text to Windows-1251 bytes; a character that 1251 cannot hold becomes "?".
QByteArray ToCp1251(const QString &text);

// Names of decks, spreads and authors are kept to this many characters when read: more than
// any list, title or table column of the programs shows, and a hostile file's megabytes of
// name go no further than its reader.
inline constexpr qsizetype kMaxNameLength = 255;
inline QString CapName(const QString &name)
{
    return name.size() > kMaxNameLength ? name.left(kMaxNameLength) : name;
}

// ---- Data folder and paths --------------------------------------------------------------

// The folder of the installation's data ("program folder"): $VATICINATORIX_HOME when
// set, otherwise the per-user data folder ~/.local/share/NoxGroup/Vaticinatorix.
QString DataFolder();

// A folder-relative path as stored in tables and files ("cards\Decks.db", "SUB\B.VXA")
// to a native path below base. Each component matches an existing entry exactly first,
// then without regard to case; a component that matches nothing is kept as written, and so
// is everything after it.
QString ResolvePath(const QString &base, const QString &relative);

// True when name, read from a table or a file, may be joined to one of the program's
// folders: not empty, not absolute, no drive, no ".." component.
bool IsSafeRelativeName(const QString &name);

// The name of a deck's folder from a deck path (a folder, a deck file or a state file).
QString DeckFolderName(const QString &path);

// One spelling of a path: links resolved when it exists, otherwise absolute and cleaned.
QString CanonicalPath(const QString &path);
// True when path is folder or lies below it (both taken canonically).
bool IsInsideFolder(const QString &path, const QString &folder);

// ---- Rounding ---------------------------------------------------------------------------

// Round, Trunc and Div come from VtxRounding.h (included above) of the lowest layer.

// ---- Errors -----------------------------------------------------------------------------

inline const char *const kIndexOutOfBounds = "Index Out Of Bounds";

// An error that ends the current operation and reaches the program's general error report.
class VtxError : public std::runtime_error
{
public:
    explicit VtxError(const QString &text);
    QString Text() const { return m_text; }

private:
    QString m_text;
};

[[noreturn]] void ThrowIndexOutOfBounds();

// ---- Messages ---------------------------------------------------------------------------

enum class MessageKind { Information, Error, Warning, Question };
enum class Answer { Yes, No, Cancel };

inline const char *const kCaptionError = "Ошибка";
inline const char *const kCaptionInformation = "Информация";
inline const char *const kCaptionWarning = "Предупреждение";

// Where model code sends its message boxes. Programs install one that shows dialogs.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void Show(MessageKind kind, const QString &caption, const QString &text) = 0;
    // withCancel: Yes/No/Cancel instead of Yes/No.
    virtual Answer Ask(const QString &caption, const QString &text, bool withCancel) = 0;
};

// Installs a sink (not owned); nullptr restores the default, which writes to stderr and
// answers every question with No (Cancel when offered).
void SetMessageSink(MessageSink *sink);
MessageSink &Messages();

void ShowInformation(const QString &text, const QString &caption = kCaptionInformation);
void ShowError(const QString &text, const QString &caption = kCaptionError);
// Runs work; an error it throws is shown through the sink instead of leaving the caller, so
// that a window command ends and the program goes on. False when work threw.
bool RunShowingErrors(const std::function<void()> &work);
void ShowWarning(const QString &text, const QString &caption = kCaptionWarning);
Answer AskYesNo(const QString &caption, const QString &text);
Answer AskYesNoCancel(const QString &caption, const QString &text);

// A sink for tests: records what was shown and answers questions from a queue.
class RecordingSink : public MessageSink
{
public:
    struct Entry
    {
        MessageKind kind;
        QString caption;
        QString text;
    };

    RecordingSink();
    ~RecordingSink() override;

    void Show(MessageKind kind, const QString &caption, const QString &text) override;
    Answer Ask(const QString &caption, const QString &text, bool withCancel) override;

    // Answers given to the next questions, in order; after them, defaultAnswer.
    std::deque<Answer> answers;
    Answer defaultAnswer = Answer::No;
    std::vector<Entry> entries;

    QStringList Texts() const;

private:
    MessageSink *m_previous;
};

// ---- Files ------------------------------------------------------------------------------

// Writes data to a temporary file beside path and renames it over path, so that a failure
// leaves the old file as it was. On failure returns false and, when error is given, the
// reason.
bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);
// Why a file operation failed, in Russian, from the system's error number; fallback (the
// library's own text) for numbers without a translation here.
QString SystemErrorText(int code, const QString &fallback);

// The most ReadWholeFile takes unless told otherwise: more than any deck file holds.
inline constexpr qint64 kReadWholeFileLimit = qint64(1) << 30;

// Reads a whole file; false (data empty, the reason in error when given) when it cannot be
// opened or read, or holds more than limit bytes.
bool ReadWholeFile(const QString &path, QByteArray &data, qint64 limit = kReadWholeFileLimit,
                   QString *error = nullptr);

} // namespace vtx
