#pragma once

#include <QByteArray>
#include <QString>

class QFileInfo;

// What caches of a media file know it by: its absolute path, modification
// time in ms and size, "|" between them. A rewritten file gets a new key.
QByteArray mediaFileKey(const QFileInfo &info);
// The SHA-1 of that key, in lower-case hexadecimal.
QString mediaFileDigest(const QFileInfo &info);
