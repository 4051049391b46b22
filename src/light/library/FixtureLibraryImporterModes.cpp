// One mode of an imported fixture: its channel list flattened (matrix blocks
// expanded, unknown keys made generic), then one channel record per entry and
// one parameter per coarse channel.

#include "light/library/FixtureLibraryImporter.h"
#include "light/library/FixtureLibraryImporterMemo.h"
#include "light/model/FixtureModeNormalize.h"

#include "base/Logging.h"

#include <QJsonArray>
#include <QSet>
#include <QtNumeric>

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

namespace {

// Stands for the key of one pixel in template names and definitions; substituteInPlace and the
// generic fallback of expandMatrixChannels put the real key in its place.
const QString kPixelKey = QStringLiteral("$pixelKey");

// Tests the type, not the content: a text that is present but empty is kept. This is how
// convertMode can tell a mode with an empty name, which it refuses, from one without a name, which
// becomes "Mode".
QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// The reason is optional for callers, so every write to it goes through this null check.
void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

// Gives each parameter of a mode a name of its own, as lookups compare
// names: a name met again is numbered from its second parameter on ("Gobo",
// "Gobo 2"), past any name the mode already holds.
void nameParametersApart(QList<FixtureParameter> &parameters)
{
    // Two names count as the same when their canonical forms match in any case, so the numbered
    // names are checked in that form too, not as plain text.
    const auto keyOf = [](const QString &name) { return canonicalParameterName(name).toLower(); };
    // The first pass records every name before any is changed. A number handed out in the second
    // pass therefore cannot collide with a name that stands further down the list.
    QSet<QString> taken;
    QList<qsizetype> repeated;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString key = keyOf(parameters.at(i).name);
        if (taken.contains(key))
            repeated.append(i);
        else
            taken.insert(key);
    }
    // Next number to try for each base name. With "Gobo", "Gobo" and "Gobo 2" as three
    // distinct-enough inputs, the second one finds "Gobo 2" taken and becomes "Gobo 3", leaving 4
    // here for the next repeat.
    QHash<QString, int> nextNumber;
    for (const qsizetype i : std::as_const(repeated)) {
        const QString base = parameters.at(i).name.trimmed();
        int &number = nextNumber[keyOf(base)];
        // A base met for the first time starts at 0 in the hash and is lifted to 2, since the
        // unnumbered parameter counts as the first.
        number = std::max(number, 2);
        QString name = base + QLatin1Char(' ') + QString::number(number);
        while (taken.contains(keyOf(name)))
            name = base + QLatin1Char(' ') + QString::number(++number);
        ++number;
        taken.insert(keyOf(name));
        parameters[i].name = name;
    }
}

// One pixel of a matrix and where it sits: indices from the outermost level
// in, so layer, row, column for the usual layout.
struct Pixel
{
    // Text put in place of the placeholder; trimmed and unique when it comes from "pixelKeys", a
    // running number when it comes from "pixelCount".
    QString key;
    QList<int> path;
};

// Walks nested arrays of any depth, outermost first. One path list is shared by the whole
// recursion: each array adds a level, updates it per element and removes it again, while each
// pixel stores its own copy. Blank and repeated keys yield no pixel.
void collectPixelKeys(const QJsonValue &value, QList<int> &path, QList<Pixel> &pixels, QSet<QString> &seen)
{
    // Bounds the list for huge inputs; the check runs on each call, so the remaining elements
    // return at once.
    if (pixels.size() >= OpenFixtureLibraryImporter::ExpansionLimit)
        return;
    if (value.isString()) {
        const QString key = value.toString().trimmed();
        if (!key.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            pixels.append({key, path});
        }
        return;
    }
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    path.append(0);
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Set before the descent and for skipped elements too, so gaps keep their place: in ["A",
        // null, "B"] the last index of B is 2, not 1. The eachPixelZYX order depends on these true
        // positions.
        path.last() = int(i);
        collectPixelKeys(array.at(i), path, pixels, seen);
    }
    path.removeLast();
}

// Keys "1", "2", ... over the whole number sizes of "pixelCount" (the first
// one changing fastest), stopping one past the largest footprint.
QList<Pixel> countedPixels(const QJsonArray &counts)
{
    constexpr int limit = OpenFixtureLibraryImporter::ExpansionLimit;
    QList<int> sizes;
    int product = 1;
    for (const QJsonValue &value : counts) {
        // Anything that is not a number reads as 0 and is skipped by the next test, as are
        // fractions, negatives and NaN.
        const double number = value.toDouble(0);
        if (!(number >= 1) || number != std::trunc(number))
            continue;
        // Clamped before the cast, because converting a double beyond the range of int is
        // undefined. The clamped size changes no path, as the pixel index n stays below the limit.
        const int size = number > limit ? limit + 1 : int(number);
        sizes.append(size);
        int next = 0;
        // Once past the limit the product sticks at limit + 1: every further size is at least 1,
        // so multiplying again either overflows or lands past the limit once more.
        if (qMulOverflow(product, size, &next) || next > limit)
            next = limit + 1;
        product = next;
    }
    QList<Pixel> pixels;
    if (sizes.isEmpty())
        return pixels;
    // The product may stand at limit + 1, a mark for "too many"; the list itself holds at most
    // limit pixels.
    const int count = std::min(product, limit);
    pixels.reserve(count);
    for (int n = 0; n < count; ++n) {
        Pixel pixel{QString::number(n + 1), {}};
        // Splits n into one index per size, the first size taking the lowest digit. For sizes 2
        // and 3, n = 4 has key "5": 4 % 2 gives 0, then 2 % 3 gives 2, so the path is {2, 0}.
        // Prepending puts the fastest index last, as in the paths collected from nested arrays.
        int rest = n;
        for (const int size : std::as_const(sizes)) {
            pixel.path.prepend(rest % size);
            rest /= size;
        }
        pixels.append(pixel);
    }
    return pixels;
}

// Named keys win; the counts are used only when "pixelKeys" gives no usable key. Missing or
// mistyped members read as empty values, so a fixture without a matrix gives an empty list.
QList<Pixel> matrixPixels(const QJsonObject &fixture)
{
    const QJsonObject matrix = fixture.value(QLatin1String("matrix")).toObject();
    QList<Pixel> pixels;
    QList<int> path;
    QSet<QString> seen;
    collectPixelKeys(matrix.value(QLatin1String("pixelKeys")), path, pixels, seen);
    if (pixels.isEmpty())
        pixels = countedPixels(matrix.value(QLatin1String("pixelCount")).toArray());
    return pixels;
}

QStringList keysOf(const QList<Pixel> &pixels)
{
    QStringList keys;
    keys.reserve(pixels.size());
    for (const Pixel &pixel : pixels)
        keys.append(pixel.key);
    return keys;
}

// Narrower than QChar::isDigit, which also accepts digits of other scripts; comparing runs by
// their characters is only meaningful for one set of digits.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Alphanumeric order: runs of digits compare by value (2 before 10),
// letters ignoring case; the plain texts settle ties.
bool alphanumericLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && isAsciiDigit(a.at(i)))
                ++i;
            while (j < b.size() && isAsciiDigit(b.at(j)))
                ++j;
            // Leading zeros are dropped from the views only, and the last digit is kept, so "000"
            // still compares as "0".
            QStringView runA = QStringView(a).mid(startA, i - startA);
            QStringView runB = QStringView(b).mid(startB, j - startB);
            while (runA.size() > 1 && runA.front() == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == QLatin1Char('0'))
                runB = runB.mid(1);
            // Without leading zeros the longer run is the larger number. Comparing "10" with "9"
            // is settled by length here, and no conversion means no overflow on long runs.
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            const int order = runA.compare(runB);
            if (order != 0)
                return order < 0;
            // Equal runs are already passed by both indices, so the character step below must not
            // move them again.
            continue;
        }
        const QChar ca = a.at(i).toLower();
        const QChar cb = b.at(j).toLower();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // At least one text is used up here; the one with less left sorts first, so "px" comes before
    // "px1".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Reached when the texts differ only in case or leading zeros, or not at all. "p01" and "p1"
    // get a fixed order this way instead of counting as equal.
    return a < b;
}

// Turns layer, row, column into column, row, layer, so that comparing lists element by element
// ranks the column first.
QList<int> reversed(const QList<int> &path)
{
    return QList<int>(path.crbegin(), path.crend());
}

// Replaces the placeholder in every text, member name included; parts
// without it are left shared, untouched. True when something changed.
bool substituteInPlace(QJsonValue &value, const QString &pixelKey)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (!text.contains(kPixelKey))
            return false;
        value = QString(text).replace(kPixelKey, pixelKey);
        return true;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        bool changed = false;
        for (qsizetype i = 0; i < array.size(); ++i) {
            // A copy is changed and put back only if the placeholder was in it, so an untouched
            // array is never written to.
            QJsonValue element = array.at(i);
            if (substituteInPlace(element, pixelKey)) {
                array.replace(i, element);
                changed = true;
            }
        }
        if (changed)
            value = array;
        return changed;
    }
    if (!value.isObject())
        return false;
    // Keeps the original members alive while value is overwritten, and gives the loops below a
    // container that does not change under their iterators.
    const QJsonObject object = value.toObject();
    // Names need the costly route of rebuilding the object; when no member name holds the
    // placeholder, only the changed values are replaced further down.
    bool renames = false;
    for (auto it = object.constBegin(); it != object.constEnd() && !renames; ++it)
        renames = it.key().contains(kPixelKey);
    if (renames) {
        // Names change: the members sorted by their new names (stably, so a
        // later name wins a clash), then inserted in that order.
        QList<std::pair<QString, QJsonValue>> members;
        members.reserve(object.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            QJsonValue member = it.value();
            substituteInPlace(member, pixelKey);
            members.append({QString(it.key()).replace(kPixelKey, pixelKey), member});
        }
        std::stable_sort(members.begin(), members.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QJsonObject result;
        for (qsizetype i = 0; i < members.size(); ++i) {
            // Of a run of equal names only the last is inserted. With pixelKey "a", the members
            // "$pixelKey" and then "a" both end up named "a", and the value of the second stays.
            if (i + 1 < members.size() && members.at(i + 1).first == members.at(i).first)
                continue;
            result.insert(members.at(i).first, members.at(i).second);
        }
        value = result;
        return true;
    }
    // Shares its data with the original until the first insert, so an object without the
    // placeholder costs no deep copy.
    QJsonObject result = object;
    bool changed = false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QJsonValue member = it.value();
        if (substituteInPlace(member, pixelKey)) {
            result.insert(it.key(), member);
            changed = true;
        }
    }
    if (changed)
        value = result;
    return changed;
}

// Used for messages only. A "name" that is a text wins even when empty; otherwise the model is
// taken, then a fixed word.
QString fixtureLabel(const QJsonObject &fixture)
{
    const QJsonValue name = fixture.value(QLatin1String("name"));
    if (name.isString())
        return name.toString();
    return textOr(fixture.value(QLatin1String("model")), QStringLiteral("Fixture"));
}

} // namespace

// Converts a single mode with a memo of its own. The overload below takes the memo from outside,
// so that several modes of one fixture can share it.
FixtureMode OpenFixtureLibraryImporter::convertMode(const QJsonObject &fixture, const QJsonObject &mode,
                                                    QStringList *errors) const
{
    ChannelMemo memo(fixture);
    return convertMode(fixture, mode, errors, &memo);
}

// Expands the channel list first and refuses the mode if that fails or gives too few or too many
// entries. It then pairs coarse channels with fine ones by key, and finally builds channels and
// parameters. The memo must have been made for the same fixture, as definitions are looked up in
// it and not in the fixture argument.
FixtureMode OpenFixtureLibraryImporter::convertMode(const QJsonObject &fixture, const QJsonObject &mode,
                                                    QStringList *errors, ChannelMemo *memo) const
{
    const QString modeName = textOr(mode.value(QLatin1String("name")), QStringLiteral("Mode"));
    QList<ModeChannelEntry> entries;
    QString reason;
    const bool collected
        = collectModeChannels(mode.value(QLatin1String("channels")).toArray(), fixture, &entries, &reason, memo);
    const QString label = fixtureLabel(fixture);
    // A refused mode comes back as a default-constructed FixtureMode, with the cause added to
    // errors when the caller gave a list.
    const auto refuse = [&](const QString &why) {
        if (errors)
            errors->append(
                QStringLiteral("[FixtureLibraryManager] Mode ignoré : fixture=\"%1\" mode=\"%2\" reason=\"%3\"")
                    .arg(label, modeName, why));
        return FixtureMode();
    };
    if (!collected)
        return refuse(reason);
    // Reached without a reason from the expansion, for example when "channels" is missing or is
    // not an array, since it then reads as an empty array.
    if (entries.isEmpty())
        return refuse(QStringLiteral("aucun canal exploitable"));
    // The expansion stopped one entry past the largest footprint.
    if (entries.size() > MaxFootprint)
        return refuse(QStringLiteral("plus de %1 canaux").arg(MaxFootprint));
    if (modeName.isEmpty())
        return refuse(QStringLiteral("nom de mode vide"));
    // After a successful expansion the reason is set only when entries were made generic. The mode
    // is still converted, but the loss is logged and reported.
    if (!reason.isEmpty()) {
        qCWarning(lcLight).noquote() << "[FixtureLibraryManager] Mode partiel :"
                                     << "fixture=" << label << "mode=" << modeName << reason;
        if (errors)
            errors->append(
                QStringLiteral("[FixtureLibraryManager] Mode partiel : fixture=\"%1\" mode=\"%2\" reason=\"%3\"")
                    .arg(label, modeName, reason));
    }

    // Channel numbers count from 1. When a key occurs more than once, the later insert overwrites
    // the earlier, so a key at positions 1 and 4 is held as 4.
    QHash<QString, int> keyPositions;
    keyPositions.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        keyPositions.insert(entries.at(i).key, int(i) + 1);

    // Per source of fine aliases: the mode's keys that are among them, and
    // the channel of the first of them that the mode holds. Whichever is
    // shorter is walked: the aliases, or the mode's keys.
    QSet<QString> fineKeys;
    // Stores -1 for a source whose aliases are all absent from the mode, so that the contains()
    // test below spares a second walk for that source too.
    QHash<int, int> pairedFine;
    for (const ModeChannelEntry &entry : std::as_const(entries)) {
        if (entry.source < 0 || pairedFine.contains(entry.source))
            continue;
        const FineAliases &aliases = memo->aliasesOf(entry.source);
        int fine = -1;
        if (aliases.inOrder.size() <= keyPositions.size()) {
            for (const QString &alias : aliases.inOrder) {
                const auto position = keyPositions.constFind(alias);
                if (position == keyPositions.constEnd())
                    continue;
                fineKeys.insert(alias);
                // Aliases are walked in their own order, so the first one present wins and later
                // ones only join fineKeys.
                if (fine < 0)
                    fine = *position;
            }
        } else {
            // A hash has no useful order, so the lowest place in the alias list is tracked
            // instead. This picks the same fine channel as the other branch does.
            qsizetype first = -1;
            for (auto it = keyPositions.constBegin(); it != keyPositions.constEnd(); ++it) {
                const auto place = aliases.first.constFind(it.key());
                if (place == aliases.first.constEnd())
                    continue;
                fineKeys.insert(it.key());
                if (first < 0 || *place < first)
                    first = *place;
            }
            if (first >= 0)
                fine = keyPositions.value(aliases.inOrder.at(first));
        }
        pairedFine.insert(entry.source, fine);
    }

    FixtureMode result;
    result.name = modeName;
    result.footprint = int(entries.size());
    result.channels.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ModeChannelEntry &entry = entries.at(i);
        // The entry's place in the flattened list is its channel number; every earlier entry,
        // unused ones included, therefore shifts it.
        const int number = int(i) + 1;
        FixtureChannel channel;
        FixtureParameter parameter;
        memo->make(entry, number, channel, parameter);
        // A fine channel found through its coarse channel's definition
        // pairs with nothing.
        const int fine = entry.source < 0 || memo->aliasesOf(entry.source).first.contains(entry.key)
            ? -1
            : pairedFine.value(entry.source, -1);
        // Channel numbers start at 1, so -1 means no partner. With "Dimmer" on 1 and its alias
        // "Dimmer fine" on 2, channel 1 and its parameter become 16 bit with fine channel 2, while
        // channel 2 stays unpaired.
        if (fine > 0) {
            channel.resolution = parameter.resolution = 16;
            channel.fineChannel = channel.fineChannelIndex = parameter.fineChannel = fine;
        }
        // Appended for each entry before any skip, so the channel list matches the footprint one
        // to one.
        result.channels.append(channel);
        // Unused slots and fine channels occupy an address but give no parameter; a fine channel
        // is already covered by the parameter of its coarse one.
        if (entry.unused || fineKeys.contains(entry.key))
            continue;
        if (parameter.coarseChannel > 0)
            result.parameters.append(parameter);
    }
    // Needs the complete list, since a number is only free if no parameter of the mode holds it.
    nameParametersApart(result.parameters);
    normalizeFixtureMode(result);
    return result;
}

// Stand-alone form with a memo that lives for this call only.
bool OpenFixtureLibraryImporter::collectModeChannels(const QJsonArray &channels, const QJsonObject &fixture,
                                                     QList<ModeChannelEntry> *entries, QString *reason)
{
    ChannelMemo memo(fixture);
    return collectModeChannels(channels, fixture, entries, reason, &memo);
}

// Flattens the list into one entry per channel. False means a missing buffer or a matrix block
// that could not be expanded, and entries may then be partly filled. True leaves the reason empty,
// or set to the number of generic entries.
bool OpenFixtureLibraryImporter::collectModeChannels(const QJsonArray &channels, const QJsonObject &fixture,
                                                     QList<ModeChannelEntry> *entries, QString *reason,
                                                     ChannelMemo *memo)
{
    if (!entries) {
        setReason(reason, QStringLiteral("buffer d'expansion manquant"));
        return false;
    }
    entries->clear();
    setReason(reason, QString());
    // An unknown channel still takes its slot; dropping it would move every later channel to a
    // wrong address.
    const auto appendGeneric = [&](const QString &key) {
        entries->append({key, genericChannelDefinition(key), false, ChannelMemo::GenericSource});
    };
    const auto appendResolved = [&](const QString &key) {
        ModeChannelEntry entry;
        if (memo->findDefinition(key, &entry))
            entries->append(entry);
        else
            appendGeneric(key);
    };

    // Past the largest footprint the mode is refused whatever follows.
    for (qsizetype i = 0; i < channels.size() && entries->size() < ExpansionLimit; ++i) {
        const QJsonValue element = channels.at(i);
        if (element.isNull()) {
            // A slot the fixture leaves unused keeps its address.
            const QString key = QStringLiteral("Ch%1").arg(entries->size() + 1);
            // The key uses the channel number the slot will get: after two entries it is "Ch3".
            // The true flag makes convertMode keep the channel but give it no parameter.
            entries->append({key,
                             QJsonObject{{QStringLiteral("name"), key},
                                         {QStringLiteral("capability"),
                                          QJsonObject{{QStringLiteral("type"), QStringLiteral("NoFunction")}}}},
                             true, ChannelMemo::UnusedSource});
        } else if (element.isString()) {
            appendResolved(element.toString());
        } else if (element.isObject()) {
            const QJsonObject object = element.toObject();
            // Takes no slot, so the channels after it continue the numbering without a gap.
            if (object.contains(QLatin1String("break"))) {
                continue;
            } else if (object.value(QLatin1String("insert")).toString() == QLatin1String("matrixChannels")) {
                // A block that fails sinks the whole mode: without its entries the channels that
                // follow could not be given their addresses.
                if (!expandMatrixChannels(object, fixture, entries, reason, memo))
                    return false;
            } else if (object.contains(QLatin1String("templateChannel"))) {
                const QString name = object.value(QLatin1String("templateChannel")).toString();
                ModeChannelEntry entry;
                // Resolved with an empty pixel key, as there is no pixel outside a matrix block. A
                // template that resolves to an empty key adds nothing, and an unresolved one
                // becomes generic if it has a name.
                if (memo->resolveTemplate(name, QString(), &entry)) {
                    if (!entry.key.isEmpty())
                        entries->append(entry);
                } else if (!name.isEmpty()) {
                    appendGeneric(name);
                }
            } else if (object.contains(QLatin1String("channel"))) {
                appendResolved(object.value(QLatin1String("channel")).toString());
                // The partner may be a plain name or an object naming a channel or a template. It
                // is appended directly after the coarse entry, so the two get neighbouring
                // addresses.
                const QJsonValue fine = object.value(QLatin1String("fineChannel"));
                QString fineName;
                if (fine.isString()) {
                    fineName = fine.toString();
                } else if (fine.isObject()) {
                    fineName = fine.toObject().value(QLatin1String("channel")).toString();
                    if (fineName.isEmpty())
                        fineName = fine.toObject().value(QLatin1String("templateChannel")).toString();
                }
                if (!fineName.isEmpty())
                    appendResolved(fineName);
            } else {
                // An object of unknown shape still counts as one channel, named after its place in
                // the source list.
                appendGeneric(QStringLiteral("Ch%1").arg(i + 1));
            }
        } else {
            appendGeneric(QStringLiteral("Ch%1").arg(i + 1));
        }
    }

    // Those of matrix blocks count as well: every partial mode is named.
    const auto generic = std::count_if(entries->cbegin(), entries->cend(), [](const ModeChannelEntry &entry) {
        return entry.source == ChannelMemo::GenericSource;
    });
    // Written last because success needs one summary. expandMatrixChannels sets a reason only when
    // it fails, so none is overwritten here.
    if (generic > 0)
        setReason(reason, QStringLiteral("%1 canaux remplacés par des génériques").arg(generic));
    return true;
}

// Stand-alone form, again with a memo for this call only.
bool OpenFixtureLibraryImporter::expandMatrixChannels(const QJsonObject &block, const QJsonObject &fixture,
                                                      QList<ModeChannelEntry> *entries, QString *reason)
{
    ChannelMemo memo(fixture);
    return expandMatrixChannels(block, fixture, entries, reason, &memo);
}

// Repeats each template for each pixel key and appends the results. Both the keys and the
// templates come from the memo, which is why the fixture goes unused. All checks on the block come
// before the first append, so a refused block adds nothing to entries.
bool OpenFixtureLibraryImporter::expandMatrixChannels(const QJsonObject &block, const QJsonObject & /*fixture*/,
                                                      QList<ModeChannelEntry> *entries, QString *reason,
                                                      ChannelMemo *memo)
{
    if (!entries) {
        setReason(reason, QStringLiteral("buffer d'expansion manquant"));
        return false;
    }
    const QString insert = block.value(QLatin1String("insert")).toString();
    if (insert != QLatin1String("matrixChannels")) {
        setReason(reason, QStringLiteral("%1 non pris en charge")
                              .arg(insert.isEmpty() ? QStringLiteral("insert") : insert));
        return false;
    }

    QString keysReason;
    // No keys is treated as a failure, not as an empty block; the fallback text covers a list that
    // was merely empty and gave no reason of its own.
    const QStringList pixelKeys = memo->pixelKeys(block.value(QLatin1String("repeatFor")), &keysReason);
    if (pixelKeys.isEmpty()) {
        setReason(reason, keysReason.isEmpty() ? QStringLiteral("repeatFor vide") : keysReason);
        return false;
    }

    QStringList templateNames;
    // Values that are not texts read as empty and are left out.
    for (const QJsonValue &value : block.value(QLatin1String("templateChannels")).toArray()) {
        const QString name = value.toString();
        if (!name.isEmpty())
            templateNames.append(name);
    }
    if (templateNames.isEmpty()) {
        setReason(reason, QStringLiteral("templateChannels vide"));
        return false;
    }

    // A missing order means perPixel. Both names are accepted in any case, and any other text
    // refuses the block.
    const QString order = textOr(block.value(QLatin1String("channelOrder")), QStringLiteral("perPixel"));
    const bool perPixel = order.compare(QLatin1String("perPixel"), Qt::CaseInsensitive) == 0;
    if (!perPixel && order.compare(QLatin1String("perChannel"), Qt::CaseInsensitive) != 0) {
        setReason(reason, QStringLiteral("channelOrder \"%1\" non pris en charge").arg(order));
        return false;
    }

    // Appends one entry and tells whether there is room for more.
    const auto append = [&](const QString &templateName, const QString &pixelKey) {
        ModeChannelEntry entry;
        if (!memo->resolveTemplate(templateName, pixelKey, &entry)) {
            // An unresolved template keeps its slot under its substituted name: "Red $pixelKey"
            // for pixel "3" becomes a generic "Red 3".
            entry.key = QString(templateName).replace(kPixelKey, pixelKey);
            entry.definition = genericChannelDefinition(entry.key);
            entry.source = ChannelMemo::GenericSource;
        }
        entries->append(entry);
        return entries->size() < ExpansionLimit;
    };
    // With pixels 1 and 2 and templates R and G, perPixel gives R1 G1 R2 G2 and perChannel gives
    // R1 R2 G1 G2. Only the nesting differs, so one pair of loops serves both.
    const qsizetype outer = perPixel ? pixelKeys.size() : templateNames.size();
    const qsizetype inner = perPixel ? templateNames.size() : pixelKeys.size();
    for (qsizetype o = 0; o < outer; ++o) {
        for (qsizetype n = 0; n < inner; ++n) {
            const bool more = perPixel ? append(templateNames.at(n), pixelKeys.at(o))
                                       : append(templateNames.at(o), pixelKeys.at(n));
            // Reaching the limit is no failure here; convertMode refuses the mode by its entry
            // count, with a reason that names the limit.
            if (!more)
                return true;
        }
    }
    return true;
}

// Accepts either an explicit list of keys or the name of an order, matched in any case. An empty
// result carries a reason only if the text is absent or unsupported.
QStringList OpenFixtureLibraryImporter::repeatForPixelKeys(const QJsonValue &repeatFor, const QJsonObject &fixture,
                                                           QString *reason)
{
    if (repeatFor.isArray()) {
        QStringList keys;
        // Keys are trimmed and blanks dropped, but repeats stay, unlike the keys read from the
        // matrix; a pixel listed twice is expanded twice.
        for (const QJsonValue &value : repeatFor.toArray()) {
            const QString key = value.toString().trimmed();
            if (!key.isEmpty())
                keys.append(key);
        }
        return keys;
    }
    const QString text = repeatFor.toString().trimmed();
    if (text.isEmpty()) {
        setReason(reason, QStringLiteral("repeatFor absent"));
        return {};
    }
    const auto is = [&text](const char *name) { return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // The order in which the matrix is read already has X fastest, so no sorting is needed.
    if (is("eachPixelXYZ"))
        return matrixPixelKeys(fixture);
    if (is("eachPixelABC")) {
        QStringList keys = matrixPixelKeys(fixture);
        std::stable_sort(keys.begin(), keys.end(), alphanumericLess);
        return keys;
    }
    if (is("eachPixelZYX")) {
        // Z changes fastest, then Y, then X.
        QList<Pixel> pixels = matrixPixels(fixture);
        // For a "pixelCount" of 2, 2, 1 the keys 1 to 4 have the paths {0,0,0}, {0,0,1}, {0,1,0}
        // and {0,1,1}. Compared from the back they sort as 1, 3, 2, 4.
        std::stable_sort(pixels.begin(), pixels.end(),
                         [](const Pixel &a, const Pixel &b) { return reversed(a.path) < reversed(b.path); });
        return keysOf(pixels);
    }
    if (is("eachPixelGroup"))
        return matrixPixelGroupKeys(fixture);
    setReason(reason, QStringLiteral("repeatFor \"%1\" non pris en charge").arg(text));
    return {};
}

QStringList OpenFixtureLibraryImporter::matrixPixelKeys(const QJsonObject &fixture)
{
    return keysOf(matrixPixels(fixture));
}

// Listed groups come first in their given order, then the remaining ones as the object yields
// them. With groups A, B, C and the order C, X, C the result is C, A, B: X is no group, and the
// second C is already listed.
QStringList OpenFixtureLibraryImporter::matrixPixelGroupKeys(const QJsonObject &fixture)
{
    const QJsonObject matrix = fixture.value(QLatin1String("matrix")).toObject();
    const QJsonObject groups = matrix.value(QLatin1String("pixelGroups")).toObject();
    QStringList names;
    QSet<QString> listed;
    const auto add = [&](const QString &name) {
        if (!name.trimmed().isEmpty() && groups.contains(name) && !listed.contains(name)) {
            listed.insert(name);
            names.append(name);
        }
    };
    // A separate list is needed because a QJsonObject sorts its members and does not keep the
    // order in which they were written.
    for (const QJsonValue &name : matrix.value(QLatin1String("$pixelGroupOrder")).toArray())
        add(name.toString());
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        add(it.key());
    return names;
}

// One-off lookup through a temporary memo; a null entry is answered with false before any work is
// done.
bool OpenFixtureLibraryImporter::resolveTemplateChannel(const QString &templateName, const QString &pixelKey,
                                                        const QJsonObject &fixture, ModeChannelEntry *entry)
{
    if (!entry)
        return false;
    ChannelMemo memo(fixture);
    return memo.resolveTemplate(templateName, pixelKey, entry);
}

// Works on a copy, so the caller's value keeps its placeholders and can be used again for the next
// pixel.
QJsonValue OpenFixtureLibraryImporter::substitutePixelKey(const QJsonValue &value, const QString &pixelKey)
{
    QJsonValue result = value;
    substituteInPlace(result, pixelKey);
    return result;
}

QJsonObject OpenFixtureLibraryImporter::genericChannelDefinition(const QString &name)
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("capability"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Generic")}}},
    };
}

// Gives the name an entry of the raw list goes by, without expanding it. "channel" wins over
// "insert"; null, numbers and objects with neither member give an empty text.
QString OpenFixtureLibraryImporter::modeChannelEntryName(const QJsonValue &entry)
{
    if (entry.isString())
        return entry.toString();
    const QJsonObject object = entry.toObject();
    if (object.contains(QLatin1String("channel")))
        return object.value(QLatin1String("channel")).toString();
    if (object.contains(QLatin1String("insert")))
        return object.value(QLatin1String("insert")).toString();
    return {};
}

} // namespace Orvalis::Light
