/*
 * Checks that an AudioTrack opens and updates its surround, insert rack and patch windows once
 * installAudioStripServices() has run. The services and one audio engine are set up once for the
 * whole class, while each test builds its own strips. The tests work the strip's own buttons and
 * combo boxes, then look at the windows that result. The patch test goes the other way and changes
 * the patch window to see how the strips follow.
 */
#include "OrvTest.h"

#include "audio/AudioInsertRack.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/PlayerAudio.h"
#include "audio/windows/AudioInsertRackWidget.h"
#include "audio/windows/AudioPatchWindows.h"
#include "audio/windows/SurroundPanWindows.h"
#include "core/controls/ComboBox.h"
#include "tracks/AudioTrack.h"
#include "windows/AudioStripServices.h"

#include <QComboBox>
#include <QJsonObject>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

// The audio strip with the windows the program gives it at start-up.
class TestAudioStripServices : public QObject
{
    Q_OBJECT
    std::unique_ptr<BassEngine> m_engine;

    // The window is a child of the strip, so it can be looked up there; null means it has not been
    // made yet.
    static SurroundPanWindows *pannerOf(AudioTrack &strip)
    {
        return strip.findChild<SurroundPanWindows *>();
    }

private slots:
    void initTestCase()
    {
        installAudioStripServices();
        m_engine = std::make_unique<BassEngine>();
        // Set before the devices are opened, so that a warning raised while they open already
        // meets this empty hook.
        m_engine->setWarningHook([](const QString &, const QString &) {});
        m_engine->initAllDevices();
    }

    void spatButtonShowsTheSurroundWindow()
    {
        AudioTrack strip;
        // Made when Surround mode is first chosen.
        QVERIFY(!pannerOf(strip));
        strip.panModeCombo()->setCurrentIndex(2);
        SurroundPanWindows *panner = pannerOf(strip);
        QVERIFY(panner);
        QVERIFY(panner->isWindow());
        QVERIFY(!panner->isVisible());
        // The strip itself is never shown, so isVisible() would be false here; isVisibleTo() asks
        // whether the button would show along with the strip.
        QVERIFY(strip.surroundButton()->isVisibleTo(&strip));
        QCOMPARE(panner->getNbSortie(), 2);
        strip.surroundButton()->setChecked(true);
        QVERIFY(panner->isVisible());

        // Closing the window releases the button.
        panner->close();
        QVERIFY(!strip.surroundButton()->isChecked());
        QVERIFY(!panner->isVisible());

        // Leaving Surround mode hides the window again.
        strip.surroundButton()->setChecked(true);
        strip.panModeCombo()->setCurrentIndex(0);
        QVERIFY(!panner->isVisible());
        QVERIFY(!strip.surroundButton()->isChecked());
    }

    void surroundWindowFollowsTheTrackName()
    {
        AudioTrack strip;
        strip.panModeCombo()->setCurrentIndex(2);
        // Reads the name from what the window saves, so each call sees its current state.
        auto nameShown = [&strip]() {
            QJsonObject o;
            pannerOf(strip)->save(o);
            return o.value(QStringLiteral("surroundwindow")).toObject().value(QStringLiteral("name")).toString();
        };
        // The window takes the name the strip already had when it was made, and later renames
        // reach it too.
        QCOMPARE(nameShown(), strip.name());
        strip.setName(QStringLiteral("Rain"));
        QCOMPARE(nameShown(), QStringLiteral("Rain"));
    }

    void insertButtonOpensOneRackWindow()
    {
        AudioTrack strip;
        strip.setName(QStringLiteral("Thunder"));
        QVERIFY(!strip.insertWindow());
        strip.insertButton()->click();
        auto *window = qobject_cast<AudioInsertRackWidget *>(strip.insertWindow());
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(400, 500));
        QCOMPARE(window->rack(), strip.audioPlayer()->insertRack());
        QCOMPARE(window->windowTitle(), QStringLiteral("Insert Rack - Thunder"));

        strip.setName(QStringLiteral("Storm"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Insert Rack - Storm"));

        strip.insertButton()->click();
        // A second click leaves the same window in place instead of making another.
        QCOMPARE(strip.insertWindow(), window);

        // The rack makes the real kinds.
        AudioInsert *eq = strip.audioPlayer()->insertRack()->addInsert(AudioInsert::EQ8);
        QVERIFY(eq);
        QCOMPARE(eq->metaObject()->className(), "AudioInsertEQ");
        // The insert was added to the rack directly, and the open window still gained a slot for
        // it.
        QCOMPARE(window->slotWidgets().size(), 1);
    }

    // Removing a patch from the patch window leaves every other strip on
    // the patch it had.
    void removingAPatchKeepsTheOtherStripsOnTheirPatch()
    {
        AudioPatchWindows patches(m_engine.get());
        patches.addButton()->click();
        patches.addButton()->click();
        // The window starts with one patch, so two clicks make 3.
        QCOMPARE(patches.patchCount(), 3);
        patches.patchAt(1)->name = QStringLiteral("Front");
        patches.patchAt(2)->name = QStringLiteral("Back");
        // The names were written straight into the patches, so the list has to be rebuilt to show
        // them.
        patches.refreshPatchList();

        // Declared after the patch window, so the strips are destroyed before the patches they
        // point to.
        AudioTrack first, front, back;
        first.setAudioPatchWindows(&patches);
        front.setAudioPatchWindows(&patches);
        back.setAudioPatchWindows(&patches);
        front.patchCombo()->setCurrentIndex(1);
        back.patchCombo()->setCurrentIndex(2);
        // Kept as a pointer because the index of this patch changes from 2 to 1 when the one
        // before it is removed.
        AudioPatch *backPatch = patches.patchAt(2);

        patches.selectPatch(1);
        // Must be announced before the click that logs it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("patch removed: track")));
        patches.removeButton()->click();
        QCOMPARE(patches.patchCount(), 2);
        QCOMPARE(back.currentPatch(), backPatch);
        QCOMPARE(back.patchCombo()->currentIndex(), 1);
        QCOMPARE(first.patchCombo()->currentIndex(), 0);
        // The strip whose patch went falls back to the first one.
        QCOMPARE(front.patchCombo()->currentIndex(), 0);
        QCOMPARE(front.currentPatch(), patches.patchAt(0));
    }
};

ORV_TEST_MAIN(TestAudioStripServices)
#include "tst_audiostripservices.moc"
