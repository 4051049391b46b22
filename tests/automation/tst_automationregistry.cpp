#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "automation/AutomationEditorWidget.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRecorder.h"
#include "automation/AutomationRegistry.h"
#include "control/ControllableParameterRegistry.h"
#include "core/Slider.h"
#include "tracks/MasterTrack.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QComboBox>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString volumeKey(const Track *track)
{
    return QStringLiteral("Track/%1/volumeSlider").arg(track->id().toString(QUuid::WithoutBraces));
}

} // namespace

// The registry, engine and recorder are process-wide: every test starts from
// an empty registry, and the shutdown test runs last.
class TestAutomationRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerWidgetCreators(); }

    void init()
    {
        AutomationRegistry::instance()->clear();
        AutomationRecorder::instance()->stopRecording();
        AutomationRecorder::instance()->clearPoints();
    }

    void globalButtonNeedsLabelIdAndTrigger_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("withTrigger");
        QTest::addColumn<bool>("registered");
        QTest::newRow("complete") << "Go" << "go" << true << true;
        QTest::newRow("empty label") << "" << "go" << true << false;
        QTest::newRow("empty id") << "Go" << "" << true << false;
        QTest::newRow("no trigger") << "Go" << "go" << false << false;
    }
    void globalButtonNeedsLabelIdAndTrigger()
    {
        QFETCH(QString, label);
        QFETCH(QString, id);
        QFETCH(bool, withTrigger);
        QFETCH(bool, registered);
        AutomationRegistry *registry = AutomationRegistry::instance();
        QSignalSpy changed(registry, &AutomationRegistry::registryChanged);
        QObject owner;
        registry->registerGlobalButton(label, id, withTrigger ? std::function<void()>([] {}) : nullptr, &owner);

        QCOMPARE(registry->contains(QStringLiteral("Global/Transport/go")), registered);
        QCOMPARE(registry->keys().size(), registered ? 1 : 0);
        QCOMPARE(changed.size(), registered ? 1 : 0);
        if (!registered)
            return;
        const AutomationParameter parameter = registry->parameter(QStringLiteral("Global/Transport/go"));
        QCOMPARE(parameter.label, label);
        QCOMPARE(parameter.domain, QStringLiteral("Global"));
        QCOMPARE(parameter.target, QStringLiteral("Transport"));
        QCOMPARE(parameter.minimum, 0.0);
        QCOMPARE(parameter.maximum, 1.0);
        QCOMPARE(parameter.object.data(), &owner);
        QVERIFY(registry->knowsSource(&owner));
    }

    void triggerRunsTheButtonUntilItsOwnerDies()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        int stops = 0;
        int gos = 0;
        auto owner = std::make_unique<QObject>();
        registry->registerGlobalButton(QStringLiteral("Stop"), QStringLiteral("stop"), [&stops] { ++stops; },
                                       owner.get());
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("go"), [&gos] { ++gos; }, nullptr);
        QCOMPARE(registry->keys(),
                 QStringList({QStringLiteral("Global/Transport/stop"), QStringLiteral("Global/Transport/go")}));

        QVERIFY(registry->trigger(QStringLiteral("Global/Transport/stop")));
        QVERIFY(registry->trigger(QStringLiteral("Global/Transport/go")));
        QCOMPARE(stops, 1);
        QCOMPARE(gos, 1);
        QVERIFY(!registry->trigger(QStringLiteral("Global/Transport/none")));

        // Registering the same id again replaces the entry in place.
        registry->registerGlobalButton(QStringLiteral("Stop all"), QStringLiteral("stop"), [&stops] { stops += 10; },
                                       owner.get());
        QCOMPARE(registry->keys().size(), 2);
        QVERIFY(registry->trigger(QStringLiteral("Global/Transport/stop")));
        QCOMPARE(stops, 11);

        // A dead owner's button leaves, the owner-less one stays.
        QSignalSpy changed(registry, &AutomationRegistry::registryChanged);
        owner.reset();
        QCOMPARE(registry->keys(), QStringList(QStringLiteral("Global/Transport/go")));
        QVERIFY(!registry->trigger(QStringLiteral("Global/Transport/stop")));
        QCOMPARE(stops, 11);
        QCOMPARE(changed.size(), 1);
    }

    void rebuildFromTracksReplacesTheContents()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("go"), [] {}, nullptr);
        Mixer mixer;
        const QPointer<Track> first = mixer.addTrack(32);
        const QPointer<Track> second = mixer.addTrack(32);
        QVERIFY(first && second);

        QSignalSpy changed(registry, &AutomationRegistry::registryChanged);
        registry->rebuildFromTracks(&mixer);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!registry->contains(QStringLiteral("Global/Transport/go")));
        QVERIFY(registry->contains(volumeKey(first)));
        QVERIFY(registry->contains(volumeKey(second)));
        for (const QString &key : registry->keys()) {
            const AutomationParameter parameter = registry->parameter(key);
            QCOMPARE(parameter.domain, QStringLiteral("Track"));
            QVERIFY(qobject_cast<Slider *>(parameter.object.data()));
            QVERIFY(parameter.target == first->name() || parameter.target == second->name());
        }
        const AutomationParameter volume = registry->parameter(volumeKey(first));
        QCOMPARE(volume.object.data(), first->volumeSlider());
        QCOMPARE(volume.target, first->name());
        QVERIFY(registry->knowsSource(first->volumeSlider()));
        const int perTrack = int(registry->keys().size()) / 2;

        // A deleted strip's faders leave at once, a rebuild keeps only the live track.
        mixer.deleteTrack(0);
        flushDeletes();
        QVERIFY(!first);
        QCOMPARE(registry->keys().size(), perTrack);
        registry->rebuildFromTracks(&mixer);
        QCOMPARE(registry->keys().size(), perTrack);
        QVERIFY(registry->contains(volumeKey(second)));

        // A rebuild without a mixer empties the registry.
        registry->rebuildFromTracks(nullptr);
        QVERIFY(registry->keys().isEmpty());
        mixer.deleteTrack(0);
        flushDeletes();
    }

    void masterTrackRegistersItsTwoFaders()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        registry->registerMasterTrack(nullptr);
        QVERIFY(registry->keys().isEmpty());

        MasterTrack master;
        registry->registerMasterTrack(&master);
        registry->registerMasterTrack(&master);
        QCOMPARE(registry->keys(), QStringList({QStringLiteral("Master/Audio"), QStringLiteral("Master/Light")}));
        const AutomationParameter audio = registry->parameter(QStringLiteral("Master/Audio"));
        QCOMPARE(audio.object.data(), master.audioSlider());
        QCOMPARE(audio.domain, QStringLiteral("Master"));
        QCOMPARE(audio.target, QStringLiteral("Master"));
        QCOMPARE(registry->parameter(QStringLiteral("Master/Light")).object.data(), master.lightSlider());
        QVERIFY(!registry->trigger(QStringLiteral("Master/Audio")));
    }

    void pickersFollowTheRegistry()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("go"), [] {}, nullptr);
        AutomationEditorWidget editor;
        QCOMPARE(editor.objectName(), QStringLiteral("AutomationEditorWidget"));
        QCOMPARE(editor.parameterCount(), 1);

        registry->registerGlobalButton(QStringLiteral("Stop"), QStringLiteral("stop"), [] {}, nullptr);
        QCOMPARE(editor.parameterCount(), 1); // only on request
        editor.reloadParameters();
        QCOMPARE(editor.parameterCount(), 2);
        auto *picker = editor.findChild<QComboBox *>();
        QVERIFY(picker);
        QCOMPARE(picker->itemText(1), QStringLiteral("Stop"));
        QCOMPARE(picker->itemData(1).toString(), QStringLiteral("Global/Transport/stop"));

        ControllableParameterRegistry *controllable = ControllableParameterRegistry::instance();
        QSignalSpy changed(controllable, &ControllableParameterRegistry::parametersChanged);
        controllable->registerFromAutomationRegistry();
        QCOMPARE(controllable->keys(), registry->keys());
        QCOMPARE(controllable->count(), 2);
        QCOMPARE(changed.size(), 1);

        registry->clear();
        editor.reloadParameters();
        QCOMPARE(editor.parameterCount(), 0);
        controllable->registerFromAutomationRegistry();
        QCOMPARE(controllable->count(), 0);
    }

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
        QObject registered;
        QObject stranger;
        AutomationRegistry::instance()->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("go"), [] {},
                                                             &registered);
        AutomationRecorder *recorder = AutomationRecorder::instance();
        if (recording)
            recorder->startRecording();
        QCOMPARE(recorder->isRecording(), recording);
        recorder->recordPoint(known ? &registered : &stranger, 0.5);
        recorder->recordPoint(nullptr, 0.5);
        QCOMPARE(recorder->pointCount(), points);

        recorder->stopRecording();
        recorder->recordPoint(&registered, 0.7);
        QCOMPARE(recorder->pointCount(), points);
        recorder->clearPoints();
        QCOMPARE(recorder->pointCount(), 0);
    }

    void engineReportsManualChanges()
    {
        AutomationEngine *engine = AutomationEngine::instance();
        QSignalSpy handled(engine, &AutomationEngine::manualChangeHandled);
        QObject source;
        engine->handleManualChange(&source, 0.25);
        QCOMPARE(handled.size(), 1);
        QCOMPARE(handled.at(0).at(0).value<QObject *>(), &source);
        QCOMPARE(handled.at(0).at(1).toDouble(), 0.25);
        QVERIFY(engine->runningClipKeys().isEmpty());

        engine->setProjectLoading(true);
        QVERIFY(engine->isProjectLoading());
        QVERIFY(engine->runningClipKeys().isEmpty());
        engine->setProjectLoading(false);
        QVERIFY(!engine->isProjectLoading());
    }

    // Last: the shutdown cannot be undone in this process.
    void shutdownHappensOnceAndStopsEverything()
    {
        AutomationRegistry *registry = AutomationRegistry::instance();
        AutomationEngine *engine = AutomationEngine::instance();
        QObject owner;
        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("go"), [] {}, &owner);
        Mixer mixer;
        QVERIFY(mixer.addTrack(32));

        registry->shutdown();
        QVERIFY(registry->isShutdown());
        QVERIFY(engine->isShutdown());
        QVERIFY(registry->keys().isEmpty());
        registry->shutdown();
        QVERIFY(registry->isShutdown());

        registry->registerGlobalButton(QStringLiteral("Go"), QStringLiteral("go"), [] {}, &owner);
        registry->rebuildFromTracks(&mixer);
        MasterTrack master;
        registry->registerMasterTrack(&master);
        QVERIFY(registry->keys().isEmpty());

        QSignalSpy handled(engine, &AutomationEngine::manualChangeHandled);
        engine->handleManualChange(&owner, 1.0);
        QCOMPARE(handled.size(), 0);
        mixer.deleteTrack(0);
        flushDeletes();
    }
};

ORV_TEST_MAIN(TestAutomationRegistry)
#include "tst_automationregistry.moc"
