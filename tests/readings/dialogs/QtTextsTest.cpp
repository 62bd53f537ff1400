// Qt's own texts (standard buttons, file dialogs) in Russian, and a failed save that says in
// Russian which file it could not write.
#include "InterpretationOutput.h"
#include "QtTranslations.h"
#include "readings/data/StorageTestUtil.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

using namespace storagetest;

class QtTexts : public ProgramFolder
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vtx::InstallQtTranslations(*QCoreApplication::instance()));
    }
    void TearDown() override
    {
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>(
                 "QtTranslations", Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST_F(QtTexts, StandardButtonsAndFileDialogsSpeakRussian)
{
    QDialogButtonBox buttons(QDialogButtonBox::Close | QDialogButtonBox::Save |
                             QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), "Закрыть");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), "Сохранить");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Отмена");

    QFileDialog files(nullptr, QString(), Folder());
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = files.findChild<QLabel *>("lookInLabel");
    auto *fileName = files.findChild<QLabel *>("fileNameLabel");
    ASSERT_NE(lookIn, nullptr);
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(lookIn->text(), "Перейти к:");
    EXPECT_EQ(fileName->text(), "&Имя файла:");
}

TEST_F(QtTexts, AFailedSaveNamesTheFileAndGivesAReason)
{
    // A folder that cannot hold the file: a plain file stands in its place.
    WriteFile(PathOf("export"), "not a folder");
    const QString target = PathOf("export/reading.rtf");
    try {
        WriteRtfDocument(target, "{\\rtf1 text}");
        FAIL() << "written into a file";
    } catch (const vtx::VtxError &e) {
        const QString text = e.Text();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(target))) << text.toStdString();
        EXPECT_TRUE(text.startsWith("Не удалось записать документ")) << text.toStdString();
        // The reason follows; it is the system's own text.
        EXPECT_FALSE(text.section(QStringLiteral("»: "), 1).isEmpty()) << text.toStdString();
    }
}
