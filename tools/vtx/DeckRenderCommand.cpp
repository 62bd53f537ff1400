// vtx deck render: the opened deck as a contact sheet, to check a deck at a glance.
#include "DeckCommand.h"

#include "Deck.h"
#include "PictureHelpers.h"
#include "vtxUtils.h"

#include <QFileInfo>
#include <QPainter>

namespace vtxcli {
namespace {

constexpr int kThumbHeight = 120;
constexpr int kMaxThumbAspect = 4;
constexpr int kColumns = 10;
constexpr int kGap = 8;
constexpr int kLabelHeight = 16;
constexpr int kTitleHeight = 28;

// A thumbnail fits a box kThumbHeight high and at most kMaxThumbAspect times as wide, so
// that a card of absurd proportions cannot make a thumbnail (or a sheet) of gigabytes.
QSize ThumbSize(QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSize();
    const qint64 maxWidth = qint64(kThumbHeight) * kMaxThumbAspect;
    const qint64 width = qint64(picture.width()) * kThumbHeight / picture.height();
    if (width <= maxWidth)
        return QSize(int(std::max<qint64>(1, width)), kThumbHeight);
    const qint64 height = qint64(picture.height()) * maxWidth / picture.width();
    return QSize(int(maxWidth), int(std::max<qint64>(1, height)));
}

QImage Thumb(const QImage &picture)
{
    const QSize size = ThumbSize(picture.size());
    if (picture.isNull() || size.isEmpty())
        return QImage();
    QImage thumb(size, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    vtx::ShrinkPicture(picture, thumb);
    return thumb;
}

QImage Thumb(const vtx::CardPicture &picture)
{
    if (picture.isNull())
        return QImage();
    return picture.Shrunk(ThumbSize(picture.size()));
}

struct Tile
{
    QImage picture;
    QString label;
};

QImage ContactSheet(const Deck &deck)
{
    std::vector<Tile> tiles;
    for (int n = 0; n < kCardCount; ++n) {
        const CardDescription &info = deck.Card(n).Info;
        QImage thumb = Thumb(info.Picture);
        QString label = QString::number(n);
        if (!info.Normal) {
            vtx::RotateHalfTurn(thumb);
            label += QStringLiteral(" ↓");
        }
        tiles.push_back({thumb, label});
    }
    tiles.push_back({Thumb(deck.PileBack()), QStringLiteral("рубашка")});
    tiles.push_back({Thumb(deck.BlankCard().Picture), deck.BlankCard().Name});

    int cellWidth = 0;
    for (const Tile &t : tiles)
        cellWidth = std::max(cellWidth, t.picture.width());
    cellWidth = std::max(cellWidth, 60) + kGap;
    const int cellHeight = kThumbHeight + kLabelHeight + kGap;
    const int rows = int(tiles.size() + kColumns - 1) / kColumns;
    QImage sheet(kGap + kColumns * cellWidth, kTitleHeight + kGap + rows * cellHeight,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0, 70, 40));

    QPainter p(&sheet);
    p.setPen(Qt::white);
    static const char *const types[] = {"полная", "младшие арканы", "старшие арканы"};
    const QString title =
        QStringLiteral("%1 — %2, %3 × %4")
            .arg(deck.DeckName().isEmpty() ? QStringLiteral("(без имени)") : deck.DeckName(),
                 QString::fromUtf8(types[deck.Kind()]))
            .arg(deck.CardWidth())
            .arg(deck.CardHeight());
    p.drawText(QRect(kGap, 0, sheet.width() - 2 * kGap, kTitleHeight),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int x = kGap + int(i % kColumns) * cellWidth;
        const int y = kTitleHeight + int(i / kColumns) * cellHeight;
        const Tile &t = tiles[i];
        if (!t.picture.isNull())
            p.drawImage(x + (cellWidth - kGap - t.picture.width()) / 2, y, t.picture);
        p.drawText(QRect(x, y + kThumbHeight, cellWidth - kGap, kLabelHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter, t.label);
    }
    return sheet;
}

int RunDeckRender(const QStringList &args)
{
    if (args.size() != 2) {
        Err(QStringLiteral("usage: vtx deck render FILE-OR-FOLDER OUT.png\n"));
        return 2;
    }
    const QFileInfo input(args[0]);
    // A folder deck opens by its state file; anything else is taken as a deck file.
    const bool isFolder = input.isDir() || input.fileName().compare(QStringLiteral("DeckState.dat"),
                                                                    Qt::CaseInsensitive) == 0;
    const QString path = input.isDir() ? input.absoluteFilePath() + QStringLiteral("/DeckState.dat")
                                       : input.absoluteFilePath();
    if (!input.exists()) {
        Err(QStringLiteral("vtx deck render: %1 does not exist\n").arg(args[0]));
        return 1;
    }
    // Decks open only with the generic card texts of an installation.
    if (!SeedDataFolderOnFirstUse())
        return 1;
    // Errors of the deck only (the new-deck hint is of no use here), also when it throws.
    const StderrSink sink(false);
    Deck deck;
    const bool opened = deck.OpenDeck(path, !isFolder);
    // Rendering only looks: the deck's state file is left as it was.
    deck.SetDeckFileName(QStringLiteral("default.dll"));
    if (!opened)
        return 1;
    const QImage sheet = ContactSheet(deck);
    QString error;
    if (!SavePng(sheet, args[1], &error)) {
        Err(QStringLiteral("vtx deck render: cannot write %1: %2\n").arg(args[1], error));
        return 1;
    }
    Out(QStringLiteral("%1: %2 cards, %3 × %4 pixels\n")
            .arg(args[1])
            .arg(kCardCount)
            .arg(sheet.width())
            .arg(sheet.height()));
    return 0;
}

const bool registered = RegisterDeckSubcommand(
    {"render",
     "  vtx deck render FILE-OR-FOLDER OUT.png\n"
     "                   opens a deck file or deck folder and draws it as a contact sheet:\n"
     "                   every card 120 pixels high (reversed ones turned), the pile back\n"
     "                   and the blank card; the deck's state file is not written\n",
     RunDeckRender});

} // namespace
} // namespace vtxcli
