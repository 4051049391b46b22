/*
 * Tests strips one at a time, without an engine or a mixer: colours, loading and saving, the on
 * switch, OSC entries, outputs and the choice of patch. Behaviour common to every strip is tested
 * on ProbeTrack, whose player does nothing, and the rest on real audio, MIDI and OSC strips. The
 * test class has no members and no setup step, so each test builds what it needs and does not
 * depend on the order of the others.
 */
#include "OrvTest.h"
#include "TestPatchList.h"

#include "audio/AudioPatch.h"
#include "audio/Player.h"
#include "core/controls/ComboBox.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "tracks/AudioTrack.h"
#include "tracks/MidiTrack.h"
#include "tracks/OscTrack.h"
#include "tracks/Track.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>

namespace {

// All transport calls are empty, so whatever a test observes comes from Track or from the Player
// base class.
class ProbePlayer : public Player
{
    Q_OBJECT
public:
    using Player::Player;

public slots:
    void refreshParameter() override {}
    bool play(QVariantHash, bool = true) override { return true; }
    void Rec(QVariantHash) override {}
    void stop(qreal = -1.0) override {}
    void stopAll(qreal = -1.0) override {}
    void pause(bool = true) override {}
};

// Takes its kind at run time, so one class can stand for a strip of any type.
class ProbeTrack : public Track
{
    Q_OBJECT
public:
    explicit ProbeTrack(int kind, QWidget *parent = nullptr) : Track(parent)
    {
        setType(kind);
        setPlayer(QPointer<Player>(new ProbePlayer(this)));
    }

public slots:
    // A fixed name without the index, which keeps the texts that begin with the name predictable.
    void setDefaultName() override { setName(QStringLiteral("N")); }
};

// Returns the first entry whose address ends with the suffix, or null. The leading slash matters:
// "/pan" does not match "/panLeft". The pointer goes into the caller's list, so that list must
// stay alive and unchanged while it is used.
const OscParameterDescriptor *entryAt(const QList<OscParameterDescriptor> &list, const QString &suffix)
{
    for (const OscParameterDescriptor &p : list) {
        if (p.address.endsWith(suffix))
            return &p;
    }
    return nullptr;
}

} // namespace

class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    // Types are bit masks and may be combined: 68 is 64 + 4. The rows fix which kind wins in a
    // mixture, as with 128 + 2, which takes the video colour, and the grey given when no kind
    // matches.
    void colours_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("light and light fx") << 68 << QColor(183, 126, 50);
        QTest::newRow("audio bus") << (2 + 1024) << QColor(110, 110, 110);
        QTest::newRow("video first") << (128 + 2) << QColor(150, 86, 176);
        QTest::newRow("osc") << 256 << QColor(59, 127, 145);
        QTest::newRow("none") << 1 << QColor(90, 90, 90);
    }
    void colours()
    {
        QFETCH(int, type);
        QFETCH(QColor, colour);
        QCOMPARE(Track::defaultColorForType(type), colour);
    }

    // For a grey the luma equals its value, so these two neighbours pin the threshold: 160 still
    // gets light text and 161 is the first to get dark text.
    void textColourFollowsLuma()
    {
        QCOMPARE(contrastTextColor(QColor(160, 160, 160)), QColor(245, 245, 245));
        QCOMPARE(contrastTextColor(QColor(161, 161, 161)), QColor(25, 25, 25));
    }

    // A strip re-polishes its widgets only when its look changes.
    void stripRepolishesOnlyOnChange()
    {
        ProbeTrack track(2);
        track.show();
        // Showing a widget polishes it too. Waiting until it is exposed keeps those events out of
        // the count.
        QVERIFY(QTest::qWaitForWindowExposed(&track));
        QWidget *child = track.findChild<QPushButton *>();
        QVERIFY(child);
        // Counts the style changes that reach the child button. The filter returns false, so the
        // events still go on to the button.
        struct Counter : QObject
        {
            int changes = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                changes += event->type() == QEvent::StyleChange;
                return false;
            }
        } counter;
        child->installEventFilter(&counter);
        const QString before = track.styleSheet();
        // Both calls set the value the strip already has and must cause no style change.
        track.setSelected(false);
        track.setTrackColor(track.trackColor());
        QCOMPARE(counter.changes, 0);
        track.setSelected(true);
        QVERIFY(counter.changes > 0);
        QVERIFY(track.styleSheet() != before);
        // Reset so that only the repeated selection is counted; selecting an already selected
        // strip has to cost nothing.
        counter.changes = 0;
        track.setSelected(true);
        QCOMPARE(counter.changes, 0);
    }

    void loadReportsMissingKeysAndKeepsGoing()
    {
        // Kind 64, because its default colour is the one expected below when the colour in the
        // JSON cannot be read.
        ProbeTrack track(64);
        track.setName(QStringLiteral("N"));
        const QUuid before = track.id();
        const QUuid legacy = QUuid::createUuid();
        // The keys on, rec and patch are left out on purpose. Each missing key gives one line
        // starting with the strip's name, so "N" and "on" read as "Non". The invalid colour adds
        // no line and falls back to the default of the kind.
        const QString errors = track.load(QJsonObject{{"ID", legacy.toString(QUuid::WithoutBraces)},
                                                      {"solo", true}, {"name", "N"}, {"volume", 0.3},
                                                      {"color", "no colour"}});
        QCOMPARE(errors, QStringLiteral("Non is not defined\nNrec is not defined\nthe patch is not defined\n"));
        // The id is read from the "ID" key and replaces the one the strip was created with.
        QVERIFY(track.id() != before);
        QCOMPARE(track.id(), legacy);
        QVERIFY(track.isSolo());
        QCOMPARE(track.volume(), 0.3);
        QCOMPARE(track.trackColor(), QColor(183, 126, 50));

        const QUuid kept = track.id();
        // A second load with a single key: what it does not mention, such as the id and solo,
        // keeps its value.
        track.load(QJsonObject{{"on", false}});
        QCOMPARE(track.id(), kept);
        QVERIFY(!track.isOn());
        QJsonObject saved;
        track.save(saved);
        QCOMPARE(saved.value("solo").toBool(), true);
        QCOMPARE(saved.value("on").toBool(), false);
        // The id is read from "ID" above but written under "trackId".
        QCOMPARE(saved.value("trackId").toString(), kept.toString(QUuid::WithoutBraces));
    }

    void onSwitchReachesThePlayerOnlyOnChange()
    {
        ProbeTrack track(2);
        QSignalSpy on(&track, &Track::onChanged);
        QSignalSpy master(track.player().data(), &Player::masterOnChanged);
        // A strip starts switched on, so this is no change and neither the strip nor its player
        // may signal.
        track.setOn(true);
        QCOMPARE(on.count(), 0);
        QCOMPARE(master.count(), 0);
        // Switched through the button this time, which must reach the player's masterOn just as
        // setOn() does.
        track.onButton()->setChecked(false);
        QCOMPARE(on.count(), 1);
        QVERIFY(!track.player()->masterOn);
    }

    void oscEntriesAnswerNothingOnceTheTrackIsGone()
    {
        auto *track = new ProbeTrack(4);
        // Addresses and names count from one, so index 3 becomes track 4.
        track->setIndex(3);
        const QList<OscParameterDescriptor> list = track->oscParameters();
        QCOMPARE(list.size(), 6);
        QCOMPARE(list.first().address, QStringLiteral("/Orvalis/tracks/4/volume"));
        QCOMPARE(list.first().name, QStringLiteral("Track 4 Volume"));
        QCOMPARE(list.first().category, QStringLiteral("tracks"));
        QCOMPARE(list.first().tags, (QStringList{"track", "generic"}));
        QVERIFY(list.at(1).min.isNull());

        // These point into list, which outlives the track, so they can still be called after the
        // delete below.
        const OscParameterDescriptor *mute = entryAt(list, "/mute");
        const OscParameterDescriptor *status = entryAt(list, "/status");
        // Mute is the reverse of the on switch: setting it to true turns the strip off.
        QVERIFY(mute->setter(true));
        QVERIFY(!track->isOn());
        QCOMPARE(status->getter().toString(), QStringLiteral("muted"));
        QCOMPARE(mute->getter().toBool(), true);
        QVERIFY(entryAt(list, "/solo")->setter(true));
        QVERIFY(track->isSolo());

        // From here the entries have no track behind them. They must notice that themselves:
        // getters return an invalid QVariant and setters return false.
        delete track;
        QVERIFY(!mute->getter().isValid());
        QVERIFY(!mute->setter(false));
        QVERIFY(!entryAt(list, "/volume")->setter(0.5));
        QVERIFY(!status->getter().isValid());
    }

    void newAudioStripRoutesDirectToTwoOutputs()
    {
        AudioTrack strip;
        QCOMPARE(strip.typeKey(), QStringLiteral("generic"));
        QCOMPARE(strip.oscCategory(), QStringLiteral("audio"));
        QCOMPARE(strip.name(), QStringLiteral("Audio Track 1"));
        QCOMPARE(strip.panMode(), 0);
        // The strip is never shown, so isVisible() would be false for all its children.
        // isVisibleTo() tells whether the child would appear if the strip did.
        QVERIFY(strip.hpButton(0)->isVisibleTo(&strip));
        QVERIFY(strip.hpButton(1)->isVisibleTo(&strip));
        QVERIFY(!strip.hpButton(2)->isVisibleTo(&strip));
        QVERIFY(!strip.sendSlider(0)->isVisibleTo(&strip));
        QVERIFY(!strip.surroundButton()->isVisibleTo(&strip));
        QCOMPARE(strip.panLeft(), 0.0);
        QCOMPARE(strip.panRight(), 1.0);

        // Mode 1 swaps the two sets of controls: the send knobs appear and the output boxes go.
        strip.panModeCombo()->setCurrentIndex(1);
        QVERIFY(strip.sendSlider(0)->isVisibleTo(&strip));
        QVERIFY(!strip.hpButton(0)->isVisibleTo(&strip));
    }

    void sendsAndOutputsIgnoreBadIndices()
    {
        AudioTrack strip;
        // Levels from 0 to 1 are stored as whole steps up to 1023: 0.5 gives 511.5, which is cut
        // to 511.
        strip.setSendLevel(3, 0.5);
        QCOMPARE(strip.sendSlider(3)->value(), 511);
        // The gain is the cube of the position, so the middle of the knob passes only about 0.125
        // of the signal.
        QCOMPARE(AudioTrack::sendGain(511), float(std::pow(511.0f / 1023.0f, 3)));
        // NaN is taken as zero and replaces the 511 set before, instead of being ignored.
        strip.setSendLevel(3, std::nan(""));
        QCOMPARE(strip.sendSlider(3)->value(), 0);
        // Writes outside the range are dropped, and reads there answer null, false or 0.0.
        strip.setSendLevel(40, 1);
        strip.setHpOn(-1, true);
        QVERIFY(!strip.sendSlider(40));
        QVERIFY(!strip.isHpOn(-1));
        QCOMPARE(strip.sendLevel(32), 0.0);
    }

    void audioJsonReadsWithBounds()
    {
        AudioTrack strip;
        QJsonArray hp;
        for (int i = 0; i < 40; ++i)
            hp.append(i % 2 == 0);
        // Each value is wrong in its own way: panMode 7 is limited to 2, panLeft 1.5 to 1.0, HP
        // has more entries than the strip has outputs, and send is a number where an array
        // belongs, which leaves the sends at zero.
        strip.load(QJsonObject{{"panMode", 7}, {"panLeft", 1.5}, {"HP", hp}, {"send", 5}});
        QCOMPARE(strip.panMode(), 2);
        QCOMPARE(strip.panLeft(), 1.0);
        QVERIFY(strip.isHpOn(30));
        // Even entries were written as on and odd ones as off, so 30 and 31 show that the array is
        // read by position up to the high outputs.
        QVERIFY(!strip.isHpOn(31));
        QCOMPARE(strip.sendSlider(0)->value(), 0);
        QVERIFY(strip.surroundButton()->isVisibleTo(&strip));
        strip.load(QJsonObject{{"panMode", -3}});
        QCOMPARE(strip.panMode(), 0);
    }

    // A strip makes the widgets of the outputs it shows; the others keep
    // what the show gave them, shown when asked for and written back as read.
    void audioOutputsKeepTheirStateUntilShown_data()
    {
        QTest::addColumn<int>("panMode");
        QTest::newRow("direct") << 0;
        QTest::newRow("send") << 1;
        QTest::newRow("surround") << 2;
    }

    // Saves once before any widget of a hidden output has been asked for and once after, so state
    // held without widgets and state held in them must both be written correctly.
    void audioOutputsKeepTheirStateUntilShown()
    {
        QFETCH(int, panMode);
        QJsonArray hp;
        QJsonArray send;
        for (int i = 0; i < AudioTrack::MaxOutputs; ++i) {
            // Off for 1, 4, 7 and so on up to 28 and 31. The sends rise by 31 per output, so a
            // shifted or swapped entry would show.
            hp.append(i % 3 != 1);
            send.append(i * 31);
        }
        AudioTrack strip;
        strip.load(QJsonObject{{"panMode", panMode}, {"HP", hp}, {"send", send}});
        QJsonObject saved;
        strip.save(saved);
        QCOMPARE(saved.value("HP").toArray(), hp);
        QCOMPARE(saved.value("send").toArray(), send);
        QVERIFY(!strip.isHpOn(31));
        QVERIFY(strip.isHpOn(30));
        // Output 20 was loaded with 20 * 31 = 620 steps and is read back as a fraction of the
        // scale.
        QCOMPARE(strip.sendLevel(20), 620.0 / AudioTrack::SendScale);

        // Asking for the widget is what makes it. It must start from the loaded state: unchecked,
        // since 28 % 3 is 1, and at 28 * 31 = 868. Being made does not make it visible.
        QCheckBox *box = strip.hpButton(28);
        Potentiometer *knob = strip.sendSlider(28);
        QVERIFY(box && knob);
        QVERIFY(!box->isChecked());
        QCOMPARE(knob->value(), 28 * 31);
        QVERIFY(!box->isVisibleTo(&strip));
        QVERIFY(!knob->isVisibleTo(&strip));
        QVERIFY(strip.hpButton(27)->isChecked());
        QCOMPARE(strip.sendSlider(27)->value(), 27 * 31);

        // Changed after it was made, the widget's state is the one written.
        box->setChecked(true);
        // Output 28 was changed through its widget; 29 and 30 are changed through the setters,
        // without their widgets being fetched here.
        strip.setSendLevel(29, 1.0);
        strip.setHpOn(30, false);
        QJsonObject again;
        strip.save(again);
        // The expected arrays change at these three places only, so the comparison also shows that
        // no other output was disturbed.
        hp[28] = true;
        hp[30] = false;
        send[29] = AudioTrack::SendScale;
        QCOMPARE(again.value("HP").toArray(), hp);
        QCOMPARE(again.value("send").toArray(), send);
    }

    // Strips follow their patch object when other patches leave the list;
    // a strip whose own patch left falls back to the first one.
    void stripsKeepTheirPatchWhenAnotherIsRemoved()
    {
        TestPatchList list;
        for (const char *name : {"A", "B", "C"}) {
            auto *patch = new AudioPatch(&list);
            patch->name = QLatin1String(name);
            list.patches.append(patch);
        }
        AudioTrack onA, onB, onC;
        AudioTrack *strips[] = {&onA, &onB, &onC};
        for (int i = 0; i < 3; ++i) {
            strips[i]->setAudioPatchWindows(&list);
            strips[i]->patchCombo()->setCurrentIndex(i);
        }
        QCOMPARE(onC.currentPatch()->name, QStringLiteral("C"));

        // The patch is already deleted when the signal goes out, so the strip that used it must
        // not read it while it looks for a replacement.
        delete list.patches.takeAt(0);
        // One warning is expected, from the strip whose patch left; the other two still find
        // theirs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("patch removed: track")));
        emit list.patchListChanged();
        QCOMPARE(onA.currentPatch()->name, QStringLiteral("B"));
        QCOMPARE(onB.currentPatch()->name, QStringLiteral("B"));
        QCOMPARE(onC.currentPatch()->name, QStringLiteral("C"));
        // C moved from index 2 to 1, and the combo box follows the patch to its new place.
        QCOMPARE(onC.patchCombo()->currentIndex(), 1);

        // A new patch in front moves nobody either.
        auto *front = new AudioPatch(&list);
        front->name = QStringLiteral("F");
        list.patches.prepend(front);
        emit list.patchListChanged();
        QCOMPARE(onB.currentPatch()->name, QStringLiteral("B"));
        QCOMPARE(onC.currentPatch()->name, QStringLiteral("C"));

        // A whole new list (a show loaded) keeps each strip's index.
        const int indexOfC = onC.patchCombo()->currentIndex();
        // The list was F, B, C, so the remembered index is 2. With every old patch gone there is
        // nothing to follow, and the strip takes the patch that now stands at its index, which is
        // R.
        qDeleteAll(list.patches);
        list.patches.clear();
        for (const char *name : {"P", "Q", "R"}) {
            auto *patch = new AudioPatch(&list);
            patch->name = QLatin1String(name);
            list.patches.append(patch);
        }
        emit list.patchListChanged();
        QCOMPARE(onC.patchCombo()->currentIndex(), indexOfC);
        QCOMPARE(onC.currentPatch()->name, QStringLiteral("R"));
    }

    void midiAndOscStrips()
    {
        MidiTrack midi;
        QCOMPARE(midi.type(), 8);
        QCOMPARE(midi.typeKey(), QStringLiteral("midi"));
        QCOMPARE(midi.name(), QStringLiteral("Midi Track 1"));
        QCOMPARE(midi.volumeSlider()->maximum(), 127.0);
        QVERIFY(midi.player());
        OscTrack osc;
        QCOMPARE(osc.type(), 256);
        QCOMPARE(osc.typeKey(), QStringLiteral("osc"));
        QCOMPARE(osc.name(), QStringLiteral("OSC Track 1"));
        QVERIFY(osc.volumeSlider()->isPourcent());
        QSignalSpy played(&osc, &Track::isPlayed);
        // Emitted on the player by hand: the strip has to pass it on as its own signal, and
        // exactly once.
        emit osc.player()->isPlayed(2, 0, true);
        QCOMPARE(played.count(), 1);
    }

    void audioOscPanMovesBothFaders()
    {
        AudioTrack strip;
        const QList<OscParameterDescriptor> list = strip.oscParameters();
        const OscParameterDescriptor *pan = entryAt(list, "/pan");
        QVERIFY(pan);
        // This single entry sets both pan values at once, so left and right both become 0.25.
        QVERIFY(pan->setter(0.25));
        QCOMPARE(strip.panLeft(), 0.25);
        QCOMPARE(strip.panRight(), 0.25);
        QCOMPARE(pan->getter().toDouble(), 0.25);
        // NaN is accepted by the setter and stored as 0.0, so no invalid number reaches the pan.
        QVERIFY(entryAt(list, "/panLeft")->setter(std::nan("")));
        QCOMPARE(strip.panLeft(), 0.0);
        QCOMPARE(entryAt(list, "/meter/left")->getter().toDouble(), 0.0);
        // Pan values run from 0 to 1 and positions from -1 to 1, so 0.25 becomes 2 * 0.25 - 1 =
        // -0.5.
        QCOMPARE(AudioTrack::panPosition(0.25), -0.5f);
    }
};

ORV_TEST_MAIN(TestTrack)
#include "tst_track.moc"
