#include "OrvTest.h"

#include "MainWindowRig.h"

#include "windows/UpdateChecker.h"

// A window closed before the event loop runs: its start-up update check
// never goes out.
class TestMainWindowEarlyClose : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;

private slots:
    void closedBeforeTheLoopSendsNoRequest()
    {
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        auto window = std::make_unique<MainWindow>();
        const QPointer<UpdateChecker> checker = window->updateChecker();
        QVERIFY(checker);
        QVERIFY(window->close());
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(checker->checkCount(), 0);
        window.reset();
    }
};

ORV_TEST_MAIN(TestMainWindowEarlyClose)
#include "tst_mainwindowearlyclose.moc"
