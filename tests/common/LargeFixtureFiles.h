#pragma once

// Fixture files far larger than any real one, made in a few milliseconds:
// the import's costs must grow with their size no faster than n log n.
// Shared by the importer and library tests and bench_fixturelibrary.

#include <QByteArray>

namespace LargeFixtureFiles {

// An Open Fixture Library file whose "Pan" channel lists `aliases` fine
// channel aliases "F1", "F2"...: about 1 MB for 100,000. Its modes: "16-bit"
// (Pan, F1), "wide" (Pan then F1 to F511: 512 channels) and "unknown" (Pan
// then keys U1 to U100 that no channel has, each made generic).
inline QByteArray fineAliases(int aliases)
{
    QByteArray list;
    list.reserve(aliases * 10);
    for (int i = 1; i <= aliases; ++i) {
        if (i > 1)
            list += ',';
        list += "\"F" + QByteArray::number(i) + '"';
    }
    QByteArray wide = "\"Pan\"";
    for (int i = 1; i <= 511; ++i)
        wide += ",\"F" + QByteArray::number(i) + '"';
    QByteArray unknown = "\"Pan\"";
    for (int i = 1; i <= 100; ++i)
        unknown += ",\"U" + QByteArray::number(i) + '"';
    return R"({"name": "Aliases", "availableChannels": {
        "Pan": {"fineChannelAliases": [)" + list + R"(], "capability": {"type": "Pan"}},
        "Tilt": {"capability": {"type": "Tilt"}}},
        "modes": [{"name": "16-bit", "channels": ["Pan", "F1"]},
                  {"name": "wide", "channels": [)" + wide + R"(]},
                  {"name": "unknown", "channels": [)" + unknown + "]}]}";
}

// An Open Fixture Library matrix of `groups` pixel groups "G1", "G2"... each
// of the whole matrix: about 1 MB for 100,000. Its modes: "groups" (a red
// channel per group: past 512 channels, refused) and "two" (a red channel
// for each of the pixels 1 and 2).
inline QByteArray pixelGroups(int groups)
{
    QByteArray members;
    members.reserve(groups * 14);
    for (int i = 1; i <= groups; ++i) {
        if (i > 1)
            members += ',';
        members += "\"G" + QByteArray::number(i) + "\":\"all\"";
    }
    return R"({"name": "Groups", "matrix": {"pixelKeys": [[["1", "2"]]], "pixelGroups": {)" + members + R"(}},
        "templateChannels": {"Red $pixelKey": {"capability": {"type": "ColorIntensity", "color": "Red"}}},
        "modes": [{"name": "groups", "channels": [{"insert": "matrixChannels", "repeatFor": "eachPixelGroup",
                                                   "templateChannels": ["Red $pixelKey"]}]},
                  {"name": "two", "channels": [{"insert": "matrixChannels", "repeatFor": ["1", "2"],
                                                "templateChannels": ["Red $pixelKey"]}]}]})";
}

// A definition in the program's own form with a mode "huge" of `channels`
// channels, each carrying a dimmer parameter, beside a mode "small" of
// three: about 40 MB for 1,000,000.
inline QByteArray ownFormChannels(int channels)
{
    QByteArray records;
    QByteArray parameters;
    records.reserve(channels * 20);
    parameters.reserve(channels * 36);
    for (int i = 1; i <= channels; ++i) {
        if (i > 1) {
            records += ',';
            parameters += ',';
        }
        const QByteArray n = QByteArray::number(i);
        records += "{\"channelIndex\":" + n + '}';
        parameters += "{\"type\":\"Dimmer\",\"coarseChannel\":" + n + '}';
    }
    return R"({"id": "acme::huge", "manufacturer": "Acme", "model": "Huge", "modes": [
        {"name": "huge", "footprint": 512, "channels": [)" + records + R"(], "parameters": [)" + parameters + R"(]},
        {"name": "small", "footprint": 3, "channels": [{}, {}, {}],
         "parameters": [{"type": "Dimmer", "coarseChannel": 1}, {"type": "Pan", "coarseChannel": 2,
                         "fineChannel": 3, "resolution": 16}]}]})";
}

} // namespace LargeFixtureFiles
