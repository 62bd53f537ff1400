#pragma once
// Qt's own texts (file and print dialogs, standard buttons, "already exists" questions) in
// Russian, like the rest of the programs.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vtx {

// Installs qtbase_ru from Qt's translations folder; false when that file is missing (the
// package qt6-translations-l10n), and Qt's texts then stay in English.
inline bool InstallQtTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    translator->setObjectName(QStringLiteral("QtTranslations"));
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace vtx
