/*
 * Checks clips of several kinds through their public interface: JSON load and save, time points,
 * file paths, play and stop signals, painted and real controls, fade curves and the link to a
 * track and its player. Most JSON tests follow one path: a filled clip is saved, keys in the
 * object are changed, a fresh clip loads it, and its members or a second save are compared.
 * Data-driven tests take their rows from the slot with the same name plus _data. The project path,
 * the visibility flag of the times and the settings are shared beyond one clip, so tests that
 * change them put them back.
 */
#include "OrvTest.h"

#include "ClipControls.h"

#include "base/FadeCurve.h"
#include "core/OrvContainer.h"
#include "core/Utility.h"
#include "cues/Clip.h"
#include "cues/ClipAudio.h"
#include "cues/ClipAutom.h"
#include "cues/ClipHost.h"
#include "cues/ClipLightFx.h"
#include "cues/ClipMidi.h"
#include "cues/ClipVideo.h"
#include "cues/CueGridState.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/ClipTrack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <map>

namespace {
// Stored paths begin with this text in place of the show's folder. It counts as a marker when a
// slash or the end of the path follows; pathMarker has a row for each of those cases and one for a
// look-alike.
const QString M = QStringLiteral("/rarevevedizeruvoridaviruvor343");
// Error lines returned by load end in CR LF, so an expected text must have this appended to
// compare equal.
const QString kEnd = QStringLiteral("\r\n");
} // namespace

// A strip that hands its player to the clips bound to it.
class ProbeTrack : public OrvContainer, public ClipTrack
{
    Q_OBJECT
public:
    using OrvContainer::OrvContainer;
    // Gives null once the player has been deleted, because the weak pointer clears itself.
    // trackAndPlayer relies on this to see a clip stop being playable.
    QObject *clipPlayer() const override { return player.data(); }
    // Weak and not owning: the test that sets the player also deletes it, or keeps it on its
    // stack.
    QPointer<QObject> player;
};

// A table whose mixer has a track per column.
class ProbeTable : public QWidget, public ClipHost
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // QList::value returns a null pointer for an index outside the list, so columns such as 5 or
    // -1 yield no track instead of an assertion.
    OrvWidget *trackAtColumn(int column) const override { return tracks.value(column).data(); }
    // Weak pointers, since the tracks are locals of the test and may be destroyed before the
    // table.
    QList<QPointer<OrvWidget>> tracks;
};

// Receives the clip's signals by signature text, as the grid connects them.
class TextReceiver : public QObject
{
    Q_OBJECT
public:
    // Each counter is raised by one slot, so a signal wired to the wrong slot shows up in the
    // wrong count.
    int plays = 0;
    int stops = 0;
    int others = 0;
    int times = 0;
public slots:
    // The parameter types must match the text given to SLOT() in gridConnectsBySignatureText.
    // Changing one here without the other makes that connect fail at run time, not at compile
    // time.
    void play(QVariantHash, int, int, bool) { ++plays; }
    void stop(int, int, qreal, qreal) { ++stops; }
    void stopOtherClip(int, int, qreal, qreal) { ++others; }
    void openTimeWindows() { ++times; }
};

// Qt Test runs each private slot as a test, except the reserved names init and cleanupTestCase and
// the slots ending in _data. The static helpers stand outside the slots section, so they are not
// run as tests.
class TestClip : public QObject
{
    Q_OBJECT

    // A clip with a value in every member, and the object it must save.
    static void fill(Clip &clip)
    {
        clip.setName(QStringLiteral("Intro"));
        // The five times differ from one another, so two members swapped in load or save cannot go
        // unnoticed.
        clip.setIntime(100);
        clip.setOuttime(200);
        clip.setDelayin(300);
        clip.setDelayout(400);
        clip.setFollowtime(500);
        clip.setGain(0.5);
        clip.setRow(3);
        clip.setColumn(2);
        clip.setFilepath(QStringLiteral("/media/intro.wav"));
        // Points are given in seconds and the clip derives the millisecond twin: 1.5 here becomes
        // startPointMs 1500 in the saved object.
        clip.setStart(1.5);
        clip.setEnd(10);
        clip.setLoopStart(2);
        clip.setLoopEnd(8);
        // The length has no millisecond key in the saved object, unlike the four points.
        clip.setLenght(12.25);
        // Curves are set by enum value but saved by name, here as "EaseIn".
        clip.setFadeInCurveOverride(FadeCurve::EaseIn);
        clip.setFadeOutCurveOverride(FadeCurve::SCubic);
        clip.setIslooped(true);
        clip.setNumberOfLoop(3);
        clip.setSavedTrackId(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    }

    // Spells out by hand what save must write for a clip passed through fill. The id is a
    // parameter because each clip has its own, and type 2 comes from ClipAudio, since fill sets no
    // type. A change to a value in fill needs the same change here.
    static QJsonObject filledObject(const QUuid &id)
    {
        return QJsonObject{
            {"ID", id.toString(QUuid::WithoutBraces)},
            {"name", "Intro"},
            {"timein", 100},
            {"timeout", 200},
            {"delayin", 300},
            {"delayout", 400},
            {"timefollow", 500},
            {"fadeInCurveOverride", "EaseIn"},
            {"fadeOutCurveOverride", "SCubic"},
            {"type", 2},
            {"row", 3},
            {"column", 2},
            {"filepath", "/media/intro.wav"},
            {"startpoint", 1.5},
            {"startPointMs", 1500},
            {"endpoint", 10},
            {"endPointMs", 10000},
            {"startlooppoint", 2},
            {"startLoopPointMs", 2000},
            {"endlooppoint", 8},
            {"endLoopPointMs", 8000},
            {"lenght", 12.25},
            {"isloop", true},
            {"nbloop", 3},
            {"gain", 0.5},
            {"savedTrackId", "11111111-2222-3333-4444-555555555555"},
        };
    }


private slots:
    // Runs before every test function and every data row, so a show path set by one test cannot
    // alter how the next one stores its file paths.
    void init() { Utility::setProjectPath(QString()); }
    // Runs once after the last test, which has no following init to clear the path.
    void cleanupTestCase() { Utility::setProjectPath(QString()); }

    void newClipDefaults()
    {
        Clip clip;
        QCOMPARE(clip.name(), QStringLiteral("Evenement"));
        QCOMPARE(clip.type(), -1);
        QCOMPARE(clip.gain(), 1.0);
        // The seconds value has a default while its millisecond twin is still unset. The two agree
        // once a setter or a load has given a point.
        QCOMPARE(clip.end(), 5000.0);
        QCOMPARE(clip.loopEnd(), 5000.0);
        // -1 is the mark for a millisecond value that has not been set.
        QCOMPARE(clip.startMs(), qint64(-1));
        QCOMPARE(clip.lenghtMs(), qint64(-1));
        QCOMPARE(clip.fadeInCurveOverride(), -1);
        QCOMPARE(clip.numberOfLoop(), 0);
        QVERIFY(!clip.islooped() && !clip.isplaying());
        // The framework names the children after their accessible names.
        QVERIFY(control<QLineEdit>(clip, QStringLiteral("Name")));
        QVERIFY(control<QPushButton>(clip, QStringLiteral("Play")));
        QVERIFY(control<QPushButton>(clip, QStringLiteral("Stop")));
        // One label for each time in the caption; captionShowsTheFourTimes pins their order.
        QCOMPARE(labels(clip).size(), 4);
        // Values that are not numbers never reach the members.
        clip.setGain(qQNaN());
        clip.setIntime(qInf());
        // NaN and infinity were both refused, so the defaults of 1.0 and 0.0 still stand.
        QCOMPARE(clip.gain(), 1.0);
        QCOMPARE(clip.intime(), 0.0);
    }

    void jsonRoundTripsEveryKey()
    {
        ClipAudio source;
        fill(source);
        QJsonObject saved;
        // save returns its error text, and an empty string means success.
        QVERIFY(source.save(saved).isEmpty());
        // Comparing whole objects also catches a key that is missing or one too many, which checks
        // on single members would miss.
        QCOMPARE(saved, filledObject(source.id()));
        // The file format keeps its historical spellings.
        for (const char *key : {"lenght", "timefollow", "isloop", "nbloop", "startlooppoint"})
            QVERIFY2(saved.contains(QLatin1String(key)), key);
        QVERIFY(!saved.contains(QStringLiteral("length")));

        ClipAudio copy;
        QCOMPARE(copy.load(saved), QString());
        // load takes over the id from the object, so the copy gives up the one it was created
        // with.
        QCOMPARE(copy.id(), source.id());
        QCOMPARE(copy.name(), QStringLiteral("Intro"));
        QCOMPARE(copy.delayout(), 400.0);
        QCOMPARE(copy.followtime(), 500.0);
        QCOMPARE(copy.loopStartMs(), qint64(2000));
        QCOMPARE(copy.fadeOutCurveOverride(), int(FadeCurve::SCubic));
        QCOMPARE(copy.savedTrackId(), source.savedTrackId());
        QJsonObject again;
        copy.save(again);
        // Saving the copy must give the same object again, which covers the members not compared
        // one by one above.
        QCOMPARE(again, saved);
    }

    void unsetOverridesAndLegacyDelaysLoadSilently()
    {
        ClipAudio source;
        fill(source);
        source.clearFadeInCurveOverride();
        // The setter turns an index outside the known curves into -1, the value for no override,
        // instead of storing 12.
        source.setFadeOutCurveOverride(12); // out of range: no override
        QCOMPARE(source.fadeOutCurveOverride(), -1);
        QJsonObject saved;
        source.save(saved);
        // An override of -1 is expressed by leaving the key out, so no special value gets into the
        // file.
        QVERIFY(!saved.contains(QStringLiteral("fadeInCurveOverride")));
        QVERIFY(!saved.contains(QStringLiteral("fadeOutCurveOverride")));

        // Both current keys have to go, so that the older names timedelayin and timedelayout are
        // what load finds.
        saved.remove(QStringLiteral("delayin"));
        saved.remove(QStringLiteral("delayout"));
        saved.insert(QStringLiteral("timedelayin"), 250);
        saved.insert(QStringLiteral("timedelayout"), 125);
        ClipAudio copy;
        // Gives the target an override beforehand. As the object has no curve key, load has to
        // reset it to -1 and not just leave the member alone.
        copy.setFadeInCurveOverride(4);
        QCOMPARE(copy.load(saved), QString());
        QCOMPARE(copy.delayin(), 250.0);
        QCOMPARE(copy.delayout(), 125.0);
        QCOMPARE(copy.fadeInCurveOverride(), -1);
    }

    void secondsAndMillisecondPoints_data()
    {
        // The keys in this object are laid over a saved clip that has no point keys of its own.
        QTest::addColumn<QJsonObject>("points");
        QTest::addColumn<double>("start");
        QTest::addColumn<qint64>("startMs");
        // 2.5 seconds give 2500 milliseconds when no millisecond key is present.
        QTest::newRow("seconds only") << QJsonObject{{"startpoint", 2.5}} << 2.5 << qint64(2500);
        // With both keys present the seconds are ignored: 9 is dropped and start is derived from
        // 1500 as 1.5.
        QTest::newRow("milliseconds win") << QJsonObject{{"startpoint", 9}, {"startPointMs", 1500}}
                                          << 1.5 << qint64(1500);
        // The rounding happens first and the seconds follow from it: 1500.6 becomes 1501, which
        // gives 1.501 and not 1.5006.
        QTest::newRow("milliseconds rounded") << QJsonObject{{"startPointMs", 1500.6}} << 1.501
                                              << qint64(1501);
        // A negative start in seconds is kept as it is, but its twin is the unset mark -1, not
        // -3000.
        QTest::newRow("negative seconds") << QJsonObject{{"startpoint", -3}} << -3.0 << qint64(-1);
        // With neither key the start keeps its default of 0.0 and the twin stays unset.
        QTest::newRow("neither") << QJsonObject{} << 0.0 << qint64(-1);
    }

    void secondsAndMillisecondPoints()
    {
        QFETCH(QJsonObject, points);
        QFETCH(double, start);
        QFETCH(qint64, startMs);
        // Left unfilled on purpose of the rows: an audio clip without points saves no point keys.
        // A filled one would bring startPointMs 1500, which would win over the "seconds only" row.
        ClipAudio source;
        QJsonObject object;
        source.save(object);
        for (auto it = points.begin(); it != points.end(); ++it)
            object.insert(it.key(), it.value());
        ClipAudio clip;
        QCOMPARE(clip.load(object), QString());
        QCOMPARE(clip.start(), start);
        QCOMPARE(clip.startMs(), startMs);
    }

    void settersKeepTheTwinsInStep()
    {
        Clip clip;
        // 1.2345 seconds are 1234.5 milliseconds, rounded up to 1235. The seconds keep their full
        // precision.
        clip.setStart(1.2345);
        QCOMPARE(clip.startMs(), qint64(1235));
        clip.setEnd(0.0005); // half a millisecond rounds away from zero
        QCOMPARE(clip.endMs(), qint64(1));
        // A negative point unsets the twin, while the seconds keep the value given.
        clip.setStart(-1);
        QCOMPARE(clip.startMs(), qint64(-1));
        QCOMPARE(clip.start(), -1.0);
        clip.setLenght(42);
        QCOMPARE(clip.lenghtMs(), qint64(-1)); // seconds only

        // The arguments are length, start, end, loop start and loop end, in milliseconds. A -1
        // leaves that point's seconds alone, as the end shows below.
        clip.setPointsMs(60000, 1500, -1, 2000, -1);
        QCOMPARE(clip.lenghtMs(), qint64(60000));
        QCOMPARE(clip.start(), 1.5);
        QCOMPARE(clip.end(), 0.0005); // unset twin keeps its seconds
        QCOMPARE(clip.loopStart(), 2.0);
        // The length in seconds is not derived from its milliseconds: it stays at 42 although
        // lenghtMs is now 60000. The points behave differently, as start and loopStart show.
        QCOMPARE(clip.lenght(), 42.0);
    }

    void pointKeysDependOnTheKind()
    {
        const QStringList pointKeys{"startpoint",     "startPointMs",     "endpoint",
                                    "endPointMs",     "startlooppoint",   "startLoopPointMs",
                                    "endlooppoint",   "endLoopPointMs"};
        // A light effect writes its points in seconds even when they are untouched, so the
        // defaults 0 and 5000 appear in the object without millisecond keys.
        ClipLightFx fx;
        QJsonObject fxObject;
        fx.save(fxObject);
        QCOMPARE(fxObject.value("startpoint").toDouble(), 0.0);
        QCOMPARE(fxObject.value("endpoint").toDouble(), 5000.0);
        QCOMPARE(fxObject.value("startlooppoint").toDouble(), 0.0);
        QCOMPARE(fxObject.value("endlooppoint").toDouble(), 5000.0);
        for (const char *key : {"startPointMs", "endPointMs", "startLoopPointMs", "endLoopPointMs"})
            QVERIFY2(!fxObject.contains(QLatin1String(key)), key);

        ClipAudio audio;
        ClipVideo video;
        // The casts give both list elements the same type. Without them the loop's initializer
        // list could not be deduced from two different pointer types.
        for (Clip *clip : {static_cast<Clip *>(&audio), static_cast<Clip *>(&video)}) {
            QJsonObject object;
            clip->save(object);
            // For audio and video, unset points are left out altogether, in seconds as well as in
            // milliseconds.
            for (const QString &key : pointKeys)
                QVERIFY2(!object.contains(key), qPrintable(key));
        }
    }

    void loadRefusesEmptyOrUnreadable()
    {
        ClipAudio clip;
        fill(clip);
        // An empty object is refused before any member changes, so the name from fill survives.
        QCOMPARE(clip.load(QJsonObject()), QStringLiteral("Clip JSON is empty") + kEnd);
        QCOMPARE(clip.name(), QStringLiteral("Intro"));

        // An unreadable clip refuses to load, and its save leaves the object empty while still
        // reporting no error. A caller cannot tell from save's return value that nothing was
        // written.
        clip.setIsReadable(false);
        QCOMPARE(clip.load(QJsonObject{{"name", "Other"}}), QStringLiteral("Clip non lisible") + kEnd);
        QCOMPARE(clip.name(), QStringLiteral("Intro"));
        QJsonObject object;
        QCOMPARE(clip.save(object), QString());
        QVERIFY(object.isEmpty());
    }

    void loadReportsBadMembersAndKeepsTheRest_data()
    {
        // Each row damages one key of a filled clip. It names the error line that load must
        // return, and the member to read afterwards with the value it must hold.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: key removed
        QTest::addColumn<QString>("error");    // empty: no error line
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");
        const QJsonValue gone(QJsonValue::Undefined);
        const QString bad = QStringLiteral(" (invalid conversion)");

        // The type falls back to 2, which a ClipAudio has from the start, so a damaged type key
        // does not change the clip's kind.
        QTest::newRow("type missing") << "type" << gone << "Unable to restore type" << "type" << QVariant(2);
        QTest::newRow("type as text") << "type" << QJsonValue("audio") << "Unable to restore type" + bad
                                      << "type" << QVariant(2);
        QTest::newRow("row missing") << "row" << gone << "Unable to restore row" << "row" << QVariant(0);
        QTest::newRow("row as text") << "row" << QJsonValue("3") << "Unable to restore row" + bad << "row"
                                     << QVariant(0);
        // Whole-number members refuse fractions instead of rounding them: 2.5 leaves the row at 0.
        QTest::newRow("row not whole") << "row" << QJsonValue(2.5) << "Unable to restore row" + bad
                                       << "row" << QVariant(0);
        QTest::newRow("column missing") << "column" << gone << "Unable to restore column" << "column"
                                        << QVariant(0);
        // A missing gain keeps the default of 1.0, whereas an unusable one in the rows below sets
        // it to 0.0. The two cases must not be merged.
        QTest::newRow("gain missing") << "gain" << gone << "Unable to restore gain" << "gain" << QVariant(1.0);
        QTest::newRow("gain not a number") << "gain" << QJsonValue("abc") << "Unable to restore gain" + bad
                                           << "gain" << QVariant(0.0);
        QTest::newRow("gain as object") << "gain" << QJsonValue(QJsonObject{}) << "Unable to restore gain" + bad
                                        << "gain" << QVariant(0.0);
        // Text that reads as a number is accepted for the gain without an error. Rows above show
        // that this does not hold for the row member, where "3" is refused.
        QTest::newRow("gain numeric text") << "gain" << QJsonValue("0.25") << "" << "gain" << QVariant(0.25);
        // The text "inf" could be converted to a double, but the result is not finite and is
        // therefore treated like "abc".
        QTest::newRow("gain not finite") << "gain" << QJsonValue("inf") << "Unable to restore gain" + bad
                                         << "gain" << QVariant(0.0);
        QTest::newRow("file path missing") << "filepath" << gone << "Unable to restore file path" << "filepath"
                                           << QVariant(QString());
        QTest::newRow("file path number") << "filepath" << QJsonValue(7)
                                          << "Unable to restore file path" + bad << "filepath"
                                          << QVariant(QString());
        // The key has the spelling of the file format while the message says "length", so the
        // message cannot be built from the key.
        QTest::newRow("length missing") << "lenght" << gone << "Unable to restore length" << "lenght"
                                        << QVariant(0.0);
        QTest::newRow("loop missing") << "isloop" << gone << "Unable to restore loop" << "isloop"
                                      << QVariant(false);
        QTest::newRow("loop as text") << "isloop" << QJsonValue("yes") << "Unable to restore loop" + bad
                                      << "isloop" << QVariant(false);
        QTest::newRow("loop count missing") << "nbloop" << gone << "Unable to restore loop count" << "nbloop"
                                            << QVariant(0);
        // 1e20 is a whole number but far beyond the range of an int, so it must be refused before
        // the conversion.
        QTest::newRow("loop count huge") << "nbloop" << QJsonValue(1e20)
                                         << "Unable to restore loop count" + bad << "nbloop" << QVariant(0);
        QTest::newRow("name missing") << "name" << gone << "Unable to restore name" << "name"
                                      << QVariant(QStringLiteral("Evenement"));
        QTest::newRow("name number") << "name" << QJsonValue(5) << "Unable to restore name" + bad << "name"
                                     << QVariant(QStringLiteral("Evenement"));
        QTest::newRow("fade in missing") << "timein" << gone << "Unable to restore fade in time" << "timein"
                                         << QVariant(0.0);
        QTest::newRow("fade out missing") << "timeout" << gone << "Unable to restore fade out time"
                                          << "timeout" << QVariant(0.0);
        QTest::newRow("delay in missing") << "delayin" << gone << "Unable to restore fade in delay"
                                          << "delayin" << QVariant(0.0);
        QTest::newRow("delay out missing") << "delayout" << gone << "Unable to restore fade out delay"
                                           << "delayout" << QVariant(0.0);
        QTest::newRow("follow missing") << "timefollow" << gone << "Unable to restore follow time"
                                        << "timefollow" << QVariant(0.0);
        // With no member name the table of readers is not consulted. The test function compares
        // the id with the one the clip had before loading.
        QTest::newRow("id not a uuid") << "ID" << QJsonValue("not-a-uuid") << "Unable to restore clip id" + bad
                                       << "" << QVariant();
        // The error is reported, but the start is still recovered from the other key: 1.5 seconds
        // give 1500.
        QTest::newRow("start ms as text") << "startPointMs" << QJsonValue("1500")
                                          << "Unable to restore start point" + bad << "startMs"
                                          << QVariant(qint64(1500)); // from "startpoint"
        // 1e300 does not fit in 64 bits, so it counts as unusable and the seconds take over in the
        // same way.
        QTest::newRow("start ms huge") << "startPointMs" << QJsonValue(1e300)
                                       << "Unable to restore start point" + bad << "startMs"
                                       << QVariant(qint64(1500));
        // The fallback works in the other direction too: endPointMs 10000 gives back 10.0 seconds.
        QTest::newRow("end seconds as text") << "endpoint" << QJsonValue("ten")
                                             << "Unable to restore end point" + bad << "end"
                                             << QVariant(10.0); // from "endPointMs"
        // An unknown curve name selects curve 0 without an error, while a value of the wrong JSON
        // type in the next row is reported and leaves no override, -1.
        QTest::newRow("curve unknown text") << "fadeInCurveOverride" << QJsonValue("Bouncy") << ""
                                            << "fadeInCurveOverride" << QVariant(0);
        QTest::newRow("curve as number") << "fadeInCurveOverride" << QJsonValue(3)
                                         << "Unable to restore fade in curve" + bad << "fadeInCurveOverride"
                                         << QVariant(-1);
        // Having no curve key is a normal state, meaning no override, so load says nothing about
        // it.
        QTest::newRow("curve missing") << "fadeOutCurveOverride" << gone << "" << "fadeOutCurveOverride"
                                       << QVariant(-1);
        QTest::newRow("track id garbage") << "savedTrackId" << QJsonValue("zzz")
                                          << "Unable to restore track id" + bad << "savedTrackId"
                                          << QVariant(QUuid());
    }

    void loadReportsBadMembersAndKeepsTheRest()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);

        ClipAudio source;
        fill(source);
        QJsonObject object;
        source.save(object);
        // The undefined value from the row stands for a key that is absent, which is a different
        // case for load than a key with a bad value.
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);

        ClipAudio clip;
        // Taken before load, because a valid id in the object would replace it.
        const QUuid originalId = clip.id();
        // The warning about placing belongs to a missing row or column, not to one of the wrong
        // type. ignoreMessage also fails the test when the announced warning does not come, so it
        // must not be registered for the other rows.
        if ((key == QLatin1String("row") || key == QLatin1String("column")) && value.isUndefined())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("legacy scene without position, auto placing"));
        const QString errors = clip.load(object);
        // Compares the complete text, so a second error line caused by the same damaged key would
        // fail too.
        QCOMPARE(errors, error.isEmpty() ? QString() : error + kEnd);

        // Maps the member names used in the data rows to getters. A new name in a row needs an
        // entry here, since std::map::at throws for an unknown key.
        const std::map<QString, std::function<QVariant(const ClipAudio &)>> read{
            {"type", [](const ClipAudio &c) { return QVariant(c.type()); }},
            {"row", [](const ClipAudio &c) { return QVariant(c.row()); }},
            {"column", [](const ClipAudio &c) { return QVariant(c.column()); }},
            {"gain", [](const ClipAudio &c) { return QVariant(c.gain()); }},
            {"filepath", [](const ClipAudio &c) { return QVariant(c.filepath()); }},
            {"lenght", [](const ClipAudio &c) { return QVariant(c.lenght()); }},
            {"isloop", [](const ClipAudio &c) { return QVariant(c.islooped()); }},
            {"nbloop", [](const ClipAudio &c) { return QVariant(c.numberOfLoop()); }},
            {"name", [](const ClipAudio &c) { return QVariant(c.name()); }},
            {"timein", [](const ClipAudio &c) { return QVariant(c.intime()); }},
            {"timeout", [](const ClipAudio &c) { return QVariant(c.outtime()); }},
            {"delayin", [](const ClipAudio &c) { return QVariant(c.delayin()); }},
            {"delayout", [](const ClipAudio &c) { return QVariant(c.delayout()); }},
            {"timefollow", [](const ClipAudio &c) { return QVariant(c.followtime()); }},
            {"startMs", [](const ClipAudio &c) { return QVariant(c.startMs()); }},
            {"end", [](const ClipAudio &c) { return QVariant(c.end()); }},
            {"fadeInCurveOverride", [](const ClipAudio &c) { return QVariant(c.fadeInCurveOverride()); }},
            {"fadeOutCurveOverride", [](const ClipAudio &c) { return QVariant(c.fadeOutCurveOverride()); }},
            {"savedTrackId", [](const ClipAudio &c) { return QVariant(c.savedTrackId()); }},
        };
        if (!member.isEmpty())
            QCOMPARE(read.at(member)(clip), expected);
        if (key == QLatin1String("ID"))
            QCOMPARE(clip.id(), originalId);

        // Every other member is loaded as saved.
        QJsonObject reference = object;
        // The loaded clip is saved again so that all its other members can be compared by key,
        // without a getter for each.
        QJsonObject reloaded;
        clip.save(reloaded);
        for (auto it = reference.begin(); it != reference.end(); ++it) {
            const QString k = it.key();
            // The keys of a point in seconds and milliseconds are restored from each other, so
            // damage to one may change how the other is written. The prefix test is broad: for
            // startPointMs it also skips startlooppoint and startLoopPointMs.
            const bool twin = (key.startsWith(QLatin1String("start")) && k.startsWith(QLatin1String("start")))
                              || (key.startsWith(QLatin1String("end")) && k.startsWith(QLatin1String("end")));
            if (k == key || k == QLatin1String("ID") || twin || k.startsWith(QLatin1String("timedelay")))
                continue;
            // Keys not skipped must come back with the value they had in the loaded object, which
            // shows that one bad key does not stop the rest from loading.
            QVERIFY2(reloaded.value(k) == it.value(), qPrintable(k));
        }
    }

    // Loaded times are held within the time window's range (59:59.999, either
    // sign) and the clip says so once; JSON carries no NaN or infinity.
    void loadClampsTimesOutOfRange_data()
    {
        QTest::addColumn<QJsonObject>("given");    // merged into a full clip object; null removes
        QTest::addColumn<QJsonObject>("expected"); // as saved after the load
        QTest::addColumn<bool>("warned");
        // 59 minutes, 59 seconds and 999 milliseconds: 3540000 + 59000 + 999 = 3599999.
        const double max = 3599999.0;

        QTest::newRow("fade in 1e12") << QJsonObject{{"timein", 1e12}} << QJsonObject{{"timein", max}}
                                      << true;
        // The limit is symmetric, so a negative value is held at -3599999 and not raised to zero.
        QTest::newRow("fade out -1e12") << QJsonObject{{"timeout", -1e12}} << QJsonObject{{"timeout", -max}}
                                        << true;
        QTest::newRow("delay in huge") << QJsonObject{{"delayin", 1e300}} << QJsonObject{{"delayin", max}}
                                       << true;
        // The null takes out the current key, so load reads the older timedelayout and must clamp
        // that path as well. The result is saved under the current name.
        QTest::newRow("legacy delay out huge")
            << QJsonObject{{"delayout", QJsonValue::Null}, {"timedelayout", 5e9}}
            << QJsonObject{{"delayout", max}} << true;
        QTest::newRow("follow huge") << QJsonObject{{"timefollow", 1e12}} << QJsonObject{{"timefollow", max}}
                                     << true;
        // Numbers given as text go through the same limit after their conversion.
        QTest::newRow("huge as text") << QJsonObject{{"timein", "1e12"}} << QJsonObject{{"timein", max}}
                                      << true;
        // Four times are out of range in one load, yet one warning is expected for the clip, not
        // one for each member.
        QTest::newRow("several, one warning")
            << QJsonObject{{"timein", 1e12}, {"timeout", 1e12}, {"delayin", -1e12}, {"delayout", 1e12}}
            << QJsonObject{{"timein", max}, {"timeout", max}, {"delayin", -max}, {"delayout", max}} << true;
        // The limit itself is allowed on both sides, so neither value changes and no warning
        // comes.
        QTest::newRow("at the limit") << QJsonObject{{"timein", max}, {"delayout", -max}}
                                      << QJsonObject{{"timein", max}, {"delayout", -max}} << false;
        QTest::newRow("normal values") << QJsonObject{{"timein", 1500}, {"delayin", 2250.5}}
                                       << QJsonObject{{"timein", 1500}, {"delayin", 2250.5}} << false;
        QTest::newRow("small negative kept") << QJsonObject{{"timeout", -250}}
                                             << QJsonObject{{"timeout", -250}} << false;
        // Points are kept in 64-bit milliseconds and are not times of this kind.
        QTest::newRow("end point far out") << QJsonObject{{"endPointMs", 8e12}}
                                           << QJsonObject{{"endPointMs", 8e12}, {"endpoint", 8e9}} << false;
    }

    void loadClampsTimesOutOfRange()
    {
        QFETCH(QJsonObject, given);
        QFETCH(QJsonObject, expected);
        QFETCH(bool, warned);

        ClipAudio source;
        fill(source);
        QJsonObject object;
        source.save(object);
        // Null is used as the sign for removal here, so a row cannot be used to test loading a
        // null value.
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (it.value().isNull())
                object.remove(it.key());
            else
                object.insert(it.key(), it.value());
        }

        // Absorbs one matching warning and fails the test if none comes. The name Intro in the
        // text comes from fill and reaches the clip through the loaded object.
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, "[Clip] times out of range clamped for clip Intro");
        QTest::failOnWarning(QRegularExpression("out of range")); // a second line fails
        ClipAudio clip;
        // Clamping is not an error: the returned text stays empty and the message goes to the log.
        QCOMPARE(clip.load(object), QString());

        QJsonObject saved;
        clip.save(saved);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QJsonValue got = saved.value(it.key());
            QVERIFY2(got == it.value(), qPrintable(it.key() + QStringLiteral(": ") + got.toVariant().toString()));
        }
        // Every other time is left as saved.
        for (const char *key : {"timein", "timeout", "delayin", "delayout", "timefollow"}) {
            // Keys listed in the row's expectation were compared above. Skipping them matters for
            // the legacy row, where the loaded object no longer has a delayout to compare with.
            if (!expected.contains(QLatin1String(key)))
                QCOMPARE(saved.value(QLatin1String(key)), object.value(QLatin1String(key)));
        }
    }

    void pathMarker_data()
    {
        // The columns are the show file, the path given to the clip, the form it keeps and saves,
        // and the path it resolves to.
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("absolute");
        const QString show = QStringLiteral("/shows/ab/show.orv");
        // Without a show path there is no folder to replace, so the path is stored as given.
        QTest::newRow("show not saved yet") << "" << "/shows/ab/a.wav" << "/shows/ab/a.wav" << "/shows/ab/a.wav";
        QTest::newRow("inside the show folder") << show << "/shows/ab/audio/a.wav" << M + "/audio/a.wav"
                                                << "/shows/ab/audio/a.wav";
        // "/shows/ab" is a textual prefix of "/shows/abc/a.wav", but not a parent folder. The
        // comparison has to end at a slash.
        QTest::newRow("sibling folder, same prefix") << show << "/shows/abc/a.wav" << "/shows/abc/a.wav"
                                                     << "/shows/abc/a.wav";
        // Only the leading folder is replaced. Replacing each occurrence would also hit the second
        // "/shows/ab" and ruin the path.
        QTest::newRow("folder named twice") << show << "/shows/ab/x/shows/ab/y.wav"
                                            << M + "/x/shows/ab/y.wav" << "/shows/ab/x/shows/ab/y.wav";
        QTest::newRow("elsewhere") << show << "/media/a.wav" << "/media/a.wav" << "/media/a.wav";
        // Folder names are compared with case, so "/Shows" does not count as the show's folder.
        QTest::newRow("other letter case") << show << "/Shows/ab/a.wav" << "/Shows/ab/a.wav"
                                           << "/Shows/ab/a.wav";
        // A path that already has the marker is not marked again, which keeps setting a stored
        // path harmless.
        QTest::newRow("already marked") << show << M + "/audio/a.wav" << M + "/audio/a.wav"
                                        << "/shows/ab/audio/a.wav";
        // The marker text is followed by "x" instead of a slash, so it is an ordinary path and is
        // not resolved.
        QTest::newRow("marker look-alike") << show << M + "x/a.wav" << M + "x/a.wav" << M + "x/a.wav";
        // The folder itself becomes the bare marker with no slash after it, and resolves back
        // without one.
        QTest::newRow("the show folder itself") << show << "/shows/ab" << M << "/shows/ab";
        // The folder is just "/", which already ends in a slash. The stored form must still have
        // exactly one slash after the marker.
        QTest::newRow("show at the root") << "/show.orv" << "/a/b.wav" << M + "/a/b.wav" << "/a/b.wav";
        QTest::newRow("relative path") << show << "a.wav" << "a.wav" << "a.wav";
        QTest::newRow("empty path") << show << "" << "" << "";
    }

    void pathMarker()
    {
        QFETCH(QString, show);
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QFETCH(QString, absolute);
        // Has to come before setFilepath, because the clip compares the path with the show's
        // folder when the path is set.
        Utility::setProjectPath(show);
        ClipAudio clip;
        clip.setFilepath(path);
        QCOMPARE(clip.filepath(), stored);
        QCOMPARE(clip.absoluteFilepath(), absolute);

        // The stored form goes to the file and comes back unchanged.
        QJsonObject object;
        clip.save(object);
        QCOMPARE(object.value("filepath").toString(), stored);
        ClipAudio copy;
        // load must accept the marked form as it is, neither resolving it nor marking it twice.
        copy.load(object);
        QCOMPARE(copy.filepath(), stored);
    }

    void markedPathFollowsTheShow()
    {
        Utility::setProjectPath(QStringLiteral("/old/place/show.orv"));
        ClipAudio clip;
        clip.setFilepath(QStringLiteral("/old/place/audio/a.wav"));
        // Stands for a show moved to another folder. The path was marked while the old folder was
        // set, and it is resolved against the folder current at the time of the call.
        Utility::setProjectPath(QStringLiteral("/new/place/show.orv"));
        QCOMPARE(clip.absoluteFilepath(), QStringLiteral("/new/place/audio/a.wav"));
        // Without a show path the marker cannot be resolved.
        Utility::setProjectPath(QString());
        // The marked path comes back unresolved rather than empty.
        QCOMPARE(clip.absoluteFilepath(), M + "/audio/a.wav");
    }

    void playSendsThePayloadThenStopsTheOthers()
    {
        Utility::setProjectPath(QStringLiteral("/shows/ab/show.orv"));
        ClipAudio clip;
        fill(clip);
        clip.setFilepath(QStringLiteral("/shows/ab/audio/intro.wav"));
        // Both handlers append to this list, which makes the order of the two signals checkable.
        // Separate spies would give counts but not the order.
        QStringList order;
        QVariantHash payload;
        QList<QVariant> playArgs;
        QList<QVariant> otherArgs;
        connect(&clip, &Clip::needPlay, this, [&](QVariantHash p, int row, int column, bool withoutfade) {
            order << "needPlay";
            payload = p;
            playArgs = {row, column, withoutfade};
        });
        connect(&clip, &Clip::stopOtherClip, this, [&](int row, int column, qreal timeout, qreal delayout) {
            order << "stopOtherClip";
            otherArgs = {row, column, timeout, delayout};
        });

        clip.play(true);
        // The new clip is started before the others are told to stop.
        QCOMPARE(order, (QStringList{"needPlay", "stopOtherClip"}));
        QCOMPARE(playArgs, (QList<QVariant>{3, 2, true}));
        // The other clips are to stop with this clip's own fade out time and delay, 200 and 400
        // from fill.
        QCOMPARE(otherArgs, (QList<QVariant>{3, 2, 200.0, 400.0}));

        QJsonObject saved;
        clip.save(saved);
        const QStringList savedKeys = saved.keys();
        // The payload must have the same keys as a saved clip. A key added to one and not to the
        // other fails here.
        QCOMPARE(QSet<QString>(payload.keyBegin(), payload.keyEnd()),
                 QSet<QString>(savedKeys.begin(), savedKeys.end()));
        // The players get the media where it lies; the clip keeps the marker.
        QCOMPARE(payload.value("filepath").toString(), QStringLiteral("/shows/ab/audio/intro.wav"));
        QCOMPARE(clip.filepath(), M + "/audio/intro.wav");
        QCOMPARE(payload.value("timein").toDouble(), 100.0);
        QCOMPARE(payload.value("startPointMs").toLongLong(), 1500LL);
        QCOMPARE(payload.value("lenght").toDouble(), 12.25);
        // Curves travel to the players by name, as in the saved object, not as an index.
        QCOMPARE(payload.value("fadeInCurveOverride").toString(), QStringLiteral("EaseIn"));
        QCOMPARE(payload.value("savedTrackId").toString(),
                 QStringLiteral("11111111-2222-3333-4444-555555555555"));
        QCOMPARE(payload.value("type").toInt(), 2);
    }

    void stopReplacesOnlyMinusOne_data()
    {
        QTest::addColumn<QList<double>>("args"); // empty: defaults
        QTest::addColumn<double>("timeout");
        QTest::addColumn<double>("delay");
        QTest::newRow("defaults") << QList<double>{} << 200.0 << 400.0;
        QTest::newRow("zeros") << QList<double>{0, 0} << 0.0 << 0.0;
        // -1 is the one value that means "use the clip's own". Here the timeout of -2 passes
        // through untouched, while the delay of -1 becomes 400.
        QTest::newRow("other negatives pass") << QList<double>{-2, -1} << -2.0 << 400.0;
        QTest::newRow("given") << QList<double>{1000, 50} << 1000.0 << 50.0;
    }

    void stopReplacesOnlyMinusOne()
    {
        QFETCH(QList<double>, args);
        QFETCH(double, timeout);
        QFETCH(double, delay);
        ClipAudio clip;
        fill(clip);
        QSignalSpy stops(&clip, &Clip::needStop);
        // An empty list stands for calling stop without arguments, which tests the default
        // parameters themselves.
        if (args.isEmpty())
            clip.stop();
        else
            clip.stop(args.at(0), args.at(1));
        QCOMPARE(stops.size(), 1);
        // The signal has row and column first, then the fade time and the delay.
        QCOMPARE(stops.at(0), (QList<QVariant>{3, 2, timeout, delay}));
    }

    void gridConnectsBySignatureText()
    {
        ClipAudio clip;
        TextReceiver receiver;
        // String-based connects are resolved at run time by comparing normalized signatures, so
        // renaming a parameter type in the signal would compile and then fail here.
        QVERIFY(connect(&clip, SIGNAL(needPlay(QVariantHash,int,int,bool)), &receiver,
                        SLOT(play(QVariantHash,int,int,bool))));
        QVERIFY(connect(&clip, SIGNAL(needStop(int,int,qreal,qreal)), &receiver,
                        SLOT(stop(int,int,qreal,qreal))));
        QVERIFY(connect(&clip, SIGNAL(stopOtherClip(int,int,qreal,qreal)), &receiver,
                        SLOT(stopOtherClip(int,int,qreal,qreal))));
        QVERIFY(connect(&clip, SIGNAL(timeDoubleClicked()), &receiver, SLOT(openTimeWindows())));
        clip.play();
        clip.stop();
        QCOMPARE(receiver.plays, 1);
        // play also emits stopOtherClip, hence a count of one although the test did not ask for it
        // directly.
        QCOMPARE(receiver.others, 1);
        QCOMPARE(receiver.stops, 1);
    }

    void buttonsPlayAndStop()
    {
        ClipAudio clip;
        fill(clip);
        QSignalSpy plays(&clip, &Clip::needPlay);
        QSignalSpy stops(&clip, &Clip::needStop);
        control<QPushButton>(clip, QStringLiteral("Play"))->click();
        QCOMPARE(plays.size(), 1);
        // The fourth argument is withoutfade: starting from the button uses the fade.
        QCOMPARE(plays.at(0).at(3).toBool(), false);
        control<QPushButton>(clip, QStringLiteral("Stop"))->click();
        QCOMPARE(stops.size(), 1);
        // The button's click flag is not taken for stop's times.
        QCOMPARE(stops.at(0), (QList<QVariant>{3, 2, 200.0, 400.0}));
    }

    void controllableParameters()
    {
        ClipAudio clip;
        // The comparison covers the order of the keys as well as their names.
        QCOMPARE(clip.getControlableParameters().keys(), (QStringList{"Gain", "Play", "Stop"}));
        QCOMPARE(clip.getControlableParameters().value("Play").data(), &clip);
        QSignalSpy plays(&clip, &Clip::needPlay);
        QSignalSpy stops(&clip, &Clip::needStop);
        QSignalSpy gains(&clip, &Clip::gainChanged);

        clip.setControlableParameters(QStringLiteral("Play"), 1); // names compare in lower case
        // A press, a release and another press follow each other without returning to the event
        // loop, and one play is expected from them.
        clip.setControlableParameters(QStringLiteral("play"), 0);
        clip.setControlableParameters(QStringLiteral("play"), 1);
        // Polls, since the play may arrive after the call has returned. The gain further down is
        // compared directly, so it has to be set within the call.
        QTRY_COMPARE(plays.size(), 1);
        clip.setControlableParameters(QStringLiteral("stop"), 1);
        QTRY_COMPARE(stops.size(), 1);
        clip.setControlableParameters(QStringLiteral("gain"), 0.3);
        QCOMPARE(gains.size(), 1);
        QCOMPARE(clip.gain(), 0.3);

        // A disabled clip offers no parameters and also ignores values sent to it by name.
        clip.setEnabled(false);
        QVERIFY(clip.getControlableParameters().isEmpty());
        clip.setControlableParameters(QStringLiteral("gain"), 0.8);
        // Enabled again first, so that the next check depends on the automation flag alone.
        clip.setEnabled(true);
        clip.setIsAutomable(false);
        QVERIFY(clip.getControlableParameters().isEmpty());
        clip.setControlableParameters(QStringLiteral("gain"), 0.8);
        // Neither attempt to set 0.8 got through, so the earlier 0.3 is still there.
        QCOMPARE(clip.gain(), 0.3);
        // Gives a late second play time to arrive before the count is checked for the last time.
        QTest::qWait(150);
        QCOMPARE(plays.size(), 1);
    }

    void doubleClicks()
    {
        ClipAudio clip;
        clip.setRow(4);
        clip.setColumn(1);
        clip.resize(200, 80);
        clip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clip));
        QSignalSpy clipClicks(&clip, &Clip::clipDoubleClicked);
        QSignalSpy timeClicks(&clip, &Clip::timeDoubleClicked);

        // A double-click with Ctrl held must not open the clip, and neither must the right button
        // below.
        QTest::mouseDClick(&clip, Qt::LeftButton, Qt::ControlModifier, QPoint(1, 1));
        QCOMPARE(clipClicks.size(), 0);
        QTest::mouseDClick(&clip, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(clipClicks.size(), 0);
        QTest::mouseDClick(&clip, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(clipClicks.size(), 1);
        // The signal carries the row and column set at the top, in that order.
        QCOMPARE(clipClicks.at(0), (QList<QVariant>{4, 1}));

        // A double-click on a caption label is reported as one on a time and must not reach the
        // clip as well, so the clip's count stays at 1.
        QTest::mouseDClick(labels(clip).at(2), Qt::LeftButton);
        QCOMPARE(timeClicks.size(), 1);
        QCOMPARE(clipClicks.size(), 1);
    }

    // A clip paints its controls until they are first needed; then the
    // real ones take over, with what was set meanwhile, and look the same.
    void controlsAreMadeOnFirstUse()
    {
        const QColor cell(40, 120, 90);
        const QString sheet = QStringLiteral("Clip {background-color: %1;border: 1px solid %2;border-radius: 3px;}")
                                  .arg(cell.name(), cell.darker(140).name());
        ClipAudio clip;
        // Lets a QWidget subclass have its background drawn from a style sheet, which the second
        // half of this test needs.
        clip.setAttribute(Qt::WA_StyledBackground);
        // Takes the sheet and the plain cell colour. The clip can paint the cell from these
        // itself, and the sheet stays unapplied until the controls exist.
        clip.setCellStyle(sheet, cell);
        clip.setName(QStringLiteral("Rain"));
        clip.setIsplaying(true);
        clip.setIntime(61000);
        clip.setGeometry(400, 400, 200, 80); // away from the pointer
        clip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clip));
        // Showing and painting the clip must not create child widgets, nor apply the sheet.
        QVERIFY(clip.findChildren<QWidget *>().isEmpty());
        QVERIFY(clip.styleSheet().isEmpty());
        // Grabbed before the controls are made, to be compared with the final look at the end.
        const QImage painted = clip.grab().toImage();

        // A double-click on the painted caption is a double-click on a time.
        QSignalSpy timeClicks(&clip, &Clip::timeDoubleClicked);
        QTest::mouseDClick(&clip, Qt::LeftButton, Qt::NoModifier, QPoint(4, 30));
        QCOMPARE(timeClicks.size(), 1);

        ClipAudio hovered;
        hovered.setName(QStringLiteral("Wind"));
        hovered.setIsplaying(true);
        hovered.setDelayin(250);
        // Sent by hand further down, so the result does not depend on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&hovered, &move);
        QVERIFY(!hovered.hasControls()); // not shown: nothing to point at
        hovered.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hovered));
        // Coming under a pointer that does not move is not enough.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&hovered, &enter);
        QVERIFY(!hovered.hasControls());
        // Entering turns mouse tracking on, because without it a widget gets no move events while
        // no button is pressed.
        QVERIFY(hovered.hasMouseTracking());
        // The same event that was ignored before the clip was shown now creates the controls, and
        // tracking is switched off again as it has done its work.
        QCoreApplication::sendEvent(&hovered, &move);
        QVERIFY(hovered.hasControls());
        QVERIFY(!hovered.hasMouseTracking());
        QCOMPARE(control<QLineEdit>(hovered, QStringLiteral("Name"))->text(), QStringLiteral("Wind"));
        // State set before the controls existed has to be handed to them when they are made.
        QCOMPARE(control<QPushButton>(hovered, QStringLiteral("Play"))->property("isplaying").toBool(), true);
        QCOMPARE(labels(hovered).at(2)->text(), Utility::durationText(250));

        // The same cell look once the sheet draws it.
        clip.ensureControls();
        QCOMPARE(clip.styleSheet(), sheet);
        const QImage made = clip.grab().toImage();
        // The clip is 200 by 80, so the first four points lie on the left, top, right and bottom
        // border lines, and the last one lies on the cell's fill.
        for (const QPoint point : {QPoint(0, 40), QPoint(100, 0), QPoint(199, 40), QPoint(100, 79), QPoint(190, 70)})
            QCOMPARE(QColor(made.pixel(point)), QColor(painted.pixel(point)));
    }

    void captionShowsTheFourTimes()
    {
        ClipAudio clip;
        clip.setOuttime(1500);
        clip.setIntime(61000);
        clip.setDelayin(250);
        clip.setDelayout(0);
        clip.setFollowtime(9000); // not shown
        // The labels are ordered fade out, fade in, delay in, delay out, which is not the order of
        // the setters above.
        const QList<QLabel *> texts = labels(clip);
        QCOMPARE(texts.at(0)->text(), QStringLiteral("0'1''5"));
        QCOMPARE(texts.at(1)->text(), QStringLiteral("1'1''0"));
        // 250 milliseconds are shown as two tenths, so the rest is cut off and not rounded up to
        // three.
        QCOMPARE(texts.at(2)->text(), QStringLiteral("0'0''2"));
        QCOMPARE(texts.at(3)->text(), QStringLiteral("0'0''0"));

        clip.setTimeVisible(false);
        for (QLabel *label : texts)
            QVERIFY(label->isHidden());
        CueGridState::setTimeIsVisible(false);
        ClipAudio hidden;
        // Set back before the labels are fetched. They must still be hidden, so a clip takes this
        // shared flag over when it is constructed.
        CueGridState::setTimeIsVisible(true);
        for (QLabel *label : labels(hidden))
            QVERIFY(label->isHidden());
        ClipAudio shown;
        for (QLabel *label : labels(shown))
            QVERIFY(!label->isHidden());
    }

    void namesAndPlayingDisplay()
    {
        ClipAudio clip;
        clip.setName(QStringLiteral("Rain"));
        auto *editor = control<QLineEdit>(clip, QStringLiteral("Name"));
        QCOMPARE(editor->text(), QStringLiteral("Rain"));
        QCOMPARE(clip.windowTitle(), QStringLiteral("Rain"));
        editor->setText(QStringLiteral("Thunder"));
        // Called directly, because setText does not emit editingFinished.
        clip.editNameFinished();
        QCOMPARE(clip.name(), QStringLiteral("Thunder"));
        // Editing changes the name but leaves the window title as setName wrote it.
        QCOMPARE(clip.windowTitle(), QStringLiteral("Rain"));

        auto *play = control<QPushButton>(clip, QStringLiteral("Play"));
        clip.setIsplaying(true);
        QVERIFY(clip.isplaying());
        QCOMPARE(play->property("isplaying").toBool(), true);
        clip.setIsplaying(false);
        QCOMPARE(play->property("isplaying").toBool(), false);
    }

    // The name editor may still hold the focus, with an unfinished edit,
    // when its clip goes: the focus leaves it while the clip is being torn
    // down, and the clip's slot must no longer be reached then.
    void destroyedWhileEditingRunsNoSlot()
    {
        // On the heap, so the test can destroy it at a chosen moment.
        auto *clip = new ClipAudio;
        clip->setName(QStringLiteral("Rain"));
        clip->show();
        // A widget can get the keyboard focus only in the active window, and the whole test
        // depends on the focus.
        QApplication::setActiveWindow(clip);
        QVERIFY(QTest::qWaitForWindowActive(clip));
        auto *editor = control<QLineEdit>(*clip, QStringLiteral("Name"));
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        // Leaves typed text that has not been confirmed, so losing the focus has an edit to
        // finish.
        QTest::keyClicks(editor, QStringLiteral("x"));

        // Connected after the clip's slot, so it runs right after that slot
        // whenever the clip is still connected.
        struct Peek : QLineEdit
        {
            using QLineEdit::receivers;
        };
        int finished = 0;
        // Starts at -1, so a handler that did not run cannot be mistaken for the expected 0.
        int others = -1;
        connect(editor, &QLineEdit::editingFinished, editor, [&] {
            ++finished;
            // receivers is protected in QObject; the using declaration in Peek makes it nameable,
            // and the resulting member pointer works on a plain QLineEdit. One is subtracted for
            // this handler's own connection, so 0 means the clip had already disconnected its
            // slot.
            others = (editor->*(&Peek::receivers))(SIGNAL(editingFinished())) - 1;
        });
        delete clip;
        QCOMPARE(finished, 1); // the focus left the editor on the way
        QCOMPARE(others, 0);
    }

    void effectiveFadeCurves()
    {
        QSettings settings;
        // Each kind of clip reads its own key. The four values differ, so a clip reading the wrong
        // key would get the wrong curve.
        settings.setValue("Fade/audioCurve", "EaseIn");
        settings.setValue("Fade/videoCurve", "SineOut");
        settings.setValue("Fade/lightCurve", "Exp");
        settings.setValue("Fade/automationCurve", "Log");
        settings.sync();

        ClipAudio audio;
        ClipVideo video;
        ClipLight light;
        ClipLightFx fx;
        ClipAutom autom;
        ClipMidi midi;
        QCOMPARE(audio.effectiveFadeCurve(), int(FadeCurve::EaseIn));
        QCOMPARE(video.effectiveFadeCurve(), int(FadeCurve::SineOut));
        QCOMPARE(light.effectiveFadeCurve(), int(FadeCurve::Exp));
        // Light effects share the key of the light clips.
        QCOMPARE(fx.effectiveFadeOutCurve(), int(FadeCurve::Exp));
        QCOMPARE(autom.effectiveFadeCurve(), int(FadeCurve::Log));
        // No key is written for MIDI clips here, and the result is the linear curve.
        QCOMPARE(midi.effectiveFadeCurve(), int(FadeCurve::Linear));

        audio.setFadeInCurveOverride(FadeCurve::SCubic);
        QCOMPARE(audio.effectiveFadeCurve(), int(FadeCurve::SCubic));
        // The override set on the fade in does not spill over to the fade out, which still follows
        // the settings.
        QCOMPARE(audio.effectiveFadeOutCurve(), int(FadeCurve::EaseIn));
        QVERIFY(audio.hasFadeInCurveOverride() && !audio.hasFadeOutCurveOverride());
        // Removes the values from the application's settings, so they do not outlast the test.
        settings.clear();
    }

    void trackAndPlayer()
    {
        ClipAudio clip;
        QVERIFY(clip.track().isNull());
        QVERIFY(!clip.isPlayable() && !clip.hasLivePlayer() && !clip.canPlay());

        auto *track = new ProbeTrack;
        clip.setTrack(track);
        QCOMPARE(clip.track().data(), track);
        // Binding a track also records its id, and that is what lets the clip save it after the
        // track is gone.
        QCOMPARE(clip.savedTrackId(), track->id());
        QVERIFY(!clip.isPlayable()); // a track without a player

        auto *player = new QObject;
        track->player = player;
        QCOMPARE(clip.player().data(), player);
        QVERIFY(clip.isPlayable() && clip.canPlay());
        clip.setIsReadable(false);
        // hasLivePlayer looks at the player alone, whereas canPlay also needs a readable clip.
        QVERIFY(clip.hasLivePlayer() && !clip.canPlay());
        clip.setIsReadable(true);

        // The player is deleted without telling the clip or the track, and the clip must notice by
        // itself.
        delete player;
        QVERIFY(!clip.isPlayable());
        // Copied first, since the track cannot be asked once it is deleted.
        const QUuid trackId = track->id();
        delete track;
        QVERIFY(clip.track().isNull());
        // The id of the destroyed track is still saved.
        QJsonObject object;
        clip.save(object);
        QCOMPARE(object.value("savedTrackId").toString(), trackId.toString(QUuid::WithoutBraces));
    }

    void trackFoundThroughTheTable()
    {
        // Declared before the tracks, so it is destroyed after them. Its weak pointers are null by
        // then.
        ProbeTable table;
        ProbeTrack first;
        ProbeTrack second;
        QObject player;
        second.player = &player;
        table.tracks = {&first, &second};
        auto *viewport = new QWidget(&table); // cell widgets live in the viewport
        // Its parent is the viewport, so to find the table the clip has to look beyond its direct
        // parent. The table deletes both through the parent chain.
        auto *clip = new ClipAudio(viewport);
        clip->setColumn(1);
        QCOMPARE(clip->track().data(), &second);
        QVERIFY(clip->isPlayable());
        QVERIFY(clip->savedTrackId().isNull()); // found, not stored
        QJsonObject object;
        clip->save(object);
        // save looks the track up through the table, so the id gets into the file although
        // savedTrackId stays null.
        QCOMPARE(object.value("savedTrackId").toString(), second.id().toString(QUuid::WithoutBraces));

        // Moving the clip changes the result at once, as the track is looked up by the current
        // column. Column 5 has no track, and neither has -1 below.
        clip->setColumn(5);
        QVERIFY(clip->track().isNull());
        clip->setColumn(-1);
        QVERIFY(clip->track().isNull());
        // A bound track comes first.
        clip->setColumn(1);
        // Column 1 would give the second track, so getting the first one proves that the binding
        // wins over the lookup.
        clip->setTrack(&first);
        QCOMPARE(clip->track().data(), &first);
    }
};

// Supplies the program's entry point for this test class. The moc output has to be included in
// this source as well, because classes with Q_OBJECT are declared here and not in a header.
ORV_TEST_MAIN(TestClip)
#include "tst_clip.moc"
