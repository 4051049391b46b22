#include "cues/TableauCue.h"

#include "control/OscParameterRegistry.h"
#include "cues/Clip.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"


namespace {

// The live clip of a cell, looked up again at every call; null once the
// table or the clip is gone.
QPointer<Clip> cellClip(const QPointer<TableauCue> &table, int row, int column)
{
    return table ? table->clipAt(row, column) : QPointer<Clip>();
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
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (!clipAt(r, c))
                continue;
            const QString base = QStringLiteral("/Orvalis/table/%1/%2").arg(r).arg(c);
            auto entry = [&](const QString &suffix, const QString &name, const QString &type,
                             const QString &access, const QString &description) {
                OscParameterDescriptor p;
                p.address = base + suffix;
                p.name = name.arg(r).arg(c);
                p.category = clips;
                p.type = type;
                p.access = access;
                p.description = description;
                return p;
            };

            OscParameterDescriptor play = entry(QStringLiteral("/play"), tr("Play row %1 column %2"),
                                                QStringLiteral("trigger"), QStringLiteral("trigger"),
                                                tr("Play table cell"));
            play.setter = [self, r, c](const QVariant &) {
                const QPointer<Clip> clip = cellClip(self, r, c);
                if (!clip)
                    return false;
                self->play(clip->playPayload(), r, c, false);
                return true;
            };
            registry->registerParameter(play);

            OscParameterDescriptor stop = entry(QStringLiteral("/stop"), tr("Stop row %1 column %2"),
                                                QStringLiteral("trigger"), QStringLiteral("trigger"),
                                                tr("Stop table cell"));
            stop.setter = [self, r, c](const QVariant &) {
                if (!cellClip(self, r, c))
                    return false;
                self->stop(r, c, -1.0, -1.0);
                return true;
            };
            registry->registerParameter(stop);

            OscParameterDescriptor pause = entry(QStringLiteral("/pause"), tr("Pause row %1 column %2"),
                                                 QStringLiteral("bool"), QStringLiteral("rw"),
                                                 tr("Pause track hosting the table cell"));
            pause.getter = [self, r, c]() -> QVariant {
                return cellClip(self, r, c) ? QVariant(false) : QVariant();
            };
            pause.setter = [self, c](const QVariant &v) {
                if (!self || !self->mixer())
                    return false;
                const QPointer<Track> track = Mixer::trackAt(c);
                if (!track)
                    return false;
                track->pause(v.toBool());
                return true;
            };
            registry->registerParameter(pause);

            OscParameterDescriptor status = entry(QStringLiteral("/status"), tr("Status row %1 column %2"),
                                                  QStringLiteral("string"), QStringLiteral("ro"),
                                                  tr("Cell status"));
            status.getter = [self, r, c]() -> QVariant {
                const QPointer<Clip> clip = cellClip(self, r, c);
                if (!clip)
                    return QStringLiteral("empty");
                return clip->isplaying() ? QStringLiteral("playing") : QStringLiteral("stopped");
            };
            registry->registerParameter(status);

            OscParameterDescriptor fadeIn = entry(QStringLiteral("/fadeIn"), tr("Fade in row %1 column %2"),
                                                  QStringLiteral("float"), QStringLiteral("rw"),
                                                  tr("Clip fade in time"));
            fadeIn.min = 0.0;
            fadeIn.getter = [self, r, c]() -> QVariant {
                const QPointer<Clip> clip = cellClip(self, r, c);
                return clip ? QVariant(clip->intime()) : QVariant();
            };
            fadeIn.setter = [self, r, c](const QVariant &v) {
                const QPointer<Clip> clip = cellClip(self, r, c);
                if (!clip)
                    return false;
                const double ms = v.toDouble();
                clip->setIntime(ms > 0 ? ms : 0.0);
                return true;
            };
            registry->registerParameter(fadeIn);

            OscParameterDescriptor fadeOut = entry(QStringLiteral("/fadeOut"), tr("Fade out row %1 column %2"),
                                                   QStringLiteral("float"), QStringLiteral("rw"),
                                                   tr("Clip fade out time"));
            fadeOut.min = 0.0;
            fadeOut.getter = [self, r, c]() -> QVariant {
                const QPointer<Clip> clip = cellClip(self, r, c);
                return clip ? QVariant(clip->outtime()) : QVariant();
            };
            fadeOut.setter = [self, r, c](const QVariant &v) {
                const QPointer<Clip> clip = cellClip(self, r, c);
                if (!clip)
                    return false;
                const double ms = v.toDouble();
                clip->setOuttime(ms > 0 ? ms : 0.0);
                return true;
            };
            registry->registerParameter(fadeOut);
        }
    }
}
