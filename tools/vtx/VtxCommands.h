#pragma once
// Sub-commands of vtx register themselves here; each lives in a file of its own.

#include "vtxUtils.h"

#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class ReadingsDatabase;

namespace vtxcli {

// args: the words after the sub-command's name. Returns the exit code.
using CommandFunction = std::function<int(const QStringList &args)>;

struct Command
{
    QString name;  // "deck", "spread" ...
    QString usage; // lines for vtx --help
    CommandFunction run;
};

// Called from a static object in each command file.
bool RegisterCommand(const Command &command);

// One word of a command made of sub-commands ("info" of "vtx deck info").
struct Subcommand
{
    QString name;  // "info", "deal" ...
    QString usage; // lines for vtx --help
    CommandFunction run;
};

// Called from a static object in each sub-command's file; registers the group command too.
bool RegisterSubcommand(const QString &group, const Subcommand &subcommand);

// What the programs do at their first start: a data folder without generic card texts gets
// the demo content, and standard error says so. For the commands that open decks. False
// (after the reason on standard error) when it needed the content and could not get it.
bool SeedDataFolderOnFirstUse();

// Writes image as a PNG file through a temporary file renamed over path; false, with the
// reason, when it cannot (an older file of that name then stays as it was).
bool SavePng(const QImage &image, const QString &path, QString *error = nullptr);

// Standard output and error as UTF-8.
void Out(const QString &text);
void Err(const QString &text);

// While it lives the model's messages go to standard error as "caption: text" (information
// too, unless withInformation is false); questions are answered No.
class StderrSink : public vtx::MessageSink
{
public:
    explicit StderrSink(bool withInformation = true);
    ~StderrSink() override;
    StderrSink(const StderrSink &) = delete;
    StderrSink &operator=(const StderrSink &) = delete;
    void Show(vtx::MessageKind kind, const QString &caption, const QString &text) override;
    vtx::Answer Ask(const QString &, const QString &, bool) override { return vtx::Answer::No; }

private:
    bool m_withInformation;
};

// "vtx GROUP COMMAND: problem" on standard error; returns 1.
int CommandFailed(const char *group, const char *command, const QString &problem);
// The same followed by the command's usage; returns 2.
int CommandUsage(const char *group, const char *command, const QString &problem,
                 const QString &usage);
// The ID of a saved reading or a client: a whole number above 0.
bool ParseId(const QString &text, int &id);

// Opens the data folder's readings database through the start-up upgrade, as the program
// does; never creates it. Empty when it is open; otherwise why not: what is wrong with the
// file, or missing when there is no database.
QString OpenReadingsDatabase(ReadingsDatabase &dm, const QString &missing);

} // namespace vtxcli
