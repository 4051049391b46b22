/*
 * Drives the encoder window of a real main window from typed keys to UDP output. The test slots
 * run in declaration order and share one window, one receiver and the process-wide
 * LightController. The first test leaves a selection and dimmer entries in the programmer, and the
 * second relies on them. The last one shuts the window down, so a test that needs it working has
 * to come before. Frames arrive over a socket, so checks on them poll instead of comparing once.
 */
#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/programmer/ChanelWidget.h"
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/ChannelPageBank.h"
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/programmer/RotaryEncoderWidget.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"

#include <QDockWidget>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QUdpSocket>
#include <QWheelEvent>

using namespace Orvalis::Light;

// The encoder window in the light control dock of the real window: a typed
// selection gives its pages, a wheel notch on an encoder reaches an Art-Net
// receiver on loopback, and its two requests reach the palette window and
// the cue dock.
class TestChannelWindowEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Held by pointer so that cleanupTestCase can destroy it at a chosen moment, before the
    // controller is shut down.
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    // Outlives a single call of dimmerChannels(), so a poll that finds no new datagram still
    // answers the last known levels.
    QByteArray m_lastFrame;
    const QStringList m_fixtures = {QStringLiteral("rgb1"), QStringLiteral("rgb2")};

    Ui_MainWindow *ui() const { return m_window->form(); }
    ChannelWindow *channelWindow() const { return ui()->Channel ? ui()->Channel->channelWindow() : nullptr; }
    // The dimmer channels (1 and 5) of the last full frame, -1 before any.
    QPair<int, int> dimmerChannels()
    {
        // Empties the whole queue and keeps the newest packet of 530 bytes, an 18-byte Art-Net
        // header plus 512 channels. Other sizes are dropped, so the fixed offsets below stay in
        // range.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        if (m_lastFrame.isEmpty())
            return {-1, -1};
        // Channel 1 is the first byte after the header and channel 5 lies four further, at byte
        // 22. The cast to quint8 keeps levels above 127 from turning negative where char is
        // signed.
        return {quint8(m_lastFrame.at(18)), quint8(m_lastFrame.at(18 + 4))};
    }
    static QStringList pageNames(const ChannelWindow *window)
    {
        QStringList names;
        for (const ChannelPage *page : window->pageBank()->pages())
            names << page->name();
        return names;
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Port 0 lets the system pick a free port. The bind has to come before the patching, which
        // hands the chosen port to the fixtures.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackFixtures(m_fixtures, LightWindowRig::colourDimmerDefinition(),
                                                      m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the controller its widgets connect to is still running.
        m_window.reset();
        LightController::instance()->shutdown();
    }

    void typedSelectionTurnedOnTheEncoders()
    {
        ChannelWindow *window = channelWindow();
        QVERIFY(window);
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        LightProgrammer *programmer = LightController::instance()->programmer();
        // Drops whatever was typed or selected before, so the count of 2 below comes from these
        // keys alone.
        keys->triggerClear();

        // 1 THRU 2 PLEASE
        keys->triggerDigit1();
        keys->triggerThru();
        keys->triggerDigit2();
        keys->triggerPlease();
        QCOMPARE(LightController::instance()->selectionManager()->count(), 2);
        QCOMPARE(pageNames(window), (QStringList{QStringLiteral("Intensity"), QStringLiteral("Color")}));
        QCOMPARE(window->currentPageName(), QStringLiteral("Intensity"));

        ui()->lightControlDockWidget->show();
        ui()->lightControlDockWidget->raise();
        RotaryEncoderWidget *dimmer = window->pageBank()->currentPage()->encoders().first();
        QTRY_COMPARE(dimmer->parameterName(), QStringLiteral("Dimmer"));
        QTRY_VERIFY(dimmer->isAvailable());

        const QPointF at(dimmer->width() / 2.0, dimmer->height() / 2.0);
        // An angle delta of 120 is one wheel notch in Qt. The event is sent straight to the
        // encoder, so neither the pointer's place nor the focus matters.
        QWheelEvent notch(at, dimmer->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(dimmer, &notch);
        for (const QString &uuid : m_fixtures) {
            QVERIFY(programmer->hasEntry(uuid, QStringLiteral("Dimmer")));
            const ProgrammerEntry entry = programmer->entry(uuid, QStringLiteral("Dimmer"));
            // One notch adds 0.05 of the range to a dimmer that starts at 0, and both selected
            // fixtures get it.
            QCOMPARE(entry.normalizedValue, 0.05);
            QCOMPARE(entry.origin, QStringLiteral("Channel"));
        }
        // 0.05 of 255 is 12.75, which goes out as 13 on both dimmers.
        QTRY_COMPARE_WITH_TIMEOUT(dimmerChannels(), qMakePair(13, 13), 3000);
        QTRY_COMPARE(dimmer->dmx8(), 13);
    }

    void requestsReachThePalettesAndTheCueDock()
    {
        ChannelWindow *window = channelWindow();
        QVERIFY(window);
        // The dimmer entries come from the test before; without them the refusal to store below
        // would prove nothing about colours.
        QVERIFY(!LightController::instance()->programmer()->isEmpty());
        window->findChild<QPushButton *>(QStringLiteral("btnChannelNextPage"))->click();
        QCOMPARE(window->currentPageName(), QStringLiteral("Color"));

        // A Color palette takes colour values only: with dimmers alone the
        // programmer gives none.
        LightPaletteManager *palettes = LightController::instance()->paletteManager();
        // Counted relative to what is there, so palettes that already exist do not disturb the
        // check.
        const qsizetype before = palettes->palettes().size();
        window->findChild<QPushButton *>(QStringLiteral("btnChannelStorePalette"))->click();
        QCOMPARE(palettes->palettes().size(), before);
        LightController::instance()->programmer()->setParameterImmediate(m_fixtures.first(), QStringLiteral("Red"),
                                                                         0.5, QStringLiteral("Test"));
        window->findChild<QPushButton *>(QStringLiteral("btnChannelStorePalette"))->click();
        QCOMPARE(palettes->palettes().size(), before + 1);
        const LightPalette stored = palettes->palettes().last();
        QCOMPARE(stored.type, LightPaletteType::Color);
        QCOMPARE(stored.name, QStringLiteral("Color"));
        // Red was set on the first fixture only, so one entry is right; more would mean that
        // dimmer values had slipped in.
        QCOMPARE(stored.entries.size(), 1);

        // Brings the light dock to the front first, so the cue dock has to be brought forward by
        // the request itself.
        ui()->lightControlDockWidget->raise();
        window->findChild<QPushButton *>(QStringLiteral("btnChannelRecordCue"))->click();
        QTRY_VERIFY(ui()->cueDockWidget->isVisible());
        // A dock behind another tab may still count as visible, but a non-empty visible region
        // needs part of it to be exposed.
        QTRY_VERIFY(!ui()->cueDockWidget->visibleRegion().isEmpty());
    }

    void shutDownStopsTheWindow()
    {
        ChannelWindow *window = channelWindow();
        QVERIFY(window);
        m_window->shutdownBeforeClose();
        // disconnect() returns false when it finds nothing to cut, so this passes only if the
        // shutdown has already removed the window's connections.
        QVERIFY(!QObject::disconnect(LightController::instance()->programmer(), nullptr, window, nullptr));
        QVERIFY(!QObject::disconnect(LightController::instance()->selectionManager(), nullptr, window, nullptr));
    }
};

ORV_TEST_MAIN(TestChannelWindowEndToEnd)
#include "tst_channelwindowendtoend.moc"
