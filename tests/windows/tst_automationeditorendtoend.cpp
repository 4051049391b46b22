/*
 * Builds a real MainWindow on a null output device and drives it with mouse clicks, typed text and
 * a hand-moved clock. Set-up puts a tone and an automation cell in the first scene and replaces
 * message boxes and file dialogs with hooks. The single test is one long scenario whose stages
 * build on each other: bind, pick a parameter, type points, play, save, reload. Results are read
 * back from the cell, the fader, the curve editor and the playhead. Clean-up takes the hooks and
 * the clock away before the window is destroyed.
 */
#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "MainWindowRig.h"

#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEditorPrompts.h"
#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "cues/TableauCue.h"
#include "tracks/ManualTrackClock.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/inspector/ClipInspector.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QTemporaryDir>

#include <cmath>

// The automation editor of the clip inspector in the window as the program
// builds it: a click on a cell binds it, the pickers follow the tracks, typed
// points become the curve that GO plays, the playhead follows, and the show
// file keeps the curve.
class TestAutomationEditorEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int AudioColumn = 0;
    static constexpr int AutomColumn = 3;

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // The engine is given this object's address. Being declared after m_window, it would be
    // destroyed first, so cleanupTestCase detaches it and resets the window beforehand.
    ManualTrackClock m_clock;
    // Title and text of each prompt the editor raised; typing valid points must leave it empty.
    QStringList m_warnings;

    TableauCue *table() const { return m_window->tableauCue(); }
    MainKeyBoard *keys() const { return m_window->form()->mainKeyboard; }
    // Null when there is no inspector or it holds no editor. The helpers below use the result
    // unchecked, so the test verifies it once at its start.
    AutomationEditorWidget *editor() const
    {
        ClipInspector *inspector = m_window->clipInspector();
        return inspector ? inspector->findChild<AutomationEditorWidget *>() : nullptr;
    }
    QComboBox *picker(const char *name) const { return editor()->findChild<QComboBox *>(QLatin1String(name)); }

    // Takes the first matching descriptor. With no match it returns a default one, which callers
    // detect by its empty key.
    static AutomationParameterDescriptor volumeOf(int trackIndex)
    {
        for (const AutomationParameterDescriptor &d : AutomationRegistry::instance()->descriptors()) {
            if (d.trackIndex == trackIndex && d.parameterKey == QLatin1String("Volume"))
                return d;
        }
        return {};
    }
    // The operator's click on the cell of the first scene.
    void clickCell(int column)
    {
        const QPointer<Clip> clip = table()->clipAt(0, column);
        QVERIFY(clip);
        const QModelIndex index = table()->model()->index(0, column);
        // visualRect() is in viewport coordinates, so the click must go to the viewport and not to
        // the table itself.
        const QPoint centre = table()->visualRect(index).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    bool choose(const char *name, const QString &key) const
    {
        QComboBox *combo = picker(name);
        // Looks the entry up by its stored key, not by its visible label. An absent key gives -1,
        // and the picker is then left as it was.
        const int index = combo->findData(key);
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
        return true;
    }
    void typePoint(const QString &time, double value)
    {
        auto *timeEdit = editor()->findChild<QLineEdit *>(QStringLiteral("timeEdit"));
        timeEdit->clear();
        QTest::keyClicks(timeEdit, time);
        editor()->findChild<QDoubleSpinBox *>(QStringLiteral("valueSpin"))->setValue(value);
        QTest::mouseClick(editor()->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    }
    // Searches the first scene afresh on each call, because loading a show replaces the cell and
    // an older pointer must not be used again.
    ClipAutom *automationCell() const
    {
        for (int column = 0; column < table()->columnCount(); ++column) {
            if (auto *cell = qobject_cast<ClipAutom *>(table()->clipAt(0, column).data()))
                return cell;
        }
        return nullptr;
    }
    void tick(qint64 ms)
    {
        // The clock moves before the engine ticks, so the tick evaluates the curve at the new
        // time. No real time has to pass.
        m_clock.advance(ms);
        AutomationEngine::instance()->tick();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs.install();
        AutomationEditorPrompts::setMessageHook([this](const AutomationEditorPrompts::Message &message) {
            m_warnings.append(message.title + QStringLiteral(" | ") + message.text);
            // Answering at once keeps a modal box from blocking the run.
            return QMessageBox::No;
        });
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY2(MainWindowRig::routeToNullDevice(m_window.get()), "no null output device to play on");
        AutomationEngine::instance()->setClock(&m_clock);
        // The two column constants rest on the window's start-up layout; a different layout stops
        // here instead of failing obscurely later.
        QCOMPARE(Mixer::getColumnType(AudioColumn), int(Utility::Audio));
        QCOMPARE(Mixer::getColumnType(AutomColumn), int(Utility::Autom));

        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        // Ten seconds of a 440 Hz stereo sine at half amplitude, far longer than the 1.75 s the
        // test plays.
        const auto data = AudioTestFiles::makeShorts(48000 * 10, 2, [](int frame, int) {
            return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0);
        });
        QVERIFY(AudioTestFiles::writeShorts(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        if (table()->rowCount() < 1)
            table()->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject audio;
        audio.insert(QStringLiteral("filepath"), tone);
        table()->createClipAction(0, AudioColumn, Utility::Audio, audio);
        table()->createClip(0, AutomColumn, Utility::Autom);
        QVERIFY(automationCell());
        // Without fades the fader sits on the curve from the first tick, which the exact
        // comparisons after GO need.
        automationCell()->setIntime(0.0);
        automationCell()->setOuttime(0.0);
        // load() is called without a path, so this answer is what leads it to the file written by
        // saveAs().
        Utility::setFileDialogHook(
            [this](bool, int, const QString &, const QString &) { return m_dir.filePath(QStringLiteral("show.orv")); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        AutomationEditorPrompts::setMessageHook(nullptr);
        // The window is null if set-up stopped before creating it.
        if (m_window) {
            if (QPointer<Track> automation = Mixer::trackAt(AutomColumn))
                automation->stopAll(0, 0);
            m_window->onTransportStopAll();
        }
        AutomationEngine::instance()->setClock(nullptr);
        m_window.reset();
    }

    void typeGoFollowSaveReopen()
    {
        QVERIFY(editor());
        // A click on the automation cell binds the editor, one on the audio
        // cell unbinds it.
        clickCell(AutomColumn);
        QCOMPARE(editor()->clip(), automationCell());
        QVERIFY(editor()->isVisible());
        clickCell(AudioColumn);
        QVERIFY(!editor()->clip());
        QVERIFY2(!editor()->isVisible(), "an audio cell shows the automation editor");
        // The inner curve editor must be emptied too, or it would keep the curve of the cell just
        // left.
        QVERIFY(!editor()->curveEditor()->clip().parameterId.size());

        // A track added: the pickers offer it.
        const int tracksBefore = Mixer::trackCount();
        m_window->addAudioTrack();
        QCOMPARE(Mixer::trackCount(), tracksBefore + 1);
        // The new track is taken to be the audio track with the highest index in the registry.
        int added = -1;
        for (const AutomationParameterDescriptor &d : AutomationRegistry::instance()->descriptors()) {
            if (d.domainKey == QLatin1String("Audio"))
                added = std::max(added, d.trackIndex);
        }
        const AutomationParameterDescriptor addedVolume = volumeOf(added);
        QVERIFY2(!addedVolume.key.isEmpty(), "the added track's volume is not registered");
        QVERIFY(choose("domainCombo", addedVolume.domainKey));
        QVERIFY2(picker("targetCombo")->findData(addedVolume.targetKey) >= 0, "the pickers do not offer the new track");

        // Audio track 1's Volume/Main, three points typed.
        clickCell(AutomColumn);
        // Good until load() below; after that the cell has to be looked up again.
        ClipAutom *cell = automationCell();
        QCOMPARE(editor()->clip(), cell);
        const AutomationParameterDescriptor volume = volumeOf(AudioColumn);
        QVERIFY(!volume.key.isEmpty());
        QVERIFY(choose("domainCombo", volume.domainKey));
        QVERIFY(choose("targetCombo", volume.targetKey));
        QVERIFY(choose("parameterCombo", volume.parameterKey));
        QVERIFY(choose("subParameterCombo", volume.subParameterKey));
        QCOMPARE(volume.subParameterKey, QStringLiteral("Main"));
        QCOMPARE(editor()->currentKey(), volume.key);
        // The three entries cover the accepted spellings: a bare number in seconds, a decimal
        // comma with a spaced unit, and milliseconds without a space. They must read as 0, 1.5 and
        // 2 s.
        typePoint(QStringLiteral("0"), 0.0);
        typePoint(QStringLiteral("1,5 s"), 1.0);
        typePoint(QStringLiteral("2000ms"), 0.5);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
        const AutomationClip typed = cell->automationClip();
        QCOMPARE(typed.parameterId, volume.key);
        // A copy of the points, so it can still be compared after the cell has been cleared and
        // the show reloaded.
        const QList<AutomationPoint> points = typed.curve(volume.key).points;
        QCOMPARE(points.size(), 3);
        const QList<std::pair<double, double>> expected{{0.0, 0.0}, {1.5, 1.0}, {2.0, 0.5}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(points.at(i).timeSec, expected.at(i).first);
            QCOMPARE(points.at(i).value, expected.at(i).second);
        }

        // GO: the fader follows the curve, the playhead follows the clip.
        const AutomationRegistry::ParameterPtr parameter = AutomationRegistry::instance()->parameter(volume.key);
        QVERIFY(parameter);
        auto *fader = qobject_cast<Slider *>(parameter->target());
        QVERIFY(fader);
        // Selects the scene that the GO button fires.
        table()->setPressetAt(0);
        keys()->goButton()->click();
        QVERIFY(!AutomationEngine::instance()->runningClipKeys().isEmpty());
        AutomationCurveEditorWidget *curve = editor()->curveEditor();
        // Each step is an increment in ms with the value expected after it. At 750 ms the rise
        // from 0 to 1 over 1.5 s is half done, 0.5; at 1500 ms it reaches 1.0; at 1750 ms the fall
        // from 1.0 to 0.5 is half done, 0.75.
        const QList<std::pair<qint64, double>> steps{{750, 0.5}, {750, 1.0}, {250, 0.75}};
        qint64 elapsed = 0;
        for (const auto &[ms, value] : steps) {
            tick(ms);
            elapsed += ms;
            QVERIFY2(qAbs(fader->volume() - value) < 1e-9,
                     qPrintable(QStringLiteral("fader %1 at %2 ms, curve %3").arg(fader->volume()).arg(elapsed).arg(value)));
            QVERIFY2(qAbs(curve->playbackPosition() - elapsed / 1000.0) < 1e-9,
                     qPrintable(QStringLiteral("playhead at %1 s after %2 ms").arg(curve->playbackPosition()).arg(elapsed)));
        }
        if (QPointer<Track> automation = Mixer::trackAt(AutomColumn))
            automation->stopAll(0, 0);
        // Stopping must send the playhead back to the start, not leave it at 1.75 s.
        QCOMPARE(curve->playbackPosition(), 0.0);

        // Saved, forgotten, reopened: the same curve.
        m_window->saveAs(m_dir.filePath(QStringLiteral("show.orv")));
        // Emptying the cell after the save proves that the curve found later comes from the file.
        cell->setAutomationClip(AutomationClip());
        m_window->load();
        // The cell it showed is gone with the old show: the inspector and
        // its editor let it go (the page stays until another cell is chosen).
        QVERIFY(!editor()->clip());
        QVERIFY(!m_window->clipInspector()->clip());
        ClipAutom *reopened = automationCell();
        QVERIFY(reopened);
        QCOMPARE(reopened->automationClip().parameterId, volume.key);
        QCOMPARE(reopened->automationClip().curve(volume.key).points, points);
        // The new cell is not bound by the load itself; a fresh click must bind it and bring the
        // saved points into the curve editor.
        clickCell(AutomColumn);
        QCOMPARE(editor()->clip(), automationCell());
        QCOMPARE(editor()->curveEditor()->clip().curve(volume.key).points, points);
    }
};

ORV_TEST_MAIN(TestAutomationEditorEndToEnd)
#include "tst_automationeditorendtoend.moc"
