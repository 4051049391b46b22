#include "OrvTest.h"

#include "LightWindowRig.h"
#include "MainWindowRig.h"

#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/output/DmxInterfaceManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "lightwindows/programmer/ProgrammerWindow.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/LightKeyBoard.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableWidget>
#include <QUdpSocket>

using namespace Orvalis::Light;

// The programmer window in the window as the program builds it: a typed
// light command fills it, "Send To Cue" records a light cue into the cue
// table, and GO on that cue brings the dimmers back at an Art-Net receiver on
// loopback once the programmer is cleared.
class TestProgrammerEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QUdpSocket m_receiver;
    QByteArray m_lastFrame;

    Ui_MainWindow *ui() const { return m_window->form(); }
    ProgrammerWindow *programmerWindow() const { return m_window->findChild<ProgrammerWindow *>(); }
    QTableWidget *rows() const
    {
        return programmerWindow()->findChild<QTableWidget *>(QStringLiteral("programmerTable"));
    }
    // Channels 1 and 2 of the last full frame received, -1 before any.
    QPair<int, int> firstTwoChannels()
    {
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        if (m_lastFrame.isEmpty())
            return {-1, -1};
        return {quint8(m_lastFrame.at(18)), quint8(m_lastFrame.at(19))};
    }
    static int lightColumn(TableauCue *table)
    {
        for (int column = 0; column < table->columnCount(); ++column) {
            const int type = Mixer::getColumnType(column);
            if (type >= 0 && (type & 4) != 0)
                return column;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        QVERIFY(LightWindowRig::patchLoopbackDimmers({QStringLiteral("dim1"), QStringLiteral("dim2")},
                                                     m_receiver.localPort()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        LightController::instance()->shutdown();
    }

    void typedCommandRecordedAndReplayed()
    {
        LightKeyBoard *keys = m_window->lightKeyBoard();
        QVERIFY(keys);
        QVERIFY(programmerWindow());
        LightProgrammer *programmer = LightController::instance()->programmer();
        keys->triggerClear();
        QVERIFY(programmer->isEmpty());

        // 1 THRU 2 @ 50 PLEASE
        keys->triggerDigit1();
        keys->triggerThru();
        keys->triggerDigit2();
        keys->triggerAt();
        keys->triggerDigit5();
        keys->triggerDigit0();
        keys->triggerPlease();
        QTRY_COMPARE(rows()->rowCount(), 2);
        QVERIFY(rows()->isVisibleTo(programmerWindow()));
        for (int row = 0; row < 2; ++row)
            QCOMPARE(rows()->item(row, ProgrammerWindow::ValueColumn)->text(), QStringLiteral("50 %"));
        QTRY_COMPARE_WITH_TIMEOUT(firstTwoChannels(), qMakePair(128, 128), 3000);

        // Send To Cue on a light cell of the cue table.
        TableauCue *table = ui()->tableCue;
        const int column = lightColumn(table);
        QVERIFY2(column >= 0, "the window has no light track");
        if (table->rowCount() < 1)
            table->addSceneCmd(-1, -1, QJsonObject());
        const int row = 0;
        table->setCurrentCell(row, column);
        auto *send = programmerWindow()->findChild<QPushButton *>(QStringLiteral("btnProgrammerRecordCue"));
        QVERIFY(send);
        send->click();
        auto *clip = qobject_cast<ClipLight *>(table->clipAt(row, column).data());
        QVERIFY2(clip, "no light cue recorded in the cell");
        QCOMPARE(clip->cueValues().size(), 2);

        // CLEAR: the programmer lets go and the dimmers fall.
        keys->triggerClear();
        QTRY_VERIFY(programmer->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(firstTwoChannels(), qMakePair(0, 0), 3000);
        QTRY_VERIFY(rows()->isHidden());

        // GO on that row brings both back from the cue.
        table->setPressetAt(row);
        ui()->mainKeyboard->goButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(firstTwoChannels(), qMakePair(128, 128), 5000);
        QVERIFY(programmer->isEmpty());
    }
};

ORV_TEST_MAIN(TestProgrammerEndToEnd)
#include "tst_programmerendtoend.moc"
