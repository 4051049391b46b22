/*
 * Takes one main window from construction to shut-down and watches what reaches the automation
 * recorder, engine and registry on the way. A creator registered before the window is built
 * reports a parameter change from inside the construction; later tests send changes, ids, GO and
 * close requests through the finished window. The tests share the window and run in the order they
 * are declared: the cancelled closes come first, and the close that succeeds must stay last,
 * because it shuts down services shared by the whole process.
 */
#include "OrvTest.h"

#include "HandMoves.h"
#include "MainWindowRig.h"

#include "audio/AutomationPlayerServices.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "core/CentralWidget.h"
#include "core/Factory.h"
#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/ClipAutom.h"
#include "cues/TableauCue.h"
#include "tracks/AutomTrack.h"
#include "windows/PreferenceWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QCloseEvent>
#include <QSignalSpy>

namespace {
// Reports a manual move of a control while the window is still being built:
// the automation column is the last one init makes.
QPointer<QObject> s_earlySource;
// Proves that the early report was really made; without it, the checks that nothing arrived would
// also pass if the creator had not run.
int s_earlyReports = 0;

// Takes the place of the usual creator for automation tracks. It makes the same track but first
// calls back into the window that is asking for it.
class EarlyReportingAutomCreator : public Creator
{
public:
    QObject *create(QObject *parent) override
    {
        auto *track = new AutomTrack(qobject_cast<QWidget *>(parent));
        // The window can already be reached through instance() while its constructor is still
        // running, and that is the moment this test is after.
        if (QPointer<MainWindow> window = MainWindow::instance()) {
            window->parameterChanged(s_earlySource, 0.25);
            ++s_earlyReports;
        }
        return track;
    }
};
} // namespace

// A window's life: its first tracks, the parameter and identity routes once
// built, the close question and the shut-down that runs once per process.
class TestMainWindowLife : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Shared by all tests. The last one destroys it, so a test added after that one would find no
    // window.
    std::unique_ptr<MainWindow> m_window;
    QObject m_source;

    // Counts whole lines equal to the given text; a line that merely contains it does not count.
    static int countLines(const LogCapture &log, const QString &line) { return log.debugLines().count(line); }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        s_earlySource = &m_source;
        // Registered before the window exists, as the window asks the factory for its tracks while
        // it is being built.
        Factory::registerCreator(QStringLiteral("AutomTrack"), new EarlyReportingAutomCreator);
        auto *registry = AutomationRegistry::instance();
        // Makes m_source the target of a known parameter. Without that, a report from it would
        // have nowhere to go and the test would show nothing.
        registry->registerGlobalButton(QStringLiteral("Probe"), QStringLiteral("Probe"), []() {}, &m_source);
        const AutomationRegistry::ParameterPtr probe = registry->parameterForTarget(&m_source);
        QVERIFY(probe);
        // The recorder runs during construction so that an early report getting through would
        // leave a point on the curve.
        AutomationRecorder::instance()->startRecording(nullptr, QString());

        MainWindowRig::prepareStartup();
        QVERIFY(!MainWindow::instance());
        m_window = std::make_unique<MainWindow>();
        // The starting layout has one automation column, hence one report.
        QCOMPARE(s_earlyReports, 1);
        // The early report reaches neither the recorder nor the engine.
        QVERIFY(AutomationRecorder::instance()->currentClip().curve(probe->id()).points.isEmpty());
        QVERIFY(!probe->storedValue().toBool());
        AutomationRecorder::instance()->stopRecording();
        QVERIFY(m_window->isInitDone());
    }

    // Resets the window here because m_source is declared after it and would otherwise be
    // destroyed first. After the last test the pointer is already empty and this does nothing.
    void cleanupTestCase() { m_window.reset(); }

    void initialTracksWithoutTemplate()
    {
        QCOMPARE(Mixer::trackCount(), 4);
        // Other tests rely on this layout: the volume of track 0 and the automation cell in column
        // 3.
        const QList<int> types = {Mixer::getColumnType(0), Mixer::getColumnType(1), Mixer::getColumnType(2),
                                  Mixer::getColumnType(3)};
        QCOMPARE(types, (QList<int>{Utility::Audio, Utility::Audio, Utility::Light, Utility::Autom}));
        QCOMPARE(MainWindow::instance().data(), m_window.get());
    }

    void parameterChangesReachAutomationOnceBuilt()
    {
        auto *registry = AutomationRegistry::instance();
        // Registered and looked up again, so that the parameter comes from the registry as it
        // stands with the window built.
        registry->registerGlobalButton(QStringLiteral("Probe"), QStringLiteral("Probe"), []() {}, &m_source);
        const AutomationRegistry::ParameterPtr probe = registry->parameterForTarget(&m_source);
        QVERIFY(probe);
        AutomationRecorder *recorder = AutomationRecorder::instance();
        recorder->startRecording(nullptr, QString());
        // Asks the recorder for its clip at each call, so the count is always the current one.
        const auto points = [&]() { return recorder->currentClip().curve(probe->id()).points.size(); };
        m_window->parameterChanged(&m_source, 0.75);
        QCOMPARE(points(), 1);
        // The engine took the value as the parameter's own.
        QCOMPARE(probe->storedValue().toDouble(), 0.75);
        // An object gone meanwhile is ignored.
        m_window->parameterChanged(QPointer<QObject>(), 0.5);
        QCOMPARE(points(), 1);
        // Docks and the central widget report through the same road.
        emit m_window->form()->centralwidget->needParameterChanged(&m_source, 0.5);
        QCOMPARE(points(), 2);
        QCOMPARE(probe->storedValue().toDouble(), 0.5);
        recorder->stopRecording();
    }

    // The index from ids to objects: a new id replaces the object's old one, and a null id takes
    // the object out.
    void identityIndex()
    {
        QObject first;
        QObject second;
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        // The window has indexed objects of its own, so the test counts from there.
        const int base = m_window->indexedObjectCount();
        m_window->idChanged(&first, a);
        // A second id for the same object drops the first, so the count grows by one and not by
        // two.
        m_window->idChanged(&first, b);
        QCOMPARE(m_window->objectById(b), &first);
        QVERIFY(!m_window->objectById(a));
        QCOMPARE(m_window->indexedObjectCount(), base + 1);
        // When two objects claim the same id, the last one to report it is found.
        m_window->idChanged(&second, b);
        QCOMPARE(m_window->objectById(b), &second);
        LogCapture log;
        m_window->idChanged(&second, QUuid());
        QVERIFY(!m_window->objectById(b));
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY(log.warnings().first().contains(QStringLiteral("id is null")));
        // A null object has to be accepted; getting past this call is the whole check.
        m_window->wasDeleted(nullptr);
    }

    void cancelKeepsEverythingRunning()
    {
        m_window->show();
        // A change, so that closing asks.
        m_window->tableauCue()->addSceneCmd(-1, -1, QJsonObject());
        QVERIFY(m_window->hasUnsavedChanges());
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Cancel;
        LogCapture log;
        // close() returns false when the window refuses the close event, which is what Cancel
        // leads to.
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_dialogs.asked.size(), 1);
        const WindowDialog &box = m_dialogs.asked.first();
        QCOMPARE(box.title, QStringLiteral("Close Confirmation"));
        QCOMPARE(box.text, QStringLiteral("Close without save?"));
        QCOMPARE(box.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Shutting down cannot be undone, so it must not even have begun while the operator can
        // still cancel.
        QCOMPARE(countLines(log, QStringLiteral("[Shutdown] begin")), 0);
        QVERIFY(!m_window->isShutdownDone());
        QVERIFY(!Orvalis::Light::LightRenderEngine::instance()->isShutDown());
        QVERIFY(!AutomationRegistry::instance()->isShutdown());
    }

    // Save with its file dialog cancelled: nothing written, nothing stopped.
    void saveCancelledKeepsTheShowOpen()
    {
        // An empty path is what a cancelled file dialog gives. The question comes up because the
        // scene added in the test before is still unsaved.
        Utility::setFileDialogHook([](bool, int, const QString &, const QString &) { return QString(); });
        m_dialogs.answer = QMessageBox::Save;
        LogCapture log;
        QVERIFY(!m_window->close());
        Utility::setFileDialogHook(nullptr);
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isShutdownDone());
        QCOMPARE(countLines(log, QStringLiteral("[Shutdown] begin")), 0);
    }

    // GO on an automation cell runs its clip in the engine, which moves the
    // first audio strip's fader; the player finds the cell by its id.
    void goRunsAnAutomationCellThroughTheEngine()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        QString key;
        // The key is looked up through the descriptors, by track and parameter, so the test does
        // not depend on how keys are spelled.
        for (const AutomationParameterDescriptor &descriptor : registry->descriptors()) {
            if (descriptor.trackIndex == 0 && descriptor.parameterKey == QLatin1String("Volume"))
                key = descriptor.key;
        }
        QVERIFY(!key.isEmpty());
        const AutomationRegistry::ParameterPtr volume = registry->parameter(key);
        // Starts the fader at zero, so that a value above 0.05 later on has to come from the
        // running curve.
        volume->apply(0.0, false);

        TableauCue *table = m_window->tableauCue();
        const int column = 3;
        QCOMPARE(Mixer::getColumnType(column), int(Utility::Autom));
        table->createClip(0, column, Utility::Autom);
        auto *cell = qobject_cast<ClipAutom *>(table->clipAt(0, column).data());
        QVERIFY(cell);
        QCOMPARE(AutomationPlayerServices::instance()->automationCell(cell->id()), cell);
        QVERIFY(!AutomationPlayerServices::instance()->automationCell(QUuid::createUuid()));

        AutomationClip clip;
        // Duration, out point and loop end all lie at two seconds, where the curve's second point
        // reaches 1.0.
        clip.duration = clip.outPoint = clip.loopEnd = 2.0;
        AutomationPoint end;
        end.timeSec = 2.0;
        end.value = 1.0;
        clip.setCurvePoints(key, {AutomationPoint(), end});
        cell->setAutomationClip(clip);

        table->goRow(0, -1, true);
        // The engine lists a running curve under the parameter's key with a suffix, not under the
        // id of the cell.
        QVERIFY(AutomationEngine::instance()->runningClipKeys().contains(key + QStringLiteral("__CHA")));
        // The engine's own 20 ms timer moves the fader along the curve.
        QTRY_VERIFY(volume->currentValue().toDouble() > 0.05);
        // Moves made by the engine must not pass for moves by hand; the move further down must.
        QVERIFY(!volume->isManualOverride());
        // Stopped before the recording part, which starts the cell afresh with its own GO.
        AutomationEngine::instance()->stopAll();
        QVERIFY(AutomationEngine::instance()->runningClipKeys().isEmpty());

        // With the automation strip's Rec on, GO records hand moves into the
        // cell; Rec off ends the recording.
        QPointer<Track> automation = Mixer::trackAt(column);
        QVERIFY(automation);
        automation->setRec(true);
        table->goRow(0, -1, true);
        AutomationRecorder *recorder = AutomationRecorder::instance();
        QVERIFY(recorder->isRecording());
        QCOMPARE(recorder->boundCell(), cell);
        auto *fader = qobject_cast<Slider *>(volume->target());
        QVERIFY(fader);
        // A move at 0 ms would replace the curve's first point.
        QTest::qWait(5);
        handMove(fader, 0.7);
        QVERIFY(volume->isManualOverride());
        const QList<AutomationPoint> recorded = cell->automationClip().curve(key).points;
        // The two points of the curve and the one from the hand move. They are read from the cell,
        // so the recording writes into it while it is still running.
        QCOMPARE(recorded.size(), 3);
        automation->setRec(false);
        QVERIFY(!recorder->isRecording());
        // Ending the recording must leave the recorded points as they are.
        QCOMPARE(cell->automationClip().curve(key).points, recorded);
        AutomationEngine::instance()->stopAll();

        // A loaded show keeps its cells waiting as JSON: the lookup makes the
        // one in the grid, not the former cell that may still live on.
        const QUuid id = cell->id();
        QJsonObject saved;
        table->save(saved); // reports the empty cells
        table->load(saved);
        // After the load no live clip stands in the cell; the lookup by id below has to create it
        // from the waiting JSON.
        QVERIFY(!table->liveClipAt(0, column));
        QWidget *found = AutomationPlayerServices::instance()->automationCell(id);
        QVERIFY(found);
        QCOMPARE(found, table->liveClipAt(0, column));
        // The recorded curve has also come through the save and the load unchanged.
        QCOMPARE(qobject_cast<ClipAutom *>(found)->automationClip().curve(key).points, recorded);
    }

    // Has to remain the last test: the services it shuts down stay down for the rest of the
    // process.
    void discardShutsDownOnceAndClosesTheOtherWindows()
    {
        // A top-level window with no tie to the main window, to show that closing reaches such
        // windows too.
        QWidget output;
        output.setWindowTitle(QStringLiteral("output"));
        output.show();
        m_window->preferenceWindow()->show();
        QVERIFY(output.isVisible());

        m_dialogs.answer = QMessageBox::Discard;
        // Captures from before the close until after the window is destroyed. One begin and one
        // end in total show that the destructor does not shut down a second time.
        LogCapture log;
        QVERIFY(m_window->close());
        QVERIFY(!output.isVisible());
        QVERIFY(!m_window->preferenceWindow()->isVisible());
        QVERIFY(m_window->isShutdownDone());
        QVERIFY(MainWindow::processShutdownDone());
        QVERIFY(Orvalis::Light::LightRenderEngine::instance()->isShutDown());
        QVERIFY(Orvalis::Light::LightController::instance()->isShutDown());
        QVERIFY(AutomationRegistry::instance()->isShutdown());
        QVERIFY(AutomationEngine::instance()->isShutdown());
        // Destroying the window clears instance(), while the shut-down it ran stays in force.
        m_window.reset();
        QVERIFY(!MainWindow::instance());
        QCOMPARE(countLines(log, QStringLiteral("[Shutdown] begin")), 1);
        QCOMPARE(countLines(log, QStringLiteral("[Shutdown] end")), 1);
        // The registry stays shut down: nothing registers any more.
        AutomationRegistry::instance()->registerGlobalButton(QStringLiteral("Late"), QStringLiteral("Late"), []() {},
                                                             nullptr);
        QVERIFY(!AutomationRegistry::instance()->contains(QStringLiteral("/Global/Transport/Button/Late")));
    }
};

ORV_TEST_MAIN(TestMainWindowLife)
#include "tst_mainwindowlife.moc"
