// VXEditor: the spread editor. Opens a ".vxa" or ".vxe" file given on its command line.
// The hidden option --screenshot DIR opens a demo spread, shows the position description
// editor on one of its positions, saves the windows as PNG files into DIR and exits.
#include "ContentSeed.h"
#include "DemoContent.h"
#include "EditorUi.h"
#include "PositionDescriptionDialog.h"
#include "QtTranslations.h"
#include "SpreadEditorWindow.h"
#include "SpreadPropertiesDialog.h"
#include "SpreadSketchView.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

// Extends the icon theme search path with an "icons" folder under each generic data location,
// keeping the existing paths first, then selects the theme by name, so icons installed per user or
// system-wide can be found.
void SetUpIcons()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths.append(QDir(folder).filePath(QStringLiteral("icons")));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}

// Opens a demo spread, then shows and grabs four views in turn: the main window, the position
// editor, the properties form and the sketch preview. Returns 1 if preparation fails and otherwise
// 0 only when all four PNG files were saved. The demo spreads live in a temporary folder that is
// removed when the function returns.
int Screenshots(const QString &target)
{
    QTemporaryDir scratch;
    QString error;
    // The checks short-circuit, so the demo spreads are written only once both the scratch folder
    // and the target folder exist.
    if (!scratch.isValid() || !QDir().mkpath(target) ||
        !vtxcontent::WriteSpreads(scratch.path(), &error)) {
        std::fprintf(stderr, "VXEditor: cannot prepare the screenshots: %s\n", qPrintable(error));
        return 1;
    }
    vxeditor::SpreadEditorWindow window;
    window.resize(1280, 860);
    window.show();
    if (!window.OpenSpread(QDir(scratch.path()).filePath(QStringLiteral("Arranging/way.vxa"))))
        return 1;
    // A reference into the window's own spread, so the hover below acts on the same object the
    // window draws.
    vtx::Spread &spread = window.EditedSpread();
    const vtx::SpreadCell *described = nullptr;
    // The scan never breaks, so if several cells have PIndex 1 the last one found is used. If none
    // has it, described stays null and both the hover and BeginEdit are skipped.
    for (const auto &column : spread.Cells)
        for (const auto &cell : column)
            if (cell->PIndex == 1)
                described = cell.get();
    // Point at a position as the describe tool does.
    window.findChild<QAction *>(QStringLiteral("Action3"))->trigger();
    if (described)
        spread.HoverAt(described->Left + 2, described->Top + 2);
    // Lets pending events, including repaints, run so that grab() captures the hovered state.
    QApplication::processEvents();
    // Each later save is written as "save && saved", with the save first, so every grab still
    // happens after an earlier one has failed.
    bool saved = window.grab().save(QDir(target).filePath(QStringLiteral("vxeditor-main.png")));

    vxeditor::PositionDescriptionDialog *editor = window.DescriptionForm();
    if (described) {
        editor->BeginEdit(described->PIndex, spread.Turned, spread.Major, spread.DeckKind,
                          spread.DescCount, described->Angle, described->PrintGroup, spread.PGCount,
                          described->PosText, described->Descs, spread.Minor);
    }
    editor->show();
    // The first card that already has a meaning in this position.
    int shown = 1;
    for (int node = 0; described && node < vxeditor::PositionDescriptionDialog::NodeCount();
         ++node) {
        // A negative slot means the node has no slot. The upper bound also guards against Descs
        // being shorter than the slot number.
        const int slot = vxeditor::PositionDescriptionDialog::SlotOfNode(node);
        if (slot >= 0 && slot < described->Descs.size() &&
            !described->Descs[slot].Normal.isEmpty()) {
            shown = node;
            break;
        }
    }
    QTreeWidgetItem *card = editor->Node(shown);
    // Expanding every ancestor keeps the selected card visible in the grab.
    for (QTreeWidgetItem *parent = card->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    card->treeWidget()->setCurrentItem(card);
    card->treeWidget()->scrollToItem(card);
    QApplication::processEvents();
    saved = editor->grab().save(QDir(target).filePath(QStringLiteral("vxeditor-position.png"))) &&
            saved;
    editor->hide();

    vxeditor::SpreadProperties info;
    info.Author = spread.Author;
    info.SpreadName = spread.SpreadName;
    info.SpreadDescription = spread.SpreadDescription;
    info.CountX = spread.CountX;
    info.CountY = spread.CountY;
    info.PGCount = spread.PGCount;
    info.Turned = spread.Turned;
    info.Major = spread.Major;
    info.Minor = spread.Minor;
    info.ArrangingCardsOnly = spread.ArrangingCardsOnly;
    vxeditor::SpreadPropertiesDialog *infoForm = window.InfoForm();
    infoForm->SetGridEditable(false);
    infoForm->Fill(info);
    infoForm->show();
    QApplication::processEvents();
    saved =
        infoForm->grab().save(QDir(target).filePath(QStringLiteral("vxeditor-info.png"))) && saved;
    infoForm->hide();

    window.findChild<QAction *>(QStringLiteral("ActionPreview"))->trigger();
    QApplication::processEvents();
    saved = window.PreviewForm()->grab().save(
                QDir(target).filePath(QStringLiteral("vxeditor-sketch.png"))) &&
            saved;
    // The preview is closed after its grab, whereas the other forms are only hidden.
    window.PreviewForm()->close();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    QString screenshots;
    // Screenshot mode needs the option first and a folder after it. Any other command line is
    // handed whole to the window.
    if (arguments.size() >= 2 && arguments.constFirst() == QLatin1String("--screenshot")) {
        screenshots = QDir(arguments[1]).absolutePath();
        // The screenshots never touch the user's settings.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }

    QApplication app(argc, argv);
    vtx::InstallQtTranslations(app);
    QApplication::setOrganizationName(QStringLiteral("NoxGroup"));
    QApplication::setApplicationName(QStringLiteral("Vaticinatorix"));
    // The window titles end with it, so the platform does not add it a second time.
    QApplication::setApplicationDisplayName(QString::fromUtf8(vxeditor::kTitleBase));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    QApplication::setDesktopFileName(QStringLiteral("vxeditor"));
    // The default locale is Russian whatever the system's is.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    SetUpIcons();
    QApplication::setWindowIcon(vxeditor::ProgramIcon());
    // The sink is installed before seeding, so seeding messages already reach it. It is detached
    // before returning because it is a local of main and would otherwise be left dangling.
    vxeditor::EditorMessageSink sink;
    vtx::SetMessageSink(&sink);
    vtxcontent::SeedDataFolder(vtx::DataFolder());

    int result = 0;
    if (!screenshots.isEmpty()) {
        result = Screenshots(screenshots);
    } else {
        vxeditor::SpreadEditorWindow window(arguments);
        window.showMaximized();
        result = app.exec();
    }
    vtx::SetMessageSink(nullptr);
    return result;
}
