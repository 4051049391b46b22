#include "OrvTest.h"

#include "control/MidiAffectations.h"
#include "control/MidiLearnManager.h"
#include "control/MidiLearnOverlay.h"
#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "video/VideoSurfaces.h"

#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>

namespace {

OscParameterDescriptor descriptor(const QString &address)
{
    OscParameterDescriptor d;
    d.address = address;
    d.type = QStringLiteral("float");
    d.access = QStringLiteral("rw");
    return d;
}

} // namespace

class TestOscApiServer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QSettings().remove(QStringLiteral("oscApi")); }

    void settingsComeFromTheOscApiGroup_data()
    {
        QTest::addColumn<QVariant>("enabled");
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<bool>("expectedEnabled");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<bool>("warns");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << 9000 << false;
        QTest::newRow("stored") << QVariant(true) << QVariant(9100) << true << 9100 << false;
        QTest::newRow("port as text") << QVariant(false) << QVariant("8000") << false << 8000 << false;
        QTest::newRow("port not a number") << QVariant(true) << QVariant("osc") << true << 9000 << true;
        QTest::newRow("port zero") << QVariant() << QVariant(0) << false << 9000 << true;
        QTest::newRow("port too large") << QVariant() << QVariant(70000) << false << 9000 << true;
    }
    void settingsComeFromTheOscApiGroup()
    {
        QFETCH(QVariant, enabled);
        QFETCH(QVariant, port);
        QFETCH(bool, expectedEnabled);
        QFETCH(int, expectedPort);
        QFETCH(bool, warns);
        {
            QSettings settings;
            if (enabled.isValid())
                settings.setValue(QStringLiteral("oscApi/enabled"), enabled);
            if (port.isValid())
                settings.setValue(QStringLiteral("oscApi/port"), port);
        }
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[OSC\\] ignoring invalid port")));
        OscApiServer server;
        QCOMPARE(server.settings().enabled, expectedEnabled);
        QCOMPARE(server.settings().port, expectedPort);
        QVERIFY(!server.isListening());
    }

    void startServerReportsThatItCannotListen()
    {
        OscApiServer server;
        QSignalSpy errors(&server, &OscApiServer::serverError);
        const QString text = QStringLiteral("[OSC] server not started: listening is not available in this build");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        QVERIFY(!server.startServer());
        QVERIFY(!server.isListening());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), text);
    }

    void rebuildClearsAndRunsTheProvider()
    {
        OscApiServer server;
        QVERIFY(server.registry());
        QSignalSpy rebuilt(&server, &OscApiServer::registryRebuilt);

        // Without a provider a rebuild only empties the tree.
        server.registry()->registerParameter(descriptor(QStringLiteral("/stale")));
        server.rebuildRegistry();
        QCOMPARE(server.registry()->count(), 0);
        QCOMPARE(server.rebuildCount(), 1);

        int runs = 0;
        server.setRegistryProvider([&runs](OscParameterRegistry *registry) {
            ++runs;
            registry->registerParameter(descriptor(QStringLiteral("/Orvalis/a")));
            registry->registerParameter(descriptor(QStringLiteral("/Orvalis/b")));
        });
        server.registry()->registerParameter(descriptor(QStringLiteral("/stale")));
        QWidget window;
        server.setMainWindow(&window);
        QCOMPARE(runs, 1);
        QCOMPARE(server.registry()->addresses(),
                 QStringList({QStringLiteral("/Orvalis/a"), QStringLiteral("/Orvalis/b")}));
        server.rebuildRegistry();
        QCOMPARE(runs, 2);
        QCOMPARE(server.registry()->count(), 2);
        QCOMPARE(server.rebuildCount(), 3);
        QCOMPARE(rebuilt.size(), 3);
    }

    void midiLearnSignalsOnlyChanges()
    {
        MidiLearnManager *manager = MidiLearnManager::instance();
        manager->setLearnEnabled(false);
        QSignalSpy changed(manager, &MidiLearnManager::learnEnabledChanged);
        manager->setLearnEnabled(false);
        QCOMPARE(changed.size(), 0);
        manager->setLearnEnabled(true);
        manager->setLearnEnabled(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QVERIFY(manager->isLearnEnabled());
        manager->setLearnEnabled(false);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
    }

    void overlayDrawsAFrameAndBannerOverAClearMiddle()
    {
        QWidget window;
        MidiLearnOverlay overlay(&window);
        QCOMPARE(overlay.objectName(), QStringLiteral("MidiLearnOverlay"));
        QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(overlay.testAttribute(Qt::WA_TranslucentBackground));
        overlay.resize(200, 150);

        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb red = qRgb(255, 0, 0);
        QCOMPARE(image.pixel(0, 100), red);   // left edge of the frame
        QCOMPARE(image.pixel(3, 100), red);
        QCOMPARE(image.pixel(199, 100), red); // right edge
        QCOMPARE(image.pixel(100, 149), red); // bottom edge
        QCOMPARE(image.pixel(20, 8), red);    // banner, left of its text
        QCOMPARE(qAlpha(image.pixel(6, 100)), 0);
        QCOMPARE(qAlpha(image.pixel(100, 100)), 0);
    }

    void placeholderPages()
    {
        MidiAffectations midi;
        QCOMPARE(midi.objectName(), QStringLiteral("midiCmd"));

        QVERIFY(!VideoSurfaces::instance());
        {
            VideoSurfaces surfaces;
            QCOMPARE(VideoSurfaces::instance().data(), &surfaces);
            surfaces.registerOscParameters(nullptr);
            OscParameterRegistry registry;
            surfaces.registerOscParameters(&registry);
            QCOMPARE(registry.count(), 15); // the panel's first surface
        }
        QVERIFY(!VideoSurfaces::instance());
    }
};

ORV_TEST_MAIN(TestOscApiServer)
#include "tst_oscapiserver.moc"
