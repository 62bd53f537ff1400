/*
 * Writes the demo content below one folder: the generic texts with the table background, then a
 * deck folder of 78 face pictures with its back, box covers, blanks and description file, then the
 * deck file and the spreads. WriteDemoContent chains the writers with &&, so the first failure
 * stops the rest and leaves its reason in error. Encoding failures throw VtxError instead of
 * returning false, so callers must catch it as well as test the result.
 */
#include "DemoContent.h"

#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "vtxUtils.h"

#include <QDir>

namespace vtxcontent {
namespace {

// Creates the parent folders first, then writes atomically; error is set only on failure, with the
// first reason found.
bool WriteFile(const QString &path, const QByteArray &data, QString *error)
{
    QString why;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        why = QStringLiteral("cannot create the folder of %1").arg(path);
    else if (!vtx::WriteFileAtomic(path, data, &why))
        why = QStringLiteral("cannot write %1: %2").arg(path, why);
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

} // namespace

// strengthIsEight true: card 8 shows Strength, as in the generic numbering.
DeckStyle FolderDeckStyle()
{
    return {QStringLiteral("Демонстрационная колода"),
            QColor(139, 30, 45),
            QColor(251, 246, 233),
            true,
            {"Жезлы", "Кубки", "Мечи", "Денарии"}};
}

// strengthIsEight false: card 8 shows Justice and card 11 Strength.
DeckStyle FileDeckStyle()
{
    return {QStringLiteral("Колода в одном файле"),
            QColor(30, 79, 107),
            QColor(244, 241, 232),
            false,
            {"Посохи", "Чаши", "Мечи", "Монеты"}};
}

QByteArray EncodePicture(const QImage &picture)
{
    QByteArray jpeg = vtx::EncodeJpeg(picture, kJpegQuality);
    // An empty result is taken as an encoder failure.
    if (jpeg.isEmpty())
        throw vtx::VtxError(QStringLiteral("JPEG encoding failed"));
    return jpeg;
}

QByteArray FolderDeckInfoDat(const DeckStyle &style)
{
    vtx::DescriptionWriter file;
    file.AddSection("[DeckName]", style.deckName);
    file.AddSection("[POSSIBLE_TURNED]", "TRUE");
    file.AddSection("[COPYRIGHT]", "Vaticinatorix, демонстрационная колода");
    // The deck brings no card texts of its own: all of them come from the generic file.
    for (const char *tag : {"[DeckDescription]", "[DeckTextNormal]", "[DeckTextTurned]",
                            "[DeckSense]", "[DeckAddition]"})
        file.AddSection(tag, "FALSE");
    // suitNames indices 0..3 map to wands, cups, swords and coins.
    file.AddSection("[WANDS]", style.suitNames[0]);
    file.AddSection("[CUPS]", style.suitNames[1]);
    file.AddSection("[SWORDS]", style.suitNames[2]);
    file.AddSection("[COINS]", style.suitNames[3]);
    // The chooser text uses simple HTML tags and CR LF between paragraphs.
    file.AddSection("[Dop0]",
                    "<center><b>" + style.deckName +
                        "</b></center>\r\n"
                        "Полная колода из 78 карт, нарисованная для первого знакомства с "
                        "программой: 22 старших аркана с римскими цифрами и символами и 56 "
                        "младших арканов четырех мастей.\r\n"
                        "<b>Масти.</b> Жезлы — огненно-рыжие, кубки — синие, мечи — "
                        "сиреневые, денарии — золотые.\r\n"
                        "Описания карт и их значения берутся из общих текстов программы.");
    return file.Bytes();
}

bool WriteGenericFiles(const CardTexts &texts, const QString &target, QString *error)
{
    const QDir cards(QDir(target).filePath("Cards"));
    // The texts are written before the background; if they fail, the background is not drawn.
    return WriteFile(cards.filePath("Info.dat"), GenericInfoDat(texts), error) &&
           WriteFile(cards.filePath("BG1.jpg"), EncodePicture(DrawTableBackground()), error);
}

bool WriteFolderDeck(const QString &target, QString *error)
{
    const DeckStyle style = FolderDeckStyle();
    const QDir deck(QDir(target).filePath(QStringLiteral("Cards/") + kFolderDeckName));
    // Faces are named Major00.jpg to Coins14.jpg; a failed write stops the loop and keeps the
    // faces already written.
    for (int card = 0; card < kCardCount; ++card)
        if (!WriteFile(deck.filePath(CardPictureFileName(card)),
                       EncodePicture(DrawCardFace(card, style)), error))
            return false;
    // Info.dat comes last, so a deck folder that holds it has all its pictures.
    return WriteFile(deck.filePath("BackL.jpg"), EncodePicture(DrawCardBack(style)), error) &&
           WriteFile(deck.filePath("ETC1.jpg"), EncodePicture(DrawBoxFront(style)), error) &&
           WriteFile(deck.filePath("ETC2.jpg"), EncodePicture(DrawBoxBack(style)), error) &&
           WriteFile(deck.filePath("Blank2.jpg"), EncodePicture(DrawBlankCard(style, 0)), error) &&
           WriteFile(deck.filePath("Blank3.jpg"), EncodePicture(DrawBlankCard(style, 1)), error) &&
           WriteFile(deck.filePath("Info.dat"), FolderDeckInfoDat(style), error);
}

bool WriteDemoContent(const CardTexts &texts, const QString &target, QString *error)
{
    return WriteGenericFiles(texts, target, error) && WriteFolderDeck(target, error) &&
           WriteFileDeck(texts, target, error) && WriteSpreads(target, error);
}

} // namespace vtxcontent
