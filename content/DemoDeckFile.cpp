// The demo deck file "Cards/DemoFile/DemoFile.vxk": 78 cards, two blanks, its own names,
// picture descriptions and source lines, and card 8 Justice, 11 Strength.
#include "DemoContent.h"

#include "DeckContainer.h"
#include "vtxUtils.h"

#include <QDir>

namespace vtxcontent {

bool WriteFileDeck(const CardTexts &texts, const QString &target, QString *error)
{
    Q_UNUSED(texts); // the generic texts reach this deck when it is opened, not here
    const DeckStyle style = FileDeckStyle();
    constexpr int kBlanks = 2;
    vtx::DeckContainer io;
    io.SetFileHeader(vtx::DeckFileHeader::Presets(kFileDeckFolder, kCardCount, kBlanks,
                                                  style.strengthIsEight, false));
    // The deck brings the descriptions of its own pictures; meanings, sense and additional
    // information come from the generic texts, with 8 and 11 exchanged.
    vtx::DeckTextHeader textHeader;
    textHeader.SetRightsNotice("Vaticinatorix, демонстрационная колода в одном файле");
    textHeader.SetPossibleTurned(true);
    textHeader.SetHasDescription(true);
    io.SetTextHeader(textHeader);

    io.WriteText(style.deckName, vtx::kBlockDeckName);
    io.WriteText("<center><b>" + style.deckName +
                     "</b></center>\r\n"
                     "Та же полная колода из 78 карт, собранная в один файл вместе с "
                     "рубашкой, обложками коробки, фоном стола и двумя пустыми картами.\r\n"
                     "В этой колоде <b>восьмой аркан — Справедливость</b>, а одиннадцатый — "
                     "Сила.",
                 vtx::kBlockDescription);
    io.WriteText("Колоду можно разобрать и собрать заново в программе VXDeckCreator.",
                 vtx::kBlockAdvertisement);
    vtx::DeckPublication publication;
    publication.Set(vtx::DeckPublication::Author, "Vaticinatorix");
    publication.Set(vtx::DeckPublication::Artist, "Vaticinatorix");
    publication.Set(vtx::DeckPublication::Year, "2026");
    io.WritePublication("Колода нарисована программой при сборке.", publication);

    io.WritePicture(EncodePicture(DrawBoxFront(style)), vtx::kBlockCover);
    io.WritePicture(EncodePicture(DrawTableBackground()), vtx::kBlockBackground);
    io.WritePicture(EncodePicture(DrawBoxBack(style)), vtx::kBlockBoxBack);
    io.WritePicture(EncodePicture(DrawCardBack(style)), vtx::kBlockBack);
    for (int card = 0; card < kCardCount; ++card)
        io.WritePicture(EncodePicture(DrawCardFace(card, style)), vtx::kBlockFirstCard + card);
    for (int blank = 0; blank < kBlanks; ++blank)
        io.WritePicture(EncodePicture(DrawBlankCard(style, blank)), vtx::kBlockFirstBlank + blank);

    const int count = io.BlockCount();
    QStringList names, descriptions;
    for (int id = 0; id < count; ++id) {
        const int card = id - vtx::kBlockFirstCard;
        const bool isCard = card >= 0 && card < kCardCount;
        names << (isCard ? CardTitle(card, style.strengthIsEight)
                         : vtx::DeckContainer::CardTitle(id, style.strengthIsEight));
        descriptions << (isCard ? DescribeCardFace(card, style) : QString());
    }
    // The names block is an entry list that the writer stores as it is.
    io.WritePicture(vtx::DeckContainer::WriteTextList(names), vtx::kBlockNames);
    QStringList groups = vtx::DeckContainer::DefaultGroupNames();
    for (int suit = 0; suit < 4; ++suit)
        groups[1 + suit] = style.suitNames[suit]; // the deck's own suit names
    io.WriteRawList(groups, vtx::kBlockGroupNames);
    const QStringList empty;
    io.WriteCardTexts(empty, empty, descriptions, empty, empty);
    io.WriteRawList({"", "", "© Описание рисунков: Vaticinatorix", "", ""}, vtx::kBlockSources);

    const QString path =
        QDir(target).filePath(QStringLiteral("Cards/%1/%2").arg(kFileDeckFolder, kFileDeckFile));
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    return io.WriteDeckFile(path, error);
}

} // namespace vtxcontent
