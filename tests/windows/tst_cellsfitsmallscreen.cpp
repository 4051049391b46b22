#include "OrvTest.h"

#include "CellFit.h"

// The main window on a 1366x768 screen, in its default layout: a clip cell shows
// its time read-outs, name and buttons whole, the scene table's rows match
// the cue table's, and the Clock panel shows its digits whole.
class TestCellsFitSmallScreen : public QObject
{
    Q_OBJECT

    CellFit::Session m_session;

private slots:
    void initTestCase() { m_session.prepare(); }
    void cleanupTestCase() { m_session.close(); }

    void clipCellIsWhole() { m_session.checkClip(); }
    void clockIsWhole() { m_session.checkClock(); }
};

ORV_TEST_MAIN_WITH(TestCellsFitSmallScreen, OrvTest::useOneScreen(1366, 768);)
#include "tst_cellsfitsmallscreen.moc"
