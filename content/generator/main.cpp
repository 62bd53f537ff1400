// Builds the demo content at build time: vx_content_generator TEXTS_FOLDER OUTPUT_FOLDER.
#include "DemoContent.h"
#include "vtxUtils.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Text on the pictures needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: vx_content_generator TEXTS_FOLDER OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    QString error;
    vtxcontent::CardTexts texts;
    try {
        if (vtxcontent::LoadCardTexts(args[1], texts, &error) &&
            vtxcontent::WriteDemoContent(texts, args[2], &error))
            return 0;
    } catch (const vtx::VtxError &e) {
        error = e.Text();
    }
    std::fprintf(stderr, "vx_content_generator: %s\n", error.toUtf8().constData());
    return 1;
}
