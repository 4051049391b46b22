/*
 * Exercises the automation registry together with the recorder, the engine, the parameter picker
 * and the controllable-parameter registry, using real Qt controls. A typical test binds a local
 * cell to the recorder, registers a parameter on a control, moves that control by program or by
 * simulated key press, then counts the points in the cell and reads the value kept on the
 * parameter. Because those singletons carry state from one test to the next, init and cleanup
 * reset the registry and the recording around each data row. Work that the code defers to the
 * event loop becomes visible once a test calls processEvents, so where those calls stand is part
 * of what is being checked.
 */
#include "OrvTest.h"

#include "LogCapture.h"

#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "control/ControllableParameterRegistry.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "tracks/ManualTrackClock.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace {

using ParameterPtr = AutomationRegistry::ParameterPtr;

// Without a value pointer the getter reports 0.0 and the setter drops what it is given, so a
// stored value other than 0.0 cannot have come from the getter. With one, both lambdas keep the
// raw pointer, and the double must outlive the parameter. The id is passed twice, so it serves as
// the second argument too.
ParameterPtr makeParameter(const QString &id, QObject *target, double *value = nullptr)
{
    return ParameterPtr::create(
        id, id, AutomationParameter::FloatValue, 0.0, 1.0, target,
        [value]() -> QVariant { return value ? *value : 0.0; },
        [value](const QVariant &v) {
            if (value)
                *value = v.toDouble();
        },
        QStringLiteral("Audio"), QStringLiteral("Owner"), AutomationRegistry::instance());
}

// Fills in the key and the track index and leaves the other fields at their defaults. The index 3
// differs from the -1 that an unknown key reports, so a found descriptor can be told from an
// absent one.
AutomationParameterDescriptor descriptorFor(const QString &key, int trackIndex = 3)
{
    AutomationParameterDescriptor d;
    d.key = key;
    d.trackIndex = trackIndex;
    return d;
}

// The key under which registerGlobalButton files a button whose id is "Go"; the tests use it to
// fetch the parameter back.
const QString kGo = QStringLiteral("/Global/Transport/Button/Go");

// Registers a parameter on the control, which makes it a manual source.
ParameterPtr registerOn(QObject *control, const QString &key)
{
    // The control becomes the parameter's target, which is how a signal from the control can be
    // traced back to its key.
    const ParameterPtr parameter = makeParameter(key, control);
    AutomationRegistry::instance()->registerParameter(parameter, descriptorFor(key));
    // Handing back the shared pointer lets a test read storedValue() without looking the key up
    // again, even after the registry has been cleared.
    return parameter;
}

// Points the recorder wrote into the cell, over every curve.
int pointsIn(const ClipAutom &cell)
{
    // Summed over all curves, so a point filed under a wrong key still shows up in the count.
    qsizetype points = 0;
    for (const AutomationCurve &curve : cell.automationClip().curvesByOscAddress)
        points += curve.points.size();
    // Narrowed to int because QCOMPARE wants the same type on both sides and the tests compare
    // with int literals and int columns.
    return int(points);
}

// The value of the last point recorded for the key; -1 without one.
double lastPoint(const ClipAutom &cell, const QString &key)
{
    // -1 cannot be mistaken for a recorded value in these tests, as the moves they record are
    // normalised to 0 .. 1.
    const QList<AutomationPoint> points = cell.automationClip().curve(key).points;
    return points.isEmpty() ? -1.0 : points.last().value;
}

} // namespace

// The registry, engine and recorder are process-wide: every test starts from
// an empty registry, and the shutdown test runs last.
class TestAutomationRegistry : public QObject
{
    Q_OBJECT

    // The recorder's time: stepped between two points of one curve.
    ManualTrackClock m_clock;
    void later() { m_clock.advance(10, 10); }

private slots:
    // The recorder is given the address of a member of the test object, which outlives every test
    // function, so the clock needs to be set just once.
    void initTestCase() { AutomationRecorder::instance()->setClock(&m_clock); }

    void init()
    {
        // Qt Test calls init before every data row, not just before every test function, so each
        // row registers its keys afresh. Stopping has to be harmless when nothing is being
        // recorded, as is the case before the first test.
        AutomationRegistry::instance()->clear();
        AutomationRecorder::instance()->stopRecording();
    }
    // Runs even when a failed QCOMPARE or QVERIFY returned early from the test, so a failure does
    // not leave the recorder running into the next row.
    void cleanup() { AutomationRecorder::instance()->stopRecording(); }

    // The rows pin down the rule: ASCII letters and digits stay, each run of anything else becomes
    // one underscore, and underscores at either end are dropped. "a -- b" thus gives "a_b", not
    // "a____b". When nothing is left the word is "Item", so a key part is never empty.
    void sanitizeKeyPart_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("word");
        QTest::newRow("spaces around") << " Piano 1 " << "Piano_1";
        QTest::newRow("accented letter") << QStringLiteral("Lumière FX") << "Lumi_re_FX";
        QTest::newRow("leading accent") << QStringLiteral("ÉCLAIRAGE") << "CLAIRAGE";
        QTest::newRow("hyphens between") << "a -- b" << "a_b";
        QTest::newRow("underscores only") << "___" << "Item";
        QTest::newRow("empty") << "" << "Item";
        QTest::newRow("punctuation only") << "!!" << "Item";
        QTest::newRow("kept") << "Band1" << "Band1";
    }
    void sanitizeKeyPart()
    {
        QFETCH(QString, part);
        QFETCH(QString, word);
        QCOMPARE(AutomationRegistry::sanitizeKeyPart(part), word);
    }

    void makeKeyAndDescriptor()
    {
        // An empty part is skipped altogether, so three parts give a key of two.
        QCOMPARE(AutomationRegistry::makeKey({QStringLiteral("Audio"), QString(), QStringLiteral("Volume")}),
                 QStringLiteral("/Audio/Volume"));
        // A part that has text but nothing worth keeping is not skipped: "?" is sanitised to
        // "Item" and holds its place in the key.
        QCOMPARE(AutomationRegistry::makeKey({QStringLiteral("Audio"), QStringLiteral("?"), QStringLiteral("Volume")}),
                 QStringLiteral("/Audio/Item/Volume"));
        // A %1 in a track name is not substituted again.
        const AutomationParameterDescriptor d = AutomationRegistry::makeDescriptor(
            QStringLiteral("Audio"), QStringLiteral("Audio"), QStringLiteral("50%1 off"), QStringLiteral("50%1 off"),
            QStringLiteral("Volume"), QStringLiteral("Volume"), QStringLiteral("Main"), QStringLiteral("Main"),
            QStringLiteral("Audio"), QStringLiteral("50%1 off"), QStringLiteral("generic"), QStringLiteral("50%1 off"),
            2);
        // The key is built from sanitised words, while the display path below joins the labels as
        // typed with " / ". With chained QString::arg calls, the %1 inside the track name would be
        // taken for a place marker by the next call.
        QCOMPARE(d.key, QStringLiteral("/Audio/50_1_off/Volume/Main"));
        QCOMPARE(d.displayPath, QStringLiteral("Audio / 50%1 off / Volume / Main"));
        QCOMPARE(d.trackIndex, 2);

        // An unknown key yields a default descriptor instead of an error, so callers recognise it
        // by its empty key or by a track index of -1.
        const AutomationParameterDescriptor none = AutomationRegistry::instance()->descriptor(QStringLiteral("/No"));
        QCOMPARE(none.trackIndex, -1);
        QVERIFY(none.key.isEmpty() && none.displayPath.isEmpty() && none.ownerType.isEmpty());

        // No track: the master words.
        QCOMPARE(AutomationRegistry::targetLabelFor(nullptr), QStringLiteral("Master"));
        // A widget that is neither null nor named falls back to "Piste". Once it has an object
        // name, that name is used, sanitised like any other key part.
        QWidget blank;
        QCOMPARE(AutomationRegistry::targetKeyFor(&blank), QStringLiteral("Piste"));
        blank.setObjectName(QStringLiteral("strip 9"));
        QCOMPARE(AutomationRegistry::targetKeyFor(&blank), QStringLiteral("strip_9"));
    }

    void registrationReplacesAndFollowsTargets()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        // A null parameter and an empty key are both ignored without a crash, and neither leaves
        // an entry behind.
        registry->registerParameter(nullptr, descriptorFor(QStringLiteral("/A")));
        registry->registerParameter(makeParameter(QString(), nullptr), descriptorFor(QString()));
        QVERIFY(registry->keys().isEmpty());

        // Held on the heap so that it can be destroyed in the middle of the test, while the other
        // object stays alive to the end.
        auto target = std::make_unique<QObject>();
        QObject other;
        const ParameterPtr first = makeParameter(QStringLiteral("/A/One"), target.get());
        registry->registerParameter(first, descriptorFor(QStringLiteral("/A/One")));
        registry->registerParameter(makeParameter(QStringLiteral("/A/Two"), target.get()),
                                    descriptorFor(QStringLiteral("/A/Two"), 5));
        registry->registerParameter(makeParameter(QStringLiteral("/A/Free"), nullptr),
                                    descriptorFor(QStringLiteral("/A/Free")));
        QCOMPARE(registry->parameter(QStringLiteral("/A/One")), first);
        // Two parameters share this target, and the lookup by target answers with the one
        // registered later.
        QCOMPARE(registry->parameterForTarget(target.get())->id(), QStringLiteral("/A/Two"));
        QVERIFY(!registry->parameterForTarget(&other));
        QCOMPARE(registry->descriptor(QStringLiteral("/A/Two")).trackIndex, 5);

        // Same key again: replaced, the old object lives on with its holder.
        const ParameterPtr again = makeParameter(QStringLiteral("/A/One"), &other);
        // The replacement moves the key to another target and another track index. The key count
        // stays at 3: One, Two and Free.
        registry->registerParameter(again, descriptorFor(QStringLiteral("/A/One"), 7));
        QCOMPARE(registry->parameter(QStringLiteral("/A/One")), again);
        QCOMPARE(registry->descriptor(QStringLiteral("/A/One")).trackIndex, 7);
        QCOMPARE(first->id(), QStringLiteral("/A/One"));
        QCOMPARE(registry->keys().size(), 3);
        QCOMPARE(registry->descriptors().size(), 3);

        // The target's death removes the keys it was registered with, whatever
        // is filed under them now.
        LogCapture log;
        // The log capture was created just before this, so the warnings compared below come from
        // the target's death and not from the registrations above.
        target.reset();
        QStringList keys = registry->keys();
        // Sorted, as the warnings are further down, so that the test does not depend on the order
        // in which the registry lists or drops its keys.
        keys.sort();
        QCOMPARE(keys, QStringList(QStringLiteral("/A/Free")));
        QStringList warnings = log.warnings();
        warnings.sort();
        QCOMPARE(warnings, QStringList({QStringLiteral("[Automation] skip \"/A/One\" reason=target-destroyed"),
                                        QStringLiteral("[Automation] skip \"/A/Two\" reason=target-destroyed")}));
        // The other object is still alive, but its one key went with the first target, so it no
        // longer counts as a source.
        QVERIFY(!registry->knowsSource(&other));
    }

    // Each kind of control passes the operator's moves on once, normalised:
    // the recorder, bound to a cell, makes a point of each, and the engine
    // keeps the value as the parameter's own. What the program writes into
    // the same control is no hand move: no point, no value kept.
    void onlyHandMovesPass_data()
    {
        // The word picks the branch that builds the control and also ends the key, as in /T/dial.
        // The first three rows build the same fader and differ in which of its child widgets the
        // hand operates.
        QTest::addColumn<QString>("kind");
        QTest::newRow("fader: knob") << "fader";
        QTest::newRow("fader: readout") << "readout";
        QTest::newRow("fader: on box") << "onbox";
        QTest::newRow("dial") << "dial";
        QTest::newRow("dial with a top of 0") << "flat";
        QTest::newRow("check box") << "box";
        QTest::newRow("double spin box") << "spin";
    }
    void onlyHandMovesPass()
    {
        QFETCH(QString, kind);
        AutomationRegistry *registry = AutomationRegistry::instance();
        ClipAutom cell;
        AutomationRecorder::instance()->startRecording(&cell, QString());
        const QString key = QStringLiteral("/T/") + kind;

        // Owns the control under test. The lambdas below capture raw pointers to it and are
        // declared after it, so they are destroyed before it is.
        std::unique_ptr<QWidget> control;
        std::function<void()> byProgram;
        std::function<void()> byHand;
        std::function<double()> handValue;
        if (kind == QLatin1String("fader") || kind == QLatin1String("readout") || kind == QLatin1String("onbox")) {
            auto *fader = new Slider;
            control.reset(fader);
            // Ends with the fader switched on, which the on box row relies on: its key press then
            // switches the fader off.
            byProgram = [fader] {
                fader->setValue(0.4);
                fader->setRange(0, 100);
                fader->setIsDb(true);
                fader->setIsDb(false);
                fader->setIsPourcent(true);
                fader->setOn(false);
                fader->setOn(true);
            };
            if (kind == QLatin1String("fader")) {
                // The child is looked up by its object name, so renaming it in the fader breaks
                // this row at the check that follows.
                auto *knob = fader->findChild<QAbstractSlider *>(QStringLiteral("m_Slider"));
                QVERIFY(knob);
                byHand = [knob] { QTest::keyClick(knob, Qt::Key_Down); };
            } else if (kind == QLatin1String("readout")) {
                auto *readout = fader->findChild<QDoubleSpinBox *>();
                QVERIFY(readout);
                // QAbstractSpinBox calls stepBy itself when the operator uses an arrow key or
                // button, so calling it here stands for a hand move.
                byHand = [readout] { readout->stepBy(1); };
            } else {
                auto *on = fader->findChild<QAbstractButton *>(QStringLiteral("On"));
                QVERIFY(on);
                byHand = [on] { QTest::keyClick(on, Qt::Key_Space); };
            }
            // A fader that is off counts as 0.0 whatever its volume. In the on box row that is
            // also the value kept before the move, so there the point count is what shows that the
            // move was passed on.
            handValue = [fader] { return fader->isOn() ? fader->volume() : 0.0; };
        } else if (kind == QLatin1String("dial") || kind == QLatin1String("flat")) {
            auto *dial = new QDial;
            control.reset(dial);
            const bool flat = kind == QLatin1String("flat");
            dial->setRange(flat ? -5 : 0, flat ? 0 : 100);
            // One key press adds a single step of 1 to these values. The ordinary dial goes from
            // 24 to 25, and 25 / 100 is 0.25. The flat one goes from -2 to -1 in the range -5 ..
            // 0, and with the top taken as 1 that gives (-1 + 5) / (1 + 5) = 4 / 6.
            byProgram = [dial, flat] { dial->setValue(flat ? -2 : 24); };
            byHand = [dial] { QTest::keyClick(dial, Qt::Key_Up); };
            // The top is 1 when the maximum is 0 or less.
            handValue = [flat] { return flat ? 4.0 / 6.0 : 0.25; };
        } else if (kind == QLatin1String("box")) {
            auto *box = new QCheckBox;
            control.reset(box);
            // Really changes the box twice and leaves it unchecked, so the space key checks it and
            // the hand value is 1.0.
            byProgram = [box] {
                box->setChecked(true);
                box->setChecked(false);
            };
            byHand = [box] { QTest::keyClick(box, Qt::Key_Space); };
            handValue = [] { return 1.0; };
        } else {
            auto *spin = new QDoubleSpinBox;
            control.reset(spin);
            // The program writes 0.5 and one step up by hand makes 0.75, which stays within the
            // parameter's 0 .. 1.
            spin->setSingleStep(0.25);
            byProgram = [spin] { spin->setValue(0.5); };
            byHand = [spin] { QTest::keyClick(spin, Qt::Key_Up); };
            handValue = [] { return 0.75; };
        }
        const ParameterPtr parameter = registerOn(control.get(), key);
        // Registration has already wired the control, so this second call must change nothing.
        registry->connectManualSource(control.get()); // once

        byProgram();
        // Anything the writes may have queued is delivered before the check, so a move passed on
        // late would be caught as well.
        QCoreApplication::processEvents();
        QCOMPARE(pointsIn(cell), 0);
        QCOMPARE(parameter->storedValue(), QVariant(0.0));

        later();
        byHand();
        QCOMPARE(pointsIn(cell), 1);
        // The expected value is computed after the move because the fader rows read it live from
        // the widget.
        QCOMPARE(lastPoint(cell, key), handValue());
        QCOMPARE(parameter->storedValue(), QVariant(handValue()));

        // The hand let go: the program's writes pass nothing again.
        QCoreApplication::processEvents();
        // For the plain controls this is a real change again: the dials step back by one, the box
        // becomes unchecked and the spin box returns from 0.75 to 0.5. The count staying at 1 is
        // therefore not owed to writes that changed nothing.
        byProgram();
        QCOMPARE(pointsIn(cell), 1);
    }

    // Plain Qt sliders and integer spin boxes are not manual sources; after
    // clear a control is wired again, once.
    void manualSourcesAndClear()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        ClipAutom cell;
        AutomationRecorder::instance()->startRecording(&cell, QString());

        QSlider plain;
        QSpinBox spinInt;
        // Registering a parameter on such a control is allowed and the key exists; what is missing
        // is the wiring that would pass its moves on.
        const ParameterPtr plainParameter = registerOn(&plain, QStringLiteral("/T/Plain"));
        registerOn(&spinInt, QStringLiteral("/T/SpinInt"));
        QTest::keyClick(&plain, Qt::Key_Up);
        QTest::keyClick(&spinInt, Qt::Key_Up);
        QCOMPARE(pointsIn(cell), 0);
        QCOMPARE(plainParameter->storedValue(), QVariant(0.0));

        QCheckBox box;
        registerOn(&box, QStringLiteral("/T/Box"));
        // Clearing has to cut the connection to the box as well as drop the key, since the box
        // itself lives on and still emits.
        registry->clear();
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(pointsIn(cell), 0);
        registerOn(&box, QStringLiteral("/T/Box"));
        registry->connectManualSource(&box);
        later();
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(pointsIn(cell), 1);
        // The unwatched press checked the box and this one unchecked it, so the recorded value is
        // 0.0 and not 1.0.
        QCOMPARE(lastPoint(cell, QStringLiteral("/T/Box")), 0.0);
    }

    // A dial whose minimum equals its maximum reports 0/0: nothing is passed
    // on, so no NaN reaches the recorder or the engine.
    void degenerateDialPassesNothing()
    {
        QDial dial;
        dial.setRange(0, 100);
        const ParameterPtr send = registerOn(&dial, QStringLiteral("/Audio/D/Send/Send1"));
        ClipAutom cell;
        AutomationRecorder::instance()->startRecording(&cell, QString());
        dial.setSingleStep(10);
        // One step of 10 in 0 .. 100 gives 0.1. The event loop is deliberately not run after the
        // press, because that would end the hand's pass and the range change below would be
        // ignored for that reason instead.
        QTest::keyClick(&dial, Qt::Key_Up);
        QCOMPARE(pointsIn(cell), 1);
        QCOMPARE(send->storedValue(), QVariant(0.1));
        // Still within the hand's pass: the change would be passed on.
        dial.setRange(40, 40); // moves the value to 40 and emits
        // The ratio would be (40 - 40) / (40 - 40), which is NaN, so the earlier point and the
        // earlier value must both stand.
        QCOMPARE(pointsIn(cell), 1);
        QCOMPARE(send->storedValue(), QVariant(0.1));
    }

    // Two writes before the event loop runs must give two triggers, so pending triggers are
    // counted and not merged into one. A write of 0 is a release and triggers nothing.
    void transportButtonFiresOnTheNextPass_data()
    {
        QTest::addColumn<QVariantList>("writes");
        QTest::addColumn<int>("fired");
        QTest::newRow("one") << QVariantList{1.0} << 1;
        QTest::newRow("twice before the pass") << QVariantList{1.0, 1.0} << 2;
        QTest::newRow("zero") << QVariantList{0.0} << 0;
    }
    void transportButtonFiresOnTheNextPass()
    {
        QFETCH(QVariantList, writes);
        QFETCH(int, fired);
        AutomationRegistry *registry = AutomationRegistry::instance();
        int gos = 0;
        QPushButton owner;
        // The trigger holds a reference to a local counter, so the queued calls have to be
        // delivered before this function returns.
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("Go"), [&gos]() { ++gos; }, &owner);
        const ParameterPtr go = registry->parameter(kGo);
        QVERIFY(go);
        for (const QVariant &value : writes)
            go->apply(value, true);
        QCOMPARE(gos, 0); // never inside the setter
        QCoreApplication::processEvents();
        QCOMPARE(gos, fired);
        // The parameter reads false even after firing: it acts as a pulse and keeps no pressed
        // state.
        QCOMPARE(go->currentValue(), QVariant(false));
    }

    // An empty key column means that the registration must be refused. Label, id and trigger are
    // all required, and one row leaves out each of them.
    void transportButtonWords_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("withTrigger");
        QTest::addColumn<QString>("key");
        QTest::newRow("complete") << "Go Back" << "GoBack" << true << "/Global/Transport/Button/GoBack";
        QTest::newRow("id sanitised") << "Stop All" << "Stop All!" << true << "/Global/Transport/Button/Stop_All";
        QTest::newRow("empty label") << "" << "Go" << true << "";
        QTest::newRow("empty id") << "Go" << "" << true << "";
        QTest::newRow("no trigger") << "Go" << "Go" << false << "";
    }
    void transportButtonWords()
    {
        QFETCH(QString, label);
        QFETCH(QString, id);
        QFETCH(bool, withTrigger);
        QFETCH(QString, key);
        AutomationRegistry *registry = AutomationRegistry::instance();
        // A null trigger becomes an empty std::function, which is how a caller states that there
        // is nothing to run.
        registry->registerGlobalButton(label, id, withTrigger ? std::function<void()>([] {}) : nullptr, nullptr);
        if (key.isEmpty()) {
            QVERIFY(registry->keys().isEmpty());
            return;
        }
        QCOMPARE(registry->keys(), QStringList(key));
        const ParameterPtr parameter = registry->parameter(key);
        QCOMPARE(parameter->kind(), int(AutomationParameter::BoolValue));
        // The owner passed in was null, so there is no target, yet the parameter has to count as
        // available all the same.
        QVERIFY(!parameter->target());
        QVERIFY(parameter->isAvailable());
        QCOMPARE(parameter->ownerLabel(), QStringLiteral("Transport"));
        const AutomationParameterDescriptor d = registry->descriptor(key);
        // The display path ends with the label as typed while the key ends with the sanitised id,
        // as "Stop All" and "Stop_All" show.
        QCOMPARE(d.displayPath, QStringLiteral("Global / Transport / Button / ") + label);
        QCOMPARE(d.ownerType, QStringLiteral("global"));
        QCOMPARE(d.ownerName, label);
        QCOMPARE(d.trackIndex, -1);
        QCOMPARE(parameter->name(), d.displayPath);
    }

    void pickersFollowTheRegistry()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("Go"), [] {}, nullptr);
        AutomationEditorWidget editor;
        QCOMPARE(editor.objectName(), QStringLiteral("AutomationEditorWidget"));
        auto *subParameters = editor.findChild<QComboBox *>(QStringLiteral("subParameterCombo"));
        QVERIFY(subParameters);
        // The editor was built after the first button was registered and has already loaded it
        // without a reload.
        QCOMPARE(subParameters->count(), 1);

        registry->registerGlobalButton(QStringLiteral("Stop All"), QStringLiteral("StopAll"), [] {}, nullptr);
        QCOMPARE(subParameters->count(), 1); // only on request
        editor.reloadParameters();
        QCOMPARE(subParameters->count(), 2);
        // Each entry carries the button's id as its data and the label as its text, so the lookup
        // goes by "StopAll" and not by "Stop All".
        const int stop = subParameters->findData(QStringLiteral("StopAll"));
        QVERIFY(stop >= 0);
        QCOMPARE(subParameters->itemText(stop), QStringLiteral("Stop All"));

        ControllableParameterRegistry *controllable = ControllableParameterRegistry::instance();
        // Created before the registration, so that it hears each signal the call emits.
        QSignalSpy changed(controllable, &ControllableParameterRegistry::parametersChanged);
        controllable->registerFromAutomationRegistry();
        for (const QString &key : registry->keys())
            QVERIFY(controllable->contains(key));
        // Each button: its key, its transport id and its track-form id.
        QCOMPARE(controllable->count(), 6);
        // The two further forms of the id for a button: one starts the id in lower case (stopAll),
        // the other puts it under track 0 with a button_ prefix. With the plain key that makes 2 x
        // 3 = 6 entries.
        QVERIFY(controllable->contains(QStringLiteral("Orvalis/global/transport/stopAll")));
        QVERIFY(controllable->contains(QStringLiteral("Orvalis/track/0/button_Go")));
        // One call emits seven signals, one more than there are entries. Merging them would change
        // this number.
        QCOMPARE(changed.size(), 1 + 6);

        registry->clear();
        editor.reloadParameters();
        // With nothing registered the combo box keeps a single "--" entry, so its count is 1 and
        // the current key is empty.
        QCOMPARE(subParameters->count(), 1);
        QCOMPARE(subParameters->itemText(0), QStringLiteral("--"));
        QVERIFY(editor.currentKey().isEmpty());
        // The call rebuilds the set from the registry instead of adding to it, so the six earlier
        // entries disappear.
        controllable->registerFromAutomationRegistry();
        QCOMPARE(controllable->count(), 0);
    }

    // Both conditions are needed for a point: each of the last two rows takes away one of them.
    void recorderKeepsRegisteredMovesWhileRecording_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("points");
        QTest::newRow("recording, registered") << true << true << 1;
        QTest::newRow("recording, unknown source") << true << false << 0;
        QTest::newRow("stopped, registered") << false << true << 0;
    }
    void recorderKeepsRegisteredMovesWhileRecording()
    {
        QFETCH(bool, recording);
        QFETCH(bool, known);
        QFETCH(int, points);
        // A plain QObject is enough, since recordPoint identifies the source by its pointer and
        // takes the value as an argument.
        QObject registered;
        QObject stranger;
        AutomationRegistry::instance()->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("Go"), [] {},
                                                             &registered);
        AutomationRecorder *recorder = AutomationRecorder::instance();
        ClipAutom cell;
        if (recording)
            recorder->startRecording(&cell, QString());
        const AutomationClip before = recorder->currentClip();
        recorder->recordPoint(known ? &registered : &stranger, 0.5);
        // A null source is ignored in every row, so it never adds to the expected count.
        recorder->recordPoint(nullptr, 0.5);
        QCOMPARE(pointsIn(cell), points);
        if (points == 0)
            QCOMPARE(recorder->currentClip(), before);
        recorder->stopRecording();
        // The points were already in the cell before the stop, and stopping neither adds nor
        // removes any.
        QCOMPARE(pointsIn(cell), points);
        if (points)
            QCOMPARE(lastPoint(cell, kGo), 0.5);
    }

    // Last: the shutdown cannot be undone in this process.
    void shutdownHappensOnceAndStopsEverything()
    {
        // Qt Test runs the slots in the order of their declaration, so new tests belong above this
        // one; after it the registry accepts no more keys.
        AutomationRegistry *registry = AutomationRegistry::instance();
        AutomationEngine *engine = AutomationEngine::instance();
        auto owner = std::make_unique<QPushButton>();
        // Makes each click toggle the button, so the clicks carry alternating values: the first
        // gives 1.0 and the second 0.0.
        owner->setCheckable(true);
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("Go"), [] {}, owner.get());
        const ParameterPtr go = registry->parameter(kGo);
        QVERIFY(go);
        ClipAutom cell;
        AutomationRecorder::instance()->startRecording(&cell, QString());
        owner->click(); // watched until now
        QCOMPARE(pointsIn(cell), 1);
        QCOMPARE(go->storedValue(), QVariant(1.0));
        later();
        owner->click();
        QCOMPARE(pointsIn(cell), 2);
        Mixer mixer;

        registry->shutdown();
        QVERIFY(registry->isShutdown());
        // Shutting down the registry takes the engine down with it; the test never calls the
        // engine's own shutdown.
        QVERIFY(engine->isShutdown());
        QVERIFY(registry->keys().isEmpty());
        // A second call has to be harmless.
        registry->shutdown();

        // Each way of registering is tried after the shutdown: a single button, a rebuild from the
        // mixer and the master track. None may bring a key back.
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("Go"), [] {}, owner.get());
        registry->rebuildFromTracks(&mixer);
        MasterTrack master;
        registry->registerMasterTrack(&master);
        QVERIFY(registry->keys().isEmpty());
        QVERIFY(!registry->parameter(kGo));

        // Nothing is watched any more: no point, no value kept, no trace.
        LogCapture log;
        owner->click();
        QCOMPARE(pointsIn(cell), 2);
        // This third click checks the button again and would have stored 1.0, so the 0.0 left by
        // the second click shows that the engine no longer listens.
        QCOMPARE(go->storedValue(), QVariant(0.0));
        // Destroying a registered target normally logs a target-destroyed warning; here no key is
        // left to skip, so the log stays empty.
        owner.reset();
        QVERIFY(log.warnings().isEmpty());
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file and not in a header.
ORV_TEST_MAIN(TestAutomationRegistry)
#include "tst_automationregistry.moc"
