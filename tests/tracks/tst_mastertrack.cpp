/*
 * Checks the master strip through its buttons and sliders and through the static functions of
 * MasterTrack, with a recording light engine installed in place of a real one. A change enters by
 * a widget or by a static setter, and the tests read it back from the other side and from the
 * engine's lists. The masters, switches and routing mask are static state that outlives a strip,
 * so what one test leaves behind is there for the next. Several tests therefore end by putting
 * values back.
 */
#include "OrvTest.h"

#include "core/controls/Slider.h"
#include "light/render/TrackLightEngine.h"
#include "tracks/MasterTrack.h"

#include <QComboBox>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>

namespace {

// Records what the master strip hands to the light engine.
class RecordingLightEngine : public TrackLightEngine
{
public:
    // Values are kept in call order, so comparing the whole list checks both what was sent and how
    // many times. A test clears the list first to drop calls from earlier tests or from building a
    // strip.
    QList<double> grandMasters;
    QList<bool> blackouts;
    int prepares = 0;
    int resets = 0;
    void setGrandMaster(double value) override { grandMasters << value; }
    void setBlackout(bool on) override { blackouts << on; }
    void prepareGo() override { ++prepares; }
    void resetManualCrossfade() override { ++resets; }
    void setManualCrossfadeInPosition(double) override {}
    void setManualCrossfadeOutPosition(double) override {}
    void setManualCrossfadePosition(double) override {}
    void setManualTarget(const ManualCrossfadeTarget &) override {}
    void cancelManualLaunch() override {}
    void scheduleRender() override {}
    void clearLaunchCancelled() override {}
    int crossfadeMode() const override { return 0; }
    int crossfadeState() const override { return 0; }
    int activeFadeCount() const override { return 0; }
};

} // namespace

class TestMasterTrack : public QObject
{
    Q_OBJECT

    RecordingLightEngine m_engine;

private slots:
    // The engine is a member of the test object, so it outlives the strips, which are locals of
    // the test functions. The pointer is reset at the end, before that member is destroyed.
    void initTestCase() { TrackLightEngine::setInstance(&m_engine); }
    void cleanupTestCase() { TrackLightEngine::setInstance(nullptr); }

    void routingMask_data()
    {
        // The masks are sums of bits: audio is 2, light is 68 (64 + 4) and video is 128. Index 5,
        // audio with light, gives 2 + 68 = 70, and index 0 gives 2 + 68 + 128 = 198. An index
        // outside the list, -1 or 7, falls back to the full mask.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("mask");
        QTest::newRow("all") << 0 << 198;
        QTest::newRow("audio") << 1 << 2;
        QTest::newRow("light") << 2 << 68;
        QTest::newRow("video") << 3 << 128;
        QTest::newRow("audio+video") << 4 << 130;
        QTest::newRow("audio+light") << 5 << 70;
        QTest::newRow("video+light") << 6 << 196;
        QTest::newRow("past the end") << 7 << 198;
        QTest::newRow("none") << -1 << 198;
    }
    void routingMask()
    {
        QFETCH(int, index);
        QFETCH(int, mask);
        MasterTrack::setCrossFadeType(index);
        QCOMPARE(MasterTrack::crossFadeType(), mask);
        MasterTrack::setCrossFadeType(0);
    }

    void lightMasterScaleAndEngine_data()
    {
        // Values above 1 are read on a 0 to 255 scale: 127.5 / 255 = 0.5, and 300 is capped at
        // 1.0. The value 1.0 itself counts as full level, not as 1/255. Negative input and NaN
        // both end at 0.0.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("level");
        QTest::newRow("255 scale") << 127.5 << 0.5;
        QTest::newRow("above 255") << 300.0 << 1.0;
        QTest::newRow("one stays one") << 1.0 << 1.0;
        QTest::newRow("fraction") << 0.25 << 0.25;
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("nan") << std::nan("") << 0.0;
    }
    void lightMasterScaleAndEngine()
    {
        QFETCH(double, value);
        QFETCH(double, level);
        MasterTrack strip;
        m_engine.grandMasters.clear();
        QSignalSpy fader(strip.lightSlider(), &Slider::valueChanged);
        MasterTrack::setLightVolumeMaster(value);
        QCOMPARE(MasterTrack::lightVolumeMaster(), level);
        QCOMPARE(m_engine.grandMasters, QList<double>{level});
        // The fader follows without signalling back.
        QCOMPARE(strip.lightSlider()->volume(), level);
        QCOMPARE(fader.count(), 0);
    }

    // The flag is true while blackout is held, despite the name isLightOn: checking the button
    // sets it and unchecking clears it. The engine must get one call for each of the two changes,
    // in that order.
    void blackoutButtonHoldsTheFlag()
    {
        MasterTrack strip;
        m_engine.blackouts.clear();
        strip.blackoutButton()->setChecked(true);
        QVERIFY(MasterTrack::isLightOn());
        strip.blackoutButton()->setChecked(false);
        QVERIFY(!MasterTrack::isLightOn());
        QCOMPARE(m_engine.blackouts, (QList<bool>{true, false}));
    }

    // Set from outside (MIDI, OSC, automation), a switch shows its state on
    // its button, which then toggles from there.
    void switchesSetFromOutsideShowOnTheirButtons()
    {
        MasterTrack strip;
        const struct
        {
            QAbstractButton *button;
            void (*set)(bool);
            bool (*get)();
        } switches[] = {{strip.onButton(), &MasterTrack::setAudioOn, &MasterTrack::isAudioOn},
                        {strip.blackoutButton(), &MasterTrack::setLightOn, &MasterTrack::isLightOn},
                        {strip.linkButton(), &MasterTrack::setCrossLink, &MasterTrack::isCrossLink}};
        for (const auto &s : switches) {
            QSignalSpy toggled(s.button, &QAbstractButton::toggled);
            // Going true, false, true crosses both edges whatever state the switch started in. It
            // also ends on true, so the click further down has to turn the switch off.
            for (const bool on : {true, false, true}) {
                s.set(on);
                QCOMPARE(s.get(), on);
                QCOMPARE(s.button->isChecked(), on);
            }
            QCOMPARE(toggled.count(), 0); // not taken for a hand move
            s.button->click();
            QVERIFY(!s.get());
            s.set(false);
        }
        // The show saves what the strip holds.
        MasterTrack::setCrossLink(true);
        QJsonObject saved;
        strip.save(saved);
        QCOMPARE(saved.value(QStringLiteral("link")).toBool(), true);
        // The process-wide flags back to a fresh strip's.
        MasterTrack::setAudioOn(true);
        MasterTrack::setLightOn(false);
    }

    void audioMasterIsStoredAndSignalled()
    {
        MasterTrack strip;
        QSignalSpy spy(&strip, &MasterTrack::audioMasterChanged);
        // The signal must come once for one move of the slider, and the static value must already
        // match when the call returns.
        strip.audioSlider()->setValue(0.5);
        QCOMPARE(MasterTrack::audioVolumeMaster(), 0.5);
        QCOMPARE(spy.count(), 1);
        strip.onButton()->setChecked(false);
        QVERIFY(!MasterTrack::isAudioOn());
        strip.onButton()->setChecked(true);
        strip.audioSlider()->setValue(1.0);
    }

    void linkedCrossfadeFadersMoveTogether()
    {
        MasterTrack strip;
        strip.linkButton()->setChecked(true);
        // While linked, a move of either fader carries the other along. Out is pushed to 1.7 and
        // in follows to 1.0, the top of the range. After unlinking, in drops to 0.0 and out stays
        // at 1.0.
        strip.crossInSlider()->setValue(0.3);
        QCOMPARE(strip.crossOutSlider()->volume(), 0.3);
        strip.crossOutSlider()->setValue(1.7);
        QCOMPARE(strip.crossInSlider()->volume(), 1.0);
        strip.linkButton()->setChecked(false);
        QVERIFY(!MasterTrack::isCrossLink());
        strip.crossInSlider()->setValue(0.0);
        QCOMPARE(strip.crossOutSlider()->volume(), 1.0);
        strip.linkButton()->setChecked(true);
        strip.crossInSlider()->setValue(0.0);
    }

    void widthHasAFloor()
    {
        MasterTrack strip;
        // A width below 180 is raised to 180, while 240 passes unchanged.
        strip.setLargeur(100);
        QCOMPARE(strip.largeur(), 180);
        strip.setLargeur(240);
        QCOMPARE(strip.largeur(), 240);
    }

    void jsonRoundTripAndMissingKeys()
    {
        QJsonObject saved;
        {
            // This strip lives in its own block so that it is gone before the second one is built
            // and loaded. An empty string from save or load means success.
            MasterTrack strip;
            strip.audioSlider()->setValue(0.7);
            strip.lightSlider()->setValue(0.4);
            strip.linkButton()->setChecked(false);
            strip.typeComboBox()->setCurrentIndex(4);
            QCOMPARE(strip.save(saved), QString());
        }
        // Index 4 left the static mask at 130. Resetting it to 198 here means that the 130 seen
        // after the load can only come from the saved object.
        MasterTrack::setCrossFadeType(0);
        MasterTrack strip;
        QCOMPARE(strip.load(saved), QString());
        QCOMPARE(strip.audioSlider()->volume(), 0.7);
        QCOMPARE(strip.lightSlider()->volume(), 0.4);
        QCOMPARE(MasterTrack::lightVolumeMaster(), 0.4);
        QVERIFY(!strip.linkButton()->isChecked());
        QCOMPARE(MasterTrack::crossFadeType(), 130);

        // The messages are joined without a separator, in the order audio, light, link, type. A
        // missing key leaves the current value alone, so the audio fader still reads 0.7
        // afterwards.
        QCOMPARE(strip.load(QJsonObject()),
                 QStringLiteral("master audio volume is not definedmaster light value is not defined"
                                "master link is not definedmaster link type is not defined"));
        QCOMPARE(strip.audioSlider()->volume(), 0.7);
        strip.linkButton()->setChecked(true);
        strip.typeComboBox()->setCurrentIndex(0);
        strip.audioSlider()->setValue(1.0);
    }

    void stripPointerIsGuarded()
    {
        {
            MasterTrack strip;
            // The static pointer follows the strip's life: it is set while the strip exists and
            // null once the block ends, so callers have to test it.
            QCOMPARE(MasterTrack::instance(), &strip);
        }
        QVERIFY(MasterTrack::instance() == nullptr);
        // Setting the light master with no strip still reaches the engine.
        m_engine.grandMasters.clear();
        MasterTrack::setLightVolumeMaster(0.5);
        QCOMPARE(m_engine.grandMasters, QList<double>{0.5});
        MasterTrack::setLightVolumeMaster(1.0);
    }
};

ORV_TEST_MAIN(TestMasterTrack)
#include "tst_mastertrack.moc"
