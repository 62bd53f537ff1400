#include "FormatText.h"

#include "DescriptionFile.h"

namespace vtx {

namespace {

// Replaces every occurrence until none is left. Each caller's replacement is shorter than
// what it replaces, so the loop ends.
void ReplaceAll(QString &text, const QString &from, const QString &to)
{
    while (text.contains(from))
        text.replace(from, to);
}

} // namespace

QString FormatText(const QString &text, FormatTextVariant variant)
{
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty() && variant != FormatTextVariant::SpreadInfo)
        return QString();

    const QString crlf = QStringLiteral("\r\n");
    const QString tab = QStringLiteral("\t");
    QString t = tab + trimmed;
    ReplaceAll(t, QStringLiteral("  "), QStringLiteral(" "));
    ReplaceAll(t, crlf + u' ', crlf + tab);
    ReplaceAll(t, tab + u' ', tab);
    ReplaceAll(t, u' ' + crlf, crlf);
    t.replace(crlf, crlf + tab);
    if (variant == FormatTextVariant::DeckCreator)
        ReplaceAll(t, tab + tab, tab);
    else
        t.replace(tab + tab, tab);
    t.replace(tab + crlf, crlf);
    if (variant == FormatTextVariant::DeckCreator)
        t = TrimRightBlanks(t);
    return t;
}

} // namespace vtx
