#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace Orvalis::Light {

class LightPaletteEntry;

// One programmed value of one fixture parameter: the normalised level, where
// it lands in DMX with its 8-bit and 16-bit forms, its own timing, who wrote
// it and when. A plain value record.
struct ProgrammerEntry
{
    QString fixtureUuid;
    QString fixtureName;
    int fixtureId = 0; // user number; not part of the JSON form
    QString groupUuid;
    QString groupName;
    QString parameterName;
    QString parameterType;
    double normalizedValue = 0.0;
    int universe = 1;
    int dmxAddress = 1;
    int coarseChannel = -1;
    int fineChannel = -1;
    bool is16Bit = false;
    int dmx8Value = 0;
    int dmx16Value = 0;
    int fadeInMs = 0;
    int fadeOutMs = 0;
    int delayInMs = 0;
    int delayOutMs = 0;
    int delayMs = 0;
    bool hasCustomFadeIn = false;
    bool hasCustomFadeOut = false;
    bool hasCustomDelay = false;
    QString timingMode;
    bool interpolable = true;
    QString parameterCategory;
    QString source;
    QString origin;
    QDateTime updatedAt; // UTC
    bool active = true;
    QString error;

    // Trimmed fixture uuid, "::", trimmed lower-cased parameter name (the
    // name is taken as stored, not made canonical).
    QString key() const;

    // "source" is always written as "Programmer"; fixtureId and delayMs are
    // not written ("delayMs" carries delayInMs).
    QJsonObject toJson() const;
    // Never fails: every key is optional. The level is clamped to 0 .. 1 and
    // a universe outside 1 .. 32768 is clamped with a warning.
    static ProgrammerEntry fromJson(const QJsonObject &json);
    // A default entry carrying a palette entry's fixture, group, parameter,
    // value, active flag, source and time.
    static ProgrammerEntry fromPaletteEntry(const LightPaletteEntry &source);
    // The same fields the other way round.
    LightPaletteEntry toPaletteEntry() const;

    // Key under which the programmer files a fixture parameter: trimmed
    // fixture id (case kept), "::", lower-cased canonical parameter name.
    static QString entryKey(const QString &fixtureUuid, const QString &parameterName);
    // Tolerant match of an existing entry: same trimmed fixture id (case
    // sensitive) and the same parameter, by trimmed lower-cased name or by
    // lower-cased canonical name.
    bool matches(const QString &fixtureUuid, const QString &parameterName) const;

    // Above 1 gives 1; anything not above 0 (NaN included) gives 0.
    static double clampLevel(double level);
    // Stores the clamped level with its 8-bit and 16-bit DMX forms.
    void setLevel(double level);

    // fixtureName "::" parameterName, as stored.
    QString sortText() const;
    // Ascending by locale-aware comparison of sortText (not stable).
    static void sortEntries(QList<ProgrammerEntry> &entries);

    void swap(ProgrammerEntry &other) noexcept;

    bool operator==(const ProgrammerEntry &other) const = default;
};

inline void swap(ProgrammerEntry &a, ProgrammerEntry &b) noexcept
{
    a.swap(b);
}

} // namespace Orvalis::Light
