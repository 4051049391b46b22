#include "OrvTest.h"

#include "../audio/AudioTestFiles.h"
#include "JackTestServer.h"
#include "MainWindowRig.h"

#include "audio/PlayerAudio.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiAffectations.h"
#include "control/MidiLearnManager.h"
#include "control/MidiLearnOverlay.h"
#include "control/MidiManager.h"
#include "control/MidiMappingModel.h"
#include "control/MidiWindow.h"
#include "core/OrvDockWidget.h"
#include "core/Utility.h"
#include "core/controls/Slider.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <rtmidi/RtMidi.h>

// A controller on a private JACK server drives the window the program
// builds: learned from the keypad, heard on the null output device, and
// found again once the show is saved and opened again.
class TestMidiEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int Generous = 20000; // ms, under a loaded ctest -j6

    JackTestServer m_jack;
    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    QString m_tone;
    QString m_showFile;
    std::unique_ptr<RtMidiOut> m_controller;
    std::unique_ptr<MainWindow> m_window;
    QString m_portId;

    Ui_MainWindow *ui() const { return m_window->form(); }
    static MidiManager *manager() { return MidiManager::instance(); }
    MidiWindow *midiWindow() const
    {
        auto *page = m_window->findChild<MidiAffectations *>();
        return page ? page->midiWindow() : nullptr;
    }
    PlayerAudio *player() const
    {
        const QPointer<Track> track = Mixer::trackAt(0);
        return track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    }
    Slider *fader() const
    {
        return qobject_cast<Slider *>(
            ControllableParameterRegistry::instance()->parameter(QStringLiteral("Orvalis/track/0/volume")).target);
    }
    void send(unsigned char status, unsigned char number, unsigned char value)
    {
        std::vector<unsigned char> message{status, number, value};
        m_controller->sendMessage(&message);
    }
    // The gain the first track's mix gets on the output device.
    float mixGain() const
    {
        float gain = -1.0f;
        BASS_ChannelGetAttribute(player()->channelMixHandle(), BASS_ATTRIB_VOL, &gain);
        return gain;
    }
    // What the first track sends to the device right now.
    int heard() const { return int(BASS_Mixer_ChannelGetLevel(player()->trackMixHandle()) & 0xFFFF); }
    bool interfaceActive(const QString &id) const
    {
        for (const MidiInputInterface &port : manager()->inputDevices()) {
            if (port.id == id)
                return port.active;
        }
        return false;
    }

    // A window as the program starts it, its sound on the null device and
    // the mixer dock in sight.
    void openWindow()
    {
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void bringFaderInSight()
    {
        auto *dock = m_window->findChild<QDockWidget *>(QStringLiteral("mixerDockWidget"));
        QVERIFY(dock);
        m_window->addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->show();
        QCoreApplication::processEvents();
        QVERIFY(fader());
        for (QWidget *parent = fader()->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent))
                area->ensureWidgetVisible(fader());
        }
        QCoreApplication::processEvents();
        QVERIFY(fader()->isVisible());
    }
    // Row 0's sound playing on the first track.
    void play()
    {
        QVERIFY(player());
        ui()->tableCue->setPressetAt(0);
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(player()->isChannelActive(player()->newChannel()), Generous);
    }
    // Polls for up to half a second: a message JACK lost (a late cycle on
    // a loaded machine drops it) is then sent again.
    template <typename Done>
    static bool within(int ms, Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QTest::qWait(5);
        return done();
    }
    // Markers until the last one sent arrives: JACK delivers in order, so
    // whatever was sent before it is in or lost for good. A pitch bend on
    // the last channel, which nothing maps. The first call also waits for
    // JACK to connect the ports.
    bool drained()
    {
        int last = -1;
        const QMetaObject::Connection marking =
            connect(manager(), &MidiManager::rawMidiMessageReceived, this,
                    [&](const QString &id, const QString &, const QByteArray &bytes) {
                        if (id == m_portId && bytes.size() == 3 && quint8(bytes.at(0)) == 0xEF)
                            last = bytes.at(1);
                    });
        bool in = false;
        QElapsedTimer clock;
        clock.start();
        for (int marker = 0; !in && clock.elapsed() < Generous; marker = (marker + 1) % 128) {
            send(0xEF, (unsigned char)marker, 0x40);
            in = within(500, [&] { return last == marker; });
        }
        disconnect(marking);
        return in;
    }
    // CC 7 with this value until the fader shows it, and nothing after.
    bool faderDrivenTo(int value, double expected)
    {
        bool moved = false;
        QElapsedTimer clock;
        clock.start();
        while (!moved && clock.elapsed() < Generous) {
            send(0xB0, 7, (unsigned char)value);
            moved = within(500, [&] { return qFuzzyCompare(fader()->volume() + 1.0, expected + 1.0); });
        }
        return moved && drained() && qFuzzyCompare(fader()->volume() + 1.0, expected + 1.0);
    }
    // CC 7 on the first channel sets the fader, the mix gain and what is heard.
    void controllerDrivesTheFader(const MidiMapping &mapping)
    {
        QVERIFY(fader() && player());
        QVERIFY(faderDrivenTo(0, mapping.destinationMinimum));
        QTRY_COMPARE_WITH_TIMEOUT(mixGain(), 0.0f, Generous);
        QTRY_VERIFY_WITH_TIMEOUT(heard() < 50, Generous);

        QVERIFY(faderDrivenTo(127, mapping.destinationMaximum));
        QTRY_VERIFY_WITH_TIMEOUT(mixGain() > 0.5f, Generous);
        const float full = mixGain();
        QTRY_VERIFY_WITH_TIMEOUT(heard() > 4000, Generous);

        const double half = MidiManager::scaleValue(mapping, 64);
        QVERIFY(half > mapping.destinationMinimum && half < mapping.destinationMaximum);
        QVERIFY(faderDrivenTo(64, half));
        QTRY_VERIFY_WITH_TIMEOUT(mixGain() > 0.0f && mixGain() < full, Generous);
    }

private slots:
    void initTestCase()
    {
        ORV_START_JACK(m_jack, "orvmidiwin");
        QVERIFY(m_dir.isValid());
        m_controller = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "controller");
        m_controller->openVirtualPort("out");

        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        const auto data = AudioTestFiles::makeShorts(48000 * 60, 2, [](int, int) { return 0.5; });
        QVERIFY(AudioTestFiles::writeShorts(m_tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, data));
        m_showFile = m_dir.filePath(QStringLiteral("midi.orv"));
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_showFile; });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        openWindow();

        TableauCue *table = ui()->tableCue;
        while (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        QJsonObject clip;
        clip.insert(QStringLiteral("filepath"), m_tone);
        table->createClipAction(0, 0, Utility::Audio, clip);
        QVERIFY(table->clipAt(0, 0));
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        if (m_window && m_window->mixer())
            m_window->mixer()->stopAll();
        m_window.reset();
        if (MidiManager *midi = manager()) {
            midi->setMappings({});
            if (!m_portId.isEmpty())
                midi->setInterfaceActive(m_portId, false);
        }
    }

    // Listen ticked in the MIDI window, the keypad's MIDI button, a click on
    // the first audio track's fader and a CC 7: that fader is the CC's.
    void learnedFromTheKeypad()
    {
        MidiWindow *window = midiWindow();
        QVERIFY(window);
        ui()->midiDockWidget->show();
        QPushButton *refresh = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Refresh"))
                refresh = button;
        }
        QVERIFY(refresh);
        auto *devices = window->findChild<QTableWidget *>();
        QVERIFY(devices);
        const auto rowOfPort = [devices] {
            for (int r = 0; r < devices->rowCount(); ++r) {
                if (devices->item(r, 0)->text() == QLatin1String("controller:out"))
                    return r;
            }
            return -1;
        };
        QTest::mouseClick(refresh, Qt::LeftButton);
        if (rowOfPort() < 0) {
            // Traced, then Refresh again, as the operator would.
            QStringList listed;
            for (int r = 0; r < devices->rowCount(); ++r)
                listed << devices->item(r, 0)->text();
            qWarning().noquote() << "first refresh missed the test's port; listed:" << listed.join(u',');
            QTRY_VERIFY_WITH_TIMEOUT((QTest::mouseClick(refresh, Qt::LeftButton), rowOfPort() >= 0), Generous);
        }
        const int row = rowOfPort();
        m_portId = devices->item(row, 2)->data(Qt::UserRole).toString();
        QVERIFY(!m_portId.isEmpty());
        devices->item(row, 2)->setCheckState(Qt::Checked);
        QVERIFY(interfaceActive(m_portId));

        QVERIFY2(drained(), "nothing arrives from the test's JACK port");
        bringFaderInSight();
        if (QTest::currentTestFailed())
            return;
        play();
        if (QTest::currentTestFailed())
            return;
        MainKeyBoard *keys = ui()->mainKeyboard;
        MidiLearnManager *learn = MidiLearnManager::instance();
        QTest::mouseClick(keys->findChild<QAbstractButton *>(QStringLiteral("MidiButton")), Qt::LeftButton);
        QVERIFY(learn->isLearnEnabled());
        QVERIFY(m_window->midiLearnOverlay() && m_window->midiLearnOverlay()->isVisible());
        QTest::mouseClick(fader(), Qt::LeftButton, {}, fader()->rect().center());
        QCOMPARE(learn->currentTargetAddress(), QStringLiteral("Orvalis/track/0/volume"));
        QVERIFY(fader()->findChild<QWidget *>(QStringLiteral("MidiLearnYellowHighlight")));

        const double before = fader()->volume();
        QSignalSpy learned(manager(), &MidiManager::mappingLearned);
        int sends = 0;
        QElapsedTimer clock;
        clock.start();
        while (learned.isEmpty() && clock.elapsed() < Generous) {
            send(0xB0, 7, 100);
            ++sends;
            within(500, [&] { return !learned.isEmpty(); });
        }
        QVERIFY(drained());
        QCOMPARE(learned.size(), 1);
        QCOMPARE(manager()->mappings().size(), 1);
        const MidiMapping mapping = manager()->mappings().first();
        QCOMPARE(mapping.sourceInterfaceId, m_portId);
        QCOMPARE(mapping.messageType, MidiMapping::CC);
        QCOMPARE(mapping.channel, 0);
        QCOMPARE(mapping.number, 7);
        QCOMPARE(mapping.targetParameterId, QStringLiteral("Orvalis/track/0/volume"));
        QVERIFY(mapping.enabled);
        QCOMPARE(window->mappingModel()->mappings(), manager()->mappings());
        // The learning message chose; it did not move the fader (one sent
        // again after it would).
        if (sends == 1)
            QCOMPARE(fader()->volume(), before);
        QVERIFY(!learn->isLearnEnabled());
        QVERIFY(m_window->midiLearnOverlay()->isHidden());
        QVERIFY(!keys->findChild<QAbstractButton *>(QStringLiteral("MidiButton"))->isChecked());

        controllerDrivesTheFader(mapping);
    }

    // Saved, a new show, the MIDI state as after a restart, then the file
    // opened again: the port listens again and the mapping drives the fader.
    void savedAndOpenedAgain()
    {
        QVERIFY(!m_portId.isEmpty());
        const QList<MidiMapping> mappings = manager()->mappings();
        QCOMPARE(mappings.size(), 1);
        m_window->saveAs(m_showFile);
        QFile file(m_showFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll())
                                      .object()
                                      .value(QStringLiteral("midiDockWidget"))
                                      .toObject()
                                      .value(QStringLiteral("MidiAffectations"))
                                      .toObject()
                                      .value(QStringLiteral("MidiMappings"))
                                      .toObject();
        QCOMPARE(saved.value(QStringLiteral("activeInterfaces")).toArray(), QJsonArray{m_portId});
        QCOMPARE(saved.value(QStringLiteral("mappings")).toArray(), QJsonArray{MidiMapping::toJson(mappings.first())});

        m_window->mixer()->stopAll();
        m_window->newProject();
        manager()->setMappings({});
        manager()->setInterfaceActive(m_portId, false);
        QVERIFY(!interfaceActive(m_portId));

        m_window->load();
        QCOMPARE(Utility::projectPath(), m_showFile);
        QVERIFY(m_dialogs.asked.isEmpty());
        QVERIFY(interfaceActive(m_portId));
        QCOMPARE(manager()->mappings(), mappings);
        QCOMPARE(midiWindow()->mappingModel()->mappings(), mappings);
        QVERIFY(ui()->tableCue->clipAt(0, 0));
        QVERIFY2(drained(), "nothing arrives from the test's JACK port");

        bringFaderInSight();
        if (QTest::currentTestFailed())
            return;
        play();
        if (QTest::currentTestFailed())
            return;
        controllerDrivesTheFader(mappings.first());
    }
};

ORV_TEST_MAIN(TestMidiEndToEnd)
#include "tst_midiendtoend.moc"
