/*
 * Identifies a file by path, time and size without reading its content; the digest shortens that
 * key to a fixed 40 characters.
 */
#include "core/MediaFileKey.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

QByteArray mediaFileKey(const QFileInfo &info)
{
    return info.absoluteFilePath().toUtf8() + '|' + QByteArray::number(info.lastModified().toMSecsSinceEpoch())
           + '|' + QByteArray::number(info.size());
}

QString mediaFileDigest(const QFileInfo &info)
{
    return QString::fromLatin1(QCryptographicHash::hash(mediaFileKey(info), QCryptographicHash::Sha1).toHex());
}
