#pragma once
// The demo content written below one folder: the generic card texts "Cards/Info.dat", the
// table background "Cards/BG1.jpg", the deck folder "Cards/Demo", the deck file
// "Cards/DemoFile/DemoFile.vxk" and the spreads in "Arranging".

#include "CardArt.h"
#include "CardTexts.h"

#include <QByteArray>
#include <QString>

namespace vtxcontent {

// Quality of every demo JPEG: good enough to look at, small and fast to write.
inline constexpr int kJpegQuality = 85;

inline const char *const kFolderDeckName = "Demo";
inline const char *const kFileDeckFolder = "DemoFile";
inline const char *const kFileDeckFile = "DemoFile.vxk";

// The folder deck: 8 is Strength. The deck file: 8 is Justice, 11 Strength.
DeckStyle FolderDeckStyle();
DeckStyle FileDeckStyle();

// JPEG bytes of a picture; throws VtxError when the encoder fails.
QByteArray EncodePicture(const QImage &picture);

// The description file of the folder deck: deck name, flags, suit names and its
// description for the deck chooser ([Dop0]); the card texts come from the generic file.
QByteArray FolderDeckInfoDat(const DeckStyle &style);

// Each writer creates the folders it needs; false with the reason on failure.
bool WriteGenericFiles(const CardTexts &texts, const QString &target, QString *error);
bool WriteFolderDeck(const QString &target, QString *error);
bool WriteFileDeck(const CardTexts &texts, const QString &target, QString *error);
bool WriteSpreads(const QString &target, QString *error);

// All of the above.
bool WriteDemoContent(const CardTexts &texts, const QString &target, QString *error);

} // namespace vtxcontent
