/*
 * Drives a real main window through renames, saves and loads, and checks what value an automation
 * cell has given a parameter after a fixed time. The registry supplies a parameter's key, a ramp
 * on that key goes into the cell at row 0 of the automation column, and a GO, a step of the manual
 * clock and an engine tick play it. Loading runs without a user because the file dialog hook
 * answers with m_openFile. The tests share one window, so tracks, names and cells carry over from
 * one to the next, and each test sets or loads the cell it plays.
 */
#include "OrvTest.h"

#include "MainWindowRig.h"
#include "TestData.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "control/ControllableParameterRegistry.h"
#include "control/MidiManager.h"
#include "core/Utility.h"
#include "core/controls/MainBouton.h"
#include "cues/ClipAutom.h"
#include "cues/TableauCue.h"
#include "tracks/ManualTrackClock.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"
#include "windows/Ui_MainWindow.h"
#include "windows/keyboards/MainKeyBoard.h"

#include <QSet>
#include <QTemporaryDir>

#include <functional>

// Automation cells and MIDI mappings stay on their track when the track is
// renamed, through a save and a reload, and a show that named tracks by
// their names still plays and is saved naming them by their ids.
class TestAutomationRenameEndToEnd : public QObject
{
    Q_OBJECT

    static constexpr int AutomColumn = 3;

    MainWindowRig::Dialogs m_dialogs;
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // The engine reads this clock from initTestCase to cleanupTestCase, so automation time moves
    // only when a test advances it.
    ManualTrackClock m_clock;
    // Answer of the file dialog hook; it has to be set before the window is asked to load.
    QString m_openFile;
    // Set in initTestCase, once the video track exists; the data rows write -2 for this column.
    int m_videoColumn = -1;

    TableauCue *table() const { return m_window->tableauCue(); }
    static AutomationRegistry *registry() { return AutomationRegistry::instance(); }

    // Key of a track's parameter (column -1: the master strip); empty when
    // none is registered.
    static QString keyOf(int column, const QString &parameter, const QString &sub)
    {
        for (const AutomationParameterDescriptor &d : registry()->descriptors()) {
            // A negative column is matched by owner type, since the master strip is not found by a
            // track index. The first match wins: column 0 with Volume and Main gives
            // "/Audio/<track id>/Volume/Main".
            const bool owner = column < 0 ? d.ownerType == QLatin1String("master") : d.trackIndex == column;
            if (owner && d.parameterKey == parameter && d.subParameterKey == sub)
                return d.key;
        }
        return {};
    }
    static double valueOf(const QString &key)
    {
        const AutomationRegistry::ParameterPtr parameter = registry()->parameter(key);
        // An unregistered key gives -1.0, which matches none of the fixed values 0.25, 0.5 and 1.0
        // that the tests expect.
        return parameter ? parameter->currentValue().toDouble() : -1.0;
    }
    ClipAutom *automationCell()
    {
        // A cell left by an earlier test or a loaded show is reused. The cast below gives null if
        // the cell is of another kind, so callers check the result before using it.
        if (!table()->clipAt(0, AutomColumn))
            table()->createClip(0, AutomColumn, Utility::Autom);
        auto *cell = qobject_cast<ClipAutom *>(table()->clipAt(0, AutomColumn).data());
        if (cell) {
            cell->setIntime(0.0);
            cell->setOuttime(0.0);
        }
        return cell;
    }
    // A 2 s curve on the key from 0 to top.
    static AutomationClip ramp(const QString &key, double top)
    {
        AutomationClip clip;
        clip.duration = clip.outPoint = clip.loopEnd = 2.0;
        AutomationPoint end;
        end.timeSec = 2.0;
        end.value = top;
        // The default point is the start of the curve and the second its end, so one second into
        // the 2 s the value is half of top: 0.5 for a top of 1.0.
        clip.setCurvePoints(key, {AutomationPoint(), end});
        return clip;
    }
    void openFile(const QString &path)
    {
        // The hook reads the path while load() runs, so the order of these two lines matters.
        m_openFile = path;
        m_window->load();
    }
    static void stopAutomation()
    {
        if (QPointer<Track> automation = Mixer::trackAt(AutomColumn))
            automation->stopAll(0, 0);
    }
    // GO on row 0, then one second of automation.
    void goOneSecond()
    {
        // A run left from an earlier GO is stopped first, so the second is counted from this one.
        stopAutomation();
        table()->setPressetAt(0);
        m_window->form()->mainKeyboard->goButton()->click();
        // Moving the clock only changes the time; the tick then has the engine work out the values
        // for it. 1000 ms is the middle of the 2 s ramp.
        m_clock.advance(1000);
        AutomationEngine::instance()->tick();
    }
    static QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened or parsed gives an empty object.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static QByteArray readText(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty array, which fails the callers' searches for
        // a key.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every member whose value is the text, anywhere in the value, passed to
    // the edit (which may change or remove it).
    static QJsonValue editText(const QJsonValue &value, const QString &text,
                               const std::function<void(QJsonObject &, const QString &)> &edit)
    {
        // The JSON types are values, so the edit works on copies and each level hands its changed
        // copy back to the level above.
        if (value.isArray()) {
            QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                array[i] = editText(array.at(i), text, edit);
            return array;
        }
        // A string standing directly in an array comes back unchanged, because the edit needs an
        // object and a member name to work on.
        if (!value.isObject())
            return value;
        QJsonObject object = value.toObject();
        // The names are copied before the loop, so the edit may remove members while it runs.
        const QStringList keys = object.keys();
        for (const QString &key : keys) {
            // toString() is empty for anything but a string, so objects and arrays do not match a
            // non-empty text and are searched in the branch below.
            if (object.value(key).toString() == text)
                edit(object, key);
            else if (object.value(key).isObject() || object.value(key).isArray())
                object.insert(key, editText(object.value(key), text, edit));
        }
        return object;
    }
    static QStringList trackNames()
    {
        QStringList names;
        for (int i = 0; i < Mixer::trackCount(); ++i)
            names << (Mixer::trackAt(i) ? Mixer::trackAt(i)->name() : QString());
        return names;
    }
    static QList<QUuid> trackIds()
    {
        QList<QUuid> ids;
        // A missing track gives a null id, which keeps the list in step with the columns.
        for (int i = 0; i < Mixer::trackCount(); ++i)
            ids << (Mixer::trackAt(i) ? Mixer::trackAt(i)->id() : QUuid());
        return ids;
    }
    bool errorShown(const QString &part) const
    {
        // Looks through all dialogs recorded since the list was last cleared, so a test that cares
        // about one load clears it first.
        for (const WindowDialog &dialog : m_dialogs.asked) {
            if (dialog.text.contains(part) || dialog.informativeText.contains(part))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Installed before the window is built, so that dialogs asked during its construction are
        // covered too.
        m_dialogs.install();
        MainWindowRig::prepareStartup();
        m_window = std::make_unique<MainWindow>();
        QVERIFY2(MainWindowRig::routeToNullDevice(m_window.get()), "no null output device to play on");
        AutomationEngine::instance()->setClock(&m_clock);
        m_window->addVideoTrack();
        // The new track is expected in the last column; the type check below fails if it landed
        // elsewhere.
        m_videoColumn = Mixer::trackCount() - 1;
        QCOMPARE(Mixer::getColumnType(m_videoColumn), int(Utility::Video));
        QCOMPARE(Mixer::getColumnType(AutomColumn), int(Utility::Autom));
        // Both the automation cell and GO use row 0, so the table needs at least one row.
        if (table()->rowCount() < 1)
            table()->addSceneCmd(-1, -1, QJsonObject());
        // The lambda captures this and not the path, so each call returns the path set last.
        Utility::setFileDialogHook([this](bool, int, const QString &, const QString &) { return m_openFile; });
    }

    void cleanupTestCase()
    {
        Utility::setFileDialogHook(nullptr);
        // This also runs when initTestCase failed, possibly before there was a window.
        if (m_window)
            stopAutomation();
        // The engine must let go of the clock before this object, which owns it, is destroyed.
        AutomationEngine::instance()->setClock(nullptr);
        m_window.reset();
    }

    // Runs after every data row, failed ones included, so no automation plays on into the next.
    void cleanup() { stopAutomation(); }

    void renamedTrackKeepsItsAutomation_data()
    {
        QTest::addColumn<int>("column"); // -1: the master strip
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("sub");
        // Column of the track to rename. It equals the automated column except in the master row,
        // which renames track 0.
        QTest::addColumn<int>("renamed");

        QTest::newRow("audio track volume") << 0 << "Volume" << "Main" << 0;
        QTest::newRow("audio track pan") << 1 << "Pan" << "Left" << 1;
        QTest::newRow("video track alpha") << -2 << "Alpha" << "Main" << -2;
        QTest::newRow("light track intensity") << 2 << "Intensity" << "Main" << 2;
        // The master strip has no name of its own: its keys stay while the
        // tracks around it are renamed.
        QTest::newRow("master volume") << -1 << "Volume" << "Audio" << 0;
    }
    void renamedTrackKeepsItsAutomation()
    {
        QFETCH(int, column);
        QFETCH(QString, parameter);
        QFETCH(QString, sub);
        QFETCH(int, renamed);
        if (column == -2)
            column = m_videoColumn;
        if (renamed == -2)
            renamed = m_videoColumn;

        // Taken before the rename and compared again after the reload: a key built from the
        // track's name would differ by then.
        const QString key = keyOf(column, parameter, sub);
        QVERIFY2(!key.isEmpty(), "the parameter is not registered");
        const AutomationRegistry::ParameterPtr before = registry()->parameter(key);
        const double top = before->maximum();
        ClipAutom *cell = automationCell();
        QVERIFY(cell);
        cell->setAutomationClip(ramp(key, top));

        QPointer<Track> track = Mixer::trackAt(renamed);
        QVERIFY(track);
        const QString oldName = track->name();
        const QString newName = QStringLiteral("Piano %1").arg(QTest::currentDataTag());
        track->setName(newName);

        const QString file = m_dir.filePath(QStringLiteral("renamed-%1.orv").arg(renamed));
        m_window->saveAs(file);
        const QByteArray saved = readText(file);
        QVERIFY2(saved.contains(key.toUtf8()), "the show does not hold the cell's key");
        // The cell is emptied after the save, so the curve that plays below can only have come
        // from the file.
        cell->setAutomationClip(AutomationClip());
        openFile(file);
        QCOMPARE(Mixer::trackAt(renamed)->name(), newName);
        QCOMPARE(keyOf(column, parameter, sub), key);

        // Starting from the maximum makes half of it after one second proof that the ramp ran; a
        // cell that lost its track would leave the value at the top.
        before->apply(top, false);
        goOneSecond();
        QVERIFY2(qAbs(valueOf(key) - top / 2) < 1e-6,
                 qPrintable(QStringLiteral("%1 at %2 after 1 s, not %3").arg(key).arg(valueOf(key)).arg(top / 2)));

        // The old name is put back for the next row, on the track looked up again by its column
        // after the load.
        Mixer::trackAt(renamed)->setName(oldName);
    }

    // A show that names tracks by their names: its cell and its MIDI mapping
    // find their track, and it is saved naming the track by its id, which a
    // rename then leaves alone.
    void showNamingTracksByNameStillPlays()
    {
        const QString fixture =
            QStringLiteral(ORVALIS_SOURCE_DIR "/tests/windows/shows/automation-by-track-name.orv");
        ORV_REQUIRE_TEST_DATA(fixture);
        const QByteArray text = readText(fixture);
        // Makes sure the fixture really names the track by its name, without which the checks
        // below would prove nothing about such shows.
        QVERIFY(text.contains("/Audio/Piano/Volume/Main"));
        openFile(fixture);
        QPointer<Track> piano = Mixer::trackAt(0);
        QVERIFY(piano);
        QCOMPARE(piano->name(), QStringLiteral("Piano"));
        const QString key = keyOf(0, QStringLiteral("Volume"), QStringLiteral("Main"));
        // In a key the id has the Id128 form, 32 hex digits without braces or dashes.
        QCOMPARE(key, QStringLiteral("/Audio/%1/Volume/Main").arg(piano->id().toString(QUuid::Id128)));

        registry()->parameter(key)->apply(1.0, false);
        goOneSecond();
        QVERIFY2(qAbs(valueOf(key) - 0.5) < 1e-6, qPrintable(QString::number(valueOf(key))));
        // Stopped so that the curve does not write to the parameter while the mapping's value is
        // checked.
        stopAutomation();

        const QList<MidiMapping> mappings = MidiManager::instance()->mappings();
        QCOMPARE(mappings.size(), 1);
        // The mapping must point at the same id key as the cell, although the fixture was written
        // with names.
        QCOMPARE(mappings.first().targetParameterId, key);
        QVERIFY(ControllableParameterRegistry::instance()->applyValue(mappings.first().targetParameterId, 0.25));
        QCOMPARE(valueOf(key), 0.25);

        const QString file = m_dir.filePath(QStringLiteral("by-id.orv"));
        m_window->saveAs(file);
        const QByteArray saved = readText(file);
        QVERIFY2(!saved.contains("/Audio/Piano/"), "the show is still saved naming the track by its name");
        // As many id keys in the saved show as name keys in the fixture: no reference was lost or
        // added on the way.
        QCOMPARE(saved.count(key.toUtf8()), text.count("/Audio/Piano/Volume/Main"));

        // The show now holds ids, so this second round checks that a rename no longer matters to
        // it.
        piano->setName(QStringLiteral("Keys"));
        m_window->saveAs(file);
        openFile(file);
        QCOMPARE(Mixer::trackAt(0)->name(), QStringLiteral("Keys"));
        registry()->parameter(key)->apply(1.0, false);
        goOneSecond();
        QVERIFY2(qAbs(valueOf(key) - 0.5) < 1e-6, qPrintable(QString::number(valueOf(key))));
        QCOMPARE(MidiManager::instance()->mappings().first().targetParameterId, key);
    }

    void trackIdsOfAFileNameOneTrackEach_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("reported");
        QTest::newRow("second track repeats the first one's id") << "repeat" << true;
        QTest::newRow("a track without id") << "remove" << false;
        QTest::newRow("a track whose id is no id") << "garble" << false;
    }
    void trackIdsOfAFileNameOneTrackEach()
    {
        QFETCH(QString, edit);
        QFETCH(bool, reported);
        // Fixed names, because the message checked below quotes "Track 1", the name of column 1.
        for (int i = 0; i < Mixer::trackCount(); ++i)
            Mixer::trackAt(i)->setName(QStringLiteral("Track %1").arg(i));
        const QString key = keyOf(0, QStringLiteral("Volume"), QStringLiteral("Main"));
        ClipAutom *cell = automationCell();
        QVERIFY(cell);
        cell->setAutomationClip(ramp(key, 1.0));
        const QString file = m_dir.filePath(QStringLiteral("ids.orv"));
        m_window->saveAs(file);
        const QStringList names = trackNames();
        const QList<QUuid> ids = trackIds();

        // The second audio track's id, wherever the file holds it.
        const QString second = ids.at(1).toString(QUuid::WithoutBraces);
        const QString first = ids.at(0).toString(QUuid::WithoutBraces);
        QJsonObject show = editText(readJson(file), second, [&](QJsonObject &object, const QString &member) {
                               if (edit == QLatin1String("repeat"))
                                   object.insert(member, first);
                               else if (edit == QLatin1String("remove"))
                                   object.remove(member);
                               else
                                   object.insert(member, QStringLiteral("not-an-id"));
                           }).toObject();
        // Fails if the id is left anywhere in the show, for instance in an array that the edit
        // does not change.
        QVERIFY(!QJsonDocument(show).toJson().contains(second.toUtf8()));
        const QString edited = m_dir.filePath(QStringLiteral("ids-edited.orv"));
        QFile out(edited);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(show).toJson());
        out.close();

        // Only dialogs from the load below may count for the message check.
        m_dialogs.asked.clear();
        openFile(edited);
        QCOMPARE(trackNames(), names);
        const QList<QUuid> loaded = trackIds();
        // A set drops duplicates, so equal sizes mean that no two tracks share an id.
        QCOMPARE(QSet<QUuid>(loaded.cbegin(), loaded.cend()).size(), loaded.size());
        QVERIFY(!loaded.contains(QUuid()));
        QCOMPARE(loaded.at(0), ids.at(0));
        // Column 1 is left out of these comparisons, as it is the one track whose id may change;
        // column 0 keeps its id even when the other track repeats it.
        QCOMPARE(loaded.mid(2), ids.mid(2));
        // Compared with the expected flag and not just verified, so a message in the two rows that
        // should load silently fails as well.
        QCOMPARE(errorShown(QStringLiteral("Track \"Track 1\" repeats the id of another track: it gets a new one")),
                 reported);

        // The first track's cell still drives it, the other track not.
        QCOMPARE(keyOf(0, QStringLiteral("Volume"), QStringLiteral("Main")), key);
        const QString other = keyOf(1, QStringLiteral("Volume"), QStringLiteral("Main"));
        QVERIFY(other != key);
        registry()->parameter(key)->apply(1.0, false);
        // Both volumes start at 1.0; after one second the first must be at 0.5 and the second
        // still at 1.0, which shows that the cell drives one track only.
        registry()->parameter(other)->apply(1.0, false);
        goOneSecond();
        QVERIFY2(qAbs(valueOf(key) - 0.5) < 1e-6, qPrintable(QString::number(valueOf(key))));
        QCOMPARE(valueOf(other), 1.0);
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ORV_TEST_MAIN(TestAutomationRenameEndToEnd)
#include "tst_automationrenameendtoend.moc"
