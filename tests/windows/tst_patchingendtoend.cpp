/*
 * Takes one show through the main window, from library import to the reopened project.
 * initTestCase builds the window once, answers file dialogs through hooks and points an Art-Net
 * output at a UDP socket owned by the test. The test method then works the patch widgets by object
 * name and compares the preview, the patch model, the sheet and the received frame. Its steps
 * depend on one another: the sheet read after patching is the reference for the one read after
 * reloading.
 */
#include "OrvTest.h"

#include "LoopbackArtNet.h"
#include "MainWindowRig.h"
#include "PatchWindowLibrary.h"
#include "TestData.h"

#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/FixtureSearchModel.h"
#include "lightwindows/patch/LightPatchHost.h"
#include "lightwindows/patch/LightPatchWindow.h"
#include "windows/Ui_MainWindow.h"

#include <QComboBox>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace Orvalis::Light;

// Patching in the real main window: an Open Fixture Library file imported,
// a series of two planned and applied, the programmer's value of the first
// fixture reaching an Art-Net receiver on loopback, and the sheet coming back
// the same from the saved show.
class TestPatchingEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_dir;
    // Lies inside m_dir, so it goes with the temporary directory. The dialog hook returns this
    // same path whether a file is to be opened or saved.
    QString m_showFile;
    QUdpSocket m_receiver;
    // Kept between calls, so a poll that finds no datagram waiting still reports the last known
    // levels.
    QByteArray m_lastFrame;

    Ui_MainWindow *ui() const { return m_window->form(); }
    LightPatchWindow *patchWindow() const { return ui()->lightPatch->patchWindow(); }
    Orvalis::Light::LightPatch *patch() const { return LightController::instance()->patch(); }
    template<typename T>
    T *child(const char *name) const
    {
        // A missing widget gives null after a warning with its name, which makes a changed object
        // name easy to find in the log.
        T *found = patchWindow()->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    // Channels 13 and 14 of universe 1 in the last full frame; -1 before any.
    QPair<int, int> channels13And14()
    {
        // The queue is drained to its end, so the comparison sees the newest frame and not a
        // backlog from before the value was set.
        while (m_receiver.hasPendingDatagrams()) {
            const QByteArray packet = m_receiver.receiveDatagram().data();
            // An Art-Net DMX packet has an 18-byte header before its levels. Shorter frames and
            // other packet kinds fail the size test and leave the last frame alone.
            if (packet.size() == 18 + 512)
                m_lastFrame = packet;
        }
        if (m_lastFrame.isEmpty())
            return {-1, -1};
        // Channel n sits at byte 18 + n - 1, so 13 is byte 30 and 14 is byte 31. Without the cast
        // to quint8 a full level could read as -1 where char is signed.
        return {quint8(m_lastFrame.at(18 + 12)), quint8(m_lastFrame.at(18 + 13))};
    }
    // Every visible cell of the sheet, row by row.
    QStringList sheetTexts() const
    {
        auto *table = child<QTableWidget>("lightPatchSheetTable");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            // A cell without an item adds an empty string, so the later columns keep their place
            // between the bars.
            for (int column = 0; column <= 12; ++column)
                cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_showFile = m_dir.filePath(QStringLiteral("patching.orv"));
        m_dialogs.install();
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_showFile; });
        // A start with no definition of the user's from an earlier run.
        QVERIFY(PatchWindowLibrary::clearUserLibrary());
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        // Port 0 lets the system pick a free port. The bind has to come before localPort() is read
        // for the output below.
        QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
        LightController *light = LightController::instance();
        addLoopbackArtNet(light->dmxInterfaceManager(), m_receiver.localPort());
        light->connectRenderEngine();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The hooks are global and their lambdas refer to this object and to a local of the test,
        // so they are cleared once the test is over.
        Utility::setFileDialogHook(nullptr);
        WindowDialogs::setFilesHook(nullptr);
        m_window.reset();
        PatchWindowLibrary::clearUserLibrary();
        LightController::instance()->shutdown();
    }

    void importPatchTwoDriveSaveAndReopen()
    {
        const QString file = TestData::ofl(QStringLiteral("etc/source-four-led-series-2-daylight-hd.json"));
        ORV_REQUIRE_TEST_DATA(file);
        // Set before the click, because the import asks for its files while the click is being
        // handled.
        WindowDialogs::setFilesHook([&file](const QString &, const QString &, const QString &) {
            return QStringList{file};
        });
        child<QPushButton>("btnLightPatchImportLibrary")->click();
        auto *search = patchWindow()->findChild<FixtureSearchModel *>();
        int libraryRow = -1;
        for (int row = 0; row < search->rowCount(); ++row) {
            if (search->definitionAt(row).model.contains(QStringLiteral("Source Four LED Series 2 Daylight HD")))
                libraryRow = row;
        }
        QVERIFY2(libraryRow >= 0, "the imported fixture is not in the library");
        auto *library = child<QTableView>("lightPatchLibraryTable");
        library->setCurrentIndex(library->model()->index(libraryRow, 0));

        // "Ajout": mode "Studio", two fixtures from 1/10.
        child<QTabWidget>("")->setCurrentIndex(1);
        auto *modes = child<QComboBox>("lightPatchModeCombo");
        // The combo text carries the channel count, while the patched fixture's modeName is plain
        // "Studio". findText gives -1 when the import lost the mode.
        const int studio = modes->findText(QStringLiteral("Studio (6 ch)"));
        QVERIFY2(studio >= 0, qPrintable(QStringLiteral("no Studio mode among %1 modes").arg(modes->count())));
        modes->setCurrentIndex(studio);
        child<QSpinBox>("lightPatchQuantity")->setValue(2);
        child<QSpinBox>("lightPatchStartUniverse")->setValue(1);
        child<QSpinBox>("lightPatchStartAddress")->setValue(10);
        child<QPushButton>("btnLightPatchPreview")->click();
        auto *preview = child<QTableWidget>("lightPatchPreviewTable");
        QCOMPARE(preview->rowCount(), 2);
        QCOMPARE(preview->item(0, 3)->text(), QStringLiteral("10"));
        // The second fixture starts right after the six channels of the first: 10 + 6 = 16.
        QCOMPARE(preview->item(1, 3)->text(), QStringLiteral("16"));
        QCOMPARE(preview->item(1, 7)->text(), QStringLiteral("OK"));
        auto *apply = child<QPushButton>("btnLightPatchApply");
        QVERIFY(apply->isEnabled());
        apply->click();

        // Held for the rest of the test: the uuids address the programmer's value and later name
        // the fixtures to remove.
        const QList<FixtureInstance> fixtures = patch()->fixtures();
        QCOMPARE(fixtures.size(), 2);
        QCOMPARE(fixtures.at(0).dmxAddress, 10);
        QCOMPARE(fixtures.at(1).dmxAddress, 16);
        QCOMPARE(fixtures.at(0).modeName, QStringLiteral("Studio"));
        QCOMPARE(fixtures.at(0).effectiveFootprint(), 6);
        const QStringList sheet = sheetTexts();
        QCOMPARE(sheet.size(), 2);
        // Universe, first address, last address and footprint: 10 + 6 - 1 = 15, and for the second
        // fixture 16 + 6 - 1 = 21.
        QVERIFY2(sheet.at(0).contains(QStringLiteral("|Studio|1|10|15|6|")), qPrintable(sheet.at(0)));
        QVERIFY2(sheet.at(1).contains(QStringLiteral("|Studio|1|16|21|6|")), qPrintable(sheet.at(1)));

        // Strobe of the first fixture: its fifth channel, 14.
        LightProgrammer *programmer = LightController::instance()->programmer();
        // With no fade the value goes straight to full, so 255 is expected at once and not after a
        // ramp.
        programmer->setFadeMs(0);
        programmer->setParameter(fixtures.at(0).uuid, QStringLiteral("Strobe"), 1.0, QStringLiteral("Test"));
        // Polled because frames arrive through the socket in their own time. Channel 13 must stay
        // 0, which shows that the value landed on 14 and not on its neighbour.
        QTRY_COMPARE_WITH_TIMEOUT(channels13And14(), qMakePair(0, 255), 3000);

        // Saved, the patch emptied, the show opened again: the same sheet.
        m_window->saveAs(m_showFile);
        QVERIFY(QFile::exists(m_showFile));
        // Cleared while its fixture is still patched, then the fixtures are removed.
        programmer->clearImmediately();
        patch()->removeFixtures({fixtures.at(0).uuid, fixtures.at(1).uuid});
        // The sheet has to be empty here, otherwise the comparison after loading could pass on
        // rows that were never removed.
        QCOMPARE(sheetTexts().size(), 0);
        m_window->load();
        QCOMPARE(Utility::projectPath(), m_showFile);
        QTRY_COMPARE(sheetTexts(), sheet);
    }
};

ORV_TEST_MAIN(TestPatchingEndToEnd)
#include "tst_patchingendtoend.moc"
