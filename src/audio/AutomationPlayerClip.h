#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

#include <memory>

// An automation clip as the automation player holds it: the clip record
// itself, behind a pointer the player never looks through, and what the
// record's reader found in it. The area that knows the record derives from
// Record, fills the fields and reads the record back when the clip starts.
// Copies share one record, which nobody changes once it is in a clip: the
// cell that handed it over edits a copy of its own.
//
// A cell's play payload carries its clip in this form under "automation".
struct AutomationPlayerClip
{
    class Record
    {
    public:
        virtual ~Record();
    };

    // Null when the payload held no record (only ids, or nothing).
    std::shared_ptr<const Record> record;
    // The ids the clip runs with; the player may take them from the payload
    // around the record, and they then win over the record's own.
    QString parameterId;
    QString parameterName;
    // The clip's own point list is not empty.
    bool hasOwnPoints = false;
    // Every curve by key, in key order: true when it has points.
    QMap<QString, bool> curves;
};

Q_DECLARE_METATYPE(AutomationPlayerClip)
