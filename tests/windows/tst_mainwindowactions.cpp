/*
 * Calls the main window's actions, as the operator, an OSC client or the update checker would, and
 * checks what comes out: dialogs asked, clips, undo steps, log lines, registry values and
 * programmer levels. One window serves all the tests, which run in the order of their declaration,
 * so table rows, patch and undo stack carry over, and undo counts are compared with a number read
 * just before. The OSC tests write through the registry or call the handlers directly, because the
 * two treat values that are not finite differently. Shutdown must stay last, since notices are
 * silent after it.
 */
#include "OrvTest.h"

#include "MainWindowRig.h"
#include "RelaxedJson.h"

#include "control/OscApiServer.h"
#include "control/OscParameterRegistry.h"
#include "core/UiPreferences.h"
#include "core/UndoStack.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "cues/CueGridState.h"
#include "cues/Masters.h"
#include "cues/TableauCue.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightCueState.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/MasterTrack.h"
#include "windows/PreferenceWindow.h"
#include "windows/Ui_MainWindow.h"
#include "windows/UpdateChecker.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>

#include <cmath>
#include <limits>

using namespace Orvalis::Light;

namespace {

// A head of two channels, Dimmer and Pan, so each patched copy should give two parameter addresses
// and two programmer entries. The single quotes keep the JSON readable inside C++, and the test's
// relaxed parse accepts them.
FixtureDefinition movingHead()
{
    return FixtureDefinition::fromJson(parse(R"({
      'id': 'acme::head', 'manufacturer': 'Acme', 'model': 'Head',
      'modes': [{'name': 'basic', 'footprint': 2,
         'parameters': [{'type': 'Dimmer', 'name': 'Dimmer', 'coarseChannel': 1},
                        {'type': 'Pan', 'name': 'Pan', 'coarseChannel': 2}]}]})"));
}

// Active by default, so a call names the flag only for an entry that the recording has to leave
// out.
ProgrammerEntry programmed(const QString &fixture, const QString &parameter, double value, bool active = true)
{
    ProgrammerEntry e;
    e.fixtureUuid = fixture;
    e.parameterName = parameter;
    e.normalizedValue = value;
    e.active = active;
    return e;
}

QJsonObject savedClip(TableauCue *table, int row, int column)
{
    // Stays empty when the cell holds no clip, so the comparisons that follow fail on a missing
    // value and do not go through a null pointer.
    QJsonObject json;
    if (const QPointer<Clip> clip = table->clipAt(row, column))
        clip->save(json);
    return json;
}

} // namespace

// Opens the URLs handed to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, "open", given as a string. Renaming it or
    // changing the QUrl argument would still compile but break the test.
    void open(const QUrl &url) { opened.append(url); }
};

// The main window's update notices, light record action, OSC handlers and
// the transport buttons' mouse filter.
class TestMainWindowActions : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    Ui_MainWindow *ui() const { return m_window->form(); }
    TableauCue *table() const { return ui()->tableCue; }
    OscParameterRegistry *registry() const { return m_window->oscServer()->registry(); }

private slots:
    void initTestCase()
    {
        // Switched on before the window is built, because the tests below read their results from
        // debug lines.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.perf.debug=true"));
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        // The preferences have to exist before the window, which is expected to pick them up. The
        // application owns the object, and the two pointer comparisons below show that both
        // preference windows share it and made none of their own.
        auto *preferences = new UiPreferences(qApp); // as main makes it
        m_window = std::make_unique<MainWindow>();
        QVERIFY(MainWindowRig::routeToNullDevice(m_window.get()));
        // Both preference windows edit the application's preferences.
        QCOMPARE(ui()->preferencesWidget->uiPreferences(), preferences);
        QCOMPARE(m_window->preferenceWindow()->uiPreferences(), preferences);
        // The check waits for the window's first paint; tests point it at a
        // closed loopback port: it fails silently.
        QVERIFY(m_window->updateChecker());
        // The event loop runs here with no window shown. A count of 0 proves that building the
        // main window alone does not start the check.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(m_window->updateChecker()->checkCount(), 0);
        QWidget painted; // any window's first paint; this one stays hidden
        painted.show();
        QVERIFY(QTest::qWaitForWindowExposed(&painted));
        QTRY_COMPARE(m_window->updateChecker()->checkCount(), 1);
        // The check has failed by design, and an operator must not be bothered by that: no dialog
        // may have been asked.
        QVERIFY(m_dialogs.asked.isEmpty());
    }

    void cleanupTestCase() { m_window.reset(); }

    void updateNotices()
    {
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Open;
        UrlCatcher catcher;
        // Takes https links away from the system's browser for this call, so the test can see
        // which one would be opened.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        m_window->showUpdateAvailableDialog(QStringLiteral("1.3.8"), QStringLiteral("1.4.0"),
                                            QStringLiteral("https://updates.example/dl"), QStringLiteral("  notes "));
        // The catcher is a local object, so the handler is removed before it can go out of scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(m_dialogs.asked.size(), 1);
        const WindowDialog box = m_dialogs.asked.first();
        QCOMPARE(box.title, QStringLiteral("Update available"));
        QCOMPARE(box.text, QStringLiteral("A new version of Orvalis is available."));
        // The notes went in as "  notes ", and the box shows them trimmed, after one blank line.
        QCOMPARE(box.informativeText, QStringLiteral("Installed version: 1.3.8\nAvailable version: 1.4.0\n\nnotes"));
        QCOMPARE(box.textFormat, Qt::PlainText);
        QCOMPARE(box.buttonTexts.value(QMessageBox::Open), QStringLiteral("Download"));
        QCOMPARE(box.buttonTexts.value(QMessageBox::Cancel), QStringLiteral("Later"));
        // Comparing the whole list also shows that the link was opened once and not twice.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://updates.example/dl"))});

        // Tags from the server stay text; a long changelog is cut; Later opens nothing.
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Cancel;
        // The tag part has 8 characters, so the notes are 5008 long and the box keeps the first
        // 4000: the tags and 3992 letters. endsWith below also rules out anything added after the
        // cut.
        const QString longNotes = QStringLiteral("<b>x</b>") + QString(5000, QLatin1Char('n'));
        m_window->showUpdateAvailableDialog(QStringLiteral("1.3.8"), QStringLiteral("<i>2</i>"), QString(), longNotes);
        const WindowDialog tagged = m_dialogs.asked.first();
        QVERIFY(tagged.informativeText.startsWith(QStringLiteral("Installed version: 1.3.8\nAvailable version: <i>2</i>")));
        QVERIFY(tagged.informativeText.endsWith(QStringLiteral("\n\n") + longNotes.left(4000)));
        // The real box shows both texts as plain text.
        const std::unique_ptr<QMessageBox> real = WindowDialogs::makeBox(m_window.get(), tagged);
        // This is the object name Qt gives to the informative label inside a QMessageBox. Its
        // format is checked as well as the box's own, since a label left on automatic detection
        // would render the tags.
        const auto *info = real->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(info);
        QCOMPARE(info->textFormat(), Qt::PlainText);
        QCOMPARE(real->textFormat(), Qt::PlainText);

        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Ok;
        m_window->showNoUpdateNotice(QStringLiteral("1.3.8"));
        m_window->showUpdateFailedNotice(QStringLiteral("boom"));
        QCOMPARE(m_dialogs.asked.size(), 2);
        QCOMPARE(m_dialogs.asked.at(0).icon, QMessageBox::Information);
        QCOMPARE(m_dialogs.asked.at(0).title, QStringLiteral("Updates"));
        QCOMPARE(m_dialogs.asked.at(0).text, QStringLiteral("You already have the latest version (1.3.8)."));
        QCOMPARE(m_dialogs.asked.at(1).icon, QMessageBox::Warning);
        QCOMPARE(m_dialogs.asked.at(1).title, QStringLiteral("Update check"));
        QCOMPARE(m_dialogs.asked.at(1).text, QStringLiteral("Unable to check for updates.\nboom"));
        // The checker's signals reach the notices.
        m_dialogs.asked.clear();
        // The signal is emitted by hand, so no network is needed. Exactly one dialog means the
        // signal is connected once.
        emit m_window->updateChecker()->noUpdateAvailable(QStringLiteral("1.3.8"));
        QCOMPARE(m_dialogs.asked.size(), 1);
        // Leaves a neutral answer behind for dialogs that later tests may cause.
        m_dialogs.answer = QMessageBox::Discard;
    }

    void recordLightCue()
    {
        LightCueState state;
        state.uuid = QStringLiteral("state-uuid");
        state.fadeInMs = 1200;
        state.fadeOutMs = 3400;
        state.delayMs = 50;
        // The first two entries name the same value once spaces are trimmed and case is ignored,
        // so both become "fx-1::dimmer". Of the other three, one is inactive, one has a blank
        // fixture and one has no parameter.
        state.entries = {programmed(QStringLiteral("fx-1"), QStringLiteral("Dimmer"), 0.25),
                         programmed(QStringLiteral(" fx-1 "), QStringLiteral(" dimmer "), 0.75),
                         programmed(QStringLiteral("fx-2"), QStringLiteral("Pan"), 0.5, false),
                         programmed(QStringLiteral("  "), QStringLiteral("Pan"), 0.5),
                         programmed(QStringLiteral("fx-3"), QString(), 0.5)};
        // The cases below use rows 0 to 2.
        while (table()->rowCount() < 3)
            table()->addSceneCmd(-1, -1, QJsonObject());
        // The window's columns: audio, audio, light, automation.
        QCOMPARE(Mixer::getColumnType(2) & 4, 4);

        const struct
        {
            // The current cell and the active row go in; row and column say where the clip must
            // land. A current cell in the light column is used as it is, one in an audio column
            // keeps its row and moves to column 2, and without a current cell the active row is
            // taken.
            const char *name;
            int currentRow, currentColumn, activeRow;
            int row, column;
        } cases[] = {
            {"light column", 1, 2, 0, 1, 2},
            {"audio column", 2, 0, 0, 2, 2},
            {"no current cell", -1, -1, 0, 0, 2},
        };
        QStringList ids;
        for (const auto &c : cases) {
            // Emptied first, so that the clip found afterwards can only be the one just recorded.
            if (table()->clipAt(c.row, c.column))
                table()->deleteClipAction(c.row, c.column);
            table()->setCurrentCell(c.currentRow, c.currentColumn);
            CueGridState::setActiveRow(c.activeRow);
            // Read after the deletion above, which may add an undo step of its own. Recording must
            // add exactly one, so that the operator can take it back in one go.
            const int undoCount = sharedUndoStack()->count();
            m_window->recordLightCue(state);
            const QJsonObject json = savedClip(table(), c.row, c.column);
            // The cast gives null for an empty cell as well as for a clip of another kind.
            QVERIFY2(qobject_cast<ClipLight *>(table()->clipAt(c.row, c.column).data()), c.name);
            QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("Light Cue"));
            QCOMPARE(json.value(QStringLiteral("lightFadeInMs")).toInt(), 1200);
            QCOMPARE(json.value(QStringLiteral("lightFadeOutMs")).toInt(), 3400);
            QCOMPARE(json.value(QStringLiteral("lightDelayMs")).toInt(), 50);
            QCOMPARE(json.value(QStringLiteral("lightTimeoutMs")).toInt(), 0);
            QCOMPARE(json.value(QStringLiteral("lightCueSource")).toString(), QStringLiteral("fixedProgrammer"));
            // The later duplicate wins; inactive and blank entries are left out.
            const QJsonObject values = json.value(QStringLiteral("lightCue")).toObject();
            QCOMPARE(values.keys(), QStringList{QStringLiteral("fx-1::dimmer")});
            QCOMPARE(values.value(QStringLiteral("fx-1::dimmer")).toDouble(), 0.75);
            const QString id = json.value(QStringLiteral("ID")).toString();
            // The same state is recorded three times, yet each clip needs an identity of its own:
            // neither the state's uuid nor an ID handed out before may come back.
            QVERIFY(!id.isEmpty() && id != state.uuid && !ids.contains(id));
            ids.append(id);
            QCOMPARE(sharedUndoStack()->count(), undoCount + 1);
        }
        // Undo removes the last one.
        sharedUndoStack()->undo();
        QVERIFY(!table()->clipAt(0, 2));

        // The last row played lies beyond the show: nothing is recorded.
        {
            // With no current cell, the target row can only come from the active row, which is set
            // five past the row count.
            table()->setCurrentCell(-1, -1);
            CueGridState::setActiveRow(table()->rowCount() + 5);
            const int before = sharedUndoStack()->count();
            // The capture starts after the set-up, so the list compared below holds only what
            // recording itself warns about.
            LogCapture log;
            m_window->recordLightCue(state);
            QCOMPARE(log.warnings(), QStringList{QStringLiteral("[Light] record cue failed: no light track cell available")});
            QCOMPARE(sharedUndoStack()->count(), before);
            // Put back, since the active row is shared state that outlives this test.
            CueGridState::setActiveRow(0);
        }

        // An empty programmer records nothing.
        LightCueState empty;
        // The list is not empty, but its single entry is inactive. The test for an empty
        // programmer therefore has to look at what is left after filtering, not at the size of the
        // list.
        empty.entries = {programmed(QStringLiteral("fx-1"), QStringLiteral("Dimmer"), 1.0, false)};
        const int undoCount = sharedUndoStack()->count();
        LogCapture log;
        m_window->recordLightCue(empty);
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("Impossible d'enregistrer un cue lumiere : Programmer vide")});
        QCOMPARE(sharedUndoStack()->count(), undoCount);
    }

    void oscHandlers()
    {
        // Fade all: a fade time in ms, none gives 5000.
        const struct
        {
            // A QVariant, because a fade time can arrive as a whole number, a decimal number, a
            // text or not at all.
            QVariant value;
            const char *line;
        } fades[] = {
            {2500, "[MIXER] fadeAll timeout=2500 delay=0"},
            {-3, "[MIXER] fadeAll timeout=0 delay=0"},
            {0, "[MIXER] fadeAll timeout=0 delay=0"},
            {QVariant(), "[MIXER] fadeAll timeout=5000 delay=0"},
            // Held within the longest fade a clip holds.
            {1e308, "[MIXER] fadeAll timeout=3599999 delay=0"},
            {QStringLiteral("4e6"), "[MIXER] fadeAll timeout=3599999 delay=0"},
        };
        for (const auto &f : fades) {
            LogCapture log;
            // The handler's result is read from the log: -3 is raised to 0, while 1e308 and the
            // text "4e6" come down to 3599999 ms, one millisecond short of an hour. A count of 1
            // means that one write starts one fade.
            QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/transport/fadeAll"), f.value));
            QCOMPARE(log.debugLines().count(QString::fromLatin1(f.line)), 1);
        }

        QPointer<MasterTrack> strip = ui()->mastersWidget->masterTrack();
        QVERIFY(strip && strip->audioSlider() && strip->lightSlider());
        const double inf = std::numeric_limits<double>::infinity();
        const struct
        {
            // The order of the rows matters: the three values that are not finite expect 0.4, the
            // level that the row before them has set.
            double in, out;
        } volumes[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.4, 0.4}, {inf, 0.4}, {-inf, 0.4}, {std::nan(""), 0.4}};
        for (const auto &v : volumes) {
            // As the light master: a value that is not finite changes nothing.
            QVERIFY(MainWindow::oscMasterVolumeSet(strip, v.in));
            // The level is read from the slider and again through the registry, so a registry
            // value that lags behind the strip would show.
            QCOMPARE(strip->audioSlider()->volume(), v.out);
            QCOMPARE(registry()->value(QStringLiteral("/Orvalis/tracks/0/volume")).toDouble(), v.out);
        }
        // Through the tree such a value is refused and named.
        for (const QVariant &bad : {QVariant(std::nan("")), QVariant(QStringLiteral("inf")), QVariant(-inf)}) {
            // Here setValue returns false, whereas the handler called directly above returns true
            // and keeps the level. The refusal has to come before the handler runs, so no fade may
            // appear in the log.
            LogCapture log;
            for (const char *address :
                 {"/Orvalis/tracks/0/volume", "/Orvalis/light/master", "/Orvalis/transport/fadeAll"})
                QVERIFY(!registry()->setValue(QLatin1String(address), bad));
            QCOMPARE(strip->audioSlider()->volume(), 0.4);
            QVERIFY(log.debugLines().filter(QStringLiteral("[MIXER] fadeAll")).isEmpty());
            m_window->oscServer()->rebuildRegistry();
        }
        // Clamped to 1.0 like the master volume, and the NaN that follows must leave it there.
        QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/light/master"), 1.7));
        QCOMPARE(strip->lightSlider()->volume(), 1.0);
        QVERIFY(MainWindow::oscLightMasterSet(strip, std::nan("")));
        // The setter has reported success, so only the slider can show that the NaN was ignored.
        QCOMPARE(strip->lightSlider()->volume(), 1.0);
        // Without a strip: defaults and refusals.
        const QPointer<MasterTrack> none;
        QCOMPARE(MainWindow::oscMasterVolumeGet(none).toDouble(), 1.0);
        QCOMPARE(MainWindow::oscLightMasterGet(none).toDouble(), 0.0);
        QVERIFY(!MainWindow::oscMasterVolumeSet(none, 0.5));
        QVERIFY(!MainWindow::oscLightMasterSet(none, 0.5));

        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/transport/state")).toString(), QStringLiteral("ready"));
        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/tracks/0/name")).toString(), QStringLiteral("Master"));
        // The mute is checked through the separate status address, which has to follow it. It is
        // switched off again below, so later tests start with the master enabled.
        QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/tracks/0/mute"), true));
        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/tracks/0/status")).toString(), QStringLiteral("muted"));
        QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/tracks/0/mute"), false));
        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/tracks/0/status")).toString(), QStringLiteral("enabled"));
        // The master's name can be read but not written.
        QVERIFY(!registry()->setValue(QStringLiteral("/Orvalis/tracks/0/name"), QStringLiteral("x")));
        // Holds because no test before this one patches a fixture; the next one does. A test that
        // leaves fixtures behind must not be placed above.
        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/status/dmx")).toString(), QStringLiteral("fixtures=0"));
        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/automation/state")).toString(), QStringLiteral("idle"));
        // A trigger without a value fires.
        LogCapture log;
        QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/transport/stopAll"), QVariant()));
        QCOMPARE(log.debugLines().count(QStringLiteral("[MIXER] stopAll()")), 1);
    }

    void oscLightTree()
    {
        LightController *light = LightController::instance();
        Orvalis::Light::LightPatch *patch = light->patch();
        const QString fixture = patch->addFixture(movingHead(), 0, 1, 1, QStringLiteral("Head"));
        QVERIFY(!fixture.isEmpty());
        // The user number, not the uuid, appears in the addresses, hence the 5 in the paths below.
        QVERIFY(patch->setUserNumber(fixture, 5));
        QVERIFY(!patch->groupManager()->createGroup(QStringLiteral("Front"), QString(), 3, QString()).isEmpty());
        for (const char *id : {"p-a", "p-b"}) {
            // The palettes get only a uuid. They are addressed as 1 and 2, and the second one is
            // described as "Palette 2" for want of a name.
            LightPalette palette;
            palette.uuid = QString::fromLatin1(id);
            QVERIFY(light->paletteManager()->addPalette(palette));
        }
        // Rebuilt by hand, so the checks below need not wait for the event loop to do it.
        m_window->oscServer()->rebuildRegistry();

        for (const char *address : {"light/fixtures/5/Dimmer", "light/programmer/5/Dimmer", "light/fixtures/5/Pan",
                                    "light/programmer/5/Pan", "light/groups/3/select", "light/palettes/1/apply",
                                    "light/palettes/2/apply", "light/programmer/clear"})
            QVERIFY2(registry()->contains(QStringLiteral("/Orvalis/") + QLatin1String(address)), address);
        // Near misses, which must not resolve: a number with a leading zero, an unknown parameter,
        // a path that stops before the parameter, a number nobody has, and an empty part between
        // two slashes.
        for (const char *address : {"light/fixtures/05/Dimmer", "light/fixtures/5/Nothing", "light/fixtures/5",
                                    "light/programmer/6/Dimmer", "light/fixtures//Dimmer"})
            QVERIFY2(!registry()->contains(QStringLiteral("/Orvalis/") + QLatin1String(address)), address);
        const QStringList listed = registry()->addresses();
        QVERIFY(listed.contains(QStringLiteral("/Orvalis/light/fixtures/5/Pan")));
        QVERIFY(listed.contains(QStringLiteral("/Orvalis/light/programmer/5/Dimmer")));
        // The count and the list have to agree with the light addresses included, as the two
        // listed just above are.
        QCOMPARE(registry()->count(), listed.size());
        // A group is described by its own name, and a programmer address by a name put together
        // from the fixture number and the parameter.
        QCOMPARE(registry()->descriptor(QStringLiteral("/Orvalis/light/groups/3/select")).name, QStringLiteral("Front"));
        QCOMPARE(registry()->descriptor(QStringLiteral("/Orvalis/light/palettes/2/apply")).name, QStringLiteral("Palette 2"));
        QCOMPARE(registry()->descriptor(QStringLiteral("/Orvalis/light/programmer/5/Pan")).name,
                 QStringLiteral("Programmer 5 Pan"));
        QCOMPARE(registry()->value(QStringLiteral("/Orvalis/status/dmx")).toString(), QStringLiteral("fixtures=1"));

        const struct
        {
            // 1.5 is cut to 1.0 and -2.0 raised to 0.0. The last row leaves 0.3, the level that
            // the checks after the loop expect to find untouched.
            double in, out;
        } values[] = {{1.5, 1.0}, {-2.0, 0.0}, {0.3, 0.3}};
        for (const auto &v : values) {
            // Written at the fixture's address and read back at the programmer's: both lead to the
            // same programmer entry, which also notes OSC as its origin.
            QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/light/fixtures/5/Dimmer"), v.in));
            const ProgrammerEntry entry = light->programmer()->entry(fixture, QStringLiteral("Dimmer"));
            QCOMPARE(entry.normalizedValue, v.out);
            QCOMPARE(entry.origin, QStringLiteral("OSC"));
            QCOMPARE(registry()->value(QStringLiteral("/Orvalis/light/programmer/5/Dimmer")).toDouble(), v.out);
        }
        // A value that is not finite leaves the level as it was: refused by
        // the tree, ignored by the handler.
        QVERIFY(!registry()->setValue(QStringLiteral("/Orvalis/light/fixtures/5/Dimmer"), std::nan("")));
        // Called without the registry, the handler itself has to ignore the value, and it still
        // returns true. constFirst is the head patched above, since the status has just reported
        // one fixture.
        QVERIFY(MainWindow::oscFixtureParameterSet(patch->fixtures().constFirst(), QStringLiteral("Dimmer"),
                                                   std::numeric_limits<double>::infinity()));
        QCOMPARE(light->programmer()->entry(fixture, QStringLiteral("Dimmer")).normalizedValue, 0.3);
        QVERIFY(registry()->setValue(QStringLiteral("/Orvalis/light/programmer/clear"), QVariant()));
        QVERIFY(!light->programmer()->hasEntry(fixture, QStringLiteral("Dimmer")));

        // The fixture and the palettes are taken out again for the tests that follow. The rebuild
        // after that shows that the addresses go with the fixture.
        patch->removeFixture(fixture);
        for (const char *id : {"p-a", "p-b"})
            light->paletteManager()->removePalette(QString::fromLatin1(id));
        m_window->oscServer()->rebuildRegistry();
        QVERIFY(!registry()->contains(QStringLiteral("/Orvalis/light/fixtures/5/Dimmer")));
    }

    // Mouse releases on the transport buttons act through the window's
    // filter; the keyboard goes to the buttons themselves.
    void transportButtonsByMouse()
    {
        MainKeyBoard *keys = ui()->mainKeyboard;
        QAbstractButton *pause = keys->pauseButton();
        // Each block relies on the button being up at its start, so each one leaves it that way.
        QVERIFY(pause && !pause->isChecked());
        {
            LogCapture log;
            QTest::mouseClick(pause, Qt::LeftButton);
            QVERIFY(pause->isChecked());
            QCOMPARE(log.debugLines().count(QStringLiteral("[MIXER] pause(true)")), 1);
            // The exact line was counted above; this rules out a second pause line of either kind.
            // The window's filter and the button's own click must not both act on one release, or
            // the mixer would be told twice.
            QCOMPARE(log.debugLines().filter(QStringLiteral("[MIXER] pause(")).size(), 1);
            QTest::mouseClick(pause, Qt::LeftButton);
            QVERIFY(!pause->isChecked());
            QCOMPARE(log.debugLines().count(QStringLiteral("[MIXER] pause(false)")), 1);
        }
        {
            LogCapture log;
            // A double-click as the system delivers it: press, release,
            // press, double-click, release.
            QAbstractButton *fade = keys->fadeAllButton();
            const QPoint at = fade->rect().center();
            QTest::mousePress(fade, Qt::LeftButton, {}, at);
            QTest::mouseRelease(fade, Qt::LeftButton, {}, at);
            QTest::mousePress(fade, Qt::LeftButton, {}, at);
            // Built by hand, because the sequence needs this event between the second press and
            // the second release.
            QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), fade->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(fade, &twice);
            QTest::mouseRelease(fade, Qt::LeftButton, {}, at);
            // Two releases give two fades: the double-click event neither adds a third nor
            // swallows the second.
            QCOMPARE(log.debugLines().count(QStringLiteral("[MIXER] fadeAll timeout=5000 delay=0")), 2);
        }
        {
            LogCapture log;
            pause->setFocus();
            QTest::keyClick(pause, Qt::Key_Space);
            QVERIFY(pause->isChecked());
            // A key press must not pass through the mouse filter, whose log lines start with this
            // tag. The mixer is still told once, this time by the button.
            QVERIFY(log.debugLines().filter(QStringLiteral("[TRANSPORT EVENTFILTER]")).isEmpty());
            QCOMPARE(log.debugLines().count(QStringLiteral("[MIXER] pause(true)")), 1);
            QTest::keyClick(pause, Qt::Key_Space);
            QVERIFY(!pause->isChecked());
        }
    }

    // transport/pause is the keypad's PAUSE: a write checks it without its
    // own signal (the mixer is told once) and reads back what it set; a
    // click on the keypad shows in the next read.
    void oscPauseFollowsKeypad()
    {
        const QString address = QStringLiteral("/Orvalis/transport/pause");
        QAbstractButton *pause = ui()->mainKeyboard->pauseButton();
        QVERIFY(pause && !pause->isChecked());
        // Watches the registry's announcements, by which a listener learns of the new state.
        QSignalSpy announced(registry(), &OscParameterRegistry::parameterValueChanged);
        // From a raised button, true and then false make each write a real change and leave the
        // button raised.
        for (const bool paused : {true, false}) {
            LogCapture log;
            QVERIFY(registry()->setValue(address, paused));
            QCOMPARE(pause->isChecked(), paused);
            // The whole list is compared, so a second line, such as one from the button's own
            // signal, would fail the test.
            QCOMPARE(log.debugLines().filter(QStringLiteral("[MIXER] pause(")),
                     QStringList{paused ? QStringLiteral("[MIXER] pause(true)") : QStringLiteral("[MIXER] pause(false)")});
            QCOMPARE(registry()->value(address), QVariant(paused));
            // The value stored in the descriptor must agree with the one read through value().
            QCOMPARE(registry()->descriptor(address).value, QVariant(paused));
            // Looks at the latest announcement and removes it, so the second round cannot pass on
            // the first round's signal.
            QCOMPARE(announced.takeLast(), (QVariantList{address, paused}));
        }
        QTest::mouseClick(pause, Qt::LeftButton);
        // Nothing was written to the registry here, so the read has to follow the button itself
        // and not the last value set.
        QCOMPARE(registry()->value(address), QVariant(true));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(registry()->value(address), QVariant(false));
    }

    // Only edits that change addresses rebuild the tree, once per pass of
    // the event loop: a programmer fade and clips made from their JSON
    // (as scrolling makes them) rebuild nothing.
    void oscRebuildsOnlyForStructure()
    {
        LightController *light = LightController::instance();
        Orvalis::Light::LightPatch *patch = light->patch();
        LightProgrammer *programmer = light->programmer();
        QSignalSpy rebuilt(m_window->oscServer(), &OscApiServer::registryRebuilt);

        // Three structural edits in one pass: one rebuild, with the new
        // fixture's addresses.
        const QString fixture = patch->addFixture(movingHead(), 0, 101, 1, QStringLiteral("Head"));
        QVERIFY(!fixture.isEmpty());
        QVERIFY(patch->setUserNumber(fixture, 77));
        QVERIFY(!patch->groupManager()->createGroup(QStringLiteral("Side"), QString(), 8, QString()).isEmpty());
        LightPalette palette;
        palette.uuid = QStringLiteral("p-rebuild");
        QVERIFY(light->paletteManager()->addPalette(palette));
        // The edits alone must not rebuild at once: the rebuild is left to the event loop, which
        // has not run since they began.
        QCOMPARE(rebuilt.size(), 0);
        QTRY_COMPARE(rebuilt.size(), 1);
        // One more pass, so that a second rebuild still in the queue would show in the count.
        QCoreApplication::processEvents();
        QCOMPARE(rebuilt.size(), 1);
        QVERIFY(registry()->contains(QStringLiteral("/Orvalis/light/fixtures/77/Dimmer")));
        QVERIFY(registry()->contains(QStringLiteral("/Orvalis/light/groups/8/select")));

        // A 2 s fade of 100 programmer entries, stepped by hand.
        QStringList heads;
        // The numbers run 120, 122 and so on to 218, two apart like the head's two channels, so
        // the heads do not overlap. All fifty are added in one pass and together cost one rebuild,
        // which takes the count from 1 to 2.
        for (int i = 0; i < 50; ++i)
            heads << patch->addFixture(movingHead(), 0, 120 + 2 * i, 1, QStringLiteral("Head"));
        // addFixture is expected to return an empty string when it fails, so one empty entry would
        // mean that a head is missing.
        QVERIFY(!heads.contains(QString()));
        QTRY_COMPARE(rebuilt.size(), 2);
        qint64 now = 0;
        // The fade reads its time from this variable, so its length does not depend on how fast
        // the machine runs.
        programmer->setFadeClock([&now] { return now; });
        // Entries at 0 first: a fade starts from the level reached.
        for (const double level : {0.0, 1.0}) {
            // The first round has no fade time and puts the 100 entries at 0 directly. The second
            // starts a fade of 2000 ms from there to 1.
            programmer->setFadeMs(level > 0.0 ? 2000 : 0);
            for (const QString &head : std::as_const(heads)) {
                programmer->setParameter(head, QStringLiteral("Dimmer"), level, QStringLiteral("OSC"));
                programmer->setParameter(head, QStringLiteral("Pan"), level, QStringLiteral("OSC"));
            }
        }
        // Attached after the entries are set, so it counts the changes made by the fade itself.
        QSignalSpy programmerChanges(programmer, &LightProgrammer::programmerChanged);
        QCOMPARE(programmer->activeEntryCount(), 100);
        // The steps have to pass the end of the 2000 ms, so FadeTickMs must be at least 10: 201
        // steps of 10 ms make 2010. The event loop runs after each one, so a rebuild asked for by
        // a fade step would take place.
        for (int step = 0; step < 201; ++step) {
            now += LightProgrammer::FadeTickMs;
            programmer->advanceFades();
            QCoreApplication::processEvents();
        }
        QCOMPARE(programmer->entry(heads.last(), QStringLiteral("Dimmer")).normalizedValue, 1.0);
        // Proves that the fade really sent its changes; otherwise an unchanged rebuild count would
        // say nothing.
        QVERIFY(programmerChanges.size() >= 200);
        QCOMPARE(rebuilt.size(), 2);
        // The clock refers to a local variable, so it must be taken out before this function ends.
        programmer->setFadeClock(nullptr);
        programmer->setFadeMs(0);
        programmer->clearImmediately();
        QCoreApplication::processEvents();
        QCOMPARE(rebuilt.size(), 2);

        // 1,000 clips waiting in their JSON form, then made.
        TableauCue *cues = table();
        const int columns = cues->columnCount();
        QVERIFY(columns > 0);
        // Rounded up, so that 1,000 clips fit: 4 columns need 250 rows, 3 columns need 334. The
        // check above keeps the divisor from being zero.
        const int rows = (1000 + columns - 1) / columns;
        while (cues->rowCount() < rows)
            cues->addSceneCmd(-1, -1, QJsonObject());
        int made = 0;
        for (int row = 0; row < rows && made < 1000; ++row) {
            // Both loops stop at 1,000, so the last row may be only partly filled. Its first cell
            // always gets a clip, which the address check at the end relies on.
            for (int column = 0; column < columns && made < 1000; ++column, ++made)
                cues->createClip(row, column, Mixer::getColumnType(column));
        }
        QJsonObject saved;
        QVERIFY(cues->save(saved).isEmpty());
        // Loading what was just saved brings the clips back in their waiting form, which the next
        // line checks. For save and load alike, an empty result means no error.
        QVERIFY(cues->load(saved).isEmpty());
        QCOMPARE(cues->waitingClipCount(), 1000);
        // Attached before the event loop runs, so the clips made for the cells in view are counted
        // too.
        QSignalSpy created(cues, &DefaultTable::clipCreated);
        QCoreApplication::processEvents(); // the load's rebuild; the cells in view are made
        // Read after that pass, because the load changes the structure and may rebuild; what
        // counts is that making the clips adds nothing.
        const int before = rebuilt.size();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                cues->clipAt(row, column);
        }
        QCOMPARE(created.size(), 1000);
        QCOMPARE(cues->waitingClipCount(), 0);
        // Gives a rebuild queued by the new clips the chance to run, without which an unchanged
        // count would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(rebuilt.size(), before);
        // Made clips answer at their addresses without a rebuild.
        QVERIFY(registry()->contains(QStringLiteral("/Orvalis/table/%1/0/play").arg(rows - 1)));
    }

    // Runs last: shutting the window down marks the process.
    void shutdownSilencesNotices()
    {
        m_dialogs.asked.clear();
        // There is no way back from here within this process, so a test placed after this one
        // would find the notices silent.
        m_window->shutdownBeforeClose();
        // The same three calls asked a dialog each in updateNotices. After shutdown they must ask
        // none, so a late answer from the server cannot open a box over a closing window.
        m_window->showUpdateAvailableDialog(QStringLiteral("1.3.8"), QStringLiteral("9"), QString(), QString());
        m_window->showNoUpdateNotice(QStringLiteral("1.3.8"));
        m_window->showUpdateFailedNotice(QStringLiteral("late"));
        QVERIFY(m_dialogs.asked.isEmpty());
    }
};

ORV_TEST_MAIN(TestMainWindowActions)
#include "tst_mainwindowactions.moc"
