#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryImporterMemo.h"

#include "base/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace Orvalis::Light {

namespace {

const QSet<QString> &excludedFileNames()
{
    static const QSet<QString> names{
        QStringLiteral("manufacturers.json"),
        QStringLiteral("register.json"),
        QStringLiteral("package.json"),
        QStringLiteral("project.json"),
    };
    return names;
}

bool isNonEmptyObject(const QJsonValue &value)
{
    return value.isObject() && !value.toObject().isEmpty();
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

void appendError(QStringList *errors, const QString &text)
{
    if (errors)
        errors->append(text);
}

QStringList defaultKeywords(const FixtureDefinition &definition)
{
    return QStringList{definition.manufacturer, definition.model} + definition.categories;
}

// A mode in the program's own form carries parameters, or channels that
// name their parameter and coarse channel.
bool hasNativeSign(const QJsonArray &modes)
{
    for (const QJsonValue &modeValue : modes) {
        const QJsonObject mode = modeValue.toObject();
        if (mode.contains(QLatin1String("parameters")))
            return true;
        const QJsonArray channels = mode.value(QLatin1String("channels")).toArray();
        for (const QJsonValue &channelValue : channels) {
            if (!channelValue.isObject())
                continue;
            const QJsonObject channel = channelValue.toObject();
            if (channel.contains(QLatin1String("coarseChannel")) || channel.contains(QLatin1String("parameterName"))
                || channel.contains(QLatin1String("parameterType")))
                return true;
        }
    }
    return false;
}

// The member names of the object reached by path, in the order the text
// writes them (a parsed QJsonObject keeps them sorted). Empty when the
// text has no such object or is not well formed.
class MemberOrderScanner
{
public:
    explicit MemberOrderScanner(const QByteArray &json)
        : m_p(json.constData())
        , m_end(json.constData() + json.size())
    {
    }

    QStringList names(const QStringList &path)
    {
        QStringList result;
        skipBlanks();
        if (at('{') && collect(0, path, &result))
            return result;
        return {};
    }

private:
    bool at(char c) const { return m_p < m_end && *m_p == c; }

    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool skipString()
    {
        if (!at('"'))
            return false;
        for (++m_p; m_p < m_end; ++m_p) {
            if (*m_p == '\\')
                ++m_p;
            else if (*m_p == '"') {
                ++m_p;
                return true;
            }
        }
        return false;
    }

    bool skipValue()
    {
        if (at('"'))
            return skipString();
        if (at('{') || at('[')) {
            int depth = 0;
            while (m_p < m_end) {
                const char c = *m_p;
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_p;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const char *start = m_p;
        while (m_p < m_end && !std::strchr(",}] \t\n\r", *m_p))
            ++m_p;
        return m_p > start;
    }

    static QString decode(const char *start, const char *end)
    {
        const QByteArray token(start, end - start);
        if (!token.contains('\\'))
            return QString::fromUtf8(token.constData() + 1, token.size() - 2);
        return QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
    }

    // At the '{' of an object that lies depth steps down the path.
    bool collect(int depth, const QStringList &path, QStringList *out)
    {
        ++m_p;
        skipBlanks();
        if (at('}')) {
            ++m_p;
            return true;
        }
        for (;;) {
            skipBlanks();
            const char *start = m_p;
            if (!skipString())
                return false;
            const QString key = decode(start, m_p);
            skipBlanks();
            if (!at(':'))
                return false;
            ++m_p;
            skipBlanks();
            if (depth == path.size()) {
                out->append(key);
                if (!skipValue())
                    return false;
            } else if (key == path.at(depth) && at('{')) {
                if (!collect(depth + 1, path, out))
                    return false;
            } else if (!skipValue()) {
                return false;
            }
            skipBlanks();
            if (at(',')) {
                ++m_p;
                continue;
            }
            if (at('}')) {
                ++m_p;
                return true;
            }
            return false;
        }
    }

    const char *m_p;
    const char *m_end;
};

// Pixel groups repeat in the order the file defines them: note that order
// beside them, since the parsed object has lost it.
void notePixelGroupOrder(const QByteArray &content, QJsonObject &fixture)
{
    QJsonObject matrix = fixture.value(QLatin1String("matrix")).toObject();
    if (matrix.value(QLatin1String("pixelGroups")).toObject().size() < 2)
        return;
    const QStringList order
        = MemberOrderScanner(content).names({QStringLiteral("matrix"), QStringLiteral("pixelGroups")});
    if (order.isEmpty())
        return;
    matrix.insert(QLatin1String("$pixelGroupOrder"), QJsonArray::fromStringList(order));
    fixture.insert(QLatin1String("matrix"), matrix);
}

} // namespace

FixtureLibraryImporter::~FixtureLibraryImporter() = default;

QString OpenFixtureLibraryImporter::name() const
{
    return QStringLiteral("OpenFixtureLibrary");
}

bool OpenFixtureLibraryImporter::canImport(const QString &filePath) const
{
    const QFileInfo info(filePath);
    if (info.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) != 0
        || excludedFileNames().contains(info.fileName().toLower()))
        return false;

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    return looksLikeFixture(document.object());
}

bool OpenFixtureLibraryImporter::looksLikeFixture(const QJsonObject &fixture)
{
    const QJsonValue modes = fixture.value(QLatin1String("modes"));
    if (!modes.isArray() || modes.toArray().isEmpty())
        return false;
    if (fixture.value(QLatin1String("name")).toString().trimmed().isEmpty()
        && fixture.value(QLatin1String("model")).toString().trimmed().isEmpty())
        return false;
    return isNonEmptyObject(fixture.value(QLatin1String("availableChannels")))
        || isNonEmptyObject(fixture.value(QLatin1String("templateChannels")))
        || fixture.contains(QLatin1String("model"));
}

QList<FixtureDefinition> OpenFixtureLibraryImporter::importFile(const QString &filePath, QStringList *errors) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        appendError(errors, QStringLiteral("Impossible d'ouvrir %1").arg(filePath));
        return {};
    }
    const QByteArray content = file.readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        appendError(errors, QStringLiteral("JSON invalide dans %1: %2").arg(filePath, parseError.errorString()));
        return {};
    }

    QJsonObject fixture = document.object();
    notePixelGroupOrder(content, fixture);
    const FixtureDefinition definition = convertFixture(filePath, fixture, errors);
    if (!definition.isValid()) {
        appendError(errors, QStringLiteral("Aucune définition exploitable dans %1").arg(filePath));
        return {};
    }
    qCDebug(lcLight).noquote() << "OpenFixtureLibraryImporter: imported" << definition.displayName() << "from"
                               << filePath;
    return {definition};
}

FixtureDefinition OpenFixtureLibraryImporter::convertFixture(const QString &filePath, const QJsonObject &fixture,
                                                             QStringList *errors) const
{
    const QJsonArray modes = fixture.value(QLatin1String("modes")).toArray();
    const QString sourceFormat = fixture.value(QLatin1String("sourceFormat")).toString();
    const bool native = fixture.contains(QLatin1String("model")) && fixture.contains(QLatin1String("modes"))
        && (hasNativeSign(modes) || !fixture.contains(QLatin1String("availableChannels"))
            || sourceFormat.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0
            || sourceFormat.compare(QLatin1String("Orvalis"), Qt::CaseInsensitive) == 0);

    if (native) {
        FixtureDefinition definition = FixtureDefinition::fromJson(fixture);
        definition.sourceFile = filePath;
        if (definition.sourceFormat.trimmed().isEmpty())
            definition.sourceFormat = QStringLiteral("Custom");
        if (definition.id.trimmed().isEmpty())
            definition.id = QStringLiteral("%1::%2").arg(definition.manufacturer.trimmed(), definition.model.trimmed());
        if (definition.keywords.isEmpty())
            definition.keywords = defaultKeywords(definition);
        if (!definition.isValid())
            appendError(errors, QStringLiteral("Définition Orvalis invalide dans %1").arg(filePath));
        return definition;
    }

    if (!looksLikeFixture(fixture)) {
        appendError(errors,
                    QStringLiteral("Définition OFL ignorée dans %1: propriétés minimales absentes").arg(filePath));
        return {};
    }

    const QFileInfo info(filePath);
    FixtureDefinition definition;
    definition.id = textOr(fixture.value(QLatin1String("id")), info.completeBaseName());
    definition.manufacturer = textOr(fixture.value(QLatin1String("manufacturer")), info.dir().dirName());
    definition.model = textOr(fixture.value(QLatin1String("name")), info.completeBaseName());
    definition.sourceFile = filePath;
    definition.sourceFormat = name();
    for (const QJsonValue &category : fixture.value(QLatin1String("categories")).toArray())
        definition.categories.append(category.toString());
    for (const QJsonValue &keyword : fixture.value(QLatin1String("keywords")).toArray())
        definition.keywords.append(keyword.toString());

    int imported = 0;
    int partial = 0;
    int rejected = 0;
    ChannelMemo memo;
    for (const QJsonValue &modeValue : modes) {
        FixtureMode mode = convertMode(fixture, modeValue.toObject(), errors, &memo);
        if (!mode.isValid()) {
            ++rejected;
            continue;
        }
        const bool isPartial = std::any_of(mode.channels.cbegin(), mode.channels.cend(),
                                           [](const FixtureChannel &c) { return c.type == QLatin1String("Generic"); });
        ++(isPartial ? partial : imported);
        definition.modes.append(std::move(mode));
    }

    if (!modes.isEmpty()) {
        qCDebug(lcLight).noquote() << "[FixtureLibraryManager] Résumé import :"
                                   << "fixture=" << definition.model << "modes=" << modes.size()
                                   << "importés=" << imported << "partiels=" << partial << "rejetés=" << rejected;
        if (imported == 0 && partial == 0)
            qCWarning(lcLight).noquote() << "[FixtureLibraryManager] Aucun mode exploitable pour" << definition.model;
    }

    if (definition.keywords.isEmpty())
        definition.keywords = defaultKeywords(definition);
    return definition;
}

} // namespace Orvalis::Light
