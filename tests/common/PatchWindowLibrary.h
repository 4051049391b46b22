#pragma once

// A library folder of Open Fixture Library files for the light patch window
// tests: the window's library is only filled from a folder.

#include "light/library/FixtureLibraryManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace PatchWindowLibrary {

// A fixture file: a dimmer channel then generic ones, each mode taking the
// first channels of that list.
inline QByteArray oflFixture(const QString &name, const QList<int> &footprints,
                             const QStringList &categories = {QStringLiteral("Color Changer")})
{
    const int channelCount = footprints.isEmpty() ? 1 : *std::max_element(footprints.cbegin(), footprints.cend());
    QStringList channels{QStringLiteral("Dimmer")};
    for (int i = 2; i <= channelCount; ++i)
        channels.append(QStringLiteral("Ch %1").arg(i));
    QJsonObject available;
    for (const QString &channel : channels) {
        const QString type = channel == QLatin1String("Dimmer") ? QStringLiteral("Intensity") : QStringLiteral("Generic");
        available.insert(channel, QJsonObject{{"capability", QJsonObject{{"type", type}}}});
    }
    QJsonArray modes;
    for (int footprint : footprints)
        modes.append(QJsonObject{{"name", QStringLiteral("%1ch").arg(footprint)},
                                 {"channels", QJsonArray::fromStringList(channels.mid(0, footprint))}});
    return QJsonDocument(QJsonObject{{"name", name},
                                     {"categories", QJsonArray::fromStringList(categories)},
                                     {"availableChannels", available},
                                     {"modes", modes}})
        .toJson();
}

// Writes the file, making its folder.
inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Writes <folder>/<manufacturer>/<name in lower case, dashed>.json; the
// manufacturer is the folder's name.
inline bool writeFixture(const QString &folder, const QString &manufacturer, const QString &name,
                         const QList<int> &footprints, const QStringList &categories = {QStringLiteral("Color Changer")})
{
    return writeFile(QStringLiteral("%1/%2/%3.json").arg(folder, manufacturer, name.toLower().replace(' ', '-')),
                     oflFixture(name, footprints, categories));
}

// Waits until the library read in the background at a window's start is
// read and shown; false when it takes more than ten seconds.
inline bool libraryRead(const Orvalis::Light::FixtureLibraryManager &library)
{
    return QTest::qWaitFor([&library] { return !library.isLoading(); }, 10000);
}

// Empties the user library that every patch window reads at its start and
// writes what the user imports or edits into: the test's own data folder,
// which outlives the test program.
inline bool clearUserLibrary()
{
    const QString folder = Orvalis::Light::FixtureLibraryManager::defaultUserLibraryPath();
    if (folder.isEmpty())
        return true;
    if (QFileInfo(folder).isFile()) // left by a test of a failed write
        return QFile::remove(folder);
    return QDir(folder).removeRecursively();
}

} // namespace PatchWindowLibrary
