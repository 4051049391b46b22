#pragma once

#include "control/OscMessage.h"

#include <QByteArray>

// OSC 1.0 message framing: values to datagram bytes and back. No bundles.
namespace OscCodec {

QByteArray encodeMessage(const OscMessage &message);
// False with the reason in *error (when not null) for a datagram that is
// not one supported message; bytes after the last argument are ignored.
bool decodeMessage(const QByteArray &data, OscMessage *message, QString *error);

// The steps, exposed for the tests.
bool readOscString(const QByteArray &data, qsizetype &pos, QString *out);
bool readInt32(const QByteArray &data, qsizetype &pos, qint32 *out);
QByteArray int32ToBigEndian(qint32 value);
qsizetype alignTo4(qsizetype count);
QChar typeTag(const OscArgument &argument);
QByteArray encodeArgument(const OscArgument &argument);

} // namespace OscCodec
