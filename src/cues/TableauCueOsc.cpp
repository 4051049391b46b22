/*
 * Publishes the cue table to an OSC parameter registry in two ways. Five table-wide integers are
 * registered at once as fixed read-only entries, while the per-cell controls go in as one family
 * whose addresses, count and descriptors are worked out on demand. The closures keep a guarded
 * table pointer with row and column numbers rather than a clip, so each call looks the cell up
 * anew and copes with a table or clip that has gone. The family's entry function parses an address
 * and hands the cell and control name to a shared builder.
 */
#include "cues/TableauCue.h"

#include "base/FadeTime.h"
#include "control/OscParameterRegistry.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <algorithm>


namespace {

// One cell of a table, the table guarded.
struct CellRef
{
    // Turns null by itself when the table is destroyed, so copies of the cell held in registered
    // closures may outlive the table.
    QPointer<TableauCue> table;
    int row;
    int column;

    TableauCue *live() const { return table.data(); }
};

// The live clip of a cell, looked up again at every call; null once the
// table or the clip is gone.
QPointer<Clip> cellClip(const CellRef &cell)
{
    TableauCue *table = cell.live();
    return table ? table->clipAt(cell.row, cell.column) : QPointer<Clip>();
}

// A cell's fade-in or fade-out time. A waiting clip answers from its JSON
// as the clip would load it (light clips also read their own light times,
// so those are made).
QVariant cellTime(const CellRef &cell, bool in)
{
    TableauCue *table = cell.live();
    if (!table || !table->hasClipAt(cell.row, cell.column))
        return {};
    const int type = table->clipTypeAt(cell.row, cell.column);
    // A clip that is already live skips the stored values, because its times may have been set
    // since they were written.
    if (!table->liveClipAt(cell.row, cell.column) && type != Utility::Light && type != Utility::LightFx) {
        const QJsonValue stored = table->waitingClipAt(cell.row, cell.column)
                                      .value(in ? QStringLiteral("timein") : QStringLiteral("timeout"));
        // Held to the same range as a value written through the setter, so a reader sees a time
        // the clip could really have.
        if (stored.isDouble())
            return FadeTime::held(stored.toDouble());
        // A missing key means no fade. A key holding something else, such as text or null, gets
        // neither answer and falls through to the clip itself.
        if (stored.isUndefined())
            return 0.0;
    }
    const QPointer<Clip> clip = cellClip(cell);
    if (!clip)
        return {};
    return in ? clip->intime() : clip->outtime();
}

} // namespace

void TableauCue::registerOscParameters(OscParameterRegistry *registry)
{
    if (!registry)
        return;
    // The closures below capture this guarded pointer and not the raw one, as the registry can
    // call them after the table is gone.
    const QPointer<TableauCue> self(this);

    struct TableEntry
    {
        const char *suffix;
        QString name;
        QString description;
        std::function<QVariant(TableauCue *)> read;
    };
    const TableEntry tableEntries[] = {
        {"rowCount", tr("Table Row Count"), tr("Number of cue rows"),
         [](TableauCue *t) { return QVariant(t->rowCount()); }},
        {"columnCount", tr("Table Column Count"), tr("Number of track columns"),
         [](TableauCue *t) { return QVariant(t->columnCount()); }},
        {"activeRow", tr("Table Active Row"), tr("Current active cue row"),
         [](TableauCue *) { return QVariant(DefaultTable::activeRow()); }},
        {"currentRow", tr("Table Current Row"), tr("Current selected table row"),
         [](TableauCue *t) { return QVariant(t->currentRow()); }},
        {"currentColumn", tr("Table Current Column"), tr("Current selected table column"),
         [](TableauCue *t) { return QVariant(t->currentColumn()); }},
    };
    for (const TableEntry &entry : tableEntries) {
        OscParameterDescriptor p;
        p.address = QStringLiteral("/Orvalis/table/") + QLatin1String(entry.suffix);
        p.name = entry.name;
        p.category = QStringLiteral("table");
        p.type = QStringLiteral("int");
        p.access = QStringLiteral("ro");
        p.description = entry.description;
        // The reader is copied into the closure because the array it comes from ends with this
        // function. The null test here lets the readers use their pointer unchecked; a vanished
        // table reads as an invalid variant.
        p.getter = [self, read = entry.read]() -> QVariant { return self ? read(self.data()) : QVariant(); };
        registry->registerParameter(p);
    }

    // The cells' entries are made when asked for: a big show holds tens of
    // thousands, and the cells are those that hold a clip at that moment.
    const auto cellEntry = [](const CellRef &cell, QStringView what) -> std::optional<OscParameterDescriptor> {
        OscParameterDescriptor p;
        p.category = QStringLiteral("clips");
        const QString row = QString::number(cell.row);
        const QString column = QString::number(cell.column);
        const auto describe = [&](const QString &name, const char *type, const char *access, const QString &text) {
            // Both numbers are filled in by one call and stay zero-based as in the address, so row
            // 0 and column 3 give "Play row 0 column 3".
            p.name = name.arg(row, column);
            p.type = QLatin1String(type);
            p.access = QLatin1String(access);
            p.description = text;
        };
        if (what == QLatin1String("play")) {
            describe(tr("Play row %1 column %2"), "trigger", "trigger", tr("Play table cell"));
            // The setters return false when there was nothing to act on, and true once the request
            // has been passed on.
            p.setter = [cell](const QVariant &) {
                const QPointer<Clip> clip = cellClip(cell);
                if (!clip)
                    return false;
                // Having found a clip proves that the table is still there, so it can be used
                // without a second test. The payload is asked of the clip at this moment and thus
                // carries its present settings.
                cell.table->play(clip->playPayload(), cell.row, cell.column, false);
                return true;
            };
        } else if (what == QLatin1String("stop")) {
            describe(tr("Stop row %1 column %2"), "trigger", "trigger", tr("Stop table cell"));
            p.setter = [cell](const QVariant &) {
                if (!cellClip(cell))
                    return false;
                cell.table->stop(cell.row, cell.column, -1.0, -1.0);
                return true;
            };
        } else if (what == QLatin1String("pause")) {
            describe(tr("Pause row %1 column %2"), "bool", "rw", tr("Pause track hosting the table cell"));
            p.getter = [cell]() -> QVariant {
                TableauCue *table = cell.live();
                return table && table->hasClipAt(cell.row, cell.column) ? QVariant(false) : QVariant();
            };
            p.setter = [cell](const QVariant &v) {
                TableauCue *table = cell.live();
                if (!table || !table->mixer())
                    return false;
                // The track is found by column alone, so the row plays no part: cells 2/5 and 7/5
                // both pause the track of column 5, whichever clip it is playing.
                const QPointer<Track> track = Mixer::trackAt(cell.column);
                if (!track)
                    return false;
                track->pause(v.toBool());
                return true;
            };
        } else if (what == QLatin1String("status")) {
            describe(tr("Status row %1 column %2"), "string", "ro", tr("Cell status"));
            p.getter = [cell]() -> QVariant {
                TableauCue *table = cell.live();
                // An empty cell is a regular answer here, given as text, whereas the pause and
                // fade getters return an invalid variant for it.
                if (!table || !table->hasClipAt(cell.row, cell.column))
                    return QStringLiteral("empty");
                // A clip not made yet has never played.
                const Clip *clip = table->liveClipAt(cell.row, cell.column);
                return clip && clip->isplaying() ? QStringLiteral("playing") : QStringLiteral("stopped");
            };
        } else if (what == QLatin1String("fadeIn") || what == QLatin1String("fadeOut")) {
            const bool in = what == QLatin1String("fadeIn");
            if (in)
                describe(tr("Fade in row %1 column %2"), "float", "rw", tr("Clip fade in time"));
            else
                describe(tr("Fade out row %1 column %2"), "float", "rw", tr("Clip fade out time"));
            // Only describes the lower bound to the registry; the setter below enforces it for
            // itself.
            p.min = 0.0;
            p.getter = [cell, in]() -> QVariant { return cellTime(cell, in); };
            p.setter = [cell, in](const QVariant &v) {
                const QPointer<Clip> clip = cellClip(cell);
                if (!clip)
                    return false;
                // Within 0 .. the longest fade the clip can hold.
                const double ms = std::max(FadeTime::held(v.toDouble()), 0.0);
                if (in)
                    clip->setIntime(ms);
                else
                    clip->setOuttime(ms);
                return true;
            };
        } else {
            // An unknown control name yields no descriptor, which the family's entry function
            // passes on as "no such address".
            return std::nullopt;
        }
        return p;
    };

    static const QString kPrefix = QStringLiteral("/Orvalis/table/");
    // Listing and counting both draw on this array, and each name needs its branch in cellEntry; a
    // name added here alone would be listed without having an entry.
    static constexpr const char *kCellControls[] = {"play", "stop", "pause", "status", "fadeIn", "fadeOut"};
    OscParameterFamily cells;
    cells.prefix = kPrefix;
    cells.addresses = [self]() {
        QStringList out;
        TableauCue *table = self.data();
        if (!table)
            return out;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                // Clips still waiting to be made count as well, so a full listing does not depend
                // on which ones are live.
                if (!table->hasClipAt(r, c))
                    continue;
                const QString base = kPrefix + QString::number(r) + QLatin1Char('/') + QString::number(c);
                for (const char *what : kCellControls)
                    out << base + QLatin1Char('/') + QLatin1String(what);
            }
        }
        return out;
    };
    cells.count = [self]() {
        int filled = 0;
        TableauCue *table = self.data();
        // The table pointer is tested in the loop condition, so a table that is gone counts as 0.
        for (int r = 0; table && r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c)
                filled += table->hasClipAt(r, c) ? 1 : 0;
        }
        // Has to agree with the length of the address list: six controls per filled cell, so 10
        // filled cells give 60.
        return int(std::size(kCellControls)) * filled;
    };
    // "/Orvalis/table/<row>/<column>/<what>", numbers written plainly.
    cells.entry = [self, cellEntry](const QString &address) -> std::optional<OscParameterDescriptor> {
        TableauCue *table = self.data();
        if (!table)
            return std::nullopt;
        // "/Orvalis/table/3/12/fadeIn" leaves "3", "12" and "fadeIn". The prefix is cut off by
        // length without being compared, so the address must already be known to begin with it.
        const QList<QStringView> parts = QStringView(address).mid(kPrefix.size()).split(QLatin1Char('/'));
        if (parts.size() != 3)
            return std::nullopt;
        bool rowOk = false;
        bool columnOk = false;
        const int row = parts.at(0).toInt(&rowOk);
        const int column = parts.at(1).toInt(&columnOk);
        // Turning the numbers back into text and comparing gives each cell a single spelling: "03"
        // and "+3" both parse as 3 but are refused. The range is checked against the table as it
        // is now, since rows and columns can change between calls.
        if (!rowOk || !columnOk || row < 0 || column < 0 || row >= table->rowCount() || column >= table->columnCount()
            || QString::number(row) != parts.at(0) || QString::number(column) != parts.at(1))
            return std::nullopt;
        // An empty cell answers its status alone.
        if (!table->hasClipAt(row, column) && parts.at(2) != QLatin1String("status"))
            return std::nullopt;
        return cellEntry(CellRef{self, row, column}, parts.at(2));
    };
    // The family is moved away, so it must be complete by this point and is not used afterwards.
    registry->registerFamily(std::move(cells));
}
