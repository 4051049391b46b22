#pragma once

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The type of one OSC argument. Any other number is written as Nil.
enum class OscArgumentType : int {
    Int32 = 0,
    Float32 = 1,
    String = 2,
    Blob = 3,
    Bool = 4,
    Nil = 5,
};

// One typed argument. Decoded values: int, float, QString, QByteArray,
// bool, or a null QVariant for Nil. Encoding converts by the type.
struct OscArgument
{
    OscArgumentType type = OscArgumentType::Nil;
    QVariant value;
};

// One OSC message: the address as written on the wire and its arguments
// in wire order.
struct OscMessage
{
    QString address;
    QList<OscArgument> arguments;
};

// A UDP peer; port 0 means no usable port.
struct OscEndpoint
{
    QHostAddress address;
    quint16 port = 0;
};

Q_DECLARE_METATYPE(OscMessage)
Q_DECLARE_METATYPE(OscEndpoint)
