#pragma once

// Documents nested as deep as a hostile file nests them. Each level holds a
// small member beside the next level, so a reader that cuts big containers
// into pieces cuts every level.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace NestedJson {

enum class Shape { Objects, Arrays, Mixed };

// JSON text of `depth` containers, one inside the other: objects
// {"p": "..", "c": next}, arrays [".." , next], or both in turn from an
// object down. Each level's string holds `pad` bytes.
inline QByteArray text(int depth, Shape shape = Shape::Objects, int pad = 0)
{
    const QByteArray small = '"' + QByteArray(pad, 'x') + '"';
    QByteArray text;
    QByteArray closing;
    text.reserve(qsizetype(depth) * (small.size() + 12));
    for (int level = 0; level < depth; ++level) {
        const bool last = level == depth - 1;
        if (shape == Shape::Objects || (shape == Shape::Mixed && level % 2 == 0)) {
            text += "{\"p\":" + small + (last ? "" : ",\"c\":");
            closing += '}';
        } else {
            text += '[' + small + (last ? "" : ",");
            closing += ']';
        }
    }
    std::reverse(closing.begin(), closing.end());
    return text + closing;
}

// The objects of text() in CBOR: maps {"p": 0, "c": next}, the last {"p": 0}.
inline QByteArray cborMaps(int depth)
{
    static const char level[] = {char(0xa2), char(0x61), 'p', char(0x00), char(0x61), 'c'};
    static const char last[] = {char(0xa1), char(0x61), 'p', char(0x00)};
    QByteArray bytes;
    bytes.reserve(qsizetype(depth) * sizeof level);
    for (int i = 1; i < depth; ++i)
        bytes.append(level, sizeof level);
    bytes.append(last, sizeof last);
    return bytes;
}

// How many containers a value read from text() or cborMaps() nests.
inline int depthOf(const QJsonValue &value)
{
    int depth = 0;
    QJsonValue current = value;
    while (current.isObject() || current.isArray()) {
        ++depth;
        current = current.isObject() ? current.toObject().value(QLatin1String("c")) : current.toArray().last();
    }
    return depth;
}

} // namespace NestedJson
