/*
 * Drives the programmer, palette and channel sheet windows through their methods and buttons and
 * checks what they pass on, store or disconnect. The programmer and channel sheet tests use the
 * shared LightController instance, whose patch and programmer live on from one test to the next,
 * so its programmer is cleared before each test. The palette tests work on a patch, programmer and
 * palette manager of their own. Refusals are recognised by the return value together with the text
 * of the logged warning.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "RenderRig.h"
#include "light/ChannelSheet.h"
#include "light/ChannelSheetWindow.h"
#include "light/LightController.h"
#include "light/LightCueState.h"
#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderEngine.h"
#include "light/LightSelectionManager.h"
#include "light/PaletteWindow.h"
#include "light/ProgrammerWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace Orvalis::Light;

namespace {

const QString kDimmer = QStringLiteral("Dimmer");

// Finds the text anywhere in a captured warning. Callers open a new capture for each step, so a
// warning from an earlier step cannot satisfy a later check.
bool warned(const LogCapture &log, const QString &text)
{
    return !log.warnings().filter(text).isEmpty();
}

// A patch of the rig and a programmer on it, apart from the controller's.
struct ProgrammerRig
{
    // Declared before the programmer, which is given its address, so that the patch is destroyed
    // after it.
    LightPatch patch;
    LightProgrammer programmer;
    LightPaletteManager palettes;

    ProgrammerRig()
    {
        fillRig(patch);
        programmer.setPatch(&patch);
    }
};

} // namespace

class TestLightWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. Without it, values set in the shared
    // programmer by one test would turn up in the next.
    void init()
    {
        LightController::instance()->programmer()->clearImmediately();
    }

    void programmerWindowRunsTheCallbacks()
    {
        LightController *controller = LightController::instance();
        // The shared patch may already hold the rig's fixtures, so it is filled only when empty.
        if (controller->patch()->fixtures().isEmpty())
            fillRig(*controller->patch());
        controller->programmer()->setParameterImmediate(QStringLiteral("w1"), kDimmer, 0.4, QStringLiteral("Test"));

        ProgrammerWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("ProgrammerWindow"));
        // Both actions are called with no callback set, which must be harmless.
        window.onRecordCueClicked(); // no callback yet: nothing happens
        window.storePalette();

        QList<LightCueState> recorded;
        int stores = 0;
        window.setRecordCueCallback([&](const LightCueState &state) { recorded.append(state); });
        window.setStorePaletteCallback([&] { ++stores; });

        // The buttons are looked up by object name, so renaming them in the window breaks this
        // test.
        auto *sendButton = window.findChild<QPushButton *>(QStringLiteral("btnProgrammerRecordCue"));
        auto *storeButton = window.findChild<QPushButton *>(QStringLiteral("btnProgrammerStorePalette"));
        QVERIFY(sendButton && storeButton);
        QCOMPARE(sendButton->text(), QStringLiteral("Send To Cue"));
        // click() runs its slots before returning, so the result can be checked without waiting.
        sendButton->click();
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().activeEntries().size(), 1);
        const ProgrammerEntry entry = recorded.first().activeEntries().first();
        QCOMPARE(entry.fixtureUuid, QStringLiteral("w1"));
        // Compared in lower case, so the test does not depend on how the programmer spells the
        // name it keeps.
        QCOMPARE(entry.parameterName.toLower(), QStringLiteral("dimmer"));
        QCOMPARE(entry.normalizedValue, 0.4);
        QCOMPARE(stores, 0);

        storeButton->click();
        // The button and the direct call both run the store callback, which makes two; neither
        // touches the record callback.
        window.storePalette();
        QCOMPARE(stores, 2);
        QCOMPARE(recorded.size(), 1);

        // An emptied programmer sends an empty state.
        controller->programmer()->clearImmediately();
        window.onRecordCueClicked();
        QCOMPARE(recorded.size(), 2);
        QVERIFY(recorded.last().isEmpty());
    }

    // Removes one obstacle at a time: first no palette manager, then no programmer, no values,
    // only an inactive value, and at last a type that does not exist. Each step must fail with its
    // own warning, so the setup order decides which refusal is reached.
    void paletteFromProgrammerRefusesWhatItCannotStore()
    {
        ProgrammerRig rig;
        PaletteWindow window;
        {
            LogCapture log;
            QVERIFY(!window.createPaletteFromProgrammer(1, QStringLiteral("Warm")));
            QVERIFY(warned(log, QStringLiteral("no palette manager")));
        }
        window.setPaletteManager(&rig.palettes);
        {
            LogCapture log;
            QVERIFY(!window.createPaletteFromProgrammer(1, QStringLiteral("Warm")));
            QVERIFY(warned(log, QStringLiteral("no programmer")));
        }
        window.setProgrammer(&rig.programmer);
        {
            LogCapture log;
            QVERIFY(!window.createPaletteFromProgrammer(1, QStringLiteral("Warm")));
            QVERIFY(warned(log, QStringLiteral("the programmer is empty")));
        }
        rig.programmer.setParameterImmediate(QStringLiteral("w1"), kDimmer, 0.5, QStringLiteral("Test"));
        // An entry that is present but inactive counts as nothing to store, hence the same warning
        // as for an empty programmer.
        rig.programmer.setEntryActive(QStringLiteral("w1"), kDimmer, false);
        {
            LogCapture log;
            QVERIFY(!window.createPaletteFromProgrammer(1, QStringLiteral("Warm")));
            QVERIFY(warned(log, QStringLiteral("the programmer is empty")));
        }
        rig.programmer.setEntryActive(QStringLiteral("w1"), kDimmer, true);
        {
            LogCapture log;
            // The entry is active again, so the type number is the one thing left to refuse.
            QVERIFY(!window.createPaletteFromProgrammer(42, QStringLiteral("Warm")));
            QVERIFY(warned(log, QStringLiteral("unknown palette type")));
        }
        // No refused attempt may leave a palette behind or open one for editing.
        QVERIFY(rig.palettes.palettes().isEmpty());
        QVERIFY(window.editedPaletteId().isEmpty());
    }

    void paletteFromProgrammerStoresOpensAndApplies()
    {
        ProgrammerRig rig;
        PaletteWindow window;
        window.setPatch(&rig.patch);
        window.setProgrammer(&rig.programmer);
        window.setPaletteManager(&rig.palettes);
        QCOMPARE(window.typeFilter(), PaletteWindow::AllTypes);

        // The dimmer does not belong in a Color palette, yet it is stored with the red value: the
        // palette type does not filter what is stored, only what is applied later.
        rig.programmer.setParameterImmediate(QStringLiteral("w1"), kDimmer, 0.5, QStringLiteral("Test"));
        rig.programmer.setParameterImmediate(QStringLiteral("w2"), QStringLiteral("Red"), 0.25,
                                             QStringLiteral("Test"));
        QVERIFY(window.createPaletteFromProgrammer(int(LightPaletteType::Color), QStringLiteral("Warm")));

        QCOMPARE(rig.palettes.palettes().size(), 1);
        const LightPalette palette = rig.palettes.palettes().first();
        QCOMPARE(palette.name, QStringLiteral("Warm"));
        QCOMPARE(palette.type, LightPaletteType::Color);
        QCOMPARE(palette.activeEntries().size(), 2);
        // Keyed by fixture and parameter so that the order of the entries does not matter. A
        // missing key would read as 0.0, which differs from both expected values.
        QHash<QString, double> stored;
        for (const LightPaletteEntry &entry : palette.activeEntries())
            stored.insert(entry.fixtureUuid + QLatin1Char('/') + entry.parameterName.toLower(), entry.normalizedValue);
        QCOMPARE(stored.value(QStringLiteral("w1/dimmer")), 0.5);
        QCOMPARE(stored.value(QStringLiteral("w2/red")), 0.25);

        // Creating a palette also opens it for editing and selects it in the list.
        QCOMPARE(window.editedPaletteId(), palette.uuid);
        auto *list = window.findChild<QListWidget *>();
        QVERIFY(list && list->currentItem());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Warm"));

        // Applying it brings the selected fixtures' values back into a
        // cleared programmer; a Color palette leaves the dimmer out.
        LightSelectionManager selection;
        selection.setPatch(&rig.patch);
        selection.setSelection({QStringLiteral("w1"), QStringLiteral("w2")});
        window.setSelectionManager(&selection);
        // With the programmer cleared, any value found afterwards must have come from the palette.
        rig.programmer.clearImmediately();
        window.applyPalette(palette.uuid);
        // -1.0 stands for a parameter the programmer holds no value for; real levels are not
        // negative.
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("w1"), kDimmer), -1.0);
        QCOMPARE(rig.programmer.parameterValue(QStringLiteral("w2"), QStringLiteral("Red")), 0.25);

        LogCapture log;
        // A failed edit request leaves the palette that was open before in place.
        window.editPalette(QStringLiteral("missing"));
        QCOMPARE(window.editedPaletteId(), palette.uuid);
        QVERIFY(warned(log, QStringLiteral("no palette to edit")));
    }

    // Checks that the window can drop its sources, drop them again without effect, and then
    // connect once more. The refresh timer has to stop and start along with the connections.
    void channelSheetWindowDisconnectsSources()
    {
        ChannelSheet sheet;
        // Qt puts the namespace into className(), so this also requires the class to be declared
        // outside Orvalis::Light.
        QCOMPARE(sheet.metaObject()->className(), "ChannelSheet");
        ChannelSheetWindow *window = sheet.sheetWindow();
        QVERIFY(window && window->isConnected());
        auto *timer = window->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());

        window->disconnectSources();
        QVERIFY(!window->isConnected());
        QVERIFY(!timer->isActive());
        LightController *controller = LightController::instance();
        // QObject::disconnect returns false when there was nothing to disconnect, so each of these
        // proves that no connection from that sender to the window is left. They come after
        // isConnected(), because the calls would themselves remove a leftover connection.
        QVERIFY(!QObject::disconnect(controller, nullptr, window, nullptr));
        QVERIFY(!QObject::disconnect(controller->patch(), nullptr, window, nullptr));
        QVERIFY(!QObject::disconnect(controller->programmer(), nullptr, window, nullptr));
        QVERIFY(!QObject::disconnect(LightRenderEngine::instance(), nullptr, window, nullptr));
        window->disconnectSources();
        QVERIFY(!window->isConnected());

        window->connectSources();
        QVERIFY(window->isConnected());
        QVERIFY(timer->isActive());
    }
};

ORV_TEST_MAIN(TestLightWindows)
#include "tst_lightwindows.moc"
