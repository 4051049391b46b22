/*
 * Checks that a track strip and the player behind it agree, chiefly for the automation kind. One
 * data-driven test compares three strip kinds on type, default name, fader range and signal
 * forwarding. Most of the others move an AutomTrack by its fader, its button or a saved object and
 * read the effect from its AutomPlayer, so the strip is the input and the player the output. The
 * last test gets its strip from a Mixer instead, after registering the widget creators.
 */
#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "audio/AutomPlayer.h"
#include "core/controls/LineEdit.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "tracks/AutomTrack.h"
#include "tracks/MidiTrack.h"
#include "tracks/Mixer.h"
#include "tracks/OscTrack.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace {

AutomPlayer *automPlayer(Track &track)
{
    // The cast gives null for a player of another class, which automationStripStartsAtFullAmount
    // turns into a failure before it reads anything.
    return qobject_cast<AutomPlayer *>(track.player().data());
}

std::unique_ptr<Track> makeTrack(const QString &kind)
{
    if (kind == QLatin1String("autom"))
        return std::make_unique<AutomTrack>();
    if (kind == QLatin1String("midi"))
        return std::make_unique<MidiTrack>();
    // Any other kind falls through to an OSC strip, so a mistyped kind in a data row shows up in
    // the typeKey comparison, not here.
    return std::make_unique<OscTrack>();
}

} // namespace

class TestAutomTrack : public QObject
{
    Q_OBJECT

private slots:
    void newStrips_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("percent");

        // The kind column has two uses: it selects the class in makeTrack and is the typeKey
        // expected from both strip and player.
        QTest::newRow("automation") << "autom" << 32 << "Autom Track" << 0.0 << 100.0 << true;
        QTest::newRow("midi") << "midi" << 8 << "Midi Track" << 0.0 << 127.0 << false;
        QTest::newRow("osc") << "osc" << 256 << "OSC Track" << 0.0 << 1.0 << true;
    }
    void newStrips()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, percent);
        const std::unique_ptr<Track> track = makeTrack(kind);

        QCOMPARE(track->type(), type);
        QCOMPARE(track->typeKey(), kind);
        QCOMPARE(track->player()->typeKey(), kind);
        QCOMPARE(track->player()->parent(), track.get());
        QCOMPARE(track->name(), name + QStringLiteral(" 1"));
        QCOMPARE(track->nameEdit()->text(), track->name());
        QCOMPARE(track->volumeSlider()->minimum(), min);
        QCOMPARE(track->volumeSlider()->maximum(), max);
        QCOMPARE(track->volumeSlider()->isPourcent(), percent);
        // All three rows expect 1.0 although the slider maxima are 100, 127 and 1, so the volume
        // is not in the units of the slider's range.
        QCOMPARE(track->volume(), 1.0);

        // Default names count from one: index 2 must give a name ending in " 3", and the name edit
        // must follow.
        track->setIndex(2);
        track->setDefaultName();
        QCOMPARE(track->name(), name + QStringLiteral(" 3"));
        QCOMPARE(track->nameEdit()->text(), track->name());

        // The player's isPlayed reaches the strip's, once.
        QSignalSpy played(track.get(), &Track::isPlayed);
        emit track->player()->isPlayed(4, 2, true);
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.at(0), (QList<QVariant>{4, 2, true}));
    }

    void automationStripStartsAtFullAmount()
    {
        AutomTrack track;
        AutomPlayer *player = automPlayer(track);
        QVERIFY(player);
        QCOMPARE(player->automationAmount(), 1.0);
        QVERIFY(!player->isBypassed());
        QVERIFY(track.isOn());
    }

    void faderIsTheAutomationAmount()
    {
        AutomTrack track;
        AutomPlayer *player = automPlayer(track);
        track.volumeSlider()->setValue(0.5);
        QCOMPARE(player->automationAmount(), 0.5);

        // The spy is attached after the first slider move, so it counts only what setVolume
        // causes: the player must get 0.25 without the slider announcing a change.
        QSignalSpy moved(track.volumeSlider(), &Slider::valueChanged);
        track.setVolume(0.25);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(track.volume(), 0.25);
        QCOMPARE(player->automationAmount(), 0.25);
    }

    void amountIsClamped_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("amount");

        QTest::newRow("inside") << 0.3 << 0.3;
        QTest::newRow("above one") << 1.7 << 1.0;
        QTest::newRow("below zero") << -0.2 << 0.0;
        // NaN fails every ordered comparison, so a plain range check could let it through; the
        // player must turn it into 0.
        QTest::newRow("NaN") << std::nan("") << 0.0;
    }
    void amountIsClamped()
    {
        QFETCH(double, given);
        QFETCH(double, amount);
        AutomPlayer player;
        player.setAutomationAmount(given);
        QCOMPARE(player.automationAmount(), amount);
    }

    void onButtonIsTheBypass()
    {
        AutomTrack track;
        AutomPlayer *player = automPlayer(track);
        track.setOn(false);
        QVERIFY(player->isBypassed());
        QVERIFY(!player->masterOn);
        track.setOn(true);
        QVERIFY(!player->isBypassed());

        // The button reaches the same override.
        track.onButton()->setChecked(false);
        QVERIFY(player->isBypassed());
        track.onButton()->setChecked(true);
        QVERIFY(!player->isBypassed());
    }

    void savedVolumeAndOnComeBack()
    {
        AutomTrack source;
        source.volumeSlider()->setValue(0.4);
        source.setOn(false);
        QJsonObject saved;
        source.save(saved);

        // A fresh strip starts on and at full amount, so 0.4 and the bypass can only have come
        // from the saved object.
        AutomTrack track;
        track.load(saved);
        QCOMPARE(automPlayer(track)->automationAmount(), 0.4);
        QVERIFY(automPlayer(track)->isBypassed());
        QVERIFY(!track.isOn());
    }

    void mixerMakesAutomationStripsByName()
    {
        registerWidgetCreators();
        Mixer mixer;
        // A guarded pointer, because deleteTrack below takes the strip away from the mixer.
        const QPointer<Track> track = mixer.addTrack(32);
        QVERIFY(qobject_cast<AutomTrack *>(track.data()));
        QCOMPARE(track->name(), QStringLiteral("Autom Track 1"));
        mixer.deleteTrack(0);
        // Objects waiting on deleteLater are destroyed here, while the mixer still exists, since
        // no event loop runs in this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ORV_TEST_MAIN(TestAutomTrack)
#include "tst_automtrack.moc"
