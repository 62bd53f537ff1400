#pragma once
// Builds decks on disk for tests and benchmarks: a data folder with the generic card
// texts, folder decks of JPEG pictures and deck files, all in a temporary folder that is
// the data folder while the maker lives.

#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "vtxUtils.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <bitset>

class DeckMaker
{
public:
    DeckMaker()
        : m_oldHome(qgetenv("VATICINATORIX_HOME"))
    {
        qputenv("VATICINATORIX_HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("Cards"));
        WriteGeneric();
    }
    ~DeckMaker()
    {
        if (m_oldHome.isEmpty())
            qunsetenv("VATICINATORIX_HOME");
        else
            qputenv("VATICINATORIX_HOME", m_oldHome);
    }
    DeckMaker(const DeckMaker &) = delete;
    DeckMaker &operator=(const DeckMaker &) = delete;

    QString Home() const { return m_home.path(); }
    QString Cards() const { return m_home.path() + QStringLiteral("/Cards"); }

    // Size of the card pictures made; detailed: textured like real card art (bigger, slower
    // JPEGs) instead of one flat colour per card.
    QSize cardSize{60, 100};
    bool detailed = false;
    int quality = 85;

    static QString GenericName(int n) { return QStringLiteral("Общая карта %1").arg(n); }
    static QString GenericText(const char *kind, int n)
    {
        return QStringLiteral("%1 общий %2").arg(QString::fromUtf8(kind)).arg(n);
    }
    // The flat colour of card n's picture (also the base colour of a detailed one).
    static QRgb CardColor(int n) { return qRgb(n * 3, 255 - n * 3, (n * 37) % 256); }
    static QRgb BackColor() { return qRgb(20, 40, 160); }

    QImage CardArt(int n) const
    {
        QImage img(cardSize, QImage::Format_RGB32);
        img.fill(CardColor(n));
        if (detailed) {
            QRandomGenerator rng(quint32(n + 1));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < 400; ++i) {
                p.setPen(QPen(QColor::fromRgb(rng.generate() | 0xff000000u), 1 + rng.bounded(6)));
                p.setBrush(QColor::fromRgb(rng.generate() | 0xff000000u));
                const int x = rng.bounded(cardSize.width());
                const int y = rng.bounded(cardSize.height());
                p.drawEllipse(x, y, 10 + rng.bounded(120), 10 + rng.bounded(120));
            }
            QFont font = p.font();
            font.setPixelSize(cardSize.height() / 8);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(img.rect(), Qt::AlignCenter, QString::number(n));
        }
        return img;
    }
    QByteArray CardJpeg(int n) const { return vtx::EncodeJpeg(CardArt(n), quality); }
    QByteArray BackJpeg() const
    {
        QImage img(cardSize, QImage::Format_RGB32);
        img.fill(BackColor());
        return vtx::EncodeJpeg(img, quality);
    }
    static QByteArray FlatJpeg(QSize size, QRgb color)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        return vtx::EncodeJpeg(img, 90);
    }

    // A small real JPEG whose frame header claims width x height, with comment segments of
    // the given total size after its start and bytes of made-up scan data before the real.
    static QByteArray ClaimingJpeg(int width, int height, int commentBytes, int scanBytes)
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(qRgb(90, 120, 150));
        QByteArray jpeg = vtx::EncodeJpeg(picture, 80);
        const auto markerAt = [&jpeg](uchar marker) {
            for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
                if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == marker)
                    return i;
            return qsizetype(-1);
        };
        const qsizetype frame = markerAt(0xC0);
        jpeg[frame + 5] = char(height >> 8);
        jpeg[frame + 6] = char(height);
        jpeg[frame + 7] = char(width >> 8);
        jpeg[frame + 8] = char(width);
        const qsizetype scan = markerAt(0xDA);
        const int scanHeader = (uchar(jpeg[scan + 2]) << 8) | uchar(jpeg[scan + 3]);
        jpeg.insert(scan + 2 + scanHeader, QByteArray(scanBytes, '\x55'));
        QByteArray comments;
        for (int left = commentBytes; left > 0;) {
            const int part = std::min(left, 65533);
            comments += "\xFF\xFE";
            comments += char((part + 2) >> 8);
            comments += char((part + 2) & 0xFF);
            comments += QByteArray(part, 'c');
            left -= part;
        }
        jpeg.insert(2, comments);
        return jpeg;
    }

    // A folder deck with the pictures of the given cards; returns the path by which it
    // is opened (its state file).
    QString MakeFolderDeck(const QString &name, std::bitset<78> cards = std::bitset<78>().set(),
                           bool withBack = true, const QByteArray &blank2 = QByteArray()) const
    {
        const QString folder = Cards() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        for (int n = 0; n < 78; ++n)
            if (cards.test(n))
                WriteFile(folder + QLatin1Char('/') + vtx::DeckContainer::PictureFileName(n + 20),
                          CardJpeg(n));
        if (withBack)
            WriteFile(folder + QStringLiteral("/BackL.jpg"), BackJpeg());
        if (!blank2.isEmpty())
            WriteFile(folder + QStringLiteral("/Blank2.jpg"), blank2);
        return folder + QStringLiteral("/DeckState.dat");
    }

    // A deck file of arcana pictures (cards 0..arcana−1; the 79th gets card 0's picture)
    // and blank cards; no texts of its own.
    QString MakeDeckFile(const QString &name, int arcana = 78, int blanks = 0,
                         const QByteArray &blankJpeg = QByteArray()) const
    {
        const QString folder = Cards() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        vtx::DeckContainer io;
        io.SetFileHeader(vtx::DeckFileHeader::Presets(name, arcana, blanks, true, false));
        io.SetTextHeader(vtx::DeckTextHeader());
        io.WriteText(name, vtx::kBlockDeckName);
        io.WriteGroupNames();
        io.WritePicture(BackJpeg(), vtx::kBlockBack);
        for (int n = 0; n < arcana && n < 79; ++n)
            io.WritePicture(CardJpeg(n < 78 ? n : 0), vtx::kBlockFirstCard + n);
        for (int b = 0; b < blanks && b < 3; ++b)
            io.WritePicture(blankJpeg.isEmpty() ? BackJpeg() : blankJpeg,
                            vtx::kBlockFirstBlank + b);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".vxk");
        io.WriteDeckFile(path);
        return path;
    }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        vtx::WriteFileAtomic(path, bytes);
    }

private:
    void WriteGeneric() const
    {
        vtx::DescriptionWriter w;
        for (int n = 0; n < 78; ++n) {
            const QString num = QString::number(n);
            w.AddSection("[CardName" + num + "]", GenericName(n));
            w.AddSection("[CardDescription" + num + "]", GenericText("Описание", n));
            w.AddSection("[CardTextNormal" + num + "]", GenericText("Прямое", n));
            w.AddSection("[CardTextTurned" + num + "]", GenericText("Перевернутое", n));
            w.AddSection("[CardSense" + num + "]", GenericText("Смысл", n));
            w.AddSection("[CardAddition" + num + "]", GenericText("Дополнение", n));
            w.AddSection("[CardFileName" + num + "]", vtx::DeckContainer::PictureFileName(n + 20));
        }
        WriteFile(Cards() + QStringLiteral("/Info.dat"), w.Bytes());
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};
