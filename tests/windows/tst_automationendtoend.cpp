#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "control/ControllableParameterRegistry.h"
#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "tracks/ManualTrackClock.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>

#include "audio/engine/AudioLibrary.h"

#include <cmath>

// The road of an automation cell in the window as the program builds it, on
// the null output device: GO moves the first audio strip's fader along the
// curve and the tone at the device with it, a mouse drag of the fader takes
// over until "back to automation", and Rec turns a drag into a curve that
// the show keeps and the next GO replays.
class TestAutomationEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int AudioColumn = 0;
    static constexpr int AutomColumn = 3;

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    ManualTrackClock m_clock;
    QString m_showFile;

    TableauCue *table() const { return m_window->tableauCue(); }
    MainKeyBoard *keys() const { return m_window->form()->mainKeyboard; }

    // The key of the first audio strip's volume, empty when not registered.
    static QString volumeKey()
    {
        for (const AutomationParameterDescriptor &d : AutomationRegistry::instance()->descriptors()) {
            if (d.trackIndex == AudioColumn && d.parameterKey == QLatin1String("Volume"))
                return d.key;
        }
        return {};
    }
    static Slider *fader(const QString &key)
    {
        const AutomationRegistry::ParameterPtr parameter = AutomationRegistry::instance()->parameter(key);
        return parameter ? qobject_cast<Slider *>(parameter->target()) : nullptr;
    }
    // The visible control of the fader, the one the operator drags.
    static QSlider *handleOf(Slider *slider)
    {
        for (QSlider *control : slider->findChildren<QSlider *>()) {
            if (control->isVisible())
                return control;
        }
        return nullptr;
    }
    static QPoint handleCentre(QSlider *control)
    {
        QStyleOptionSlider option;
        option.initFrom(control);
        option.subControls = QStyle::SC_All;
        option.orientation = control->orientation();
        option.minimum = control->minimum();
        option.maximum = control->maximum();
        option.sliderPosition = control->sliderPosition();
        option.sliderValue = control->value();
        option.singleStep = control->singleStep();
        option.pageStep = control->pageStep();
        option.upsideDown = control->orientation() == Qt::Horizontal
                                ? control->invertedAppearance() != (option.direction == Qt::RightToLeft)
                                : !control->invertedAppearance();
        return control->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, control)
            .center();
    }
    // The level of the mix at the null device, 0..32768.
    DWORD deviceLevel() const
    {
        const DWORD mixer = m_window->bassEngine()->deviceMixer(MainWindowRig::nullDevice(m_window.get()));
        const DWORD level = mixer ? BASS_ChannelGetLevel(mixer) : DWORD(-1);
        return level == DWORD(-1) ? 0 : std::max(level & 0xFFFF, level >> 16);
    }
    void go(int row = 0)
    {
        table()->setPressetAt(row);
        keys()->goButton()->click();
    }
    // The operator's STOP on the transport keypad.
    void stop() { keys()->stopAllButton()->click(); }
    // One engine tick at the clock's time.
    void tick(qint64 ms)
    {
        m_clock.advance(ms);
        AutomationEngine::instance()->tick();
    }
    // A clip of the player runs for the key, on either channel.
    static bool drives(const QString &key)
    {
        for (const QString &clipKey : AutomationEngine::instance()->runningClipKeys()) {
            if (clipKey.startsWith(key + QStringLiteral("__CH")))
                return true;
        }
        return false;
    }
    // The fader sits on the curve's value; the message says where it is.
    static bool onCurve(const Slider *slider, double expected, const char *when, QByteArray *message)
    {
        *message = QStringLiteral("%1: fader at %2, curve at %3")
                       .arg(QLatin1String(when))
                       .arg(slider->volume())
                       .arg(expected)
                       .toUtf8();
        return qAbs(slider->volume() - expected) < 1e-9;
    }
    QAbstractButton *automBack() const
    {
        return keys()->findChild<QAbstractButton *>(QStringLiteral("AutomBackButton"));
    }
    bool overrideShown() const { return automBack()->property("manualOverrideActive").toBool(); }
    // The first automation record in a saved show.
    static QJsonObject findAutomation(const QJsonValue &value)
    {
        if (value.isArray()) {
            for (const QJsonValue &item : value.toArray()) {
                const QJsonObject found = findAutomation(item);
                if (!found.isEmpty())
                    return found;
            }
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (object.value(QStringLiteral("curvesByOscAddress")).isObject())
                return object;
            for (const QJsonValue &item : object) {
                const QJsonObject found = findAutomation(item);
                if (!found.isEmpty())
                    return found;
            }
        }
        return {};
    }
    // A fresh curve of the key in the automation cell of the row: from `from`
    // to `to` over 2 s, without fades.
    ClipAutom *curveCell(int row, const QString &key, double from, double to)
    {
        while (table()->rowCount() <= row)
            table()->addSceneCmd(-1, -1, QJsonObject());
        if (!qobject_cast<ClipAutom *>(table()->clipAt(row, AutomColumn).data()))
            table()->createClip(row, AutomColumn, Utility::Autom);
        auto *cell = qobject_cast<ClipAutom *>(table()->clipAt(row, AutomColumn).data());
        if (!cell)
            return nullptr;
        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = 2.0;
        AutomationPoint start;
        start.value = from;
        AutomationPoint end;
        end.timeSec = 2.0;
        end.value = to;
        clip.setCurvePoints(key, {start, end});
        cell->setAutomationClip(clip);
        cell->setIntime(0.0);
        cell->setOuttime(0.0);
        return cell;
    }
    static int pointsOf(const ClipAutom *cell, const QString &key)
    {
        return int(cell->automationClip().curve(key).points.size());
    }
    // Drags the fader's knob by hand, `steps` mouse moves of 3 pixels down.
    void dragDown(Slider *slider, int steps)
    {
        // A strip made by a load shows on the next passes.
        QTRY_VERIFY2_WITH_TIMEOUT(handleOf(slider), "the fader shows no control to drag", 3000);
        QSlider *control = handleOf(slider);
        const QPoint from = handleCentre(control);
        const QPoint direction = control->orientation() == Qt::Vertical ? QPoint(0, 3) : QPoint(-3, 0);
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= steps; ++step) {
            m_clock.advance(100);
            QTest::mouseMove(control, from + direction * step);
        }
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, from + direction * steps);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY2(MainWindowRig::routeToNullDevice(m_window.get()), "no null output device to play on");
        AutomationEngine::instance()->setClock(&m_clock);
        AutomationRecorder::instance()->setClock(&m_clock);
        QCOMPARE(Mixer::getColumnType(AudioColumn), int(Utility::Audio));
        QCOMPARE(Mixer::getColumnType(AutomColumn), int(Utility::Autom));

        // Row 0: a long tone on the first audio strip and an automation cell
        // driving its volume from 0 to 1 over 2 s.
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 30, 2, [](int frame, int) {
            return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0);
        });
        QVERIFY(AudioTestFiles::writeShorts(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        if (table()->rowCount() < 1)
            table()->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject audio;
        audio.insert(QStringLiteral("filepath"), tone);
        table()->createClipAction(0, AudioColumn, Utility::Audio, audio);
        QVERIFY(table()->clipAt(0, AudioColumn));
        table()->createClip(0, AutomColumn, Utility::Autom);
        auto *cell = qobject_cast<ClipAutom *>(table()->clipAt(0, AutomColumn).data());
        QVERIFY(cell);
        const QString key = volumeKey();
        QVERIFY2(!key.isEmpty(), "the first audio strip's volume is not registered");
        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = 2.0;
        AutomationPoint end;
        end.timeSec = 2.0;
        end.value = 1.0;
        clip.setCurvePoints(key, {AutomationPoint(), end});
        cell->setAutomationClip(clip);
        // No fade: the fader starts on the curve.
        cell->setIntime(0.0);
        cell->setOuttime(0.0);

        m_showFile = m_dir.filePath(QStringLiteral("automation.orv"));
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_showFile; });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        if (m_window) {
            m_window->onTransportStopAll();
        }
        AutomationEngine::instance()->setClock(nullptr);
        AutomationRecorder::instance()->setClock(nullptr);
        m_window.reset();
    }

    // Each test leaves the show stopped, with Rec off.
    void cleanup()
    {
        stop();
        if (QPointer<Track> automation = Mixer::trackAt(AutomColumn))
            automation->setRec(false);
    }

    // The whole road, in the order a show meets it.
    void goDragBackRecordSaveReplay()
    {
        AutomationEngine *engine = AutomationEngine::instance();
        const QString key = volumeKey();
        Slider *volume = fader(key);
        QVERIFY2(volume, "the volume parameter has no fader");
        volume->setValue(1.0);

        // GO: the fader starts at the curve's 0 and follows it tick by tick.
        go();
        QVERIFY2(drives(key), "GO did not start the cell");
        QCOMPARE(volume->volume(), 0.0);
        QTRY_VERIFY2_WITH_TIMEOUT(deviceLevel() < 300, "a tone at the device with the fader at 0", 3000);
        QByteArray message;
        tick(1000);
        QVERIFY2(onCurve(volume, 0.5, "one tick at 1.0 s", &message), message.constData());
        tick(500);
        QVERIFY2(onCurve(volume, 0.75, "one tick at 1.5 s", &message), message.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(deviceLevel() > 2000, "the level at the device did not rise with the fader",
                                  3000);
        QVERIFY(!overrideShown());

        // A mouse drag of the fader takes it over: the curve no longer moves it.
        QSlider *control = handleOf(volume);
        QVERIFY2(control, "the fader shows no control to drag");
        QSignalSpy overrides(engine, &AutomationEngine::manualOverrideStateChanged);
        const QPoint from = handleCentre(control);
        const QPoint direction = control->orientation() == Qt::Vertical ? QPoint(0, 3) : QPoint(-3, 0);
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(control, from + direction * step);
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, from + direction * 8);
        const double dragged = volume->volume();
        QVERIFY2(dragged < 0.75, "the drag did not move the fader down");
        QVERIFY2(!overrides.isEmpty() && overrides.first().at(0).toBool(), "no manualOverrideStateChanged(true)");
        QVERIFY2(overrideShown(), "the keypad's back-to-automation button does not show the override");
        tick(200);
        QVERIFY2(volume->volume() == dragged, "the engine still moves a fader taken over by hand");

        // Back to automation from the keypad: the curve's value at once.
        automBack()->click();
        QVERIFY2(onCurve(volume, 0.85, "back to automation at 1.7 s", &message), message.constData());
        QVERIFY2(!overrideShown(), "the keypad still shows an override");
        QVERIFY(!overrides.last().at(0).toBool());
        tick(100);
        QVERIFY2(onCurve(volume, 0.9, "the next tick at 1.8 s", &message), message.constData());
        stop();
        QVERIFY(engine->runningClipKeys().isEmpty());

        // Rec on: GO, then a one-second drag becomes the cell's curve.
        QPointer<Track> automation = Mixer::trackAt(AutomColumn);
        QVERIFY(automation);
        automation->setRec(true);
        go();
        QVERIFY2(AutomationRecorder::instance()->isRecording(), "GO with Rec on does not record");
        QCOMPARE(volume->volume(), 0.0);
        QList<std::pair<double, double>> drawn; // (seconds since GO, fader value)
        const QPoint start = handleCentre(control);
        const QPoint up = -direction;
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 10; ++step) {
            m_clock.advance(100);
            QTest::mouseMove(control, start + up * (step <= 5 ? 2 * step : 21 - 2 * step));
            drawn.append({step / 10.0, volume->volume()});
        }
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, start + up);
        automation->setRec(false);
        QVERIFY(!AutomationRecorder::instance()->isRecording());
        stop();
        auto *cell = qobject_cast<ClipAutom *>(table()->clipAt(0, AutomColumn).data());
        QVERIFY(cell);
        const AutomationClip recorded = cell->automationClip();
        // The pass is shorter than the cell: the cell keeps its 2 s.
        QVERIFY2(qAbs(recorded.duration - 2.0) < 1e-9 && qAbs(recorded.outPoint - 2.0) < 1e-9,
                 qPrintable(QStringLiteral("recorded clip lasts %1 s, out at %2 s, not the cell's 2 s")
                                .arg(recorded.duration)
                                .arg(recorded.outPoint)));
        for (const auto &[t, v] : drawn) {
            QVERIFY2(v > 0.0, "the drag did not move the fader up");
            QVERIFY2(qAbs(recorded.valueAt(key, t) - v) < 1e-9,
                     qPrintable(QStringLiteral("recorded %1 at %2 s, dragged %3").arg(recorded.valueAt(key, t)).arg(t).arg(v)));
        }

        // Saved with the show and opened again.
        m_window->saveAs(m_showFile);
        // The open show forgets the curve: only the file can bring it back.
        cell->setAutomationClip(AutomationClip());
        m_window->load();
        QCOMPARE(Utility::projectPath(), m_showFile);
        QVERIFY2(volumeKey() == key, "the reloaded strip's volume has another key");
        volume = fader(key);
        QVERIFY(volume);
        automation = Mixer::trackAt(AutomColumn);
        QVERIFY(automation && !automation->isRec());

        // GO with Rec off replays the drag.
        go();
        QVERIFY2(drives(key), "GO did not start the reloaded cell");
        QVERIFY(!AutomationRecorder::instance()->isRecording());
        double previous = 0.0;
        for (const auto &[t, v] : drawn) {
            tick(qint64(std::lround((t - previous) * 1000.0)));
            previous = t;
            QVERIFY2(qAbs(volume->volume() - v) < 1e-9,
                     qPrintable(QStringLiteral("fader %1 at %2 s, recorded %3").arg(volume->volume()).arg(t).arg(v)));
        }
        // Past the pass the cell's own curve goes on to its 1.0 at 2 s.
        tick(500);
        QVERIFY2(drives(key), "the replayed clip ended with the pass, before the cell's end");
        const double last = drawn.last().second;
        QVERIFY2(onCurve(volume, last + (1.0 - last) * 0.5, "one tick at 1.5 s", &message), message.constData());
        tick(500);
        QVERIFY2(!drives(key), "the replayed clip did not end at the cell's end");
    }

    // The clip inspector's editor on a cell whose curves run past its end:
    // a point added there leaves the others where they were in the saved
    // show, and a longer "Durée" takes the out point along, so GO plays on.
    void editorAddsAPointAndLengthensTheCell()
    {
        stop();
        const QString key = volumeKey();
        QVERIFY(!key.isEmpty());
        auto *cell = qobject_cast<ClipAutom *>(table()->clipAt(0, AutomColumn).data());
        QVERIFY(cell);
        const QStringList keys{key, QStringLiteral("/Audio/Nowhere/Pan/Main"), QStringLiteral("/Audio/Nowhere/Eq/Gain")};
        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = 5.0;
        for (const QString &k : std::as_const(keys)) {
            QList<AutomationPoint> points;
            for (int i = 0; i <= 10; ++i) {
                AutomationPoint p;
                p.timeSec = i;
                p.value = i / 10.0;
                points << p;
            }
            clip.curveRef(k).points = points;
        }
        clip.parameterId = key;
        clip.points = clip.curve(key).points;
        cell->setAutomationClip(clip);

        // The operator's click on the cell binds the editor to it.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table()->visualRect(table()->model()->index(0, AutomColumn)).center());
        ClipInspector *inspector = m_window->clipInspector();
        auto *editor = inspector ? inspector->findChild<AutomationEditorWidget *>() : nullptr;
        QVERIFY(editor);
        QCOMPARE(editor->clip(), cell);
        QCOMPARE(editor->editedKey(), key);

        auto *timeEdit = editor->findChild<QLineEdit *>(QStringLiteral("timeEdit"));
        timeEdit->clear();
        QTest::keyClicks(timeEdit, QStringLiteral("2,5"));
        editor->findChild<QDoubleSpinBox *>(QStringLiteral("valueSpin"))->setValue(0.5);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);

        m_window->saveAs(m_showFile);
        QFile file(m_showFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = findAutomation(QJsonDocument::fromJson(file.readAll()).object());
        const QJsonObject curves = saved.value(QStringLiteral("curvesByOscAddress")).toObject();
        for (const QString &k : std::as_const(keys)) {
            QList<double> times;
            for (const QJsonValue &p : curves.value(k).toObject().value(QStringLiteral("points")).toArray())
                times << p.toObject().value(QStringLiteral("timeSec")).toDouble(-1);
            QList<double> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            if (k == key)
                expected.insert(3, 2.5);
            QVERIFY2(times == expected, qPrintable(k + QStringLiteral(": ") + QString::number(times.size())
                                                  + QStringLiteral(" points, last at ")
                                                  + QString::number(times.isEmpty() ? -1 : times.last())));
        }

        // "Durée" from 5 s to 20 s: the out point follows.
        auto *duration = editor->findChild<QDoubleSpinBox *>(QStringLiteral("durationSpin"));
        duration->setFocus();
        duration->selectAll();
        QTest::keyClicks(duration, QStringLiteral("20"));
        QTest::keyClick(duration, Qt::Key_Return);
        QCOMPARE(cell->automationClip().duration, 20.0);
        QCOMPARE(cell->automationClip().outPoint, 20.0);

        // GO plays the curve on past the old end.
        Slider *volume = fader(key);
        QVERIFY(volume);
        go();
        QVERIFY2(drives(key), "GO did not start the cell");
        tick(6000);
        QVERIFY2(drives(key), "the cell stopped at its old end");
        QByteArray message;
        QVERIFY2(onCurve(volume, 0.6, "one tick at 6 s", &message), message.constData());
        stop();
    }

    // STOP in the middle of a recording pass over a curve: the curve stops,
    // the pass ends where STOP was pressed, and later hand moves are no
    // longer written into the cell.
    void stopEndsTheCurveAndTheRecording()
    {
        const QString key = volumeKey();
        Slider *volume = fader(key);
        QVERIFY(volume);
        ClipAutom *cell = curveCell(0, key, 0.0, 1.0);
        QVERIFY(cell);
        QPointer<Track> automation = Mixer::trackAt(AutomColumn);
        QVERIFY(automation);
        automation->setRec(true);
        go();
        QVERIFY2(AutomationRecorder::instance()->isRecording(), "GO with Rec on does not record");
        QVERIFY(drives(key));
        tick(500);
        dragDown(volume, 5); // 0.5 s
        const int drawn = pointsOf(cell, key);
        QVERIFY2(drawn > 2, "the drag was not recorded");

        stop();
        QVERIFY2(!AutomationRecorder::instance()->isRecording(), "STOP did not end the recording pass");
        QVERIFY2(!drives(key), "the curve plays on after STOP");
        const AutomationClip recorded = cell->automationClip();
        // The pass ends at 1 s and never shortens the 2 s cell.
        QCOMPARE(recorded.duration, 2.0);
        for (const AutomationPoint &point : recorded.curve(key).points) {
            QVERIFY2(point.timeSec <= 1.0 + 1e-9 || point.timeSec == 2.0,
                     qPrintable(QStringLiteral("a point at %1 s, STOP came at 1 s").arg(point.timeSec)));
        }

        // Later moves of the operator belong to no recording.
        m_clock.advance(3000);
        dragDown(volume, 5);
        QCOMPARE(pointsOf(cell, key), drawn);
        QCOMPARE(cell->automationClip().duration, recorded.duration);
        automation->setRec(false);
    }

    // The program's own changes of the master volume while a curve drives it
    // and Rec is armed: the curve goes on and nothing is recorded. Only a
    // drag of the fader takes it over and is recorded.
    void onlyTheHandTakesTheMasterOver_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("hand");
        QTest::newRow("save with Ctrl+S") << "save" << false;
        QTest::newRow("master strip load") << "load" << false;
        QTest::newRow("fader range") << "range" << false;
        QTest::newRow("fader unit") << "unit" << false;
        QTest::newRow("automation write") << "automation" << false;
        QTest::newRow("MIDI") << "midi" << false;
        QTest::newRow("OSC") << "osc" << false;
        QTest::newRow("mouse drag") << "drag" << true;
    }
    void onlyTheHandTakesTheMasterOver()
    {
        QFETCH(QString, source);
        QFETCH(bool, hand);
        const QString key = QStringLiteral("/Global/Master/Volume/Audio");
        const QPointer<MasterTrack> master = m_window->form()->mastersWidget->masterTrack();
        QVERIFY(master && master->audioSlider());
        QVERIFY2(fader(key) == master->audioSlider(), "the master volume is not registered on its fader");
        Slider *volume = master->audioSlider();
        ClipAutom *cell = curveCell(1, key, 0.2, 0.6);
        QVERIFY(cell);
        QPointer<Track> automation = Mixer::trackAt(AutomColumn);
        QVERIFY(automation);
        automation->setRec(true);
        go(1);
        QVERIFY2(AutomationRecorder::instance()->isRecording(), "GO with Rec on does not record");
        QVERIFY2(drives(key), "GO did not start the master curve");
        tick(500);
        QByteArray message;
        QVERIFY2(onCurve(volume, 0.3, "at 0.5 s", &message), message.constData());
        QVERIFY(!overrideShown());

        qint64 spent = 0; // of the half second before the next look
        if (source == QLatin1String("save")) {
            QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(Utility::projectPath(), m_showFile);
        } else if (source == QLatin1String("load")) {
            QJsonObject saved;
            master->save(saved);
            saved.insert(QStringLiteral("audioVolume"), 0.9);
            QCOMPARE(master->load(saved), QString());
        } else if (source == QLatin1String("range")) {
            volume->setRange(0, 100);
            volume->setRange(0, 255);
        } else if (source == QLatin1String("unit")) {
            volume->setIsDb(!volume->isDb());
            volume->setIsDb(!volume->isDb());
        } else if (source == QLatin1String("automation")) {
            tick(100);
            spent = 100;
        } else if (source == QLatin1String("midi")) {
            QVERIFY2(ControllableParameterRegistry::instance()->applyValue(key, 0.9), "MIDI cannot reach the master");
        } else if (source == QLatin1String("osc")) {
            OscParameterRegistry *osc = m_window->oscServer()->registry();
            QVERIFY(osc);
            QVERIFY2(osc->setValue(QStringLiteral("/Orvalis/tracks/0/volume"), 0.9), "OSC cannot reach the master");
        } else {
            dragDown(volume, 3);
            spent = 300;
        }
        QCoreApplication::processEvents();

        QCOMPARE(overrideShown(), hand);
        QCOMPARE(pointsOf(cell, key) > 2, hand);
        tick(500 - spent);
        if (hand)
            QVERIFY2(!onCurve(volume, 0.4, "at 1 s", &message), "the curve still moves a master taken over by hand");
        else
            QVERIFY2(onCurve(volume, 0.4, "at 1 s", &message), message.constData());

    }
    // A show opened while the inspector edits a cell: the inspector lets the
    // old cell go, so no "Durée" typed afterwards goes nowhere.
    void openingAShowLetsTheEditedCellGo()
    {
        stop();
        QVERIFY(qobject_cast<ClipAutom *>(table()->clipAt(0, AutomColumn).data()));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table()->visualRect(table()->model()->index(0, AutomColumn)).center());
        ClipInspector *inspector = m_window->clipInspector();
        QVERIFY(inspector);
        QCOMPARE(inspector->currentPage(), int(ClipInspector::AutomationPage));
        m_window->saveAs(m_showFile);
        m_window->load();
        QTRY_COMPARE(inspector->currentPage(), int(ClipInspector::PlaceholderPage));
        QVERIFY(!inspector->findChild<AutomationEditorWidget *>()->clip());
    }

};

ORV_TEST_MAIN(TestAutomationEndToEnd)
#include "tst_automationendtoend.moc"
