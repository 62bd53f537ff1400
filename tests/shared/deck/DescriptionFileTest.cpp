/*
 * Tests of the description-file format, where each section is enclosed by its tag line repeated.
 * DescriptionFile reads the sections forwards and DescriptionWriter produces them, with text
 * converted through ToCp1251 and FromCp1251. ReadSection keeps a cursor, so tags are read in file
 * order unless Rewind is called.
 */
#include "DescriptionFile.h"
#include "QStringPrint.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

using namespace vtx;

namespace {

DescriptionFile FromText(const QString &text)
{
    DescriptionFile file;
    file.SetBytes(ToCp1251(text));
    return file;
}

} // namespace

TEST(DescriptionFile, SectionsAreReadForwards)
{
    DescriptionFile file = FromText("before\r\n"
                                    "[DeckName]\r\nТаро\r\nвторая  \r\n\r\n[DeckName]\r\n"
                                    "between\r\n"
                                    "[WANDS] \r\nnot a tag\r\n[WANDS] \r\n"
                                    "[CardName0]\r\nШут\r\n[CardName0]\r\n"
                                    "[CardName1]\r\nМаг\n");
    // The content between the two tag lines keeps its inner line break, but trailing blanks and
    // empty lines are cut.
    EXPECT_EQ(file.ReadSection("[DeckName]"), "Таро\r\nвторая");
    // A tag line with a trailing blank is not the tag.
    EXPECT_EQ(file.ReadSection("[WANDS]"), "");
    EXPECT_EQ(file.ReadSection("[CardName0]"), "Шут");
    // Behind the current line: not found any more.
    EXPECT_EQ(file.ReadSection("[DeckName]"), "");
    // Without a closing tag the section runs to the end.
    EXPECT_EQ(file.ReadSection("[CardName1]"), "Маг");
    file.Rewind();
    EXPECT_EQ(file.ReadSection("[DeckName]"), "Таро\r\nвторая");
    // Tags are compared exactly.
    EXPECT_EQ(FromText("[deckname]\r\nx\r\n[deckname]\r\n").ReadSection("[DeckName]"), "");
}

TEST(DescriptionFile, AMissingSectionDoesNotEmptyTheOnesAfterIt)
{
    DescriptionFile file = FromText("[A]\r\n1\r\n[A]\r\n[C]\r\n3\r\n[C]\r\n");
    EXPECT_EQ(file.ReadSection("[A]"), "1");
    // A failed search leaves the cursor where it was, so [C] is still found after it.
    EXPECT_EQ(file.ReadSection("[B]"), "");
    EXPECT_EQ(file.ReadSection("[C]"), "3");
}

TEST(DescriptionFile, FlagsAndTrimming)
{
    struct Case
    {
        const char *text;
        bool value;
    };
    // T and TRUE, in the letter cases shown, count as true; a leading blank, an empty text or any
    // other word gives false.
    for (const Case &c : {Case{"T", true}, Case{"t", true}, Case{"TRUE", true}, Case{"True", true},
                          Case{"F", false}, Case{"FALSE", false}, Case{"", false},
                          Case{" T", false}, Case{"YES", false}})
        EXPECT_EQ(IsTrue(c.text), c.value) << c.text;
    // Control characters such as \x01 count as blanks on the right, while the leading blank stays.
    EXPECT_EQ(TrimRightBlanks(" a \t\r\n\x01"), " a");
    EXPECT_EQ(TrimBlanks("\t a b \r\n"), "a b");
    EXPECT_TRUE(IsBlank(" \t\r\n"));
}

TEST(DescriptionFile, WriterOutputReadsBack)
{
    DescriptionWriter writer;
    writer.AddSection("[DeckName]", "Колода");
    writer.AddFlag("[POSSIBLE_TURNED]", true);
    // An empty section is written as its tag twice with no line between them.
    writer.AddSection("[CardName0]", "");
    // A trailing line break in the content is not doubled before the closing tag, and it is
    // trimmed again on reading.
    writer.AddSection("[CardTextNormal0]", "Строка 1\r\n\r\nСтрока 3\r\n");
    EXPECT_EQ(FromCp1251(writer.Bytes()),
              "[DeckName]\r\nКолода\r\n[DeckName]\r\n[POSSIBLE_TURNED]\r\nTRUE\r\n"
              "[POSSIBLE_TURNED]\r\n[CardName0]\r\n[CardName0]\r\n[CardTextNormal0]\r\n"
              "Строка 1\r\n\r\nСтрока 3\r\n[CardTextNormal0]\r\n");
    DescriptionFile file;
    file.SetBytes(writer.Bytes());
    EXPECT_EQ(file.ReadSection("[DeckName]"), "Колода");
    EXPECT_TRUE(IsTrue(file.ReadSection("[POSSIBLE_TURNED]")));
    EXPECT_EQ(file.ReadSection("[CardName0]"), "");
    EXPECT_EQ(file.ReadSection("[CardTextNormal0]"), "Строка 1\r\n\r\nСтрока 3");
}
