/*
 * Reads fixture definitions from JSON files, either in the program's own form or in that of the
 * Open Fixture Library, into FixtureDefinition values. A file is read and parsed, a redirect is
 * replaced by its target, the written order of pixel groups is noted in the parsed object, and
 * convertFixture then picks the form and builds the definition. The noting has to come before the
 * conversion, because the raw text is not passed further. Problems are gathered as texts in an
 * optional error list, and a definition that is not valid becomes an empty result.
 */
#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryImporterMemo.h"

#include "base/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace Orvalis::Light {

namespace {

// Entries must be in lower case, because canImport lowers the file name before it looks it up
// here.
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

// Only a missing or non-string value gives the fallback; an empty string is kept as it is.
QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// A null list is allowed, so callers that want no error texts need no check of their own.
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
            // Plain channel names and nulls say nothing about the form. An object without one of
            // the three keys does not count either, such as the insert blocks Open Fixture Library
            // modes use for matrix channels.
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
    // Keeps bare pointers into json, which must outlive the scanner. The position only moves
    // forward, so a scanner serves for one call of names.
    explicit MemberOrderScanner(const QByteArray &json)
        : m_p(json.constData())
        , m_end(json.constData() + json.size())
    {
    }

    QStringList names(const QStringList &path)
    {
        QStringList result;
        skipBlanks();
        // Names gathered before a syntax error are dropped with the local list, so the caller gets
        // a complete order or none.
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
            // The character after a backslash is passed over as well, so an escaped quote does not
            // end the string.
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
            // Braces and brackets share one depth count, without a check that they pair up.
            // Strings are skipped whole so that brackets inside them do not count: in
            // {"a":[1,"}"]} the depth goes 1, 2, 1, 0 and the value ends at the last brace.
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
        // A number, true, false or null runs up to the next delimiter, which is left for the
        // caller. strchr also matches the terminating zero of its list, so a zero byte in the text
        // ends the value too.
        while (m_p < m_end && !std::strchr(",}] \t\n\r", *m_p))
            ++m_p;
        // No progress means that no value stands here, as in {"a":}, and the scan fails.
        return m_p > start;
    }

    static QString decode(const char *start, const char *end)
    {
        const QByteArray token(start, end - start);
        // The token still has its quotes: without escapes they are simply cut off, one byte at
        // each end.
        if (!token.contains('\\'))
            return QString::fromUtf8(token.constData() + 1, token.size() - 2);
        // Escapes are left to Qt's own parser, so names come out just as they do in the parsed
        // object. The token is wrapped in an array because a JSON document in Qt is an array or an
        // object.
        return QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
    }

    // At the '{' of an object that lies depth steps down the path.
    bool collect(int depth, const QStringList &path, QStringList *out)
    {
        // Success leaves the position just past the closing brace. With the path matrix,
        // pixelGroups, depth 0 looks for matrix, depth 1 for pixelGroups, and depth 2 lists the
        // names. Values off the path are skipped by a loop, so the recursion goes no deeper than
        // the path is long.
        ++m_p;
        skipBlanks();
        // The empty object is settled before the loop, which expects a name at each turn; a comma
        // followed by a closing brace therefore fails.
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
                // The walk goes on after the wanted object, so a syntax error the scanner meets
                // further on still voids the order.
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
    // content must be the very bytes fixture was parsed from. Fewer than two groups have no order
    // to keep.
    QJsonObject matrix = fixture.value(QLatin1String("matrix")).toObject();
    if (matrix.value(QLatin1String("pixelGroups")).toObject().size() < 2)
        return;
    const QStringList order
        = MemberOrderScanner(content).names({QStringLiteral("matrix"), QStringLiteral("pixelGroups")});
    if (order.isEmpty())
        return;
    // matrix is a copy, so the extended object has to be put back into the fixture to take effect.
    matrix.insert(QLatin1String("$pixelGroupOrder"), QJsonArray::fromStringList(order));
    fixture.insert(QLatin1String("matrix"), matrix);
}

// The name the import's texts give a fixture: "name", else "model".
QString fixtureLabel(const QJsonObject &fixture)
{
    const QJsonValue name = fixture.value(QLatin1String("name"));
    if (name.isString())
        return name.toString();
    return textOr(fixture.value(QLatin1String("model")), QStringLiteral("Fixture"));
}

QString modeLine(const char *kind, const QJsonObject &fixture, const QString &mode, const QString &reason)
{
    // All four texts go into one arg call, which fills the places in a single pass: a "%1" inside
    // a fixture or mode name is not taken for a placeholder.
    return QStringLiteral("[FixtureLibraryManager] Mode %1 : fixture=\"%2\" mode=\"%3\" reason=\"%4\"")
        .arg(QString::fromUtf8(kind), fixtureLabel(fixture), mode, reason);
}

// The program's own form: a mode of more channel records than a fixture
// can have is refused before it is read.
QJsonObject withoutOversizedModes(const QJsonObject &fixture, QStringList *errors)
{
    const QJsonArray modes = fixture.value(QLatin1String("modes")).toArray();
    QJsonArray kept;
    for (const QJsonValue &mode : modes) {
        // An entry that is not an object counts zero channels and is kept, so that only size
        // decides here. The order of the kept modes is unchanged, which reportUnusableModes relies
        // on.
        if (mode.toObject().value(QLatin1String("channels")).toArray().size()
            <= OpenFixtureLibraryImporter::MaxFootprint) {
            kept.append(mode);
            continue;
        }
        appendError(errors, modeLine("ignoré", fixture, mode.toObject().value(QLatin1String("name")).toString(),
                                     QStringLiteral("plus de %1 canaux").arg(OpenFixtureLibraryImporter::MaxFootprint)));
    }
    if (kept.size() == modes.size())
        return fixture;
    QJsonObject result = fixture;
    result.insert(QLatin1String("modes"), kept);
    return result;
}

// The program's own form keeps every mode as read: those that cannot be
// patched, and records read as empty ones, are named.
void reportUnusableModes(const QJsonObject &fixture, const FixtureDefinition &definition, QStringList *errors)
{
    if (!errors)
        return;
    const QJsonArray modes = fixture.value(QLatin1String("modes")).toArray();
    // Index into definition.modes, which lacks the oversized modes, so it advances only for the
    // others. If the second of three modes is oversized, the third raw mode goes with
    // definition.modes.at(1). The size test must stay the same as in withoutOversizedModes, and
    // fromJson must give one mode for each entry, or the reports would name the wrong mode.
    qsizetype read = 0;
    for (const QJsonValue &value : modes) {
        const QJsonObject raw = value.toObject();
        if (raw.value(QLatin1String("channels")).toArray().size() > OpenFixtureLibraryImporter::MaxFootprint)
            continue; // refused before
        const FixtureMode &mode = definition.modes.at(read++);
        const auto notObjects = [&raw](const char *key) {
            // A missing key reads as an empty list and so counts nothing.
            const QJsonArray list = raw.value(QLatin1String(key)).toArray();
            return std::count_if(list.begin(), list.end(), [](const QJsonValue &v) { return !v.isObject(); });
        };
        QStringList unreadable;
        if (const auto count = notObjects("channels"))
            unreadable.append(QStringLiteral("%1 canaux illisibles lus comme vides").arg(count));
        if (const auto count = notObjects("parameters"))
            unreadable.append(QStringLiteral("%1 paramètres illisibles lus comme vides").arg(count));
        if (!unreadable.isEmpty())
            errors->append(modeLine("partiel", fixture, mode.name, unreadable.join(QStringLiteral(", "))));
        // A mode gets at most one of these two lines, the empty name first, possibly after a line
        // on unreadable records.
        if (mode.name.isEmpty())
            errors->append(modeLine("inutilisable", fixture, mode.name, QStringLiteral("nom de mode vide")));
        else if (!mode.isValid())
            errors->append(modeLine("inutilisable", fixture, mode.name,
                                    QStringLiteral("footprint %1 hors de 1 à %2")
                                        .arg(mode.footprint)
                                        .arg(OpenFixtureLibraryImporter::MaxFootprint)));
    }
}

// Channel definitions of an Open Fixture Library file, used or not, that
// cannot be read whole: each is named once with what is wrong with it.
void reportUnreadableChannels(const QJsonObject &fixture, QStringList *errors)
{
    if (!errors)
        return;
    for (const char *tableName : {"availableChannels", "templateChannels"}) {
        const QJsonObject table = fixture.value(QLatin1String(tableName)).toObject();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            // Reasons are gathered per channel and joined, so a channel with several faults still
            // takes one line.
            QStringList reasons;
            if (!it.value().isObject()) {
                reasons.append(QStringLiteral("définition qui n'est pas un objet"));
            } else {
                const QJsonObject channel = it.value().toObject();
                const QJsonValue aliases = channel.value(QLatin1String("fineChannelAliases"));
                // A missing fineChannelAliases is normal and passes as undefined; an explicit null
                // is neither undefined nor a list and is reported.
                if (!aliases.isUndefined() && !aliases.isArray()) {
                    reasons.append(QStringLiteral("fineChannelAliases n'est pas une liste"));
                } else {
                    const QJsonArray list = aliases.toArray();
                    const auto bad = std::count_if(list.begin(), list.end(), [](const QJsonValue &alias) {
                        return !alias.isString() || alias.toString().isEmpty();
                    });
                    if (bad > 0)
                        reasons.append(QStringLiteral("%1 alias fins illisibles").arg(bad));
                }
                int reversed = 0;
                // Both ends of a range are parsed with the same byte width, taken once for the
                // channel, so that they can be compared.
                const int bytes = OpenFixtureLibraryImporter::dmxValueBytes(channel);
                for (const QJsonValue &capability : channel.value(QLatin1String("capabilities")).toArray()) {
                    const QJsonArray range = capability.toObject().value(QLatin1String("dmxRange")).toArray();
                    // Equal ends are a range of one value and not reversed. QJsonArray::at gives
                    // an undefined value past the end, so a capability without dmxRange can be
                    // tested without a check first.
                    if (OpenFixtureLibraryImporter::parseDmxValue(range.at(0), 0, bytes)
                        > OpenFixtureLibraryImporter::parseDmxValue(range.at(1), 255, bytes))
                        ++reversed;
                }
                if (reversed > 0)
                    reasons.append(QStringLiteral("%1 plages DMX inversées ignorées").arg(reversed));
            }
            if (!reasons.isEmpty())
                errors->append(QStringLiteral("[FixtureLibraryManager] Canal illisible : fixture=\"%1\" "
                                              "canal=\"%2\" reason=\"%3\"")
                                   .arg(fixtureLabel(fixture), it.key(), reasons.join(QStringLiteral(", "))));
        }
    }
}

} // namespace

FixtureLibraryImporter::~FixtureLibraryImporter() = default;

// convertFixture also stores this text as the sourceFormat of the Open Fixture Library definitions
// it builds, so a change here shows in them.
QString OpenFixtureLibraryImporter::name() const
{
    return QStringLiteral("OpenFixtureLibrary");
}

bool OpenFixtureLibraryImporter::canImport(const QString &filePath) const
{
    const QFileInfo info(filePath);
    // The name tests come first because they spare reading and parsing the whole file.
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
    return looksLikeFixture(document.object()) || isRedirect(document.object());
}

bool OpenFixtureLibraryImporter::isRedirect(const QJsonObject &object)
{
    // A file that has redirectTo and also a usable fixture body is treated as a fixture, not as a
    // redirect.
    return object.contains(QLatin1String("redirectTo")) && !looksLikeFixture(object);
}

QList<FixtureDefinition> OpenFixtureLibraryImporter::followRedirect(const QString &filePath,
                                                                    const QJsonObject &redirect,
                                                                    QStringList *errors) const
{
    // Each way out that fails goes through here: the reason is recorded under the redirect's own
    // path and the result is empty.
    const auto refuse = [&](const QString &why) {
        appendError(errors, QStringLiteral("Redirection non suivie dans %1: %2").arg(filePath, why));
        return QList<FixtureDefinition>();
    };
    // "manufacturer/fixture", beside the redirect's own manufacturer folder;
    // nothing else, so that the text cannot lead out of the library.
    static const QRegularExpression keyForm(QStringLiteral("^[a-z0-9-]+/[a-z0-9-]+$"));
    const QJsonValue target = redirect.value(QLatin1String("redirectTo"));
    if (!target.isString() || !keyForm.match(target.toString()).hasMatch())
        return refuse(QStringLiteral("cible \"%1\" illisible (fabricant/projecteur attendu)")
                          .arg(target.isString() ? target.toString() : QStringLiteral("?")));
    const QFileInfo info(filePath);
    // The target is sought one folder up: "b/y" in /lib/a/x.json leads to /lib/b/y.json.
    const QString targetPath
        = QDir::cleanPath(info.absoluteDir().filePath(QStringLiteral("../%1.json").arg(target.toString())));
    QFile file(targetPath);
    // Tested apart from opening, so that a missing target and an unreadable one get different
    // texts.
    if (!file.exists())
        return refuse(QStringLiteral("fichier cible %1 absent").arg(targetPath));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("fichier cible %1 illisible").arg(targetPath));
    const QByteArray content = file.readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("JSON invalide dans le fichier cible %1: %2")
                          .arg(targetPath, parseError.errorString()));
    QJsonObject fixture = document.object();
    // Only one step is followed, so two files that redirect to each other cannot cause an endless
    // loop.
    if (isRedirect(fixture))
        return refuse(QStringLiteral("le fichier cible %1 est lui aussi une redirection").arg(targetPath));
    if (!looksLikeFixture(fixture))
        return refuse(QStringLiteral("le fichier cible %1 n'est pas un projecteur").arg(targetPath));
    notePixelGroupOrder(content, fixture);
    // The target's path is passed, so its folder and file name serve as fallbacks and errors met
    // in the conversion name the file they come from.
    FixtureDefinition definition = convertFixture(targetPath, fixture, errors);
    if (!definition.isValid())
        return refuse(QStringLiteral("aucune définition exploitable dans le fichier cible %1").arg(targetPath));
    // The redirect's own name: an old name, or the same fixture sold by
    // another maker.
    definition.id = info.completeBaseName();
    definition.manufacturer = info.dir().dirName();
    definition.model = textOr(redirect.value(QLatin1String("name")), info.completeBaseName());
    // The definition points back to the redirect, not to the file its content came from.
    definition.sourceFile = filePath;
    // Has to follow the new manufacturer and model, which go into the keywords. With category
    // Wash, a target holding b, Y, Wash that is redirected as model X of a gives a, X, Wash, b, Y:
    // the first of two equal words stays, and the fixture is still found under its other name.
    definition.keywords = defaultKeywords(definition) + definition.keywords;
    definition.keywords.removeDuplicates();
    return {definition};
}

bool OpenFixtureLibraryImporter::looksLikeFixture(const QJsonObject &fixture)
{
    // Three things are needed: at least one mode, a name or model that is not blank, and a sign of
    // either form. That sign is a filled channel table, or the mere presence of "model", since a
    // file in the program's own form can carry its channels inside the modes.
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
    // An object that is no fixture goes on as well, so that a file named for import yields an
    // error instead of silence.
    return importParsed(filePath, content, document.object(), errors);
}

// Differs from importFile in what it says nothing about: well-formed JSON that is neither a
// fixture nor a redirect gives an empty list and no error, as a library folder may hold other
// JSON. Broken JSON is still reported.
QList<FixtureDefinition> OpenFixtureLibraryImporter::importLibraryFile(const QString &filePath,
                                                                       QStringList *errors) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        appendError(errors, QStringLiteral("Impossible d'ouvrir %1").arg(filePath));
        return {};
    }
    const QByteArray content = file.readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        appendError(errors, QStringLiteral("JSON invalide dans %1: %2").arg(filePath, parseError.errorString()));
        return {};
    }
    if (!document.isObject() || !(looksLikeFixture(document.object()) || isRedirect(document.object())))
        return {};
    return importParsed(filePath, content, document.object(), errors);
}

// fixture is taken by value because the pixel group order is written into it; content must be the
// text it was parsed from.
QList<FixtureDefinition> OpenFixtureLibraryImporter::importParsed(const QString &filePath, const QByteArray &content,
                                                                  QJsonObject fixture, QStringList *errors) const
{
    // Settled first, since a redirect has no usable modes of its own to convert.
    if (isRedirect(fixture))
        return followRedirect(filePath, fixture, errors);
    notePixelGroupOrder(content, fixture);
    const FixtureDefinition definition = convertFixture(filePath, fixture, errors);
    if (!definition.isValid()) {
        // Comes after the more precise errors convertFixture may have added, and names the file as
        // a whole.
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
    // "model" and "modes" alone do not decide, as a file may have them beside availableChannels.
    // It is then read as the program's own only if a mode shows a native key or sourceFormat is
    // Custom or Orvalis in any letter case; without availableChannels no further sign is needed.
    const bool native = fixture.contains(QLatin1String("model")) && fixture.contains(QLatin1String("modes"))
        && (hasNativeSign(modes) || !fixture.contains(QLatin1String("availableChannels"))
            || sourceFormat.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0
            || sourceFormat.compare(QLatin1String("Orvalis"), Qt::CaseInsensitive) == 0);

    if (native) {
        FixtureDefinition definition = FixtureDefinition::fromJson(withoutOversizedModes(fixture, errors));
        definition.sourceFile = filePath;
        if (definition.sourceFormat.trimmed().isEmpty())
            definition.sourceFormat = QStringLiteral("Custom");
        // Manufacturer " A " and model "B" give the id "A::B".
        if (definition.id.trimmed().isEmpty())
            definition.id = QStringLiteral("%1::%2").arg(definition.manufacturer.trimmed(), definition.model.trimmed());
        if (definition.keywords.isEmpty())
            definition.keywords = defaultKeywords(definition);
        // Takes the fixture as read, not the reduced one, because it skips the oversized modes
        // itself.
        reportUnusableModes(fixture, definition, errors);
        if (!definition.isValid())
            appendError(errors, QStringLiteral("Définition Orvalis invalide dans %1").arg(filePath));
        // Returned even when not valid; callers have to test isValid.
        return definition;
    }

    if (!looksLikeFixture(fixture)) {
        appendError(errors,
                    QStringLiteral("Définition OFL ignorée dans %1: propriétés minimales absentes").arg(filePath));
        return {};
    }

    // Done once for the file before the modes, so a bad channel shared by several modes is not
    // reported again for each.
    reportUnreadableChannels(fixture, errors);
    const QFileInfo info(filePath);
    FixtureDefinition definition;
    // Where the file is silent, its place speaks for it: b/y.json gives id "y", manufacturer "b"
    // and model "y".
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
    // One memo is shared by the conversions of all modes, and it must be built from the same
    // fixture that convertMode is given.
    ChannelMemo memo(fixture);
    for (const QJsonValue &modeValue : modes) {
        FixtureMode mode = convertMode(fixture, modeValue.toObject(), errors, &memo);
        // Unlike the program's own form, which keeps such modes and reports them, this branch
        // drops them from the definition.
        if (!mode.isValid()) {
            ++rejected;
            continue;
        }
        // A Generic channel makes a mode partial, not rejected. Four modes, one invalid and one
        // with a Generic channel, give importés=2, partiels=1, rejetés=1. The channels must be
        // examined before the mode is moved into the definition.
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

    // Filled in last, when categories are known, and only if the file gives no keywords of its
    // own.
    if (definition.keywords.isEmpty())
        definition.keywords = defaultKeywords(definition);
    return definition;
}

} // namespace Orvalis::Light
