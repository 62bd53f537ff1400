/*
 * Parameterized tests of FormatText: each FormatCase supplies an input, a variant and the expected
 * output, and its name becomes the test name. The cases show the shared rules: each paragraph
 * starts with a tab, runs of blanks shrink to one, trailing blanks go, and an empty line stays
 * without a tab.
 */
#include "FormatText.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

using namespace vtx;

namespace {

struct FormatCase
{
    const char *name;
    FormatTextVariant variant;
    QString input;
    QString expected;
};

class FormatTextTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTextTest, CleansParagraphs)
{
    EXPECT_EQ(FormatText(GetParam().input, GetParam().variant), GetParam().expected);
}

using V = FormatTextVariant;

// Blank input gives empty text in every variant except SpreadInfo, which gives a single tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextTest,
    ::testing::Values(
        FormatCase{"BlankStaysEmpty", V::PositionEditor, " \r\n\t ", ""},
        FormatCase{"BlankSpreadInfoIsTab", V::SpreadInfo, "  ", "\t"},
        FormatCase{"BlankDeckCreatorIsEmpty", V::DeckCreator, "\r\n", ""},
        FormatCase{"WordsAndBreak", V::DeckCreator, "one  two \r\nthree", "\tone two\r\n\tthree"},
        FormatCase{"EmptyLineKeptWithoutTab", V::DeckCreator, "one\r\n\r\ntwo",
                   "\tone\r\n\r\n\ttwo"},
        FormatCase{"IndentedParagraphs", V::PositionEditor, "  a\r\n   b\r\n\tc",
                   "\ta\r\n\tb\r\n\tc"},
        FormatCase{"RunsOfBlanks", V::PositionEditor, "a     b  \r\n  c", "\ta b\r\n\tc"},
        // One pass of the tab rule in the editor; the deck creator repeats it.
        FormatCase{"TabRunEditor", V::PositionEditor, "a\r\n\t\t\tb", "\ta\r\n\t\tb"},
        FormatCase{"TabRunDeckCreator", V::DeckCreator, "a\r\n\t\t\tb", "\ta\r\n\tb"},
        FormatCase{"DeckCreatorCutsTrailingTab", V::DeckCreator, "a\r\n\t", "\ta"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
