// vtx: the command-line companion. Inspects, converts and renders decks, spreads and
// readings without a display.
#include "InstallIntent.h"
#include "ReadingsDatabase.h"
#include "VtxCommands.h"
#include "vtxUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <map>

namespace vtxcli {

namespace {

std::map<QString, Command> &Registry()
{
    static std::map<QString, Command> commands;
    return commands;
}

void PrintHelp()
{
    QString text = QStringLiteral("vtx — the command-line companion of Vaticinatorix\n"
                                  "\n"
                                  "Usage: vtx COMMAND [ARGUMENTS]\n"
                                  "\n"
                                  "  vtx --help       this text\n"
                                  "  vtx --version    the version\n");
    for (const auto &[name, command] : Registry())
        text += command.usage;
    text += QStringLiteral("\n"
                           "The data folder is $VATICINATORIX_HOME, otherwise "
                           "~/.local/share/NoxGroup/Vaticinatorix.\n");
    Out(text);
}

} // namespace

bool RegisterCommand(const Command &command)
{
    Registry()[command.name] = command;
    return true;
}

void Out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Err(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

StderrSink::StderrSink(bool withInformation)
    : m_withInformation(withInformation)
{
    vtx::SetMessageSink(this);
}

StderrSink::~StderrSink()
{
    vtx::SetMessageSink(nullptr);
}

void StderrSink::Show(vtx::MessageKind kind, const QString &caption, const QString &text)
{
    if (m_withInformation || kind != vtx::MessageKind::Information)
        Err(QStringLiteral("%1: %2\n").arg(caption, text));
}

int CommandFailed(const char *group, const char *command, const QString &problem)
{
    Err(QStringLiteral("vtx %1 %2: %3\n")
            .arg(QLatin1String(group), QLatin1String(command), problem));
    return 1;
}

int CommandUsage(const char *group, const char *command, const QString &problem,
                 const QString &usage)
{
    Err(QStringLiteral("vtx %1 %2: %3\nusage:\n%4")
            .arg(QLatin1String(group), QLatin1String(command), problem, usage));
    return 2;
}

bool ParseId(const QString &text, int &id)
{
    bool ok = false;
    id = text.toInt(&ok);
    return ok && id > 0;
}

QString OpenReadingsDatabase(ReadingsDatabase &dm, const QString &missing)
{
    // A folder in its place is not missing: the upgrade names it.
    if (!QFileInfo::exists(dm.DatabasePath()))
        return missing;
    try {
        dm.Upgrade();
    } catch (const vtx::VtxError &e) {
        return e.Text();
    }
    return {};
}

namespace {

// Qt's notes and warnings (a missing runtime folder, fonts of the offscreen platform) are no
// business of a vtx user; VTX_QT_MESSAGES=1 shows them for debugging.
void QtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("VTX_QT_MESSAGES"))
        Err(message + QLatin1Char('\n'));
}

} // namespace

} // namespace vtxcli

int main(int argc, char **argv)
{
    using namespace vtxcli;
    qInstallMessageHandler(QtMessages);
    // Pictures, fonts and the table surface need a widget application; "offscreen" keeps vtx
    // free of a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("NoxGroup");
    QCoreApplication::setApplicationName("Vaticinatorix");

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp();
        return args.isEmpty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        Out(QStringLiteral("vtx %1\n").arg(VX_VERSION));
        return 0;
    }
    const QString name = args.takeFirst();
    auto found = Registry().find(name);
    if (found == Registry().end()) {
        Err(QStringLiteral("vtx: unknown command \"%1\"; see vtx --help\n").arg(name));
        return 2;
    }
    // An install or removal that a kill cut off is finished or undone before any command
    // looks at the data folder.
    for (const QString &problem : FinishInterruptedInstalls(vtx::DataFolder()))
        Err(QStringLiteral("vtx: %1\n").arg(problem));
    try {
        return found->second.run(args);
    } catch (const std::exception &e) {
        Err(QStringLiteral("vtx: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
