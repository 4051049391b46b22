#pragma once

#include <QByteArray>
#include <QJsonObject>

class QIODevice;

// Writes a JSON object as indented UTF-8 text, byte for byte what
// QJsonDocument::toJson(QJsonDocument::Indented) gives, several times faster
// on large shows and without holding the whole text in memory.
namespace JsonWriter {
// Writes to the device in blocks of about a megabyte. False when a write
// fails (the rest is then not written); *size gets the bytes written.
bool write(QIODevice &device, const QJsonObject &object, qint64 *size = nullptr);
QByteArray indented(const QJsonObject &object);
}
