#pragma once
// A temporary program folder seeded with the demo content, settings kept in it too, and an
// older-format deck folder (the demo deck's pictures and an "Info.dat" with card texts).

#include "ContentSeed.h"
#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <array>

namespace creatortest {

// The card texts written into the older-format "Info.dat", by card number.
struct OldCardTexts
{
    QString name, description, normal, turned, sense, addition;
};

inline QByteArray ReadBytes(const QString &path)
{
    QByteArray data;
    vtx::ReadWholeFile(path, data);
    return data;
}

// A JPEG of the given size, for pictures a test chooses one by one.
inline QByteArray TestJpeg(int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter p(&picture);
    p.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
    p.end();
    return vtx::EncodeJpeg(picture, 90);
}

class CreatorFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousHome = qgetenv("VATICINATORIX_HOME");
        qputenv("VATICINATORIX_HOME", Folder().toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, PathOf("config"));
        QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix")).clear();
        const QString content =
            vtxcontent::FindContentFolder(QCoreApplication::applicationDirPath());
        ASSERT_FALSE(content.isEmpty()) << "the demo content is built with the programs";
        QString error;
        ASSERT_TRUE(vtxcontent::CopyContent(content, Folder(), nullptr, &error))
            << error.toStdString();
    }
    void TearDown() override { qputenv("VATICINATORIX_HOME", m_previousHome); }

    QString Folder() const { return m_dir.path(); }
    QString PathOf(const QString &relative) const { return m_dir.path() + '/' + relative; }
    QString DemoDeckFolder() const { return PathOf("Cards/Demo"); }

    // The demo deck's pictures in a folder of their own with an "Info.dat" that brings
    // every text kind; the texts are the generic ones, the upright meaning of card 5 with a
    // source after "©" that the import must cut off.
    QString MakeOldFormatFolder()
    {
        const QString folder = PathOf("old");
        QDir().mkpath(folder);
        for (const QFileInfo &file : QDir(DemoDeckFolder()).entryInfoList({"*.jpg"}, QDir::Files))
            QFile::copy(file.filePath(), folder + '/' + file.fileName());
        vtx::DescriptionFile generic;
        EXPECT_TRUE(generic.Open(PathOf("Cards/Info.dat")));
        vtx::DescriptionWriter info;
        info.AddSection("[DeckName]", "Демонстрационная колода");
        info.AddFlag("[POSSIBLE_TURNED]", true);
        info.AddSection("[COPYRIGHT]", "© Vaticinatorix");
        for (const char *flag : {"[DeckDescription]", "[DeckTextNormal]", "[DeckTextTurned]",
                                 "[DeckSense]", "[DeckAddition]"})
            info.AddFlag(flag, true);
        info.AddSection("[WANDS]", "Жезлы");
        info.AddSection("[CUPS]", "Кубки");
        info.AddSection("[SWORDS]", "Мечи");
        info.AddSection("[COINS]", "Пентакли");
        for (int n = 0; n < 78; ++n) {
            const QString num = QString::number(n);
            OldCardTexts &t = m_old[n];
            t.name = generic.ReadSection("[CardName" + num + "]");
            t.description = generic.ReadSection("[CardDescription" + num + "]");
            t.normal = generic.ReadSection("[CardTextNormal" + num + "]");
            t.turned = generic.ReadSection("[CardTextTurned" + num + "]");
            t.sense = generic.ReadSection("[CardSense" + num + "]");
            t.addition = generic.ReadSection("[CardAddition" + num + "]");
            generic.ReadSection("[CardFileName" + num + "]");
            QString normal = t.normal;
            if (n == 5)
                normal += "   © Из старой книги";
            info.AddSection("[CardName" + num + "]", t.name);
            info.AddSection("[CardDescription" + num + "]", t.description);
            info.AddSection("[CardTextNormal" + num + "]", normal);
            info.AddSection("[CardTextTurned" + num + "]", t.turned);
            info.AddSection("[CardSense" + num + "]", t.sense);
            info.AddSection("[CardAddition" + num + "]", t.addition);
        }
        EXPECT_TRUE(vtx::WriteFileAtomic(folder + "/Info.dat", info.Bytes()));
        return folder;
    }
    const OldCardTexts &Old(int card) const { return m_old[card]; }

    QTemporaryDir m_dir;
    vtx::RecordingSink m_sink;

private:
    QByteArray m_previousHome;
    std::array<OldCardTexts, 78> m_old;
};

} // namespace creatortest
