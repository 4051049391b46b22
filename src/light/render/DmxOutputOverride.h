#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

namespace Orvalis::Light {

class DmxUniverse;

// The process-wide store of forced DMX channel values. Several named sources
// may force one channel; "Highlight" wins over "Manual DMX Override", which
// wins over the others, which win in string order. Source names are trimmed,
// an empty one stands for "Manual DMX Override". Universes 1..32768 and
// channels 1..512 only. overrideChanged() is held back until the outermost
// batch ends; the per-channel signals go out at once. GUI thread only.
class DmxOutputOverride : public QObject
{
    Q_OBJECT
public:
    static DmxOutputOverride *instance();
    ~DmxOutputOverride() override;

    void setChannel(int universe, int channel, uint8_t value, const QString &source);
    void setManualChannel(int universe, int channel, uint8_t value);
    void clearChannel(int universe, int channel);
    void clearChannel(int universe, int channel, const QString &source);
    void clearSource(const QString &source);
    void clearUniverse(int universe);
    void clearAll();

    void beginBatch();
    void endBatch();

    bool isEmpty() const;
    bool hasChannelOverride(int universe, int channel) const;
    bool hasSourceOverride(int universe, int channel, const QString &source) const;
    // 0..255, or -1.0 when the source does not force the channel.
    double sourceValue(int universe, int channel, const QString &source) const;
    uint8_t effectiveValue(int universe, int channel) const;
    QString effectiveSource(int universe, int channel) const;
    QSet<int> overriddenUniverses() const;
    QSet<int> overriddenChannels(int universe) const;

    // Writes the winning value of every forced channel of that universe.
    void applyTo(DmxUniverse &universe) const;

signals:
    void overrideChanged();
    void channelOverrideChanged(int universe, int channel1Based, uint8_t value);
    void channelOverrideCleared(int universe, int channel1Based);

private:
    using Sources = QHash<QString, uint8_t>;
    using Channels = QHash<int, Sources>;

    DmxOutputOverride();

    static QString normalizedSource(const QString &source);
    static bool isValidUniverse(int universe);
    static bool isValidChannel(int channel);
    // The winning source of one channel; an empty name when there is none.
    static QString winner(const Sources &sources);
    static uint8_t winningValue(const Sources &sources);
    const Sources *sourcesOf(int universe, int channel) const;
    void notifyChanged();

    QHash<int, Channels> m_overrides;
    int m_batchDepth = 0;
    bool m_changePending = false;
};

} // namespace Orvalis::Light
