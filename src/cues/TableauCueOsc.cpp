#include "cues/TableauCue.h"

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
    if (!table->liveClipAt(cell.row, cell.column) && type != Utility::Light && type != Utility::LightFx) {
        const QJsonValue stored = table->waitingClipAt(cell.row, cell.column)
                                      .value(in ? QStringLiteral("timein") : QStringLiteral("timeout"));
        constexpr double kMaxTimeMs = 3599999.0;
        if (stored.isDouble())
            return std::clamp(stored.toDouble(), -kMaxTimeMs, kMaxTimeMs);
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
        p.getter = [self, read = entry.read]() -> QVariant { return self ? read(self.data()) : QVariant(); };
        registry->registerParameter(p);
    }

    const QString clips = QStringLiteral("clips");
    // Translated once: a big show registers thousands of cells.
    const QString playName = tr("Play row %1 column %2"), playText = tr("Play table cell");
    const QString stopName = tr("Stop row %1 column %2"), stopText = tr("Stop table cell");
    const QString pauseName = tr("Pause row %1 column %2"), pauseText = tr("Pause track hosting the table cell");
    const QString statusName = tr("Status row %1 column %2"), statusText = tr("Cell status");
    const QString fadeInName = tr("Fade in row %1 column %2"), fadeInText = tr("Clip fade in time");
    const QString fadeOutName = tr("Fade out row %1 column %2"), fadeOutText = tr("Clip fade out time");
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            // Waiting clips stay in their JSON form: a big show registers
            // without making its clip widgets.
            if (!hasClipAt(r, c))
                continue;
            const CellRef cell{self, r, c};
            const QString base = QStringLiteral("/Orvalis/table/%1/%2").arg(r).arg(c);
            const QString rowText = QString::number(r);
            const QString columnText = QString::number(c);
            auto entry = [&](const QString &suffix, const QString &name, const QString &type,
                             const QString &access, const QString &description) {
                OscParameterDescriptor p;
                p.address = base + suffix;
                p.name = name.arg(rowText, columnText);
                p.category = clips;
                p.type = type;
                p.access = access;
                p.description = description;
                return p;
            };

            OscParameterDescriptor play = entry(QStringLiteral("/play"), playName, QStringLiteral("trigger"),
                                                QStringLiteral("trigger"), playText);
            play.setter = [cell](const QVariant &) {
                const QPointer<Clip> clip = cellClip(cell);
                if (!clip)
                    return false;
                cell.table->play(clip->playPayload(), cell.row, cell.column, false);
                return true;
            };
            registry->registerParameter(std::move(play));

            OscParameterDescriptor stop = entry(QStringLiteral("/stop"), stopName, QStringLiteral("trigger"),
                                                QStringLiteral("trigger"), stopText);
            stop.setter = [cell](const QVariant &) {
                if (!cellClip(cell))
                    return false;
                cell.table->stop(cell.row, cell.column, -1.0, -1.0);
                return true;
            };
            registry->registerParameter(std::move(stop));

            OscParameterDescriptor pause = entry(QStringLiteral("/pause"), pauseName, QStringLiteral("bool"),
                                                 QStringLiteral("rw"), pauseText);
            pause.getter = [cell]() -> QVariant {
                TableauCue *table = cell.live();
                return table && table->hasClipAt(cell.row, cell.column) ? QVariant(false) : QVariant();
            };
            pause.setter = [cell](const QVariant &v) {
                TableauCue *table = cell.live();
                if (!table || !table->mixer())
                    return false;
                const QPointer<Track> track = Mixer::trackAt(cell.column);
                if (!track)
                    return false;
                track->pause(v.toBool());
                return true;
            };
            registry->registerParameter(std::move(pause));

            OscParameterDescriptor status = entry(QStringLiteral("/status"), statusName, QStringLiteral("string"),
                                                  QStringLiteral("ro"), statusText);
            status.getter = [cell]() -> QVariant {
                TableauCue *table = cell.live();
                if (!table || !table->hasClipAt(cell.row, cell.column))
                    return QStringLiteral("empty");
                // A clip not made yet has never played.
                const Clip *clip = table->liveClipAt(cell.row, cell.column);
                return clip && clip->isplaying() ? QStringLiteral("playing") : QStringLiteral("stopped");
            };
            registry->registerParameter(std::move(status));

            OscParameterDescriptor fadeIn = entry(QStringLiteral("/fadeIn"), fadeInName, QStringLiteral("float"),
                                                  QStringLiteral("rw"), fadeInText);
            fadeIn.min = 0.0;
            fadeIn.getter = [cell]() -> QVariant { return cellTime(cell, true); };
            fadeIn.setter = [cell](const QVariant &v) {
                const QPointer<Clip> clip = cellClip(cell);
                if (!clip)
                    return false;
                const double ms = v.toDouble();
                clip->setIntime(ms > 0 ? ms : 0.0);
                return true;
            };
            registry->registerParameter(std::move(fadeIn));

            OscParameterDescriptor fadeOut = entry(QStringLiteral("/fadeOut"), fadeOutName, QStringLiteral("float"),
                                                   QStringLiteral("rw"), fadeOutText);
            fadeOut.min = 0.0;
            fadeOut.getter = [cell]() -> QVariant { return cellTime(cell, false); };
            fadeOut.setter = [cell](const QVariant &v) {
                const QPointer<Clip> clip = cellClip(cell);
                if (!clip)
                    return false;
                const double ms = v.toDouble();
                clip->setOuttime(ms > 0 ? ms : 0.0);
                return true;
            };
            registry->registerParameter(std::move(fadeOut));
        }
    }
}
