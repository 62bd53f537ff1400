/*
 * Tests the card text source: how it is parsed, the checked-in texts themselves, picture file
 * names, and the generic description file generated from them. SourceTexts loads the folder named
 * by VX_CONTENT_TEXTS once per test program, and later tests share the result. Sections splits a
 * generated file back into its tagged sections, so both their order and their contents can be
 * compared with the parsed texts. Texts must survive Windows-1251 and CR LF framing, which is why
 * the tests check encoding, line endings and lines that could be mistaken for tags.
 */
#include "CardTexts.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

using namespace vtxcontent;

namespace {

const CardTexts &SourceTexts()
{
    // Initialised once. A load failure is recorded as a test failure, but the texts are still
    // returned, so the later checks report what is missing.
    static const CardTexts texts = [] {
        CardTexts t;
        QString error;
        if (!LoadCardTexts(VX_CONTENT_TEXTS, t, &error))
            ADD_FAILURE() << error.toStdString();
        return t;
    }();
    return texts;
}

// The section tags of a description file, in file order, with their contents.
std::vector<std::pair<QString, QString>> Sections(const QString &file)
{
    std::vector<std::pair<QString, QString>> result;
    const QStringList lines = file.split("\r\n");
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith('['))
            continue;
        // A section runs until the next line equal to its opening tag, for example "[CardName8]" …
        // "[CardName8]". Its content is the lines in between, joined with CR LF. Setting i to
        // close resumes the scan after the closing tag, and a tag without a closing line stops the
        // scan.
        const int close = lines.indexOf(lines[i], i + 1);
        if (close < 0)
            break;
        result.emplace_back(lines[i], lines.mid(i + 1, close - i - 1).join("\r\n"));
        i = close;
    }
    return result;
}

int SentenceCount(const QString &text)
{
    // Counts sentence ends: a period, "!", "?", an ellipsis or a closing guillemet followed by
    // whitespace or the end of the text. "Один. Два!" gives 2.
    return int(text.count(QRegularExpression("[.!?…»](\\s|$)")));
}

} // namespace

TEST(CardTexts, ParsesCardsTextsAndParagraphs)
{
    CardTexts texts;
    QString error;
    // In this source "===" starts a card, "---" names a text kind, "#" lines are skipped, and CR
    // LF is accepted. Lines are trimmed, and paragraphs separated by a blank line are joined with
    // CR LF.
    ASSERT_TRUE(ParseCardTexts("# comment\n=== 5\n--- normal\nПервый.\n\n  Второй.  \n"
                               "--- sense\nСмысл.\r\n=== 77\n--- addition\nКонец.\n",
                               texts, &error))
        << error.toStdString();
    EXPECT_EQ(texts[5].normal, "Первый.\r\nВторой.");
    EXPECT_EQ(texts[5].sense, "Смысл.");
    EXPECT_EQ(texts[77].addition, "Конец.");
    // Kinds the source never mentions stay empty.
    EXPECT_TRUE(texts[5].description.isEmpty());
}

TEST(CardTexts, RefusesMalformedSources)
{
    const struct
    {
        const char *source;
        const char *error;
    } cases[] = {
        {"=== 78\n", "line 1: bad card number"},
        {"=== -1\n", "line 1: bad card number"},
        {"=== x\n", "line 1: bad card number"},
        {"--- normal\n", "line 1: text before the first card"},
        {"=== 1\n--- meaning\n", "line 2: unknown text kind"},
        {"=== 1\nstray\n", "line 2: paragraph outside a text"},
    };
    for (const auto &c : cases) {
        CardTexts texts;
        QString error;
        EXPECT_FALSE(ParseCardTexts(QString::fromUtf8(c.source), texts, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(CardTexts, MissingFolderIsReported)
{
    CardTexts texts;
    QString error;
    // The error names the first file expected in the folder, major.txt.
    EXPECT_FALSE(LoadCardTexts("/nonexistent/texts", texts, &error));
    EXPECT_TRUE(error.contains("major.txt"));
}

TEST(CardTexts, EveryCardHasFullTextsInWindows1251)
{
    const CardTexts &texts = SourceTexts();
    for (int n = 0; n < kCardCount; ++n) {
        const CardText &t = texts[n];
        // All five text kinds of every card need at least two sentences.
        for (const QString *s : {&t.description, &t.normal, &t.turned, &t.sense, &t.addition}) {
            EXPECT_GE(SentenceCount(*s), 2) << "card " << n << ": " << s->toStdString();
            // A character outside Windows-1251 would be written as "?".
            EXPECT_EQ(vtx::FromCp1251(vtx::ToCp1251(*s)), *s) << "card " << n;
            // A line that looks like a tag could end a section early.
            for (const QString &line : s->split("\r\n"))
                EXPECT_FALSE(line.startsWith('[')) << "card " << n;
        }
        // Longer texts than a caption: the upright meanings of all cards are paragraphs.
        EXPECT_GT(t.normal.size(), 100) << "card " << n;
    }
}

TEST(CardTexts, MajorArcanaCarryCapitalHeadings)
{
    // Headings are words of two or more Cyrillic capitals; the reading shows them in bold.
    const QRegularExpression heading("(^|[\\s.])[А-Я]{2,}");
    const CardTexts &texts = SourceTexts();
    for (int n = 0; n < 22; ++n) {
        EXPECT_TRUE(heading.match(texts[n].normal).hasMatch()) << "card " << n;
        EXPECT_TRUE(heading.match(texts[n].addition).hasMatch()) << "card " << n;
    }
}

TEST(CardTexts, StrengthIsEightAndJusticeElevenInTheGenericTexts)
{
    const CardTexts &texts = SourceTexts();
    EXPECT_TRUE(texts[8].description.contains("льв"));
    EXPECT_TRUE(texts[8].addition.contains("Лев"));
    EXPECT_TRUE(texts[11].description.contains("весы"));
    EXPECT_TRUE(texts[11].addition.contains("Весы"));
}

TEST(CardTexts, PictureFileNames)
{
    EXPECT_EQ(CardPictureFileName(0), "Major00.jpg");
    EXPECT_EQ(CardPictureFileName(21), "Major21.jpg");
    EXPECT_EQ(CardPictureFileName(22), "Wands01.jpg");
    EXPECT_EQ(CardPictureFileName(35), "Wands14.jpg");
    EXPECT_EQ(CardPictureFileName(36), "Cups01.jpg");
    EXPECT_EQ(CardPictureFileName(63), "Swords14.jpg");
    EXPECT_EQ(CardPictureFileName(77), "Coins14.jpg");
    EXPECT_EQ(CardPictureFileName(78), "");
    EXPECT_EQ(CardPictureFileName(-1), "");
}

TEST(CardTexts, GenericFileHoldsAllSectionsInOrder)
{
    const CardTexts &texts = SourceTexts();
    const QByteArray bytes = GenericInfoDat(texts);
    // Every line ends with CR LF.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const auto sections = Sections(vtx::FromCp1251(bytes));
    // 78 cards times 7 kinds gives 546 sections, card by card, in the order of kinds. Card n's
    // kind k is at n*7+k, so card 8's name is at 56.
    ASSERT_EQ(sections.size(), size_t(78 * 7));
    const char *const kinds[7] = {"CardName",       "CardDescription", "CardTextNormal",
                                  "CardTextTurned", "CardSense",       "CardAddition",
                                  "CardFileName"};
    for (int n = 0; n < kCardCount; ++n) {
        for (int k = 0; k < 7; ++k) {
            const auto &[tag, content] = sections[n * 7 + k];
            EXPECT_EQ(tag, QStringLiteral("[%1%2]").arg(kinds[k]).arg(n));
            EXPECT_FALSE(content.trimmed().isEmpty()) << tag.toStdString();
        }
        EXPECT_EQ(sections[n * 7].second, CardTitle(n, true));
        EXPECT_EQ(sections[n * 7 + 2].second, texts[n].normal);
        EXPECT_EQ(sections[n * 7 + 6].second, CardPictureFileName(n));
    }
    EXPECT_EQ(sections[8 * 7].second, "VIII Сила");
    EXPECT_EQ(sections[11 * 7].second, "XI Справедливость");
    EXPECT_EQ(sections[0].second, "0 (XXII) Шут");
    // 64 = 22 + 3*14 is the first card of the fourth suit.
    EXPECT_EQ(sections[64 * 7].second, "Туз Денариев");
}
