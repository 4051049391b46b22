#pragma once

// Inside the fixture importer only: what one file's modes share.

#include "light/library/FixtureLibraryImporter.h"

namespace Orvalis::Light {

// Modes of one file name the same channels again and again: their records
// are made once per key and definition.
struct OpenFixtureLibraryImporter::ChannelMemo
{
    struct Made
    {
        QJsonObject definition;
        FixtureChannel channel; // without pairing
        FixtureParameter parameter; // without pairing
    };
    QHash<QString, Made> byKey;

    struct Resolved
    {
        bool found = false;
        ModeChannelEntry entry;
    };
    QHash<QString, Resolved> definitions; // by channel key
    QHash<QString, Resolved> templates; // by template name, U+001F, pixel key

    bool findDefinition(const QString &key, const QJsonObject &fixture, QJsonObject *definition)
    {
        auto it = definitions.constFind(key);
        if (it == definitions.constEnd()) {
            Resolved resolved;
            resolved.found = OpenFixtureLibraryImporter::findChannelDefinition(key, fixture, &resolved.entry.definition);
            it = definitions.insert(key, resolved);
        }
        *definition = it->entry.definition;
        return it->found;
    }

    bool resolveTemplate(const QString &name, const QString &pixelKey, const QJsonObject &fixture,
                         ModeChannelEntry *entry)
    {
        const QString id = name + QChar(0x1f) + pixelKey;
        auto it = templates.constFind(id);
        if (it == templates.constEnd()) {
            Resolved resolved;
            resolved.found
                = OpenFixtureLibraryImporter::resolveTemplateChannel(name, pixelKey, fixture, &resolved.entry);
            it = templates.insert(id, resolved);
        }
        if (it->found)
            *entry = it->entry;
        return it->found;
    }

    // The records of a key and definition, numbered, for a mode whose keys
    // lie at keyPositions.
    void make(const QString &key, const QJsonObject &definition, int number, const QHash<QString, int> &keyPositions,
              FixtureChannel &channel, FixtureParameter &parameter)
    {
        using Importer = OpenFixtureLibraryImporter;
        auto found = byKey.find(key);
        if (found == byKey.end() || found->definition != definition) {
            found = byKey.insert(key, {definition, Importer::channelFromDefinition(key, 0, definition, nullptr),
                                       Importer::parameterForChannel(key, 0, definition, nullptr)});
        }
        channel = found->channel;
        channel.channelIndex = channel.index = channel.coarseChannel = channel.coarseChannelIndex = number;
        parameter = found->parameter;
        parameter.coarseChannel = number;
        const int fine = Importer::pairedFineChannel(key, definition, &keyPositions);
        if (fine > 0) {
            channel.resolution = parameter.resolution = 16;
            channel.fineChannel = channel.fineChannelIndex = parameter.fineChannel = fine;
        }
    }
};

} // namespace Orvalis::Light
