#pragma once

#include <QByteArray>
#include <QJsonDocument>

struct QJsonParseError;

// Reads JSON text into a document, giving what QJsonDocument::fromJson
// gives. A large object is cut at the boundaries of its big members and
// array elements and the pieces are read on several threads; any text the
// cutting does not understand, and any error, is read again as one piece,
// so errors and their offsets are those of QJsonDocument::fromJson.
namespace JsonReader {
QJsonDocument parse(const QByteArray &text, QJsonParseError *error = nullptr);

// The deepest nesting of objects and arrays QJsonDocument::fromJson reads;
// it refuses deeper text with QJsonParseError::DeepNesting, and so does parse.
constexpr int NestingLimit = 1024;

// Below this size the text is read as one piece. Tests lower it to cut
// small texts.
qsizetype splitThreshold();
void setSplitThreshold(qsizetype bytes);
// How many pieces the last parse read on their own (1 when read whole).
int lastPieceCount();
}
