#pragma once

#include "light/model/FixtureDefinition.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class QJsonArray;

namespace Orvalis::Light {

// Reads fixture definition files for the library scan.
class FixtureLibraryImporter
{
public:
    virtual ~FixtureLibraryImporter();

    virtual QString name() const = 0;
    // Answers without side effects.
    virtual bool canImport(const QString &filePath) const = 0;
    // The definitions of one file; failures are appended to errors when given.
    virtual QList<FixtureDefinition> importFile(const QString &filePath, QStringList *errors = nullptr) const = 0;
};

// Reads Open Fixture Library fixture files, and the program's own definition
// files that come through the same door. Stateless: every call stands alone.
// Problems are appended, as fixed French texts, to a caller's list that may
// be null; nothing is thrown or shown.
class OpenFixtureLibraryImporter : public FixtureLibraryImporter
{
public:
    // Largest footprint a mode may have; expansions stop one entry past it.
    static constexpr int MaxFootprint = 512;
    static constexpr int ExpansionLimit = MaxFootprint + 1;

    QString name() const override;
    bool canImport(const QString &filePath) const override;
    // At most one definition per file.
    QList<FixtureDefinition> importFile(const QString &filePath, QStringList *errors = nullptr) const override;
    // What a library scan takes of a file it considers: canImport then
    // importFile, reading the file once. A file that cannot be opened or
    // parsed is named; a JSON document that is no fixture is passed over.
    QList<FixtureDefinition> importLibraryFile(const QString &filePath, QStringList *errors) const;

    // Files and fixtures.
    static bool looksLikeFixture(const QJsonObject &fixture);
    // A file that only names the fixture file that replaces it ("redirectTo").
    static bool isRedirect(const QJsonObject &object);
    // An empty definition when refused; an invalid one when nothing usable
    // came out.
    FixtureDefinition convertFixture(const QString &filePath, const QJsonObject &fixture,
                                     QStringList *errors) const;

    // Modes and matrix channels.
    struct ModeChannelEntry
    {
        QString key;
        QJsonObject definition;
        bool unused = false; // a slot the mode leaves without function
        // Where the definition's fine channel aliases come from, inside the
        // importer: the same number, the same aliases; below 0, none.
        int source = -1;
    };
    // An empty, invalid mode when refused.
    FixtureMode convertMode(const QJsonObject &fixture, const QJsonObject &mode, QStringList *errors) const;
    static bool collectModeChannels(const QJsonArray &channels, const QJsonObject &fixture,
                                    QList<ModeChannelEntry> *entries, QString *reason);
    static bool expandMatrixChannels(const QJsonObject &block, const QJsonObject &fixture,
                                     QList<ModeChannelEntry> *entries, QString *reason);
    // Empty on failure, with the reason set.
    static QStringList repeatForPixelKeys(const QJsonValue &repeatFor, const QJsonObject &fixture, QString *reason);
    // In layer, row, column order; at most ExpansionLimit keys.
    static QStringList matrixPixelKeys(const QJsonObject &fixture);
    // In the file's order when importFile noted it, else by name.
    static QStringList matrixPixelGroupKeys(const QJsonObject &fixture);
    static bool resolveTemplateChannel(const QString &templateName, const QString &pixelKey,
                                       const QJsonObject &fixture, ModeChannelEntry *entry);
    static QJsonValue substitutePixelKey(const QJsonValue &value, const QString &pixelKey);
    static QJsonObject genericChannelDefinition(const QString &name);
    static QString modeChannelEntryName(const QJsonValue &entry);

    // One channel.
    static QString normalizeChannelKey(const QString &text);
    static bool channelNamesMatch(const QString &a, const QString &b);
    static QStringList fineChannelAliasesOf(const QJsonObject &channel);
    static QString channelCapabilityType(const QJsonObject &channel);
    static int parseDmxValue(const QJsonValue &value, int defaultValue);
    // Bytes of a channel's DMX values: its "dmxValueResolution", else one
    // more than its fine aliases; 1 to 3.
    static int dmxValueBytes(const QJsonObject &channel);
    // A value written in that many bytes, as the coarse level 0 to 255.
    static int parseDmxValue(const QJsonValue &value, int defaultValue, int bytes);
    static ParameterType classifyChannel(const QString &key, const QJsonObject &channel);
    static bool findChannelDefinition(const QString &key, const QJsonObject &fixture, QJsonObject *definition);
    // Both pair a coarse channel with the first of its fine aliases that the
    // mode holds (keyPositions: key to channel number); 8-bit without one.
    static FixtureChannel channelFromDefinition(const QString &key, int number, const QJsonObject &channel,
                                                const QHash<QString, int> *keyPositions = nullptr);
    static FixtureParameter parameterForChannel(const QString &key, int number, const QJsonObject &channel,
                                                const QHash<QString, int> *keyPositions);
    // Channel number of the fine channel paired with this one, -1 for none.
    static int pairedFineChannel(const QString &key, const QJsonObject &channel,
                                 const QHash<QString, int> *keyPositions);

private:
    // The fixture a redirect names, under the redirect's own name; nothing,
    // with the reason, when it cannot be followed.
    QList<FixtureDefinition> followRedirect(const QString &filePath, const QJsonObject &redirect,
                                            QStringList *errors) const;
    QList<FixtureDefinition> importParsed(const QString &filePath, const QByteArray &content, QJsonObject fixture,
                                          QStringList *errors) const;

    // What the modes of one file share: lookups, resolved templates, pixel
    // keys and records, made once per file.
    struct ChannelMemo;
    FixtureMode convertMode(const QJsonObject &fixture, const QJsonObject &mode, QStringList *errors,
                            ChannelMemo *memo) const;
    static bool collectModeChannels(const QJsonArray &channels, const QJsonObject &fixture,
                                    QList<ModeChannelEntry> *entries, QString *reason, ChannelMemo *memo);
    static bool expandMatrixChannels(const QJsonObject &block, const QJsonObject &fixture,
                                     QList<ModeChannelEntry> *entries, QString *reason, ChannelMemo *memo);
};

} // namespace Orvalis::Light
