/*
 * Exercises the clip kinds of a cue grid and the delegate that paints and edits its cells. Clips
 * are driven through their setters, play and stop, then observed through signal spies, child
 * widgets and the JSON they save. Saved objects, some edited first, go into another clip through
 * load, which returns QString() on success and a message otherwise. Part of the state is static:
 * the Factory registrations, the crossfade hook of ClipStop and the rows in CueGridState. So
 * initTestCase has to register the kinds before any is created by name, and cleanup resets the
 * hook and the rows between tests.
 */
#include "OrvTest.h"

#include "ClipControls.h"

#include "core/Factory.h"
#include "core/Utility.h"
#include "cues/ClipAudio.h"
#include "cues/ClipAutom.h"
#include "cues/ClipDelegate.h"
#include "cues/ClipLightFx.h"
#include "cues/ClipMaster.h"
#include "cues/ClipMidi.h"
#include "cues/ClipOsc.h"
#include "cues/ClipStop.h"
#include "cues/ClipVideo.h"
#include "cues/CueGridState.h"
#include "cues/ManualCrossfadeCleanup.h"
#include "cues/VideoRange.h"
#include "lightwindows/strips/ClipLight.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

// The range tests keep VideoRange values in test data columns, and those need the type known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(VideoRange)

// Records what a stop cell asks of the manual crossfade.
class ProbeCleanup : public ManualCrossfadeCleanup
{
public:
    bool isManualCrossfadeRunning() const override { return running; }
    void markTrackForCleanup(int trackIndex) override { marked << trackIndex; }
    // Starts false, so a probe that is merely installed must not be marked; the test turns it on
    // by hand.
    bool running = false;
    // Keeps every call in order, so comparing with a one-element list also rules out a second
    // mark.
    QList<int> marked;
};

// Qt Test runs the private slots in declaration order. A slot ending in _data supplies the rows
// for the slot of the same name, and savedOf stays outside the slots section so that it isn't
// taken for a test.
class TestClipKinds : public QObject
{
    Q_OBJECT


    // The object a fresh clip of this kind saves, ready to load elsewhere.
    template<typename T>
    static QJsonObject savedOf(T &clip)
    {
        // save fills an object handed in by the caller, so it starts empty here and holds nothing
        // but what the clip wrote.
        QJsonObject object;
        clip.save(object);
        return object;
    }

private slots:
    void initTestCase()
    {
        // The names must equal the C++ class names: kindsCarryTheirFlag creates by this string and
        // then compares it with the class name in the meta-object.
        Factory::registerClass<ClipStop>(QStringLiteral("ClipStop"));
        Factory::registerClass<ClipAudio>(QStringLiteral("ClipAudio"));
        Factory::registerClass<ClipLight>(QStringLiteral("ClipLight"));
        Factory::registerClass<ClipMidi>(QStringLiteral("ClipMidi"));
        Factory::registerClass<ClipMaster>(QStringLiteral("ClipMaster"));
        Factory::registerClass<ClipAutom>(QStringLiteral("ClipAutom"));
        Factory::registerClass<ClipLightFx>(QStringLiteral("ClipLightFx"));
        Factory::registerClass<ClipVideo>(QStringLiteral("ClipVideo"));
        Factory::registerClass<ClipOsc>(QStringLiteral("ClipOsc"));
    }

    void cleanup()
    {
        // Runs after each test function and each data row, also after a failed check has returned
        // early. The hook is a static pointer and the probe is a local of its test, so without
        // this reset later stop cells would call a destroyed object.
        ClipStop::setCrossfadeCleanup(nullptr);
        CueGridState::setPresetRow(0);
        CueGridState::setActiveRow(0);
    }

    void kindsCarryTheirFlag_data()
    {
        // Each kind has its own single bit, from 1 for stop up to 256 (1 << 8) for osc. The number
        // also goes into the saved object under "type", so renumbering a kind changes what it
        // saves.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("flag");
        QTest::newRow("stop") << "ClipStop" << 1;
        QTest::newRow("audio") << "ClipAudio" << 2;
        QTest::newRow("light") << "ClipLight" << 4;
        QTest::newRow("midi") << "ClipMidi" << 8;
        QTest::newRow("master") << "ClipMaster" << 16;
        QTest::newRow("automation") << "ClipAutom" << 32;
        QTest::newRow("light effect") << "ClipLightFx" << 64;
        QTest::newRow("video") << "ClipVideo" << 128;
        QTest::newRow("osc") << "ClipOsc" << 256;
    }

    void kindsCarryTheirFlag()
    {
        QFETCH(QString, className);
        QFETCH(int, flag);
        // Parent of the created clip, which is why the clip is not deleted by hand: the table
        // destroys it at the end of the row.
        QWidget table;
        Factory factory(&table);
        QObject *object = factory.CreateObject(className, &table);
        // The cast gives null both when nothing was created and when the object is no Clip, so the
        // one check below covers both.
        auto *clip = qobject_cast<Clip *>(object);
        QVERIFY(clip);
        // The meta-object reports the nearest class with its own Q_OBJECT, so a kind lacking the
        // macro would show its base's name here.
        QCOMPARE(QString::fromLatin1(clip->metaObject()->className()), className);
        QCOMPARE(clip->type(), flag);
        QCOMPARE(clip->parent(), &table);
        QCOMPARE(savedOf(*clip).value("type").toInt(), flag);
    }

    void stopCellStopsItsColumn()
    {
        ClipStop stop;
        stop.setRow(2);
        stop.setColumn(5);
        // An out time that differs from the -1.0 expected in the signals, to show that it does not
        // leak into them.
        stop.setOuttime(900);
        // A spy records only what is emitted after its construction, so all three must exist
        // before the first play.
        QSignalSpy plays(&stop, &Clip::needPlay);
        QSignalSpy others(&stop, &Clip::stopOtherClip);
        QSignalSpy stops(&stop, &Clip::needStop);

        // Playing a stop cell asks for the other clips of its column to stop and never asks to be
        // played itself.
        stop.play(true);
        QCOMPARE(plays.size(), 0);
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.at(0), (QList<QVariant>{2, 5, -1.0, -1.0}));
        // Neither the 300 and 100 passed here nor the out time of 900 is forwarded; the signal
        // again carries -1.0 for both times.
        stop.stop(300, 100);
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.at(0), (QList<QVariant>{2, 5, -1.0, -1.0}));

        // Only the Stop button shows; both buttons stop.
        auto *playButton = control<QPushButton>(stop, QStringLiteral("Play"));
        auto *stopButton = control<QPushButton>(stop, QStringLiteral("Stop"));
        // isHidden reports an explicit hide, so it works although the cell is never shown.
        // isVisible would be false for every child here and prove nothing.
        QVERIFY(playButton->isHidden());
        QVERIFY(control<QLineEdit>(stop, QStringLiteral("Name"))->isHidden());
        QVERIFY(!stopButton->isHidden());
        stopButton->click();
        // click() works on a hidden button as long as it is enabled. With the direct stop and the
        // click before, this makes three stops, and index 2 below is the one from Play.
        playButton->click();
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops.at(2), (QList<QVariant>{2, 5, -1.0, -1.0}));
        QCOMPARE(plays.size(), 0);

        // Asking for the times to be visible must not bring the labels back on this kind.
        stop.setTimeVisible(true);
        for (QLabel *label : labels(stop))
            QVERIFY(label->isHidden());
    }

    void stopCellMarksItsTrackDuringManualCrossfade()
    {
        ClipStop stop;
        stop.setColumn(3);
        stop.play(); // nothing installed
        ProbeCleanup cleanup;
        ClipStop::setCrossfadeCleanup(&cleanup);
        // A hook is installed now, but no manual crossfade runs, so nothing may be marked.
        stop.play();
        QVERIFY(cleanup.marked.isEmpty());
        cleanup.running = true;
        // Created after the two earlier plays, so its count of one belongs to the last play alone:
        // marking the track comes on top of the stop request and does not replace it.
        QSignalSpy others(&stop, &Clip::stopOtherClip);
        stop.play();
        // The cell's column is passed on as the track index.
        QCOMPARE(cleanup.marked, QList<int>{3});
        QCOMPARE(others.size(), 1);
    }

    // A master cell shows only its name and turns play into sendGo with its row, in place of the
    // needPlay and stopOtherClip signals.
    void masterCellAsksForGo()
    {
        ClipMaster master;
        QCOMPARE(master.filepath(), QStringLiteral("master"));
        QCOMPARE(master.intime() + master.outtime() + master.delayin() + master.delayout(), 0.0);
        QVERIFY(control<QPushButton>(master, QStringLiteral("Play"))->isHidden());
        QVERIFY(control<QPushButton>(master, QStringLiteral("Stop"))->isHidden());
        auto *editor = control<QLineEdit>(master, QStringLiteral("Name"));
        QCOMPARE(editor->alignment(), Qt::AlignCenter);
        QCOMPARE(editor->palette().color(QPalette::Base), QColor(70, 40, 40));

        master.setRow(4);
        // The name goes to the editor and the window title alike.
        master.setName(QStringLiteral("Acte 2"));
        QCOMPARE(editor->text(), QStringLiteral("Acte 2"));
        QCOMPARE(master.windowTitle(), QStringLiteral("Acte 2"));
        QSignalSpy gos(&master, &ClipMaster::sendGo);
        QSignalSpy plays(&master, &Clip::needPlay);
        QSignalSpy others(&master, &Clip::stopOtherClip);
        QSignalSpy stops(&master, &Clip::needStop);
        master.play(true);
        QCOMPARE(gos.size(), 1);
        // The second value is the flag given to play, forwarded unchanged after the row.
        QCOMPARE(gos.at(0), (QList<QVariant>{4, true}));
        QCOMPARE(plays.size() + others.size(), 0);

        // A click plays once, though the buttons are wired again.
        master.clickPlay();
        // The go may arrive through the event loop, so this keeps processing events until the
        // count reaches 2 or the wait times out.
        QTRY_COMPARE(gos.size(), 2);
        master.stop();
        QCOMPARE(stops.size(), 1);
        // Column 0 because none was set; the times are 0.0 here, where a stop cell sends -1.0.
        QCOMPARE(stops.at(0), (QList<QVariant>{4, 0, 0.0, 0.0}));
        // The wait above ends as soon as the second go is in. This pause gives a third, delayed
        // one time to show up before the count is compared again.
        QTest::qWait(150);
        QCOMPARE(gos.size(), 2);

        master.setTimeVisible(true);
        for (QLabel *label : labels(master))
            QVERIFY(label->isHidden());
    }

    void normalizeVideoRange_data()
    {
        // The four numbers of a VideoRange are in, out, loopIn and loopOut, in milliseconds, and
        // -1 marks a point as unset.
        QTest::addColumn<qint64>("length");
        QTest::addColumn<VideoRange>("given");
        QTest::addColumn<VideoRange>("expected");
        // Unset points fall back to the widest range: in to 0, out to the length, and the loop to
        // in and out.
        QTest::newRow("all unset") << qint64(10000) << VideoRange{} << VideoRange{0, 10000, 0, 10000};
        // In is limited to length - 1, here 9999, which leaves one millisecond before the out
        // point at 10000. The loop follows the range.
        QTest::newRow("in past the end") << qint64(10000) << VideoRange{12000, -1, -1, -1}
                                         << VideoRange{9999, 10000, 9999, 10000};
        QTest::newRow("length one") << qint64(1) << VideoRange{5, 7, 2, 9} << VideoRange{0, 1, 0, 1};
        // Without a positive length there is nothing to limit against, so the range comes back
        // untouched, even with a loop starting before in.
        QTest::newRow("no length") << qint64(0) << VideoRange{5, 7, 2, 9} << VideoRange{5, 7, 2, 9};
        QTest::newRow("negative length") << qint64(-4) << VideoRange{} << VideoRange{};
        // In wins over out: 1000 does not lie after 2000, so out becomes in + 1 = 2001.
        QTest::newRow("out before in") << qint64(10000) << VideoRange{2000, 1000, -1, -1}
                                       << VideoRange{2000, 2001, 2000, 2001};
        // Each loop point is pulled to the nearer end of the range, 500 up to 1000 and 9000 down
        // to 5000.
        QTest::newRow("loop outside the range") << qint64(10000) << VideoRange{1000, 5000, 500, 9000}
                                                << VideoRange{1000, 5000, 1000, 5000};
        // An out of 1 is not kept although it lies after an in of 0; the result equals that of an
        // unset out. On a media of length one, the same out is the full length and stands.
        QTest::newRow("tiny out") << qint64(10000) << VideoRange{-1, 1, -1, -1}
                                  << VideoRange{0, 10000, 0, 10000};
        QTest::newRow("valid range kept") << qint64(10000) << VideoRange{1000, 8000, 2000, 6000}
                                          << VideoRange{1000, 8000, 2000, 6000};
    }

    void normalizeVideoRange()
    {
        QFETCH(qint64, length);
        QFETCH(VideoRange, given);
        QFETCH(VideoRange, expected);
        // The leading :: is required, since the test slot has the same name and would hide the
        // free function.
        const VideoRange result = ::normalizeVideoRange(length, given);
        QCOMPARE(result, expected);
        // The ordering is promised only for a positive length. Both ranges are never empty then:
        // in < out and loopIn < loopOut, with the loop inside the range.
        if (length >= 1) {
            QVERIFY(0 <= result.in && result.in < result.out && result.out <= length);
            QVERIFY(result.in <= result.loopIn && result.loopIn < result.loopOut && result.loopOut <= result.out);
        }
    }

    // The video points are in milliseconds while start, end and loopEnd are in seconds, so 1500
    // must read as 1.5.
    void videoPointsDriveTheClipPoints()
    {
        ClipVideo video;
        video.setVideoInMs(1500);
        QCOMPARE(video.startMs(), qint64(1500));
        QCOMPARE(video.start(), 1.5);
        video.setVideoOutMs(20000);
        // The out point was set past the end while the duration was still unknown. Learning the
        // duration brings 20000 down to 10000 and gives the unset loop points the values of in and
        // out, 1500 and 10000.
        video.setMediaDurationMs(10000);
        QCOMPARE(video.lenghtMs(), qint64(10000));
        QCOMPARE(video.videoOutMs(), qint64(10000));
        QCOMPARE(video.loopInMs(), qint64(1500));
        QCOMPARE(video.loopOutMs(), qint64(10000));
        QCOMPARE(video.end(), 10.0);
        QCOMPARE(video.loopEnd(), 10.0);

        // Older objects carry only the clip's own points.
        ClipVideo fresh;
        QJsonObject object = savedOf(fresh);
        for (const char *key : {"videoInMs", "videoOutMs", "loopInMs", "loopOutMs"})
            object.remove(QLatin1String(key));
        // With the video keys gone, the in point is taken from this one. The out point stays at
        // -1, because load does not know the media's duration.
        object.insert("startPointMs", 1500);
        ClipVideo loaded;
        QCOMPARE(loaded.load(object), QString());
        QCOMPARE(loaded.videoInMs(), qint64(1500));
        QCOMPARE(loaded.videoOutMs(), qint64(-1));
        QCOMPARE(loaded.start(), 1.5);

        QJsonObject saved = savedOf(fresh);
        // toInteger gives 0 for a missing key, so -1 shows that an unset point is really written.
        QCOMPARE(saved.value("videoInMs").toInteger(), -1);
        QCOMPARE(saved.value("loopOutMs").toInteger(), -1);
    }

    void videoEndMode_data()
    {
        // The column holds a QJsonValue instead of a string, so that rows can pass a number or no
        // value at all.
        QTest::addColumn<QJsonValue>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("saved");
        QTest::newRow("loop") << QJsonValue("loop") << 2 << "loop";
        // Case and surrounding space are ignored on reading, and saving writes the plain
        // lower-case form.
        QTest::newRow("freeze, other case and space") << QJsonValue("FREEZE_LAST_FRAME ") << 1
                                                      << "freeze_last_frame";
        QTest::newRow("black") << QJsonValue("black") << 0 << "black";
        QTest::newRow("unknown") << QJsonValue("sepia") << 0 << "black";
        // The number 2 is the value of the loop mode, yet it is not accepted as one: only text is
        // read, and the rest falls back to black.
        QTest::newRow("not a text") << QJsonValue(2) << 0 << "black";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0 << "black";
    }

    void videoEndMode()
    {
        QFETCH(QJsonValue, text);
        QFETCH(int, mode);
        QFETCH(QString, saved);
        ClipVideo source;
        // The object starts with "loop", so a row expecting mode 0 fails if the old text is left
        // in place.
        source.setVideoEndMode(ClipVideo::Loop);
        QJsonObject object = savedOf(source);
        // An undefined value stands for an object without the key.
        if (text.isUndefined())
            object.remove("videoEndMode");
        else
            object.insert("videoEndMode", text);
        ClipVideo video;
        QCOMPARE(video.load(object), QString());
        QCOMPARE(video.videoEndMode(), mode);
        QCOMPARE(savedOf(video).value("videoEndMode").toString(), saved);
    }

    void videoSourceTransform()
    {
        ClipVideo video;
        VideoTransform t;
        // A scale must not come too close to zero. Its size is raised to at least 0.0001 with the
        // sign kept, so -0.00001 becomes -0.0001, while 0 and NaN become +0.0001.
        t.scaleX = 0.0f;
        t.scaleY = -0.00001f;
        t.scaleZ = std::numeric_limits<float>::quiet_NaN();
        t.translationX = 0.5f;
        t.rotationZ = 90.0f;
        video.setSourceTransform(t);
        QCOMPARE(video.sourceTransform().scaleX, 0.0001f);
        QCOMPARE(video.sourceTransform().scaleY, -0.0001f);
        QCOMPARE(video.sourceTransform().scaleZ, 0.0001f);
        QCOMPARE(video.sourceTransform().translationX, 0.5f);

        const QJsonObject object = savedOf(video);
        // The arrays are ordered x, y, z, so the turn about z is the third element.
        QCOMPARE(object.value("sourceTransform").toObject().value("rotation").toArray(),
                 (QJsonArray{0.0, 0.0, 90.0}));
        ClipVideo copy;
        copy.load(object);
        QCOMPARE(copy.sourceTransform().scaleY, -0.0001f);
        QCOMPARE(copy.sourceTransform().rotationZ, 90.0f);

        // An array that is not of three elements reads as the identity's
        // parts; within three, only an element that is not a number does.
        QJsonObject broken = object;
        broken.insert("sourceTransform", QJsonObject{{"scale", QJsonArray{2, 2}},
                                                     {"translation", QJsonArray{1, "x", 1}},
                                                     {"rotation", QJsonArray{0, 0, 45}}});
        // The copy still holds the tiny scales from the load before, so a scaleX of 1.0 comes from
        // the identity and not from the old value. In the translation only the "x" turns to 0; its
        // neighbours keep their 1.
        copy.load(broken);
        QCOMPARE(copy.sourceTransform().scaleX, 1.0f);
        QCOMPARE(copy.sourceTransform().translationX, 1.0f);
        QCOMPARE(copy.sourceTransform().translationY, 0.0f);
        QCOMPARE(copy.sourceTransform().translationZ, 1.0f);
        QCOMPARE(copy.sourceTransform().rotationZ, 45.0f);

        video.resetSourceTransform();
        QCOMPARE(video.sourceTransform().scaleY, 1.0f);
        QCOMPARE(video.sourceTransform().rotationZ, 0.0f);
    }

    void automationRecord()
    {
        ClipAutom autom;
        const AutomationClip initial = autom.automationClip();
        QVERIFY(initial.parameterId.isEmpty());
        QCOMPARE(initial.duration, 5.0);
        QVERIFY(initial.active && !initial.loopEnabled);
        QCOMPARE(initial.loopCount, 1);
        // The out point and the loop end of a new record coincide with its duration.
        QCOMPARE(initial.outPoint, 5.0);
        QCOMPARE(initial.loopEnd, 5.0);

        QSignalSpy idChanges(&autom, &ClipAutom::automationParameterIdChanged);
        QSignalSpy clipChanges(&autom, &ClipAutom::automationClipChanged);
        autom.setAutomationParameterId(QStringLiteral("/track/1/volume/0"));
        // Setting the same id again is announced again, so listeners must cope with repeats.
        autom.setAutomationParameterId(QStringLiteral("/track/1/volume/0"));
        QCOMPARE(idChanges.size(), 2);

        AutomationClip record;
        record.parameterId = QStringLiteral("/track/2/pan/0");
        record.duration = 12.0;
        record.loopEnabled = true;
        AutomationPoint point;
        point.value = 0.5;
        // The points are stored under an address as well; the copy is compared on both points and
        // curvesByOscAddress further down.
        record.setCurvePoints(QStringLiteral("/track/2/pan/0"), {point});
        autom.setAutomationClip(record);
        QCOMPARE(clipChanges.size(), 1);
        // The clip takes its parameter id from the record, replacing the one set before.
        QCOMPARE(autom.automationParameterId(), QStringLiteral("/track/2/pan/0"));

        const QJsonObject saved = savedOf(autom);
        const QJsonObject automation = saved.value("automation").toObject();
        QCOMPARE(automation.value("duration").toDouble(), 12.0);
        QCOMPARE(automation.value("points").toArray().size(), 1);

        ClipAutom copy;
        QCOMPARE(copy.load(saved), QString());
        QCOMPARE(copy.automationClip().parameterId, QStringLiteral("/track/2/pan/0"));
        QVERIFY(copy.automationClip().loopEnabled);
        QCOMPARE(copy.automationClip().points, record.points);
        QCOMPARE(copy.automationClip().curvesByOscAddress, record.curvesByOscAddress);
        QCOMPARE(copy.automationClip(), record);
        // Saving the loaded copy gives the same object, so repeated save and load does not drift.
        QCOMPARE(savedOf(copy).value("automation").toObject(), automation);

        // An "automation" that is not an object leaves the record alone.
        QSignalSpy copyChanges(&copy, &ClipAutom::automationClipChanged);
        QJsonObject other = saved;
        other.insert("automation", "broken");
        QCOMPARE(copy.load(other), QString());
        QCOMPARE(copy.automationClip().duration, 12.0);
        other.remove("automation");
        QCOMPARE(copy.load(other), QString());
        QCOMPARE(copy.automationClip().duration, 12.0);
        QCOMPARE(copyChanges.size(), 0);
    }

    void lightClipKeepsItsCue()
    {
        ClipLight light;
        QCOMPARE(light.intime(), 50.0);
        QCOMPARE(light.outtime(), 50.0);
        QCOMPARE(light.filepath(), QStringLiteral("lumiere"));
        QCOMPARE(light.column(), -1); // the light track's index, not set yet
        light.setColumn(3);
        // setColumn has no effect on what column() returns for a light clip; setTrackIndex is what
        // changes it.
        QCOMPARE(light.column(), -1);
        light.setTrackIndex(2);
        QCOMPARE(light.column(), 2);
        // The master level is held within 0 to 1, so 1.7 becomes 1.0. NaN becomes 0.0, which keeps
        // the light dark instead of passing an invalid level on.
        light.setTrackMaster(1.7);
        QCOMPARE(light.trackMaster(), 1.0);
        light.setTrackMaster(qQNaN());
        QCOMPARE(light.trackMaster(), 0.0);

        // What the table writes when a palette is dropped on a light column.
        const QJsonObject dropped{{"type", 4}, {"row", 1}, {"column", 3}, {"name", "Wash"},
                                  {"filepath", "lumiere"}, {"lightCueSource", "linkedPalette"},
                                  {"linkedPaletteId", "0b6f"}, {"lightCue", QJsonObject{}}};
        ClipLight fromDrop;
        // Only a few keys are given, so load has to manage without the time fields a saved clip
        // would have.
        fromDrop.load(dropped);
        QCOMPARE(fromDrop.linkedPaletteId(), QStringLiteral("0b6f"));
        QCOMPARE(fromDrop.cueSource(), int(ClipLight::LinkedPalette));
        QCOMPARE(fromDrop.name(), QStringLiteral("Wash"));

        // The cue objects come back as they were saved.
        QJsonObject object = savedOf(light);
        const QJsonObject cue{{"fx1::Dimmer", 0.8}};
        const QJsonObject timing{{"fx1::Dimmer", QJsonObject{{"fadeInMs", 200}}}};
        object.insert("lightCue", cue);
        object.insert("lightCueTiming", timing);
        // Unlike the video end mode, this text is compared exactly: the capital L makes it
        // unknown, and the source falls back to FixedProgrammer.
        object.insert("lightCueSource", "LinkedPalette"); // case matters
        ClipLight copy;
        QCOMPARE(copy.load(object), QString());
        QCOMPARE(copy.cueSource(), int(ClipLight::FixedProgrammer));
        QCOMPARE(copy.trackIndex(), 2);
        const QJsonObject again = savedOf(copy);
        QCOMPARE(again.value("lightCue").toObject(), cue);
        // Timing comes back with all seven members.
        const QJsonObject fullTiming{{"fx1::Dimmer", QJsonObject{{"fadeInMs", 200}, {"fadeOutMs", 0},
                                                                 {"delayInMs", 0}, {"delayOutMs", 0},
                                                                 {"hasCustomFadeIn", true},
                                                                 {"hasCustomFadeOut", false},
                                                                 {"hasCustomDelay", false}}}};
        QCOMPARE(again.value("lightCueTiming").toObject(), fullTiming);
        QCOMPARE(again.value("lightFadeInMs").toDouble(), 50.0);

        // Light times stand in for absent clip times.
        QJsonObject legacy = object;
        legacy.remove("timein");
        legacy.remove("delayout");
        // With "timein" missing, the 800 becomes the in time; in the same way the 300 stands in
        // for "delayout".
        legacy.insert("lightFadeInMs", 800);
        legacy.insert("lightTimeoutMs", 300);
        ClipLight old;
        QCOMPARE(old.load(legacy), QString());
        QCOMPARE(old.intime(), 800.0);
        QCOMPARE(old.delayout(), 300.0);

        // An empty object is refused, and the message is returned for the caller to report.
        QCOMPARE(old.load(QJsonObject()), QStringLiteral("impossible de restaurer le clip lumière\r\n"));
        QSignalSpy paused(&old, &ClipLight::paused);
        old.pause(); // not playing
        old.resume();
        QCOMPARE(paused.size(), 0);
        QVERIFY(!old.isLightPlaying() && !old.isLightFading());
    }

    void delegatePaintsPresetAndActiveRows_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("active");
        QTest::addColumn<QList<QColor>>("rows"); // centre colour of rows 0..2
        const QColor red(220, 68, 68);
        const QColor blue(56, 128, 255);
        const QColor white(Qt::white);
        // The preset row takes the red and the active row the blue. The remaining row keeps the
        // white the image was filled with, so the delegate paints no background of its own there.
        QTest::newRow("preset 0, active 1") << 0 << 1 << QList<QColor>{red, blue, white};
        QTest::newRow("same row: preset wins") << 2 << 2 << QList<QColor>{white, white, red};
        // The model has rows 0 to 2, so -1 and 3 match none of them.
        QTest::newRow("rows outside the table") << -1 << 3 << QList<QColor>{white, white, white};
    }

    void delegatePaintsPresetAndActiveRows()
    {
        QFETCH(int, preset);
        QFETCH(int, active);
        QFETCH(QList<QColor>, rows);
        QPalette presetPalette;
        // The delegate takes the highlight from the Window role, so the palettes need no other
        // colour.
        presetPalette.setColor(QPalette::Window, QColor(220, 68, 68));
        QPalette activePalette;
        activePalette.setColor(QPalette::Window, QColor(56, 128, 255));
        Utility::setRowHighlightPalette(presetPalette);
        Utility::setColumnHighlightPalette(activePalette);
        CueGridState::setPresetRow(preset);
        CueGridState::setActiveRow(active);

        QStandardItemModel model(3, 1);
        // One delegate serves all the rows, so it must look up the highlighted rows when it paints
        // and not carry anything over from the row before.
        ClipDelegate delegate;
        for (int row = 0; row < 3; ++row) {
            QImage image(40, 20, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            option.state = QStyle::State_Enabled;
            delegate.paint(&painter, option, model.index(row, 0));
            painter.end();
            QCOMPARE(image.pixelColor(20, 10), rows.at(row));
        }
    }

    void delegateFramesSelectedCells()
    {
        // Preset and active row are both 0 here, the latter from cleanup, and the test paints row
        // 1. No row highlight mixes with the selection colours.
        CueGridState::setPresetRow(0);
        QStandardItemModel model(2, 1);
        ClipDelegate delegate;
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // An unusual pen, so that one left behind by the delegate is noticed.
        const QPen pen(Qt::green);
        painter.setPen(pen);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        delegate.paint(&painter, option, model.index(1, 0));
        QCOMPARE(painter.pen(), pen); // the painter is given back as it was
        painter.end();
        // Left, top and right edge, each sampled two pixels in from the border: on a width of 40
        // the last column is 39, hence 37.
        QCOMPARE(image.pixelColor(2, 10), QColor(255, 255, 0));
        QCOMPARE(image.pixelColor(20, 2), QColor(255, 255, 0));
        QCOMPARE(image.pixelColor(37, 10), QColor(255, 255, 0));
        // Inside the frame the yellow veil lets the cell show through.
        const QColor inside = image.pixelColor(20, 10);
        QVERIFY(inside != QColor(255, 255, 0));
        // Yellow laid over white lowers blue and leaves red, so red above blue proves the veil is
        // there, while the check before rules out an opaque fill.
        QVERIFY(inside.red() > inside.blue());
    }

    // Follows the calls a view makes for one edit: create the editor, place it, fill it from the
    // model, then write the changed text back.
    void delegateEditsItemTexts()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("Scène 1"), Qt::EditRole);
        ClipDelegate delegate;
        // Owns the editor, which is therefore not deleted by hand.
        QWidget parent;
        QStyleOptionViewItem option;
        option.rect = QRect(5, 6, 70, 20);
        QWidget *editor = delegate.createEditor(&parent, option, model.index(0, 0));
        auto *line = qobject_cast<QLineEdit *>(editor);
        QVERIFY(line);
        QCOMPARE(line->parentWidget(), &parent);
        delegate.updateEditorGeometry(editor, option, model.index(0, 0));
        QCOMPARE(editor->geometry(), option.rect);
        delegate.setEditorData(editor, model.index(0, 0));
        QCOMPARE(line->text(), QStringLiteral("Scène 1"));
        line->setText(QStringLiteral("Scène 2"));
        delegate.setModelData(editor, &model, model.index(0, 0));
        // data() without a role reads the display text. QStandardItem keeps display and edit text
        // as one value, so the edit shows up here.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Scène 2"));
    }
};

// The include after this line brings in the code moc generates for TestClipKinds, needed because
// the Q_OBJECT class is defined in a .cpp and not in a header.
ORV_TEST_MAIN(TestClipKinds)
#include "tst_clipkinds.moc"
