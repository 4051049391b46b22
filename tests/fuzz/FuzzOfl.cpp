// Fixture files from untrusted bytes: one Open Fixture Library file (or a
// definition in the program's own form, which comes through the same door)
// imported as the patch window imports it, then as the library scan reads
// it, and what came out saved and read again as the user library does.

#include "ShowLoadFuzz.h"

#include "light/library/FixtureLibraryImporter.h"
#include "light/model/FixtureDefinition.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Orvalis::Light;

FixtureImportOutcome importFixtureBytes(const QByteArray &bytes)
{
    FixtureImportOutcome outcome;
    static const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("acme/fixture.json"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return outcome;
    file.close();

    const OpenFixtureLibraryImporter importer;
    const QList<FixtureDefinition> imported = importer.importFile(path, &outcome.errors);
    QStringList scanErrors;
    const QList<FixtureDefinition> scanned = importer.importLibraryFile(path, &scanErrors);
    outcome.scannedAlike = scanned == imported;
    if (imported.isEmpty())
        return outcome;

    const FixtureDefinition &definition = imported.first();
    outcome.imported = true;
    for (const FixtureMode &mode : definition.modes) {
        outcome.modes.append(mode.name);
        outcome.footprints.append(mode.footprint);
    }
    // The user library's file, written and read back: the same modes.
    const QByteArray saved = QJsonDocument(definition.toJson()).toJson(QJsonDocument::Compact);
    const FixtureDefinition back = FixtureDefinition::fromJson(QJsonDocument::fromJson(saved).object());
    outcome.savedAlike = back.modes.size() == definition.modes.size();
    for (qsizetype i = 0; outcome.savedAlike && i < back.modes.size(); ++i) {
        const FixtureMode &mode = back.modes.at(i);
        outcome.savedAlike = mode.name == definition.modes.at(i).name
            && mode.footprint == definition.modes.at(i).footprint
            && mode.channels.size() == definition.modes.at(i).channels.size();
    }
    outcome.definition = definition;
    return outcome;
}
