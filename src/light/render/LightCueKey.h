#pragma once

#include <QHashFunctions>
#include <QString>

namespace Orvalis::Light {

// Cue keys name one parameter of one fixture: fixture id, "::", parameter.
// This is the one place where such keys are split, joined and compared.

// How a key text may separate its parts: "::" only, as the producers write
// them, or "::", else "/", else "." as the render engine reads them.
enum class CueKeySeparators { Pair, Any };

// One fixture parameter: the fixture id, trimmed with its case kept, and the
// parameter's canonical name. Two keys are equal when their fixture ids are
// and their canonical names are without regard to case.
class CueKey
{
public:
    CueKey() = default;
    CueKey(const QString &fixtureId, const QString &parameter);

    // Invalid when the text does not split or either part is blank.
    static CueKey fromText(const QString &text, CueKeySeparators separators = CueKeySeparators::Pair);

    // The separator every key text is written with.
    static QLatin1String separator() { return QLatin1String("::"); }
    static QString join(const QString &fixtureId, const QString &parameter)
    {
        return fixtureId + separator() + parameter;
    }
    // What every key of a fixture begins with: the trimmed id and "::".
    static QString fixturePrefix(const QString &fixtureId) { return join(fixtureId.trimmed(), QString()); }

    bool isValid() const { return !m_fixture.isEmpty() && !m_folded.isEmpty(); }
    const QString &fixtureId() const { return m_fixture; }
    const QString &parameter() const { return m_parameter; } // canonical name
    // The stored spelling: fixture id, "::", lower-cased canonical name.
    QString text() const { return join(m_fixture, m_folded); }

    friend bool operator==(const CueKey &a, const CueKey &b)
    {
        return a.m_fixture == b.m_fixture && a.m_folded == b.m_folded;
    }
    friend bool operator!=(const CueKey &a, const CueKey &b) { return !(a == b); }
    friend size_t qHash(const CueKey &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.m_fixture, key.m_folded);
    }

private:
    QString m_fixture;
    QString m_parameter;
    QString m_folded;
};

// Splits at the first separator. Pair: the key as given, at "::". Any: the
// trimmed key, at "::", else "/", else ".". Fails when there is none, when it
// opens the key or when nothing follows it; the out texts are then left
// alone. The parts are not trimmed. Either out pointer may be null.
bool splitCueKey(const QString &key, QString *fixtureId, QString *parameter,
                 CueKeySeparators separators = CueKeySeparators::Pair);

// The stored spelling of a key written with "::" (CueKey::text); any other
// key comes back trimmed.
QString normalizeCueKey(const QString &key);

} // namespace Orvalis::Light
