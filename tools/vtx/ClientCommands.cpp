// vtx client report | export | erase: one client's readings on paper, their data as JSON,
// and erasing the client with every reading made for them.
#include "VtxCommands.h"

#include "ClientRecords.h"
#include "ClientReport.h"
#include "InterpretationOutput.h"
#include "ReadingsDatabase.h"
#include "vtxUtils.h"

#include <QFileInfo>

namespace vtxcli {
namespace {

const char *const kReportUsage =
    "  vtx client report ID --pdf FILE | --rtf FILE\n"
    "                   every reading of the client with its question, date, cards,\n"
    "                   interpretation, notes and outcome, as the printed report (PDF) or as\n"
    "                   a Word document (RTF); both options may be given\n";
const char *const kExportUsage = "  vtx client export ID FILE.json\n"
                                 "                   the client's data and readings as JSON\n";
const char *const kEraseUsage =
    "  vtx client erase ID --yes\n"
    "                   removes the client and every reading made for them, in one step;\n"
    "                   without --yes only tells what would go\n";

int Fail(const char *command, const QString &problem)
{
    return CommandFailed("client", command, problem);
}

int Usage(const char *command, const char *usage, const QString &problem)
{
    return CommandUsage("client", command, problem, QString::fromUtf8(usage));
}

// The readings database of the data folder; never created here.
bool OpenDatabase(ReadingsDatabase &dm, const char *command, int &code)
{
    // OpenReadingsDatabase gives an empty string on success. Otherwise the problem is turned into
    // the failure exit code through code, and false tells the caller to return that code.
    const QString problem = OpenReadingsDatabase(
        dm, QStringLiteral("no readings database in %1").arg(vtx::DataFolder()));
    if (!problem.isEmpty())
        code = Fail(command, problem);
    return problem.isEmpty();
}

int RunReport(const QStringList &args)
{
    int id = 0;
    QString pdf;
    QString rtf;
    QStringList positional;
    // --pdf and --rtf each take the next argument; if one is given twice, the later value wins.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--pdf") || a == QLatin1String("--rtf")) {
            // An option given as the last argument, with no file name after it, is a usage error.
            if (i + 1 >= args.size())
                return Usage("report", kReportUsage, QStringLiteral("%1 needs a file name").arg(a));
            (a == QLatin1String("--pdf") ? pdf : rtf) = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage("report", kReportUsage, QStringLiteral("unknown option %1").arg(a));
        } else {
            positional << a;
        }
    }
    // Exactly one positional argument is allowed, and ParseId must accept it as the client ID.
    if (positional.size() != 1 || !ParseId(positional[0], id))
        return Usage("report", kReportUsage, QStringLiteral("needs the ID of one client"));
    if (pdf.isEmpty() && rtf.isEmpty())
        return Usage("report", kReportUsage, QStringLiteral("needs --pdf or --rtf"));
    const StderrSink sink;
    ReadingsDatabase dm(vtx::DataFolder());
    int code = 0;
    if (!OpenDatabase(dm, "report", code))
        return code;
    try {
        // The report is built once as RTF text; both the RTF file and the PDF are written from
        // that same text.
        const QString report = ClientReportRtf(dm, id, vtx::DataFolder());
        if (!rtf.isEmpty())
            WriteRtfDocument(rtf, report);
        if (!pdf.isEmpty())
            WriteReportPdf(pdf, report);
    } catch (const vtx::VtxError &e) {
        return Fail("report", e.Text());
    }
    return 0;
}

int RunExport(const QStringList &args)
{
    int id = 0;
    // Export takes exactly two arguments in this order: the client ID, then the JSON file.
    if (args.size() != 2 || !ParseId(args[0], id))
        return Usage("export", kExportUsage, QStringLiteral("needs a client ID and a file"));
    const StderrSink sink;
    ReadingsDatabase dm(vtx::DataFolder());
    int code = 0;
    if (!OpenDatabase(dm, "export", code))
        return code;
    try {
        vxclients::ExportClient(dm, id, args[1]);
    } catch (const vtx::VtxError &e) {
        return Fail("export", e.Text());
    }
    return 0;
}

int RunErase(const QStringList &args)
{
    int id = 0;
    QStringList positional = args;
    // --yes may stand anywhere and may appear more than once.
    const bool confirmed = positional.removeAll(QStringLiteral("--yes")) > 0;
    if (positional.size() != 1 || !ParseId(positional[0], id))
        return Usage("erase", kEraseUsage, QStringLiteral("needs the ID of one client"));
    const StderrSink sink;
    ReadingsDatabase dm(vtx::DataFolder());
    int code = 0;
    if (!OpenDatabase(dm, "erase", code))
        return code;
    try {
        const std::optional<Client> client = dm.FindClient(id);
        // An unknown ID fails before any reading is counted or removed.
        if (!client)
            return Fail("erase", QStringLiteral("no client %1").arg(id));
        // Without --yes, the readings are counted only to fill the question. Nothing is removed
        // and the exit code is 1, so a script cannot mistake this for an erase.
        if (!confirmed) {
            const int count = int(vxclients::ClientReadings(dm, id).size());
            Err(vxclients::EraseQuestion(*client, count) +
                QStringLiteral("\nvtx client erase: nothing removed; repeat with --yes\n"));
            return 1;
        }
        // EraseClient gives the number of readings it removed, which the confirmation line
        // reports.
        const int removed = vxclients::EraseClient(dm, id);
        Out(QStringLiteral("client %1 erased with %2 readings\n").arg(id).arg(removed));
    } catch (const vtx::VtxError &e) {
        return Fail("erase", e.Text());
    }
    return 0;
}

const bool reportRegistered = RegisterSubcommand(
    QStringLiteral("client"), {"report", QString::fromUtf8(kReportUsage), RunReport});
const bool exportRegistered = RegisterSubcommand(
    QStringLiteral("client"), {"export", QString::fromUtf8(kExportUsage), RunExport});
const bool eraseRegistered = RegisterSubcommand(
    QStringLiteral("client"), {"erase", QString::fromUtf8(kEraseUsage), RunErase});

} // namespace
} // namespace vtxcli
