/*
 * Checks that a ProgrammerWindow left with its defaults works on the programmer of the shared
 * LightController, and that its buttons reach the callbacks installed on it. A level goes into the
 * controller's programmer, a click turns the programmer's content into a LightCueState, and the
 * test reads that state back in the callback. The controller outlives a single test, so its
 * programmer is emptied first.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "light/render/LightCueState.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ProgrammerWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace Orvalis::Light;

namespace {

const QString kDimmer = QStringLiteral("Dimmer");

} // namespace

class TestLightWindows : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test runs this before each test function; a level left in the shared programmer would
        // otherwise show up in the recorded state.
        LightController::instance()->programmer()->clearImmediately();
    }

    void programmerWindowRunsTheCallbacks()
    {
        LightController *controller = LightController::instance();
        // The shared patch may already hold fixtures, so the rig is added only to an empty one.
        if (controller->patch()->fixtures().isEmpty())
            fillRig(*controller->patch());
        controller->programmer()->setParameterImmediate(QStringLiteral("w1"), kDimmer, 0.4, QStringLiteral("Test"));

        ProgrammerWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("ProgrammerWindow"));
        window.onRecordCueClicked(); // no callback yet: nothing happens
        window.storePalette();

        QList<LightCueState> recorded;
        int stores = 0;
        window.setRecordCueCallback([&](const LightCueState &state) { recorded.append(state); });
        window.setStorePaletteCallback([&] { ++stores; });

        auto *sendButton = window.findChild<QPushButton *>(QStringLiteral("btnProgrammerRecordCue"));
        auto *storeButton = window.findChild<QPushButton *>(QStringLiteral("btnProgrammerStorePalette"));
        QVERIFY(sendButton && storeButton);
        QCOMPARE(sendButton->text(), QStringLiteral("Send To Cue"));
        sendButton->click();
        QCOMPARE(recorded.size(), 1);
        // The window was given no programmer here, so this entry can only come from the
        // controller's.
        QCOMPARE(recorded.first().activeEntries().size(), 1);
        const ProgrammerEntry entry = recorded.first().activeEntries().first();
        QCOMPARE(entry.fixtureUuid, QStringLiteral("w1"));
        QCOMPARE(entry.parameterName.toLower(), QStringLiteral("dimmer"));
        QCOMPARE(entry.normalizedValue, 0.4);
        QCOMPARE(stores, 0);

        storeButton->click();
        window.storePalette();
        // One store from the click and one from the direct call; neither records a cue.
        QCOMPARE(stores, 2);
        QCOMPARE(recorded.size(), 1);

        // An emptied programmer sends an empty state.
        controller->programmer()->clearImmediately();
        window.onRecordCueClicked();
        QCOMPARE(recorded.size(), 2);
        QVERIFY(recorded.last().isEmpty());
    }
};

ORV_TEST_MAIN(TestLightWindows)
#include "tst_lightwindows.moc"
