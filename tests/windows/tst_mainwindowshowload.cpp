/*
 * Drives one MainWindow through load and save on files in a temporary folder and judges the
 * outcome by the message boxes, the window's state and the bytes on disk. initTestCase() builds
 * and saves both shows with that window, then keeps the bytes of B and the texts found in A alone.
 * The tests make damaged files out of those bytes, by replacing text or by editing the JSON tree,
 * and open() loads them through the file dialog hook. The window, the dialogs' answer and their
 * list of boxes are shared by the tests, so a test opens the shows it needs itself, clears the
 * list before it counts, and puts the answer back.
 */
#include "OrvTest.h"

#include "MainWindowRig.h"
#include "ParFixture.h"

#include "audio/AudioPatch.h"
#include "control/MidiManager.h"
#include "core/UndoStack.h"
#include "core/Utility.h"
#include "cues/TableauCue.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"

#include <QJsonArray>

// Opening a show file through File > Load: every section the file names is
// read or reported, and the show opened before leaves nothing behind.
//
// Two shows saved by the program: A, with four named tracks, two fixtures,
// a group, a palette, a programmer entry, two audio patches, a MIDI mapping
// and its own key for Save; B, smaller, with its own of each. Everything of
// A carries a marker ("A-..."), so that a save after opening a damaged B
// shows whether anything of A stayed.
class TestMainWindowShowLoad : public QObject
{
    Q_OBJECT

    MainWindowRig::Dialogs m_dialogs;
    // Declared before m_window, so the folder outlives the window if the window is still there
    // when the test object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // What the file dialog hook returns; open() sets it before load(), which then gets this path
    // instead of a real dialog's.
    QString m_fileAnswer;
    // Texts found in a.orv and not in b.orv, both checked in initTestCase(). One of them in the
    // window or in a file after B was opened means that a part of A stayed.
    QStringList m_markersOfA;
    // The bytes of b.orv as saved, from which the damaged files are made. The tests work on
    // copies, so each data row starts from the same undamaged show.
    QByteArray m_showB;

    TableauCue *table() const { return m_window->tableauCue(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A file that cannot be opened reads as empty, like an empty one, so a check that a text is
    // absent needs another one beside it that something is present.
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        // The file is closed when this function ends, so the bytes are written out before the load
        // that follows reads them. A failed QVERIFY returns from this helper only: the failure is
        // recorded, the caller goes on.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    // The show as the window holds it, as text.
    QByteArray shownShow()
    {
        // Built from the window's present state with no file involved, so a test can look at what
        // a load left behind without saving first.
        QJsonObject root;
        m_window->buildProject(root);
        return QJsonDocument(root).toJson();
    }
    void open(const QString &file)
    {
        // The answer has to be set before load() asks for it, and the list of boxes cleared so
        // that it holds only those of this load. The project path shows at the end that the file
        // was taken up, even one with damaged sections.
        m_fileAnswer = file;
        m_dialogs.asked.clear();
        m_window->load();
        QCOMPARE(Utility::projectPath(), file);
    }

    // A show of the given tracks and scenes, the first light column holding
    // a cue on each fixture.
    void buildShow(const QString &mark, const QList<int> &tracks, int scenes, const QStringList &fixtures)
    {
        table()->deleteAllTrack();
        table()->deleteAllScene();
        // Objects given to deleteLater() wait for an event loop, which does not run between these
        // calls. Their deletion is forced here, so that old tracks and cells are gone before new
        // ones are made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const int type : tracks)
            QVERIFY(table()->addTrack(type, -1, -1, QJsonObject()));
        // Numbered from 1 in the mixer's order: A gets "A-track-1" to "A-track-4", all found by
        // the marker "A-track".
        for (int i = 0; i < Mixer::trackCount(); ++i)
            Mixer::trackAt(i)->setName(QStringLiteral("%1-track-%2").arg(mark).arg(i + 1));
        // Counts up to the wanted number instead of adding a fixed one, so it does not matter
        // whether deleteAllScene() leaves a row.
        while (table()->rowCount() < scenes)
            table()->addSceneCmd(-1, -1, QJsonObject());

        auto *light = Orvalis::Light::LightController::instance();
        // The light data and the groups are reset by separate calls, before the first fixture is
        // added; otherwise show A, built second in the same window, would start with what B had.
        m_window->clearLightData();
        light->patch()->groupManager()->fromJson(QJsonObject());
        QStringList uuids;
        int address = 1;
        for (const QString &name : fixtures) {
            // addFixture() returns the new fixture's uuid, and an empty one counts as refused.
            // Addresses go up by 10, so two fixtures start at 1 and 11; a definition wider than 10
            // channels would make them overlap.
            uuids << light->patch()->addFixture(parDefinition(), 0, 1, address, name);
            QVERIFY(!uuids.last().isEmpty());
            address += 10;
        }
        // indexOf() gives -1 when no light track was asked for, and the show could then hold no
        // light cue. Both shows have audio first and light second, so the column is 1.
        const int column = int(tracks.indexOf(Utility::Light));
        QVERIFY(column >= 0);
        table()->createClipAction(0, column, Utility::Light, QJsonObject());
        // The cast gives null for an empty cell as well as for a clip of another type, so this one
        // check covers both.
        auto *cue = qobject_cast<ClipLight *>(table()->clipAt(0, column).data());
        QVERIFY(cue);
        // A cue's entries are keyed by fixture uuid and parameter name. The uuid of a fixture is
        // therefore written with the cue as well as with the patch, which makes it a marker for
        // both.
        for (const QString &uuid : std::as_const(uuids))
            cue->setCueEntryValue(uuid + QStringLiteral("::Dimmer"), 0.5);
        Orvalis::Light::LightPalette palette;
        palette.uuid = mark + QStringLiteral("-palette");
        palette.name = mark + QStringLiteral("-look");
        QVERIFY(light->paletteManager()->addPalette(palette));

        // The two shows' mappings differ in the interface id alone; number and target are the
        // same. Only the id can tell whether a mapping belongs to A or B.
        MidiMapping mapping;
        mapping.sourceInterfaceId = mark + QStringLiteral("-midi");
        mapping.number = 7;
        mapping.targetParameterId = QStringLiteral("Orvalis/track/1/volume");
        MidiManager::instance()->setMappings({mapping});
        // Drops the undo steps made while building, so that none of them can bring back a part of
        // the show before.
        sharedUndoStack()->clear();
    }

    // A one-byte change of a key's last character.
    static QString changedKey(const QString &key)
    {
        // The last character becomes x, or z where it is x already, so the result differs from the
        // key in either case: "light" gives "lighx", "dmx" gives "dmz". The key must not be empty,
        // as back() needs a character.
        QString changed = key;
        changed.back() = key.back() == QLatin1Char('x') ? QLatin1Char('z') : QLatin1Char('x');
        return changed;
    }

    // The object at path (keys), edited by edit(parent, last key).
    static QJsonObject edited(QJsonObject object, QStringList path,
                              const std::function<void(QJsonObject &, const QString &)> &edit)
    {
        // Object and path are copies. Each call takes one key off the path, edits the object below
        // it and puts the result back under the same key, since a value taken from a QJsonObject
        // is a copy. For {"light", "patch"} the second call runs edit() on the light object with
        // "patch", and the first stores the changed object as "light". The path needs at least one
        // key; a missing object on the way is treated as an empty one.
        const QString key = path.takeFirst();
        if (path.isEmpty()) {
            edit(object, key);
            return object;
        }
        object.insert(key, edited(object.value(key).toObject(), path, edit));
        return object;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Hook and dialogs are in place before the window is made, so from its start it can open
        // neither a real file dialog nor a box that waits for somebody. The hook refers to this
        // object and is taken out again in cleanupTestCase().
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_fileAnswer; });
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        auto *light = Orvalis::Light::LightController::instance();

        // B is built and saved first. A is made afterwards in the same window, so nothing of A can
        // have got into b.orv.
        buildShow(QStringLiteral("B"), {Utility::Audio, Utility::Light}, 2, {QStringLiteral("B-par")});
        m_window->audioPatchWindows()->patches().first()->name = QStringLiteral("Front speakers");
        m_window->saveAs(path(QStringLiteral("b.orv")));
        m_showB = readFile(path(QStringLiteral("b.orv")));
        QVERIFY(m_showB.contains("Front speakers"));

        buildShow(QStringLiteral("A"), {Utility::Audio, Utility::Light, Utility::Autom, Utility::Audio}, 3,
                  {QStringLiteral("A-par-1"), QStringLiteral("A-par-2")});
        const QString first = light->patch()->fixtures().first().uuid;
        // buildShow() makes neither a group nor a programmer entry; A gets both here. After B is
        // opened over A, a group that is still there can only be A's.
        light->patch()->groupManager()->createGroup(QStringLiteral("A-group"), QString(), 1, QString());
        light->programmer()->setProgrammerParameter(first, QStringLiteral("Dimmer"), 0.5);
        m_window->audioPatchWindows()->patches().first()->name = QStringLiteral("A-speakers");
        // The odd key is set just for the save and taken back right after it, so it stands in
        // a.orv while the window goes on with Ctrl+S. A later load of A has to bring it back from
        // the file.
        m_window->form()->actionSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F12")));
        m_window->saveAs(path(QStringLiteral("a.orv")));
        m_window->form()->actionSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        const QByteArray showA = readFile(path(QStringLiteral("a.orv")));
        m_markersOfA = {QStringLiteral("A-track"), QStringLiteral("A-par"), QStringLiteral("A-group"),
                        QStringLiteral("A-look"), QStringLiteral("A-speakers"), QStringLiteral("A-midi"),
                        QStringLiteral("Ctrl+Alt+Shift+F12"), first};
        // Both halves matter. A marker missing from A would let the later checks for its absence
        // pass without proving anything, and one also present in B would make them fail on a
        // correct load.
        for (const QString &marker : std::as_const(m_markersOfA))
            QVERIFY2(showA.contains(marker.toUtf8()) && !m_showB.contains(marker.toUtf8()), qPrintable(marker));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the hook is still there to answer it; the hook, which holds
        // a pointer to this object, is removed after that.
        m_window.reset();
        Utility::setFileDialogHook(nullptr);
    }

    // The shows as saved open without a box, and replace each other whole.
    void savedShowsOpenWhole()
    {
        // The window already holds A from initTestCase(). Opening it again must give four columns
        // and not add four to those there.
        open(path(QStringLiteral("a.orv")));
        QVERIFY(m_dialogs.asked.isEmpty());
        QCOMPARE(table()->columnCount(), 4);
        // Opened and left as it is: nothing to save.
        QVERIFY(!m_window->hasUnsavedChanges());
        // Nor when it was saved some time ago: the programmer's entries are
        // stamped when they are loaded.
        const QJsonObject earlier = edited(QJsonDocument::fromJson(readFile(path(QStringLiteral("a.orv")))).object(),
                                           {QStringLiteral("light"), QStringLiteral("programmer"),
                                            QStringLiteral("entries")},
                                           [](QJsonObject &programmer, const QString &key) {
                                               // Array and entry are copies, so the changed entry
                                               // has to go back into the array and the array back
                                               // into the programmer object. Without either step
                                               // the file would be written with its old time.
                                               QJsonArray entries = programmer.value(key).toArray();
                                               QVERIFY(!entries.isEmpty());
                                               QJsonObject entry = entries.at(0).toObject();
                                               // A fixed time in the past is sure to differ from
                                               // the moment of loading. If the stamp counted as a
                                               // change, the window would report unsaved changes
                                               // after the load.
                                               entry.insert(QStringLiteral("updatedAt"),
                                                            QStringLiteral("2020-01-01T00:00:00Z"));
                                               entries.replace(0, entry);
                                               programmer.insert(key, entries);
                                           });
        writeFile(path(QStringLiteral("a-earlier.orv")), QJsonDocument(earlier).toJson());
        open(path(QStringLiteral("a-earlier.orv")));
        QVERIFY(m_dialogs.asked.isEmpty());
        QVERIFY(!m_window->hasUnsavedChanges());
        open(path(QStringLiteral("b.orv")));
        QVERIFY2(m_dialogs.asked.isEmpty(), qPrintable(m_dialogs.asked.value(0).informativeText));
        QVERIFY(!m_window->hasUnsavedChanges());
        // Two columns and one fixture are B's own numbers; added to A's they would be six and
        // three.
        QCOMPARE(table()->columnCount(), 2);
        QCOMPARE(Orvalis::Light::LightController::instance()->patch()->fixtures().size(), 1);
        const QByteArray shown = shownShow();
        for (const QString &marker : std::as_const(m_markersOfA))
            QVERIFY2(!shown.contains(marker.toUtf8()), qPrintable(marker));
        // Shows that the text searched above was B's show, since an empty one would hold no marker
        // either.
        QVERIFY(shown.contains("B-par") && shown.contains("B-look") && shown.contains("Front speakers"));
    }

    // Every key at the top of a saved show, one byte changed in the file:
    // the box lists it, and the first save over the file asks.
    void oneByteOfATopKeyIsReported_data()
    {
        QTest::addColumn<QString>("key");
        // The rows come from the saved file itself, so a section added to the format gets its row
        // without a change here. QtTest calls this after initTestCase(), when m_showB is filled.
        const QJsonObject root = QJsonDocument::fromJson(m_showB).object();
        // A text that cannot be parsed gives an empty object and so no rows; this makes that case
        // fail.
        QVERIFY(root.size() > 30);
        for (const QString &key : root.keys())
            QTest::newRow(qPrintable(key)) << key;
    }

    void oneByteOfATopKeyIsReported()
    {
        QFETCH(QString, key);
        const QJsonObject root = QJsonDocument::fromJson(m_showB).object();
        // The first byte: a change after the "_q_" of Qt's own properties is
        // nothing the loader reads.
        QString changed = key;
        // Takes the first letter that gives a name both different from the key and not in use at
        // the top of the show: "light" becomes "xight", and a key that starts with x goes on to y.
        // If all three are taken the loop ends on the last one, and the check below it fails.
        for (const QChar byte : {QLatin1Char('x'), QLatin1Char('y'), QLatin1Char('z')}) {
            changed.front() = byte;
            if (changed != key && !root.contains(changed))
                break;
        }
        QVERIFY(changed != key && !root.contains(changed));
        QByteArray bytes = m_showB;
        // Works on the text, so every other byte stays as saved. In indented JSON a key at the top
        // follows a line break and exactly four spaces, and deeper ones have more, so a nested key
        // of the same name does not match; the count of 1 confirms it.
        const QByteArray written = "\n    \"" + key.toUtf8() + "\": ";
        QCOMPARE(bytes.count(written), 1);
        bytes.replace(written, "\n    \"" + changed.toUtf8() + "\": ");
        const QString file = path(QStringLiteral("damaged.orv"));
        writeFile(file, bytes);

        open(file);
        QCOMPARE(m_dialogs.asked.size(), 1);
        QVERIFY2(m_dialogs.asked.first().informativeText.contains(changed + QStringLiteral(": unknown key, not read")),
                 qPrintable(m_dialogs.asked.first().informativeText));
        // The box of the load is dropped from the list, so that the count further down is that of
        // the save alone.
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::No;
        m_window->save();
        // Put back before the first check after the save: a failing check leaves the function, and
        // the following rows would otherwise go on with "No".
        m_dialogs.answer = QMessageBox::Discard;
        QCOMPARE(m_dialogs.asked.size(), 1);
        QCOMPARE(m_dialogs.asked.first().informativeText, QStringLiteral("Replace the file?"));
        // After "No" the file is the damaged one, byte for byte.
        QCOMPARE(readFile(file), bytes);
    }

    // Show B damaged (a key changed, a section missing or of another type),
    // opened over show A: what is listed, and a save of what opened holds
    // nothing of A.
    void damagedShowReplacesEveryPart_data()
    {
        QTest::addColumn<QStringList>("keys"); // the path of the key changed
        QTest::addColumn<QString>("change");   // "key", "removed" or a JSON value the section becomes
        QTest::addColumn<QString>("listed");   // a line of the box; empty: no box

        // Splits a path such as "light/patch" into the list of keys that edited() walks down, so a
        // key that itself contains a slash could not be given this way.
        const auto row = [](const char *name, const QString &keys, const QString &change, const QString &listed) {
            QTest::newRow(name) << keys.split(QLatin1Char('/')) << change << listed;
        };
        // The path put in for %1 is the one the loader met: the changed name for an unknown key
        // ("light/patcx"), the proper name for a missing or wrongly typed section ("light/patch").
        const QString unknown = QStringLiteral("%1: unknown key, not read");
        const QString missing = QStringLiteral("%1: missing");
        const QString notObject = QStringLiteral("%1: not an object, not read");
        const QString notList = QStringLiteral("%1: not a list, not read");
        const QString key = QStringLiteral("key");
        const QString removed = QStringLiteral("removed");

        row("light, a byte", "light", key, unknown.arg("lighx"));
        // Leaving out the whole light section is accepted without a box, while a light section
        // that is there but lacks its patch is reported two rows further on.
        row("light missing", "light", removed, QString());
        row("light a list", "light", "[]", notObject.arg("light"));
        row("patch, a byte", "light/patch", key, unknown.arg("light/patcx"));
        row("patch missing", "light/patch", removed, missing.arg("light/patch"));
        row("patch a text", "light/patch", "\"patch\"", notObject.arg("light/patch"));
        row("fixtures, a byte", "light/patch/fixtures", key, unknown.arg("light/patch/fixturex"));
        row("fixtures missing", "light/patch/fixtures", removed, missing.arg("light/patch/fixtures"));
        row("groups, a byte", "light/patch/groups", key, unknown.arg("light/patch/groupx"));
        row("groups missing", "light/patch/groups", removed, QString());
        row("palettes, a byte", "light/palettes", key, unknown.arg("light/palettex"));
        // The types are tried in both directions: an object where a list belongs here, a list
        // where an object belongs for "light" above.
        row("palettes an object", "light/palettes", "{}", notList.arg("light/palettes"));
        row("programmer, a byte", "light/programmer", key, unknown.arg("light/programmex"));
        row("programmer entries, a byte", "light/programmer/entries", key,
            unknown.arg("light/programmer/entriex"));
        row("render, a byte", "light/render", key, unknown.arg("light/rendex"));
        // This key ends in x already, so changedKey() gives z.
        row("DMX, a byte", "light/dmx", key, unknown.arg("light/dmz"));
        row("DMX interfaces, a byte", "light/dmx/interfaces", key, unknown.arg("light/dmx/interfacex"));
        row("audio patches, a byte", "AudioPatches", key, unknown.arg("AudioPatchex"));
        row("audio patches missing", "AudioPatches", removed, QString());
        row("audio patches an object", "AudioPatches", "{}", notList.arg("AudioPatches"));
        row("cue table, a byte", "tableaucue", key, unknown.arg("tableaucux"));
        // A missing cue table is told in words of its own, not with the "missing" line used for
        // other sections.
        row("cue table missing", "tableaucue", removed, QStringLiteral("Unable to restore the cue board"));
        row("cue grid, a byte", "tableaucue/tableCue", key, unknown.arg("tableaucue/tableCux"));
        row("cue columns, a byte", "tableaucue/tableCue/tableColumn", key,
            unknown.arg("tableaucue/tableCue/tableColumx"));
        row("cue rows missing", "tableaucue/tableCue/tableRow", removed,
            missing.arg("tableaucue/tableCue/tableRow"));
        row("mixer, a byte", "mixer", key, unknown.arg("mixex"));
        row("mixer tracks, a byte", "mixer/pistes", key, unknown.arg("mixer/pistex"));
        row("keys, a byte", "shortcuts", key, unknown.arg("shortcutx"));
        row("keys missing", "shortcuts", removed, missing.arg("shortcuts"));
        row("keys a list", "shortcuts", "[]", notObject.arg("shortcuts"));
        row("MIDI dock, a byte", "midiDockWidget", key, unknown.arg("midiDockWidgex"));
        row("MIDI dock missing", "midiDockWidget", removed, missing.arg("midiDockWidget"));
        row("MIDI dock a number", "midiDockWidget", "5", notObject.arg("midiDockWidget"));
        row("MIDI page, a byte", "midiDockWidget/MidiAffectations", key,
            unknown.arg("midiDockWidget/MidiAffectationx"));
        row("MIDI mappings, a byte", "midiDockWidget/MidiAffectations/MidiMappings", key,
            unknown.arg("midiDockWidget/MidiAffectations/MidiMappingx"));
        row("MIDI mappings missing", "midiDockWidget/MidiAffectations/MidiMappings", removed,
            missing.arg("midiDockWidget/MidiAffectations/MidiMappings"));
        row("masters dock, a byte", "masterDockWidget", key, unknown.arg("masterDockWidgex"));
        // Three levels down: the box names the whole path, not just the last key.
        row("master strip, a byte", "masterDockWidget/mastersWidget/track", key,
            unknown.arg("masterDockWidget/mastersWidget/tracx"));
        row("OSC dock missing", "OscCmdDockWidget", removed, missing.arg("OscCmdDockWidget"));
        row("running order, a byte", "conduiteDeclarationDockWidget/conduiteDeclarationEntries", key,
            unknown.arg("conduiteDeclarationDockWidget/conduiteDeclarationEntriex"));
        // Older shows have no section for the running order's page, which
        // keeps nothing of its own.
        row("running order's page missing", "conduiteDeclarationDockWidget/conduiteDeclarationWidget", removed,
            QString());
        row("dock layout, a byte", "workspace_layout/workspaces", key, unknown.arg("workspace_layout/workspacex"));
        row("action states, a byte", "MainWindow", key, unknown.arg("MainWindox"));
        row("action states missing", "MainWindow", removed, QString());
    }

    void damagedShowReplacesEveryPart()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, change);
        QFETCH(QString, listed);
        const QJsonObject root = edited(QJsonDocument::fromJson(m_showB).object(), keys,
                                        [&change](QJsonObject &parent, const QString &key) {
                                            // Guards the table of rows: a path that is not in B
                                            // would damage nothing, and the row would test an
                                            // undamaged show.
                                            QVERIFY(parent.contains(key));
                                            const QJsonValue value = parent.take(key);
                                            // take() has already removed the section, so "removed"
                                            // needs no branch. Any other word is read as JSON
                                            // inside a one-element list, because QJsonDocument
                                            // takes only an object or a list at the top: 5 is
                                            // parsed as [5] and its first element used.
                                            if (change == QLatin1String("key"))
                                                parent.insert(changedKey(key), value);
                                            else if (change != QLatin1String("removed"))
                                                parent.insert(key, QJsonDocument::fromJson("[" + change.toUtf8()
                                                                                           + "]")
                                                                       .array()
                                                                       .first());
                                        });
        const QString file = path(QStringLiteral("damaged.orv"));
        writeFile(file, QJsonDocument(root).toJson());

        // Each row loads A again, since the row before left a damaged B in the window. The next
        // two checks make sure that A opened without a box and is really there to be replaced.
        open(path(QStringLiteral("a.orv")));
        QVERIFY(m_dialogs.asked.isEmpty());
        QVERIFY(shownShow().contains("A-speakers"));
        open(file);
        if (listed.isEmpty()) {
            QVERIFY2(m_dialogs.asked.isEmpty(), qPrintable(m_dialogs.asked.value(0).informativeText));
        } else {
            QCOMPARE(m_dialogs.asked.size(), 1);
            QVERIFY2(m_dialogs.asked.first().informativeText.contains(listed),
                     qPrintable(m_dialogs.asked.first().informativeText));
        }
        // A damaged show still becomes the open one, whatever the box listed.
        QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("damaged.orv")));

        // "Yes" writes the show as it opened: nothing of A.
        m_dialogs.asked.clear();
        m_dialogs.answer = QMessageBox::Yes;
        m_window->save();
        m_dialogs.answer = QMessageBox::Discard;
        // The save asks only when the load reported something: one box for a row with a listed
        // line, none for the others.
        QCOMPARE(m_dialogs.asked.size(), listed.isEmpty() ? 0 : 1);
        const QByteArray saved = readFile(file);
        for (const QString &marker : std::as_const(m_markersOfA))
            QVERIFY2(!saved.contains(marker.toUtf8()), qPrintable(marker));
    }

    // A file that lacks a part gets the empty default of that part, not the
    // one of the show opened before, nor the one of the file.
    void missingPartsAreEmpty()
    {
        auto *light = Orvalis::Light::LightController::instance();
        QJsonObject root = QJsonDocument::fromJson(m_showB).object();
        // toObject() gives a copy, so the reduced light section has to be inserted back into the
        // root below.
        QJsonObject lightSection = root.value(QStringLiteral("light")).toObject();
        lightSection.remove(QStringLiteral("palettes"));
        lightSection.remove(QStringLiteral("programmer"));
        root.insert(QStringLiteral("light"), lightSection);
        root.remove(QStringLiteral("AudioPatches"));
        const QString file = path(QStringLiteral("partial.orv"));
        writeFile(file, QJsonDocument(root).toJson());

        open(path(QStringLiteral("a.orv")));
        // A's group and programmer entry are there before the second load; without this the empty
        // lists found after it would prove nothing.
        QCOMPARE(light->patch()->groupManager()->groups().size(), 1);
        QVERIFY(!light->programmer()->entries().isEmpty());
        open(file);
        QCOMPARE(table()->columnCount(), 2);
        QCOMPARE(light->patch()->fixtures().size(), 1);
        QCOMPARE(light->patch()->fixtures().first().name, QStringLiteral("B-par"));
        QVERIFY(light->patch()->groupManager()->groups().isEmpty());
        QVERIFY(light->paletteManager()->palettes().isEmpty());
        QVERIFY(light->programmer()->entries().isEmpty());
        // The empty default for audio is one patch and not none, so what counts is that its name
        // is no longer A's.
        QCOMPARE(m_window->audioPatchWindows()->patches().size(), 1);
        QVERIFY(m_window->audioPatchWindows()->patches().first()->name != QLatin1String("A-speakers"));
        // One mapping, with B's id: the file's list replaced A's instead of being added to it.
        QCOMPARE(MidiManager::instance()->mappings().size(), 1);
        QCOMPARE(MidiManager::instance()->mappings().first().sourceInterfaceId, QStringLiteral("B-midi"));
        // Loading A set its own key for Save; B's file, written with Ctrl+S, has to set it back.
        QCOMPARE(m_window->form()->actionSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }
};

ORV_TEST_MAIN(TestMainWindowShowLoad)
#include "tst_mainwindowshowload.moc"
