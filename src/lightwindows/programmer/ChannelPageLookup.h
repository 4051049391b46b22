#pragma once

// The render engine's values as one channel page reads them in one refresh:
// taken from the engine once, and indexed by merge key for the fixtures the
// page shows. Internal to the channel page.

#include "light/model/DmxUniverse.h"
#include "light/render/RenderedLightValue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace Orvalis::Light {

class LightRenderEngine;

class ChannelPageLookup
{
public:
    // Empty lists without an engine. Values of the listed fixtures (uuids
    // compared trimmed) are indexed; others are looked up in the lists.
    ChannelPageLookup(const LightRenderEngine *engine, const QSet<QString> &fixtures);

    bool hasEngine() const { return m_hasEngine; }
    // LightOutputSnapshot::value on the merged (before output) and the
    // rendered (final) list: the first value of the key, -1.0 when none.
    double merged(const QString &fixtureUuid, const QString &parameter) const;
    double rendered(const QString &fixtureUuid, const QString &parameter) const;
    // The same for many fixtures, with the key's parameter part worked out
    // once: mergeKeyOf(QString(), parameter).
    double rendered(const QString &fixtureUuid, const QString &parameter, const QString &keySuffix) const;
    // The same by a merge key made with RenderedLightValue::mergeKeyOf of a
    // fixture that was listed.
    double mergedByKey(const QString &key) const { return m_merged.value(key, -1.0); }
    double renderedByKey(const QString &key) const { return m_rendered.value(key, -1.0); }
    // The indexed values by merge key.
    const QHash<QString, double> &mergedIndex() const { return m_merged; }
    const QHash<QString, double> &renderedIndex() const { return m_rendered; }
    bool isIndexed(const QString &fixtureUuid) const { return m_fixtures.contains(fixtureUuid.trimmed()); }
    // True when every one of these trimmed uuids is indexed.
    bool covers(const QSet<QString> &trimmedFixtures) const;
    const QHash<int, DmxUniverse> &universes() const { return m_universes; }

private:
    bool m_hasEngine = false;
    QSet<QString> m_fixtures;
    QList<RenderedLightValue> m_mergedList;
    QList<RenderedLightValue> m_renderedList;
    QHash<QString, double> m_merged;
    QHash<QString, double> m_rendered;
    QHash<int, DmxUniverse> m_universes;
};

} // namespace Orvalis::Light
