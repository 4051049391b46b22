#include "OrvTest.h"

#include "../LightWindowRig.h"
#include "../MainWindowRig.h"

#include "core/OrvDockWidget.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "windows/Shortcuts.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QUdpSocket>

using namespace Orvalis::Light;

// The light keypad in the window as the program builds it: Shift keys from
// the cue table, the caption on the transport keypad, and HIGHLIGHT reaching
// an Art-Net receiver on loopback.
class TestLightKeypadWindow : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    int m_channelOne = -1;

    Ui_MainWindow *ui() const { return m_window->form(); }
    int channelOne()
    {
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() == 18 + 512)
                m_channelOne = quint8(packet.at(18));
        }
        return m_channelOne;
    }
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key(key),
                        modifiers);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("dim")}, m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        LightController::instance()->shutdown();
    }

    void shiftKeysSelectAndHighlightLights()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        LightController *light = LightController::instance();
        keys->triggerClear();
        ui()->tableCue->setFocus();
        QTRY_VERIFY(ui()->tableCue->hasFocus());

        press(Qt::Key_1, Qt::ShiftModifier);
        QCOMPARE(keys->commandDisplay(), QStringLiteral("1"));
        press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(light->selectionManager()->selectedFixtureUuids(), QStringList{QStringLiteral("dim")});
        auto *mirror = ui()->mainKeyboard->findChild<QLabel *>(QStringLiteral("lightFixtureSelectionMirrorLabel"));
        QVERIFY(mirror);
        QCOMPARE(mirror->text(), QStringLiteral("Fixtures 1"));

        // HIGHLIGHT lights the selected dimmer with an empty programmer.
        QVERIFY(light->programmer()->isEmpty());
        auto *highlight = keys->findChild<QPushButton *>(QStringLiteral("highlightButton"));
        QVERIFY(highlight);
        highlight->click();
        QVERIFY(highlight->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(channelOne(), 179, 3000);
        highlight->click();
        QTRY_COMPARE_WITH_TIMEOUT(channelOne(), 0, 3000);
    }

    void shiftDigitTypesInATextField()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        keys->triggerClear();
        QLineEdit *filter = ui()->shortcuts->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        QVERIFY(filter);
        m_window->setActiveDockTab(ui()->shortcutDockWidget);
        filter->setFocus();
        QTRY_VERIFY(filter->hasFocus());
        filter->clear();
        QTest::keyClick(filter, Qt::Key_1, Qt::ShiftModifier, 0);
        QCoreApplication::processEvents();
        QVERIFY(keys->commandDisplay().isEmpty());
        QVERIFY(filter->text().endsWith(QLatin1Char('1')) || filter->text().endsWith(QLatin1Char('!')));
        filter->clear();
    }
};

ORV_TEST_MAIN(TestLightKeypadWindow)
#include "tst_lightkeypadwindow.moc"
