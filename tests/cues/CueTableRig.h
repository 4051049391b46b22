#pragma once

// A cue table wired as the main window wires it: a mixer whose tracks are
// stand-ins of every kind with a probe player, the scene table beside it
// and the shared undo stack. The track list is process-wide: the rig
// empties it when it goes.

#include "app/WidgetCreators.h"
#include "audio/Player.h"
#include "core/Factory.h"
#include "core/UndoStack.h"
#include "core/UndoWidget.h"
#include "cues/Clip.h"
#include "cues/CueGridState.h"
#include "cues/TableMaster.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

// Records what it is asked to play.
class ProbePlayer : public Player
{
public:
    using Player::Player;
    void refreshParameter() override {}
    bool play(QVariantHash clip, bool = true) override
    {
        played << clip;
        return true;
    }
    void Rec(QVariantHash) override {}
    void stop(qreal = -1.0) override {}
    void stopAll(qreal = -1.0) override {}
    void pause(bool = true) override {}

    QList<QVariantHash> played;
};

// A strip of one kind with a probe player.
template<int Kind>
class KindTrack : public Track
{
public:
    explicit KindTrack(QWidget *parent = nullptr)
        : Track(parent)
    {
        setType(Kind);
        setPlayer(QPointer<Player>(new ProbePlayer(this)));
    }
    void setDefaultName() override { setName(QStringLiteral("Kind %1 %2").arg(Kind).arg(index() + 1)); }
};

inline void registerCueKinds()
{
    // Before the program's own creators: the first registration of a key wins.
    Factory::registerClass<KindTrack<2>>(QStringLiteral("AudioTrack"));
    Factory::registerClass<KindTrack<4>>(QStringLiteral("LightTrack"));
    Factory::registerClass<KindTrack<64>>(QStringLiteral("LightFxTrack"));
    Factory::registerClass<KindTrack<32>>(QStringLiteral("AutomTrack"));
    Factory::registerClass<KindTrack<128>>(QStringLiteral("VideoTrack"));
    registerWidgetCreators();
    Mixer::setWarningHook([](const QString &, const QString &) {});
}

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct CueTableRig
{
    // The history panel makes the shared stack; a fresh one per rig.
    std::unique_ptr<UndoWidget> history = std::make_unique<UndoWidget>();
    std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
    std::unique_ptr<TableMaster> master = std::make_unique<TableMaster>();
    std::unique_ptr<TableauCue> table = std::make_unique<TableauCue>();

    CueTableRig()
    {
        master->setObjectName(QStringLiteral("masterTable"));
        table->setObjectName(QStringLiteral("tableCue"));
        table->setMixer(mixer.get());
        table->setTableMaster(master.get());
        CueGridState::setPresetRow(0);
        CueGridState::setActiveRow(0);
    }

    ~CueTableRig()
    {
        table.reset();
        master.reset();
        while (Mixer::trackCount() > 0)
            mixer->deleteTrack(0);
        flushDeletes();
        mixer.reset();
        flushDeletes();
    }

    UndoStack *stack() const { return sharedUndoStack().data(); }

    // columns of the given kinds, rows scenes, through the commands.
    void build(const QList<int> &kinds, int rows)
    {
        for (int kind : kinds)
            table->addTrackCmd(kind);
        for (int r = 0; r < rows; ++r)
            table->addSceneCmd(table->rowCount(), -1);
    }

    Clip *clip(int row, int column) const { return table->clipAt(row, column).data(); }

    ProbePlayer *playerOf(int column) const
    {
        const QPointer<Track> track = Mixer::trackAt(column);
        return track ? dynamic_cast<ProbePlayer *>(track->player().data()) : nullptr;
    }

    QJsonObject json() const
    {
        QJsonObject object;
        table->save(object);
        master->save(object);
        return object;
    }
};

// Path of the first difference between two JSON values; empty when equal.
inline QString jsonDifference(const QJsonValue &a, const QJsonValue &b, const QString &path = QStringLiteral("$"))
{
    if (a.type() != b.type())
        return path + QStringLiteral(": types differ");
    if (a.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        QStringList keys = x.keys() + y.keys();
        keys.removeDuplicates();
        for (const QString &key : keys) {
            if (!x.contains(key) || !y.contains(key))
                return path + QLatin1Char('.') + key + QStringLiteral(": only on one side");
            const QString inner = jsonDifference(x.value(key), y.value(key), path + QLatin1Char('.') + key);
            if (!inner.isEmpty())
                return inner;
        }
        return QString();
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return path + QStringLiteral(": sizes %1 and %2").arg(x.size()).arg(y.size());
        for (int i = 0; i < x.size(); ++i) {
            const QString inner = jsonDifference(x.at(i), y.at(i), path + QStringLiteral("[%1]").arg(i));
            if (!inner.isEmpty())
                return inner;
        }
        return QString();
    }
    if (a != b)
        return path + QStringLiteral(": ") + QString::fromUtf8(QJsonDocument(QJsonArray{a, b}).toJson(QJsonDocument::Compact));
    return QString();
}

// A clip loaded from its JSON holds its seconds points also in
// milliseconds and writes both: the millisecond keys a seconds point
// implies are added, so that a clip and its reloaded copy compare equal.
inline QJsonValue canonicalJson(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &entry : value.toArray())
            array.append(canonicalJson(entry));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = canonicalJson(it.value());
    static const char *const pairs[][2] = {{"startpoint", "startPointMs"},
                                           {"endpoint", "endPointMs"},
                                           {"startlooppoint", "startLoopPointMs"},
                                           {"endlooppoint", "endLoopPointMs"}};
    if (object.contains(QStringLiteral("filepath"))) {
        for (const auto &pair : pairs) {
            const QString seconds = QLatin1String(pair[0]);
            const QString ms = QLatin1String(pair[1]);
            if (object.contains(seconds) && !object.contains(ms) && object.value(seconds).toDouble() >= 0)
                object.insert(ms, double(qRound64(object.value(seconds).toDouble() * 1000)));
        }
    }
    return object;
}

#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const QString difference_ =                                                                \
            jsonDifference(canonicalJson(QJsonValue(actual)), canonicalJson(QJsonValue(expected))); \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                  \
    } while (false)

// Cells of a table in screen order: per visual row, per visual column, the
// clip's JSON (without the coordinates that follow the logical order) or
// the item text.
inline QJsonArray visualCells(TableauCue &table)
{
    QJsonArray rows;
    for (int vr = 0; vr < table.rowCount(); ++vr) {
        const int r = table.verticalHeader()->logicalIndex(vr);
        QJsonArray cells;
        for (int vc = 0; vc < table.columnCount(); ++vc) {
            const int c = table.horizontalHeader()->logicalIndex(vc);
            QJsonObject cell;
            if (const QPointer<Clip> clip = table.clipAt(r, c)) {
                QJsonObject saved;
                clip->save(saved);
                saved.remove(QStringLiteral("row"));
                saved.remove(QStringLiteral("column"));
                cell.insert(QStringLiteral("clip"), saved);
            }
            if (const QTableWidgetItem *item = table.item(r, c))
                cell.insert(QStringLiteral("text"), item->text());
            cell.insert(QStringLiteral("height"), table.rowHeight(r));
            cell.insert(QStringLiteral("width"), table.columnWidth(c));
            cells.append(cell);
        }
        rows.append(cells);
    }
    QJsonArray headers;
    for (int vc = 0; vc < table.columnCount(); ++vc) {
        const int c = table.horizontalHeader()->logicalIndex(vc);
        const QPointer<Track> track = Mixer::trackAt(c);
        QJsonObject header{{QStringLiteral("name"), table.horizontalHeaderText(c)}};
        if (track) {
            QJsonObject saved;
            track->save(saved);
            saved.remove(QStringLiteral("displayOrder"));
            header.insert(QStringLiteral("track"), saved);
        }
        headers.append(header);
    }
    return QJsonArray{rows, headers};
}
