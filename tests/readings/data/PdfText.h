#pragma once
// The text of a PDF file as Qt writes it: its content streams inflated, and the glyphs of
// each font turned back into characters through the font's ToUnicode map. Enough to find
// the words of a printed report; layout is not kept.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace pdftest {

inline QByteArray Inflate(const QByteArray &data)
{
    // qUncompress wants the size up front and grows its buffer when the guess is short.
    QByteArray sized(4, '\0');
    sized[3] = 1;
    return qUncompress(sized + data);
}

// Objects by number: their dictionary text and their stream, inflated when it was deflated.
struct PdfObject
{
    QByteArray dict;
    QByteArray stream;
};

inline QHash<int, PdfObject> Objects(const QByteArray &pdf)
{
    QHash<int, PdfObject> objects;
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = start.match(QString::fromLatin1(pdf), from);
        if (!m.hasMatch())
            break;
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", begin);
        if (end < 0)
            break;
        const QByteArray body = pdf.mid(begin, end - begin);
        PdfObject object;
        const qsizetype s = body.indexOf("stream");
        if (s >= 0 && body.indexOf("endstream", s) > 0) {
            object.dict = body.left(s);
            qsizetype dataStart = s + 6;
            if (body.mid(dataStart, 2) == "\r\n")
                dataStart += 2;
            else if (body.at(dataStart) == '\n')
                ++dataStart;
            QByteArray data = body.mid(dataStart, body.indexOf("endstream", s) - dataStart);
            object.stream = object.dict.contains("FlateDecode") ? Inflate(data) : data;
        } else {
            object.dict = body;
        }
        objects.insert(m.captured(1).toInt(), object);
        from = end + 6;
    }
    return objects;
}

// Glyph code to text of one ToUnicode map.
inline QHash<uint, QString> ToUnicodeMap(const QByteArray &cmap)
{
    QHash<uint, QString> map;
    auto hexText = [](const QByteArray &hex) {
        QString text;
        for (int i = 0; i + 4 <= hex.size(); i += 4)
            text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return text;
    };
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression range(QStringLiteral(
        "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    for (const QString &section : text.split(QStringLiteral("beginbf"))) {
        const QString body = section.left(section.indexOf(QLatin1String("endbf")));
        if (section.startsWith(QLatin1String("char"))) {
            auto it = pair.globalMatch(body);
            while (it.hasNext()) {
                const auto m = it.next();
                map.insert(m.captured(1).toUInt(nullptr, 16), hexText(m.captured(2).toLatin1()));
            }
        } else if (section.startsWith(QLatin1String("range"))) {
            auto it = range.globalMatch(body);
            while (it.hasNext()) {
                const auto m = it.next();
                const uint first = m.captured(1).toUInt(nullptr, 16);
                const uint last = m.captured(2).toUInt(nullptr, 16);
                if (!m.captured(3).isEmpty()) {
                    // One start value counted up over the range.
                    const QString base = hexText(m.captured(3).toLatin1());
                    for (uint g = first; g <= last && !base.isEmpty(); ++g)
                        map.insert(g, base.left(base.size() - 1) +
                                          QChar(char16_t(base.back().unicode() + (g - first))));
                } else {
                    // One value per code.
                    auto values = hex.globalMatch(m.captured(4));
                    for (uint g = first; g <= last && values.hasNext(); ++g)
                        map.insert(g, hexText(values.next().captured(1).toLatin1()));
                }
            }
        }
    }
    return map;
}

// Text without any blanks: the PDF places words apart instead of writing blanks.
inline QString Squeezed(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// All text shown on the pages, in page order, without blanks (see Squeezed).
inline QString PdfText(const QByteArray &pdf)
{
    const QHash<int, PdfObject> objects = Objects(pdf);
    // Font resource name -> glyph map, through "/Fn m 0 R" and the font's /ToUnicode.
    QHash<QString, QHash<uint, QString>> fonts;
    static const QRegularExpression fontRef(QStringLiteral("/(F\\d+)\\s+(\\d+) 0 R"));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+) 0 R"));
    for (const PdfObject &object : objects) {
        auto it = fontRef.globalMatch(QString::fromLatin1(object.dict));
        while (it.hasNext()) {
            const auto m = it.next();
            const PdfObject font = objects.value(m.captured(2).toInt());
            const auto u = toUnicode.match(QString::fromLatin1(font.dict));
            if (u.hasMatch())
                fonts.insert(m.captured(1),
                             ToUnicodeMap(objects.value(u.captured(1).toInt()).stream));
        }
    }
    QList<int> numbers = objects.keys();
    std::sort(numbers.begin(), numbers.end());
    QString text;
    static const QRegularExpression token(
        QStringLiteral("/(F\\d+)\\s+[-\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>"));
    for (int number : std::as_const(numbers)) {
        const PdfObject &object = objects[number];
        if (object.stream.isEmpty() || !object.stream.contains("Tf"))
            continue;
        const QHash<uint, QString> *map = nullptr;
        auto it = token.globalMatch(QString::fromLatin1(object.stream));
        while (it.hasNext()) {
            const auto m = it.next();
            if (!m.captured(1).isEmpty()) {
                const auto f = fonts.constFind(m.captured(1));
                map = f == fonts.constEnd() ? nullptr : &*f;
            } else if (map) {
                const QString hex = m.captured(2);
                for (int i = 0; i + 4 <= hex.size(); i += 4)
                    text += map->value(hex.mid(i, 4).toUInt(nullptr, 16));
            }
        }
    }
    return Squeezed(text);
}

} // namespace pdftest
