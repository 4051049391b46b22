#include "OrvTest.h"

#include "KeypadFit.h"

// The main window on a 1366x768 screen, started in either language and
// switched at run time: every key of both keypads and of the Programmer is
// whole and in view, and a switch lays the keys out as a start does.
class TestKeypadsFit : public QObject
{
    Q_OBJECT

    KeypadFit::Session m_session;

private slots:
    void initTestCase() { m_session.prepare(); }
    void cleanupTestCase() { m_session.close(); }

    void startShowsEveryKey_data() { KeypadFit::startLanguages(); }
    void startShowsEveryKey() { m_session.checkStart(); }

    void switchLaysKeysOutAsAStart_data() { KeypadFit::switchPaths(); }
    void switchLaysKeysOutAsAStart() { m_session.checkSwitch(); }
};

ORV_TEST_MAIN_WITH(TestKeypadsFit, OrvTest::useOneScreen(1366, 768);)
#include "tst_keypadsfitsmallscreen.moc"
