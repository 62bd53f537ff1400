#pragma once
// Bytes of a file assembled by hand, independently of the writers under test.

#include <QByteArray>

struct Bytes
{
    QByteArray data;
    Bytes &U32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes &Raw(const QByteArray &b)
    {
        data.append(b);
        return *this;
    }
    Bytes &Entry(const QByteArray &b) { return U32(quint32(b.size())).Raw(b); }
};
