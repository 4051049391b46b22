/*
 * Builds video tracks without playing anything and drives them through their check boxes, sliders,
 * JSON, OSC descriptors and the signals of their player. Most checks compare two ends of one path:
 * what the strip shows or stores, and what the player behind it received. One surface registry is
 * shared by all the tests and starts with at least three surfaces, so a test that adds or deletes
 * one has to restore the count. Tracks are local to their test, and the fade tests replace real
 * time with a clock that is advanced by hand.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "app/WidgetCreators.h"
#include "control/OscParameterRegistry.h"
#include "core/controls/LineEdit.h"
#include "core/controls/Slider.h"
#include "tracks/ManualTrackClock.h"
#include "tracks/Mixer.h"
#include "tracks/TrackDelayTimer.h"
#include "tracks/TrackTimeLine.h"
#include "video/PlayerVideo.h"
#include "video/VideoInsertRack.h"
#include "video/VideoInsertWindow.h"
#include "video/VideoSurfaces.h"
#include "video/VideoTrack.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

// Makes the list type known to Qt's meta-type system, in which test data columns are stored. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Lets the tests write JSON with single quotes, so {'alpha': 0.25} needs no escaping in C++. Each
// single quote is replaced, so a value cannot contain an apostrophe. Text that does not parse
// gives an empty object, which a test would see as a load without keys.
QJsonObject parse(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Finds a descriptor by the end of its address, with the track's own number filled in. The result
// is a copy that can outlive the track. A suffix without a match gives a default descriptor, not
// an error.
OscParameterDescriptor entryOf(VideoTrack &track, const QString &suffix)
{
    const QString address = QStringLiteral("/Orvalis/tracks/%1%2").arg(track.oscNumber()).arg(suffix);
    const QList<OscParameterDescriptor> entries = track.oscParameters();
    for (const OscParameterDescriptor &entry : entries)
        if (entry.address == address)
            return entry;
    return {};
}

// Goes through the check box, so the change takes the same path as a user's click. Setting a box
// to the state it already has emits nothing.
void tick(VideoTrack &track, int row, bool on)
{
    track.surfaceCheckBoxes().at(row)->setChecked(on);
}

} // namespace

// The video strip on its own: surfaces, alpha, read-out, insert window,
// JSON, OSC and the fade-out progress display (nothing plays here).
class TestVideoTrack : public QObject
{
    Q_OBJECT

    std::unique_ptr<VideoSurfaces> m_surfaces;

    static void invoke(QObject *object, const char *slot, double value)
    {
        QVERIFY(QMetaObject::invokeMethod(object, slot, Qt::DirectConnection, Q_ARG(double, value)));
    }

private slots:
    // The widget creators are registered and the surface registry is built before the first track,
    // whose surface list is filled from that registry. The loop tops the surfaces up to three
    // because the tests tick rows 0, 1 and 2. Debug output is switched on as well, since the stop
    // test reads its results from logged lines.
    void initTestCase()
    {
        registerWidgetCreators();
        m_surfaces = std::make_unique<VideoSurfaces>();
        m_surfaces->deleteRenderWindow(0);
        while (VideoSurfaces::surfaceCount() < 3)
            m_surfaces->createSurface();
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
    }

    // By now the tracks of the tests have gone with their scopes, so the registry is destroyed
    // after its users.
    void cleanupTestCase() { m_surfaces.reset(); }

    void stripIsBuiltOnTheAudioStrip()
    {
        VideoTrack track;
        QCOMPARE(track.type(), 128);
        QCOMPARE(track.typeKey(), QStringLiteral("video"));
        QCOMPARE(track.oscCategory(), QStringLiteral("video"));
        QVERIFY(track.videoPlayer());
        // Both sides of QCOMPARE must have the same type, hence the cast to the base class. The
        // audio part of the strip and the video accessor must give one and the same player.
        QCOMPARE(track.player().data(), static_cast<Player *>(track.videoPlayer()));
        QCOMPARE(track.name(), QStringLiteral("Video Track 1"));
        QCOMPARE(track.outButton()->text(), QStringLiteral("Video FX"));
        // The track is never shown, so isVisible() would be false for all its children. isHidden()
        // tells whether the button itself was hidden explicitly.
        QVERIFY(!track.outButton()->isHidden());
        QCOMPARE(track.fpsLabel()->text(), QStringLiteral("FPS: --"));
        QCOMPARE(track.surfaceList()->objectName(), QStringLiteral("videoSurfaceList"));
        auto *faders = track.findChild<QVBoxLayout *>(QStringLiteral("sliderLayout"));
        QVERIFY(faders);
        QCOMPARE(faders->itemAt(0)->widget(), static_cast<QWidget *>(track.alphaSlider()));

        // Every surface listed, surface 0 ticked and handed to the player.
        QCOMPARE(track.surfaceList()->count(), VideoSurfaces::surfaceCount());
        QVERIFY(track.surfaceCheckBoxes().at(0)->isChecked());
        QVERIFY(!track.surfaceCheckBoxes().at(1)->isChecked());
        QCOMPARE(track.videoPlayer()->surfaceIndices(), QList<int>{0});

        // Ticking follows row order; unticking everything shows nowhere.
        tick(track, 2, true);
        tick(track, 1, true);
        QCOMPARE(track.videoPlayer()->surfaceIndices(), (QList<int>{0, 1, 2}));
        for (int row = 0; row < 3; ++row)
            tick(track, row, false);
        QVERIFY(track.videoPlayer()->surfaceIndices().isEmpty());

        // Default names count from 1, so index 4 becomes "Video Track 5", both in the stored name
        // and in the edit field.
        track.setIndex(4);
        track.setDefaultName();
        QCOMPARE(track.name(), QStringLiteral("Video Track 5"));
        QCOMPARE(track.nameEdit()->text(), QStringLiteral("Video Track 5"));
    }

    void alphaIsClampedAndSilent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("above") << 1.5 << 1.0;
        QTest::newRow("below") << -0.2 << 0.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("inside") << 0.4 << 0.4;
    }

    // Setting alpha in code must not emit the slider's valueChanged, yet the player must still get
    // the new value, so setAlpha() cannot rely on that signal to pass it on. NaN fails every
    // ordinary range comparison and therefore has its own row; it has to end as 0.
    void alphaIsClampedAndSilent()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        VideoTrack track;
        QSignalSpy changed(track.alphaSlider(), &Slider::valueChanged);
        track.setAlpha(value);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(track.alphaSlider()->volume(), expected);
        QCOMPARE(track.alpha(), expected);
        QCOMPARE(track.videoPlayer()->masterAlpha(), expected);
    }

    // The level and the on state are separate. Switching off sends 0 to the player while the
    // slider keeps 0.6, so switching on again restores the picture without anyone remembering the
    // level.
    void alphaFaderOffHidesThePicture()
    {
        VideoTrack track;
        track.alphaSlider()->setValue(0.6);
        QCOMPARE(track.videoPlayer()->masterAlpha(), 0.6);
        track.alphaSlider()->setOn(false);
        QCOMPARE(track.sliderAlpha(), 0.0);
        QCOMPARE(track.videoPlayer()->masterAlpha(), 0.0);
        QCOMPARE(track.alphaSlider()->volume(), 0.6);
        track.alphaSlider()->setOn(true);
        QCOMPARE(track.videoPlayer()->masterAlpha(), 0.6);
    }

    // Removing a surface drops its own index and moves higher ones down by one. From [0, 2, 1]
    // without surface 1, the 1 goes and the 2 becomes 1, which leaves {0, 1}. Lower indices stay
    // as they are, and losing the last one leaves the list empty with no fallback to surface 0.
    void removedSurfacesRenumber_data()
    {
        QTest::addColumn<QString>("indices");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("middle") << QStringLiteral("[0, 2, 1]") << 1 << QList<int>{0, 1};
        QTest::newRow("only") << QStringLiteral("[0]") << 0 << QList<int>{};
        QTest::newRow("after") << QStringLiteral("[0, 1]") << 2 << QList<int>{0, 1};
    }

    void removedSurfacesRenumber()
    {
        QFETCH(QString, indices);
        QFETCH(int, removed);
        QFETCH(QList<int>, expected);
        VideoTrack track;
        track.load(parse(QStringLiteral("{'surfaceIndices': %1}").arg(indices)));
        // The signal is emitted by hand and the registry keeps its surfaces. This tests the
        // renumbering alone and leaves nothing to restore for the next row.
        emit m_surfaces->surfaceRemoved(removed);
        QCOMPARE(track.surfaceIndices(), expected);
        QCOMPARE(track.videoPlayer()->surfaceIndices(), expected);
    }

    // Here the registry really changes. It grows to four and shrinks back to three, the count
    // later tests rely on. Surface 0 is ticked from the start, so the track holds {0, 2} before
    // the deletion.
    void surfaceListFollowsTheRegistry()
    {
        VideoTrack track;
        tick(track, 2, true);
        m_surfaces->createSurface();
        QCOMPARE(track.surfaceList()->count(), 4);
        QVERIFY(track.surfaceCheckBoxes().at(2)->isChecked());
        // Deleting surface 1 moves the ticked surface 2 down to row 1.
        m_surfaces->deleteSurface(1);
        QCOMPARE(track.surfaceList()->count(), 3);
        QCOMPARE(track.surfaceIndices(), (QList<int>{0, 1}));
        QVERIFY(track.surfaceCheckBoxes().at(1)->isChecked());
        QVERIFY(!track.surfaceCheckBoxes().at(2)->isChecked());
        QCOMPARE(VideoSurfaces::surfaceCount(), 3);
    }

    // One decimal is shown, so 23.976 reads 24.0 and 29.94 reads 29.9. Zero and negative rates
    // mean that there is no figure to show.
    void fpsReadOut_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("FPS: --");
        QTest::newRow("negative") << -3.0 << QStringLiteral("FPS: --");
        QTest::newRow("film") << 23.976 << QStringLiteral("FPS: 24.0");
        QTest::newRow("pal") << 25.0 << QStringLiteral("FPS: 25.0");
        QTest::newRow("ntsc") << 29.94 << QStringLiteral("FPS: 29.9");
    }

    void fpsReadOut()
    {
        QFETCH(double, fps);
        QFETCH(QString, text);
        VideoTrack track;
        // Nothing plays, so the player's signal is emitted in its place; the label has to be
        // connected from construction on.
        emit track.videoPlayer()->fpsChanged(fps);
        QCOMPARE(track.fpsLabel()->text(), text);
    }

    void videoFxOpensOneWindow()
    {
        VideoTrack track;
        track.outButton()->click();
        // The guarded pointer turns null if the window is deleted. The check after the second
        // click thus proves that hiding kept the window and that the button showed it again.
        QPointer<VideoInsertWindow> window = track.videoInsertWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window is a child object of the track, which findChildren() below relies on, but
        // still a top-level window of its own.
        QVERIFY(window->isWindow());
        QCOMPARE(window->size(), QSize(420, 520));
        window->hide();
        track.outButton()->click();
        QCOMPARE(track.videoInsertWindow(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(track.findChildren<VideoInsertWindow *>().size(), 1);
        track.setName(QStringLiteral("Screens"));
        QVERIFY(window->windowTitle().contains(QStringLiteral("Screens")));
    }

    // ---- JSON ------------------------------------------------------------------------

    void loadReadsTheVideoKeys_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<QList<int>>("playerIndices");
        QTest::addColumn<double>("alpha");
        // Of the five entries, -1 is negative, 'x' is no number and 2.5 is not whole, which leaves
        // {2, 2}. The track keeps the repeat, while the player gets each surface once.
        QTest::newRow("mixed list") << QStringLiteral("{'surfaceIndices': [2, -1, 'x', 2.5, 2]}") << QList<int>{2, 2}
                                    << QList<int>{2} << 1.0;
        // An index for which no surface exists yet is kept, here 3 with surfaces 0 to 2, and is
        // passed on to the player as well.
        QTest::newRow("single") << QStringLiteral("{'surfaceIndex': 3}") << QList<int>{3} << QList<int>{3} << 1.0;
        QTest::newRow("single negative") << QStringLiteral("{'surfaceIndex': -1}") << QList<int>{0} << QList<int>{0}
                                         << 1.0;
        // The list key is ignored when it does not hold an array, and the single index is read in
        // its place.
        QTest::newRow("not an array") << QStringLiteral("{'surfaceIndices': 5, 'surfaceIndex': 1}") << QList<int>{1}
                                      << QList<int>{1} << 1.0;
        // 300 and 1e10 are both refused with a warning. The second is also beyond a 32-bit
        // integer, so it must be compared before it is narrowed.
        QTest::newRow("above the cap") << QStringLiteral("{'surfaceIndices': [300, 1, 1e10]}") << QList<int>{1}
                                       << QList<int>{1} << 1.0;
        // A key of the wrong type is not the same as an absent one: text gives alpha 0, while the
        // rows without the key end at 1.
        QTest::newRow("alpha text") << QStringLiteral("{'alpha': 'half'}") << QList<int>{0} << QList<int>{0} << 0.0;
        // An empty list with no single index beside it leaves the track on surface 0.
        QTest::newRow("alpha") << QStringLiteral("{'alpha': 0.25, 'surfaceIndices': []}") << QList<int>{0}
                               << QList<int>{0} << 0.25;
    }

    void loadReadsTheVideoKeys()
    {
        QFETCH(QString, json);
        QFETCH(QList<int>, indices);
        QFETCH(QList<int>, playerIndices);
        QFETCH(double, alpha);
        VideoTrack track;
        LogCapture log;
        track.load(parse(json));
        // Just the row above the cap may log dropped entries, one for each of its two large
        // numbers. The negative, textual and fractional entries of the mixed list go without such
        // a warning.
        const bool capped = QLatin1String(QTest::currentDataTag()) == QLatin1String("above the cap");
        QCOMPARE(log.warnings().filter(QStringLiteral("dropped")).size(), capped ? 2 : 0);
        QCOMPARE(track.surfaceIndices(), indices);
        QCOMPARE(track.videoPlayer()->surfaceIndices(), playerIndices);
        QCOMPARE(track.alphaSlider()->volume(), alpha);
        QCOMPARE(track.videoPlayer()->masterAlpha(), alpha);
    }

    // A missing key and a value that is not an object both leave the rack alone. An object with an
    // empty insert list is a valid, empty rack and clears it. The same rack pointer is used
    // throughout, so loading has to change the rack in place.
    void insertRackIsKeptWithoutItsKey()
    {
        VideoTrack track;
        VideoInsertRack *rack = track.videoPlayer()->videoInsertRack();
        rack->addInsert(VideoInsert::Blur);
        track.load(QJsonObject());
        QCOMPARE(rack->count(), 1);
        track.load(parse(QStringLiteral("{'videoInsertRack': 3}")));
        QCOMPARE(rack->count(), 1);
        track.load(parse(QStringLiteral("{'videoInsertRack': {'inserts': []}}")));
        QCOMPARE(rack->count(), 0);
    }

    void saveWritesTheVideoKeys()
    {
        VideoTrack track;
        tick(track, 0, false);
        track.alphaSlider()->setValue(0.3);
        // Alpha is switched off to show that the saved figure is the slider's level of 0.3, not
        // the 0 the player is getting.
        track.alphaSlider()->setOn(false);
        QJsonObject object;
        track.save(object);
        QCOMPARE(object.value(QStringLiteral("surfaceIndices")).toArray(), QJsonArray());
        QCOMPARE(object.value(QStringLiteral("surfaceIndex")).toInt(), -1);
        QCOMPARE(object.value(QStringLiteral("alpha")).toDouble(), 0.3);
        QVERIFY(object.value(QStringLiteral("videoInsertRack")).toObject().contains(QStringLiteral("inserts")));
    }

    // The saved object is compared as a whole, so a key that is written but not read back, or read
    // back changed, fails the test. The values set here differ from the defaults, since a lost
    // default would go unnoticed.
    void saveAndReloadGiveTheSameTrack()
    {
        QJsonObject first;
        {
            Mixer mixer;
            // The mixer owns the track, so it is held by a guarded pointer. The cast gives null if
            // type 128 produced some other kind of track.
            const QPointer<VideoTrack> track = qobject_cast<VideoTrack *>(mixer.addTrack(128).data());
            QVERIFY(track);
            track->setName(QStringLiteral("Back wall"));
            track->alphaSlider()->setValue(0.4);
            track->volumeSlider()->setValue(0.7);
            tick(*track, 2, true);
            tick(*track, 0, false);
            track->videoPlayer()->videoInsertRack()->addInsert(VideoInsert::Gamma);
            track->save(first);
            mixer.deleteTrack(0);
        }
        Mixer mixer;
        // The saved object is handed over at creation, so this also covers the path by which the
        // mixer loads a new track.
        const QPointer<VideoTrack> fresh = qobject_cast<VideoTrack *>(mixer.addTrack(128, -1, -1, first).data());
        QVERIFY(fresh);
        QJsonObject second;
        fresh->save(second);
        QCOMPARE(second, first);
        QCOMPARE(fresh->surfaceIndices(), QList<int>{2});
        QCOMPARE(fresh->videoPlayer()->masterAlpha(), 0.4);
        QCOMPARE(fresh->videoPlayer()->videoInsertRack()->count(), 1);
        mixer.deleteTrack(0);
    }

    // ---- OSC -------------------------------------------------------------------------

    void oscParametersFollowTheAudioOnes()
    {
        VideoTrack track;
        OscParameterRegistry registry;
        track.registerOscParameters(&registry);
        const QString base = QStringLiteral("/Orvalis/tracks/1");
        // The suffixes mix video entries with /volume and /pan from the audio strip, because
        // registering the video ones must add to those and not replace them. The suffix is printed
        // on failure to tell which one is absent.
        for (const char *suffix : {"/alpha", "/video/visible", "/video/position/x", "/video/position/y",
                                   "/video/scale", "/video/rotation", "/meter/fps", "/volume", "/pan"})
            QVERIFY2(registry.contains(base + QLatin1String(suffix)), suffix);
        const OscParameterDescriptor fps = registry.descriptor(base + QStringLiteral("/meter/fps"));
        QCOMPARE(fps.category, QStringLiteral("meters"));
        QCOMPARE(fps.access, QStringLiteral("ro"));
        QCOMPARE(fps.tags, (QStringList{QStringLiteral("meter"), QStringLiteral("video")}));
        QCOMPARE(registry.value(base + QStringLiteral("/meter/fps")).toDouble(), 0.0);
        const OscParameterDescriptor scale = registry.descriptor(base + QStringLiteral("/video/scale"));
        QCOMPARE(scale.name, QStringLiteral("Track 1 Scale"));
        QCOMPARE(scale.tags, (QStringList{QStringLiteral("track"), QStringLiteral("video")}));
        QCOMPARE(scale.min.toDouble(), 0.01);
        // The base's own entries carry the video kind.
        QCOMPARE(registry.descriptor(base + QStringLiteral("/volume")).category, QStringLiteral("video"));
        QCOMPARE(registry.value(base + QStringLiteral("/type")).toString(), QStringLiteral("video"));
    }

    // The scale is held between 0.01 and 10. Zero and negative values end at 0.01, so the picture
    // can neither vanish nor be mirrored this way.
    void oscScaleIsClamped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("expected");
        QTest::newRow("50") << 50.0 << 10.0f;
        QTest::newRow("0") << 0.0 << 0.01f;
        QTest::newRow("-1") << -1.0 << 0.01f;
        QTest::newRow("2") << 2.0 << 2.0f;
    }

    void oscScaleIsClamped()
    {
        QFETCH(double, value);
        QFETCH(float, expected);
        VideoTrack track;
        const OscParameterDescriptor scale = entryOf(track, QStringLiteral("/video/scale"));
        // A finite value out of range is clamped and still reported as taken, unlike the values
        // that are not finite in the next test.
        QVERIFY(scale.setter(value));
        // One OSC value drives all three axes of both channels, so a channel that missed the
        // update would show up here.
        for (int channel = 0; channel < 2; ++channel) {
            const VideoTransform t = track.videoPlayer()->channelSourceTransform(channel);
            QCOMPARE(t.scaleX, expected);
            QCOMPARE(t.scaleY, expected);
            QCOMPARE(t.scaleZ, expected);
        }
        QCOMPARE(scale.getter().toFloat(), expected);
        // The type is checked too: a double would pass the comparison above after its conversion
        // to float.
        QCOMPARE(scale.getter().typeId(), QMetaType::Float);
    }

    // A placement that is not finite is refused and leaves the source
    // where it was; one beyond single precision is held within it.
    void oscPlacementNumbers_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<float>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const float largest = std::numeric_limits<float>::max();
        // Refused values leave the defaults of a new track, 1 for scale and 0 for rotation and
        // position, which are the expected numbers in those rows.
        QTest::newRow("scale NaN") << "/video/scale" << QVariant(nan) << false << 1.0f;
        QTest::newRow("scale text inf") << "/video/scale" << QVariant("inf") << false << 1.0f;
        QTest::newRow("rotation -inf") << "/video/rotation" << QVariant(-qInf()) << false << 0.0f;
        // 1e300 is a finite double but far above the largest float, about 3.4e38. It is taken and
        // held at that limit, since a plain conversion could not represent it.
        QTest::newRow("rotation 1e300") << "/video/rotation" << QVariant(1e300) << true << largest;
        // As text, 1e999 is too large even for a double, so it is refused and not held at a limit
        // like -1e300 below.
        QTest::newRow("position x text 1e999") << "/video/position/x" << QVariant("1e999") << false << 0.0f;
        QTest::newRow("position x -1e300") << "/video/position/x" << QVariant(-1e300) << true << -largest;
    }
    void oscPlacementNumbers()
    {
        QFETCH(QString, suffix);
        QFETCH(QVariant, value);
        QFETCH(bool, taken);
        QFETCH(float, expected);
        VideoTrack track;
        const OscParameterDescriptor entry = entryOf(track, suffix);
        QCOMPARE(entry.setter(value), taken);
        QCOMPARE(entry.getter().toFloat(), expected);
    }

    // Visibility has no stored state of its own. Writing false sets the level to 0, and writing
    // true sets it to 1 and not back to the earlier 0.5. Reading it also takes the on switch into
    // account, so a full level that is switched off reads as not visible.
    void oscAlphaAndVisibility()
    {
        VideoTrack track;
        const OscParameterDescriptor alpha = entryOf(track, QStringLiteral("/alpha"));
        const OscParameterDescriptor visible = entryOf(track, QStringLiteral("/video/visible"));
        QVERIFY(alpha.setter(0.5));
        QCOMPARE(track.alphaSlider()->volume(), 0.5);
        QCOMPARE(alpha.getter().toDouble(), 0.5);
        QVERIFY(visible.setter(false));
        QCOMPARE(track.alphaSlider()->volume(), 0.0);
        QCOMPARE(visible.getter().toBool(), false);
        QVERIFY(visible.setter(true));
        QCOMPARE(track.alphaSlider()->volume(), 1.0);
        QCOMPARE(visible.getter().toBool(), true);
        track.alphaSlider()->setOn(false);
        QCOMPARE(visible.getter().toBool(), false);

        // Rotation and position go to both channels unclamped.
        QVERIFY(entryOf(track, QStringLiteral("/video/rotation")).setter(400.0));
        QVERIFY(entryOf(track, QStringLiteral("/video/position/y")).setter(-0.25));
        for (int channel = 0; channel < 2; ++channel) {
            QCOMPARE(track.videoPlayer()->channelSourceTransform(channel).rotationZ, 400.0f);
            QCOMPARE(track.videoPlayer()->channelSourceTransform(channel).translationY, -0.25f);
        }
    }

    // The descriptor is copied out and the track destroyed, as can happen to a holder of OSC
    // entries. Its functions must notice that the track is gone: the setter reports false and the
    // getter returns an invalid variant, not a zero.
    void oscEntriesOfAGoneTrackAnswerFalse()
    {
        OscParameterDescriptor alpha;
        {
            VideoTrack track;
            alpha = entryOf(track, QStringLiteral("/alpha"));
        }
        QVERIFY(!alpha.setter(0.5));
        QVERIFY(!alpha.getter().isValid());
    }

    // ---- stops and the progress display -------------------------------------------------

    void fadeOutProgressValues_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("99.5") << 99.5 << 100 << false;
        QTest::newRow("-3") << -3.0 << 0 << true;
        QTest::newRow("50.4") << 50.4 << 50 << true;
        QTest::newRow("100") << 100.0 << 100 << false;
        QTest::newRow("250") << 250.0 << 100 << false;
        QTest::newRow("0.5") << 0.5 << 1 << true;
    }

    void fadeOutProgressValues()
    {
        QFETCH(double, percent);
        QFETCH(int, value);
        QFETCH(bool, shown);
        VideoTrack track;
        // Hidden first, so the rows that expect a visible bar prove that the update itself shows
        // it.
        track.progressOutBar()->hide();
        track.updateFadeOutProgress(percent);
        QCOMPARE(track.progressOutBar()->value(), value);
        QCOMPARE(!track.progressOutBar()->isHidden(), shown);
    }

    void fadeOutProgressRunsOnTheTrackClock()
    {
        VideoTrack track;
        // Time moves when the test advances this clock, so 500 of 1000 ms gives exactly 50 percent
        // with no waiting. The track has to get the clock before the time line starts.
        ManualTrackClock clock;
        track.setClock(&clock);
        QProgressBar *bar = track.progressOutBar();

        // A duration of 0 has no steps to run, so the bar goes straight to its finished state and
        // the time line is not started.
        track.startFadeOutProgress(0);
        QCOMPARE(bar->value(), 100);
        QVERIFY(bar->isHidden());
        QVERIFY(!track.fadeOutProgressTimeLine()->isRunning());

        track.startFadeOutProgress(1000);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isHidden());
        clock.advance(500);
        QCOMPARE(bar->value(), 50);
        QVERIFY(!bar->isHidden());
        // The player's own straight-line figure does not pull the bar back
        // and forth meanwhile.
        emit track.videoPlayer()->fadeOutProgress(20.0);
        QCOMPARE(bar->value(), 50);
        clock.advance(500);
        QCOMPARE(bar->value(), 100);
        QVERIFY(bar->isHidden());
        QVERIFY(!track.fadeOutProgressTimeLine()->isRunning());

        // Without the time line the player's figures move the bar.
        emit track.videoPlayer()->fadeOutProgress(30.0);
        QCOMPARE(bar->value(), 30);
        QVERIFY(!bar->isHidden());
        emit track.videoPlayer()->fadeOutFinished();
        QVERIFY(bar->isHidden());
    }

    // With nothing playing the stop runs at once: a fade of 0, the bar on
    // a 1 ms time line; the track's own fades and delays are cancelled.
    void stopWithoutClipsCancelsTheTrackFades()
    {
        VideoTrack track;
        ManualTrackClock clock;
        track.setClock(&clock);
        // Puts a fade-in, its progress bar and a delay in motion, so that stop() has something of
        // each to cancel.
        track.fadeInTimeLine()->setDuration(2000);
        track.fadeInTimeLine()->start();
        track.progressInBar()->show();
        track.delayOutTimer()->start(500);
        QVERIFY(track.fadeInTimeLine()->isRunning());

        LogCapture log;
        track.stop(0, 1000);
        QVERIFY(!track.fadeInTimeLine()->isRunning());
        QVERIFY(track.progressInBar()->isHidden());
        QVERIFY(!track.delayOutTimer()->isActive());
        // The whole logged line must match, including the space after each equals sign. The text
        // is printed on failure because a mismatch is otherwise hard to see.
        QVERIFY2(log.debugLines().contains(QStringLiteral("[VideoTrack] stop requested timeOut= 0 delayOut= 1000")),
                 qPrintable(log.debugLines().join(QLatin1Char('\n'))));
        QVERIFY(log.debugLines().contains(
            QStringLiteral("[VideoTrack] requestVideoStopFade source= 0 fadeOutMs= 0 delayOutMs= 1000")));
        // Five milliseconds are more than the 1 ms time line needs, so the bar is now at its end
        // and hidden.
        clock.advance(5);
        QVERIFY(track.progressOutBar()->isHidden());
        QCOMPARE(track.progressOutBar()->value(), 100);

        // A fresh capture keeps the lines of the first stop out of the checks below, which matters
        // because stop() and stopClipRow() both log source 0.
        LogCapture all;
        // With nothing playing, stopAll() drops its delay of 300 and asks for a fade of 0.
        // stopClipRow() does pass its 250 ms on, although row 7 has no clip.
        track.stopAll(-1, 300);
        track.stopClipRow(7, 250, 0);
        QVERIFY(all.debugLines().contains(
            QStringLiteral("[VideoTrack] requestVideoStopFade source= 2 fadeOutMs= 0 delayOutMs= 0")));
        QVERIFY(all.debugLines().contains(QStringLiteral("[VideoTrack::stopClipRow] row= 7 timeOut= 250 delayOut= 0")));
        QVERIFY(all.debugLines().contains(
            QStringLiteral("[VideoTrack] requestVideoStopFade source= 0 fadeOutMs= 250 delayOutMs= 0")));
    }
};

ORV_TEST_MAIN(TestVideoTrack)
#include "tst_videotrack.moc"
