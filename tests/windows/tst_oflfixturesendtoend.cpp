/*
 * Patches two fixtures, types command lines through the light keypad and compares the DMX levels
 * that come back over UDP. Setup binds the receiver first, because the Art-Net output is pointed
 * at its port, then connects the render engine. Each test keys a line and polls frame() until the
 * whole 29-channel window equals the list built by fullAt(), so a stray level on another channel
 * fails it too. The programmer is emptied before every test and data row, as the light controller
 * is shared by them all.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "LoopbackArtNet.h"
#include "MainWindowRig.h"
#include "RenderRig.h"
#include "TestData.h"

#include "light/library/FixtureLibraryImporter.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace Orvalis::Light;

// Two real fixture files in the real main window: a multi-emitter LED light
// in its "Direct" mode as fixture 1 at 1/1, a 19-channel moving head as
// fixture 2 at 1/11. Lines keyed on the light keypad reach an Art-Net
// receiver on loopback.
class TestOflFixturesEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QByteArray m_lastFrame;

    // Channels 1 to 29 of universe 1 in the last full frame; empty before any.
    QList<int> frame()
    {
        // Empties the queue so that the newest frame wins. A full frame is an 18-byte Art-Net
        // header and 512 levels; other sizes are passed over. With nothing new waiting, the
        // previous frame answers again.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        // Before the first frame the list stays empty and cannot equal a 29-entry expectation, so
        // even a wait for darkness needs a real packet.
        QList<int> levels;
        for (int i = 0; i < 29 && !m_lastFrame.isEmpty(); ++i)
            levels.append(quint8(m_lastFrame.at(18 + i)));
        return levels;
    }
    static QList<int> fullAt(const QList<int> &channels)
    {
        // Channels count from 1 and must lie within 1 to 29: channel 5 sets index 4. The window
        // ends at 29 because 19 channels from address 11 reach 11 + 19 - 1.
        QList<int> levels(29, 0);
        for (const int channel : channels)
            levels[channel - 1] = 255;
        return levels;
    }
    static bool patchFile(const QString &relative, const QString &mode, int number, int address)
    {
        LogCapture log; // partial modes are expected
        const QList<FixtureDefinition> read = OpenFixtureLibraryImporter().importFile(TestData::ofl(relative));
        if (read.isEmpty())
            return false;
        FixtureInstance fixture = rigFixture(QStringLiteral("f%1").arg(number), read.first(), number, 1, address);
        // Stays -1 when no mode has the wanted name, and the fixture is then not inserted.
        fixture.selectedModeIndex = -1;
        for (qsizetype i = 0; i < fixture.definition.modes.size(); ++i) {
            if (fixture.definition.modes.at(i).name == mode)
                fixture.selectedModeIndex = int(i);
        }
        fixture.modeName = mode;
        return fixture.selectedModeIndex >= 0 && LightController::instance()->patch()->insertFixture(fixture);
    }

private slots:
    void initTestCase()
    {
        ORV_REQUIRE_TEST_DATA(TestData::ofl("etc/source-four-led-series-2-daylight-hd.json"));
        ORV_REQUIRE_TEST_DATA(TestData::ofl("cameo/auro-spot-400.json"));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Port 0 lets the system choose a free port, which localPort() can report only after the
        // bind.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(patchFile(QStringLiteral("etc/source-four-led-series-2-daylight-hd.json"), QStringLiteral("Direct"), 1,
                          1));
        QVERIFY(patchFile(QStringLiteral("cameo/auro-spot-400.json"), QStringLiteral("19-channel"), 2, 11));
        LightController *light = LightController::instance();
        addLoopbackArtNet(light->dmxInterfaceManager(), m_receiver.localPort());
        light->connectRenderEngine();
        light->programmer()->setFadeMs(0);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void init() { LightController::instance()->programmer()->clearImmediately(); }

    void cleanupTestCase()
    {
        m_window.reset();
        LightController::instance()->shutdown();
    }

    // 1 @ 100 PLEASE lights the Intensity channel, and no emitter.
    void intensityReachesTheIntensityChannel()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        keys->triggerDigit1();
        keys->triggerAt();
        keys->triggerDigit1();
        keys->triggerDigit0();
        keys->triggerDigit0();
        keys->triggerPlease();
        QTRY_COMPARE_WITH_TIMEOUT(frame(), fullAt({5}), 3000);
    }

    // Each named channel of the moving head from its word on the keypad.
    void movingHeadWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<int>>("channels");

        // Channels are absolute: the head starts at 11, so 18 is its eighth channel.
        QTest::newRow("Color Wheel 2") << "COLORWHEEL_2" << QList<int>{18};
        QTest::newRow("Gobo 1 Rotation") << "GOBO_ROTATE" << QList<int>{20};
        QTest::newRow("Gobo 1 Shake") << "GOBO_2" << QList<int>{21};
        QTest::newRow("Gobo Wheel 2") << "GOBO_3" << QList<int>{22};
        QTest::newRow("Prism Wheel Rotation") << "PRISM_2" << QList<int>{25};
        QTest::newRow("Pan/Tilt Speed") << "SPEED" << QList<int>{28};
        QTest::newRow("Reset") << "CONTROL" << QList<int>{29};
        // Full on a 16-bit channel is 65535, hence 255 in both the coarse and the fine byte.
        QTest::newRow("Pan, 16-bit") << "PAN" << QList<int>{11, 12};
    }
    void movingHeadWords()
    {
        QFETCH(QString, word);
        QFETCH(QList<int>, channels);
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        // m_lastFrame may still hold the previous row's levels, so the cleared state has to arrive
        // before the next line is keyed.
        QTRY_COMPARE_WITH_TIMEOUT(frame(), fullAt({}), 3000);
        keys->triggerDigit2();
        // No level follows the word; the row expects the bare word to give full.
        keys->appendToken(word);
        keys->triggerPlease();
        QTRY_COMPARE_WITH_TIMEOUT(frame(), fullAt(channels), 3000);
    }
};

ORV_TEST_MAIN(TestOflFixturesEndToEnd)
#include "tst_oflfixturesendtoend.moc"
