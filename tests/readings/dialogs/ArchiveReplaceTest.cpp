// The archive window asks before an archive replaces the files of an installed deck.
#include "ArchiveWindow.h"
#include "DeckRegistry.h"
#include "readings/data/LibraryTestUtil.h"
#include "shared/deck/ZipTestUtil.h"

#include <QPushButton>
#include <QTest>

using namespace storagetest;

// DemoFolder provides a program folder with the installed deck Demo that this test overwrites.
class ArchiveReplace : public DemoFolder
{
};

TEST_F(ArchiveReplace, WindowAsksBeforeReplacingAnInstalledDeck)
{
    DeckRegistry decks(Folder());
    decks.EnsureDeckRegistry();
    QByteArray back;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("Cards/Demo/BackL.jpg"), back));
    const QString zip = Outside("demo.zip");
    // The archive holds Demo's own back image plus a new Note.txt under "Demo/", so attaching it
    // hits the installed deck.
    ASSERT_TRUE(ziptest::MakeZip(zip, {{"Demo/BackL.jpg", back}, {"Demo/Note.txt", "new"}}));

    ArchiveWindow window(decks, Folder());
    // Each run prepares and shows the window again and clears the earlier messages. It queues
    // exactly one answer and presses attach. The first message must then be the replacement
    // question.
    const auto attach = [&](vtx::Answer answer) {
        window.Prepare(AttachMode::Decks);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.AddArchives({zip});
        m_sink.entries.clear();
        m_sink.answers = {answer};
        QTest::mouseClick(window.findChild<QPushButton *>("ButtonAttach"), Qt::LeftButton);
        ASSERT_GE(m_sink.entries.size(), 1u);
        EXPECT_EQ(m_sink.entries[0].kind, vtx::MessageKind::Question);
        EXPECT_EQ(m_sink.entries[0].caption, "Подключение колоды");
        EXPECT_EQ(m_sink.entries[0].text,
                  "Колода «Demo» уже подключена. Заменить её файлы файлами из архива?");
    };

    const auto before = Snapshot(Folder());
    attach(vtx::Answer::No);
    // The snapshot of the whole folder before and after shows that answering No writes nothing.
    EXPECT_EQ(Snapshot(Folder()), before) << "No changes nothing";
    EXPECT_TRUE(window.Log().join('\n').contains("Колода Demo уже подключена и не заменена."))
        << window.Log().join('\n').toStdString();
    window.show();
    SaveShot(window, "archive-replace-refused");
    window.hide();

    attach(vtx::Answer::Yes);
    QByteArray note;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("Cards/Demo/Note.txt"), note));
    // Answering Yes writes the archive's Note.txt, whose content is "new", into the installed
    // folder.
    EXPECT_EQ(note, "new");
    EXPECT_TRUE(window.Log().join('\n').contains("Колода из файла demo.zip подключена успешно."));
}
