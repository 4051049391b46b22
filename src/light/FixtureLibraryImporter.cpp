/*
 * Decides whether a JSON file looks like a fixture definition, and turns such a file into at most
 * one definition. The check and the import each open and parse the file on their own and share no
 * state, so neither depends on the other having run. The check is the wider of the two: it accepts
 * files described by top-level channel members, which the import then reports as unusable.
 */
#include "light/FixtureLibraryImporter.h"

#include "core/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace Orvalis::Light {

namespace {

bool isExcludedFileName(const QString &fileName)
{
    static const QSet<QString> excluded{
        QStringLiteral("manufacturers.json"),
        QStringLiteral("register.json"),
        QStringLiteral("package.json"),
        QStringLiteral("project.json"),
    };
    // The set holds lower-case names, so "Package.JSON" is excluded as well.
    return excluded.contains(fileName.toLower());
}

bool isNonEmptyObject(const QJsonValue &value)
{
    // A missing member reads as an undefined value, which is not an object, so callers need no
    // separate presence test.
    return value.isObject() && !value.toObject().isEmpty();
}

// Open Fixture Library files describe their channels in these members; the
// program's own definitions carry theirs inside the modes.
bool isOpenFixtureLibraryForm(const QJsonObject &object)
{
    return object.contains(QLatin1String("availableChannels")) || object.contains(QLatin1String("templateChannels"));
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
    // The name tests come first so that unrelated files are turned away without being opened.
    if (info.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) != 0 || isExcludedFileName(info.fileName()))
        return false;

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;

    const QJsonObject object = document.object();
    const QJsonValue modes = object.value(QLatin1String("modes"));
    if (!modes.isArray() || modes.toArray().isEmpty())
        return false;
    // A missing or non-text member gives an empty string, so "name" falls through to "model", and
    // a file with neither is refused.
    QString label = object.value(QLatin1String("name")).toString().trimmed();
    if (label.isEmpty())
        label = object.value(QLatin1String("model")).toString().trimmed();
    if (label.isEmpty())
        return false;
    // "modes" is known to be a non-empty array by now, so the last alternative depends on "model"
    // alone. A file with just "name" and "modes" is refused.
    return isNonEmptyObject(object.value(QLatin1String("availableChannels")))
        || isNonEmptyObject(object.value(QLatin1String("templateChannels")))
        || (object.contains(QLatin1String("model")) && object.contains(QLatin1String("modes")));
}

// Does not call canImport, so excluded names and other suffixes are read too if passed in. Each
// failure gives an empty list and, when errors is given, one message.
QList<FixtureDefinition> OpenFixtureLibraryImporter::importFile(const QString &filePath, QStringList *errors) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errors)
            errors->append(QStringLiteral("Impossible d'ouvrir %1").arg(filePath));
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (errors) {
            // Well-formed JSON whose root is an array has no parse error to quote, hence the
            // separate text.
            const QString reason = parseError.error != QJsonParseError::NoError
                ? parseError.errorString()
                : QStringLiteral("not a JSON object");
            errors->append(QStringLiteral("JSON invalide dans %1: %2").arg(filePath, reason));
        }
        return {};
    }

    const QJsonObject object = document.object();
    FixtureDefinition definition;
    // Here the mere presence of a channel member counts, even an empty one. The definition then
    // stays default-built and goes to the validity test below.
    if (!isOpenFixtureLibraryForm(object))
        definition = FixtureDefinition::fromJson(object);
    if (!definition.isValid()) {
        if (errors)
            errors->append(QStringLiteral("Aucune définition exploitable dans %1").arg(filePath));
        return {};
    }
    qCDebug(lcLight).noquote() << "OpenFixtureLibraryImporter: imported" << definition.displayName() << "from" << filePath;
    return {definition};
}

} // namespace Orvalis::Light
