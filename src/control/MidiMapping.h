#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One control of a MIDI controller (a control change, a note or the pitch
// bend of one channel on one input interface) bound to one controllable
// parameter. A plain value: nothing in it is validated.
struct MidiMapping
{
    enum MessageType { CC = 0, Note = 1, Pitchbend = 2, Unknown = 3 };
    enum Mode { Absolute = 0, Toggle = 1, Relative = 2 };

    QString sourceInterfaceId;
    QString sourceInterfaceName;
    MessageType messageType = CC;
    int channel = 0; // 0-based
    int number = 0;
    QString targetParameterId;
    QString targetParameterName;
    double sourceMinimum = 0.0;
    double sourceMaximum = 1.0;
    double destinationMinimum = 0.0;
    double destinationMaximum = 1.0;
    bool inverted = false;
    Mode mode = Absolute;
    bool enabled = true;

    static QString messageTypeName(MessageType type);
    // Case-insensitive, untrimmed; anything else gives Unknown.
    static MessageType messageTypeFromName(const QString &name);
    static QString modeName(Mode mode);
    // Case-insensitive, untrimmed; anything else gives Absolute.
    static Mode modeFromName(const QString &name);

    // Enabled, same interface id (exact), type and channel, and the same
    // number unless the type is Pitchbend.
    bool matches(const QString &interfaceId, MessageType type, int channel, int number) const;

    static QJsonObject toJson(const MidiMapping &mapping);
    // Never fails: missing or mistyped keys fall back to their defaults.
    // Each number that is present but mistyped, or a channel or a
    // controller or note number out of the MIDI range (kept as read), is
    // named in problems (translated).
    static MidiMapping fromJson(const QJsonObject &object, QStringList *problems = nullptr);

    bool operator==(const MidiMapping &other) const = default;
};

Q_DECLARE_METATYPE(MidiMapping)
Q_DECLARE_METATYPE(MidiMapping::MessageType)
