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
        // A new show as it started: closed without a question.
        QVERIFY(!window->hasUnsavedChanges());
        QVERIFY(window->close());
        QVERIFY(m_dialogs.asked.isEmpty());
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(checker->checkCount(), 0);
        window.reset();
    }
};

ORV_TEST_MAIN(TestMainWindowEarlyClose)
#include "tst_mainwindowearlyclose.moc"
