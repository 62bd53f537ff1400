/*
 * Turns the UTF-8 source texts into five text fields per card and builds the generic description
 * file from them. LoadCardTexts clears the array and feeds each file of kTextFiles through
 * ParseCardTexts in that order, so a later file that names the same card and key replaces the
 * earlier text. It then requires all five texts of every card to be non-blank. GenericInfoDat
 * writes seven sections per card and takes picture names from CardPictureFileName.
 */
#include "CardTexts.h"

#include "DescriptionFile.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace vtxcontent {
namespace {

// Indexed by suit 0..3, the order in which the minor arcana follow card 21.
const char *const kSuitFilePrefix[4] = {"Wands", "Cups", "Swords", "Coins"};

// Exact, case-sensitive match of a "--- key" name to a member of text; null for any other key,
// which the parser reports as an error.
QString *Field(CardText &text, const QString &key)
{
    if (key == "description")
        return &text.description;
    if (key == "normal")
        return &text.normal;
    if (key == "turned")
        return &text.turned;
    if (key == "sense")
        return &text.sense;
    if (key == "addition")
        return &text.addition;
    return nullptr;
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// card stays -1 until the first "=== " line, which is what makes the leading lines comments;
// target is null after each card header until a key line picks a field.
bool ParseCardTexts(const QString &source, CardTexts &texts, QString *error)
{
    QStringList lines = source.split('\n');
    int card = -1;
    QString *target = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Accepts files with CR LF line ends as well as LF.
        if (line.endsWith('\r'))
            line.chop(1);
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.startsWith("=== ")) {
            bool ok = false;
            card = line.mid(4).trimmed().toInt(&ok);
            if (!ok || card < 0 || card >= kCardCount)
                return Fail(error, where + "bad card number");
            // Without this reset, paragraphs after a new header would be added to the previous
            // card's field.
            target = nullptr;
            continue;
        }
        if (line.startsWith("--- ")) {
            if (card < 0)
                return Fail(error, where + "text before the first card");
            target = Field(texts[card], line.mid(4).trimmed());
            if (!target)
                return Fail(error, where + "unknown text kind");
            // Clearing makes a repeated key replace its old text instead of extending it.
            target->clear();
            continue;
        }
        if (card < 0)
            continue; // comment
        if (line.trimmed().isEmpty())
            continue;
        if (!target)
            return Fail(error, where + "paragraph outside a text");
        // Example: paragraphs "A", an empty line, then "  B" give "A\r\nB"; blank lines never make
        // empty paragraphs.
        if (!target->isEmpty())
            *target += "\r\n";
        *target += line.trimmed();
    }
    return true;
}

bool LoadCardTexts(const QString &folder, CardTexts &texts, QString *error)
{
    // Starting empty keeps leftovers in the caller's array from passing the completeness check.
    texts = CardTexts{};
    for (const char *name : kTextFiles) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return Fail(error, QStringLiteral("cannot read %1").arg(file.fileName()));
        QString why;
        if (!ParseCardTexts(QString::fromUtf8(file.readAll()), texts, &why))
            return Fail(error, QStringLiteral("%1: %2").arg(file.fileName(), why));
    }
    // A text made only of whitespace counts as missing.
    for (int n = 0; n < kCardCount; ++n) {
        const CardText &t = texts[n];
        for (const QString *s : {&t.description, &t.normal, &t.turned, &t.sense, &t.addition})
            if (s->trimmed().isEmpty())
                return Fail(error, QStringLiteral("card %1 lacks a text").arg(n));
    }
    return true;
}

QString CardPictureFileName(int card)
{
    if (card < 0 || card >= kCardCount)
        return {};
    // Example: card 5 gives "Major05.jpg"; card 37 gives 15 past 22, so suit 1, rank 1, and
    // "Cups02.jpg".
    if (card < 22)
        return QStringLiteral("Major%1.jpg").arg(card, 2, 10, QChar('0'));
    const int suit = (card - 22) / 14;
    const int rank = (card - 22) % 14;
    return QStringLiteral("%1%2.jpg").arg(kSuitFilePrefix[suit]).arg(rank + 1, 2, 10, QChar('0'));
}

QByteArray GenericInfoDat(const CardTexts &texts)
{
    vtx::DescriptionWriter file;
    for (int n = 0; n < kCardCount; ++n) {
        const CardText &t = texts[n];
        const QString num = QString::number(n);
        // Names use the numbering with 8 as Strength, the same order as the CardTexts index.
        file.AddSection("[CardName" + num + "]", CardTitle(n, true));
        file.AddSection("[CardDescription" + num + "]", t.description);
        file.AddSection("[CardTextNormal" + num + "]", t.normal);
        file.AddSection("[CardTextTurned" + num + "]", t.turned);
        file.AddSection("[CardSense" + num + "]", t.sense);
        file.AddSection("[CardAddition" + num + "]", t.addition);
        file.AddSection("[CardFileName" + num + "]", CardPictureFileName(n));
    }
    return file.Bytes();
}

} // namespace vtxcontent
