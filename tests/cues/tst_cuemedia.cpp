/*
 * Checks how the cue table gathers the media of audio and video clips into the show folder, and
 * how it relinks a clip whose file is gone. Most tests write real files below a temporary folder,
 * place clips with those paths, run collectMedia() or relinkClipPath() and compare paths, bytes
 * and the files reported as left out. ShowFolders sets the process-wide project path, so it is
 * created before clips get their paths. Message boxes and file dialogs are answered through static
 * hooks, which have to be removed before the objects they capture are gone.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "LogCapture.h"
#include "core/CopyDialog.h"
#include "core/MediaCollector.h"
#include "core/Utility.h"

#include <QDirIterator>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString kMarker = QStringLiteral("/rarevevedizeruvoridaviruvor343");

// A file that cannot be opened reads as empty. media() makes no empty files, so a missing copy
// cannot be taken for a good one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Media folders beside a show folder that is the current show's.
struct ShowFolders
{
    QTemporaryDir tmp;

    ShowFolders()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("show"));
        // Nothing writes show.orv itself; just its folder is needed. contents() therefore lists
        // what a test or the collecting put there and nothing else.
        Utility::setProjectPath(show() + QStringLiteral("/show.orv"));
    }
    // Clears the path so that a later test does not resolve clips against a folder that the
    // temporary directory has removed.
    ~ShowFolders() { Utility::setProjectPath(QString()); }

    QString show() const { return tmp.path() + QStringLiteral("/show"); }

    // Writes bytes at a path relative to the temporary folder.
    QString write(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = tmp.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A file that cannot be prepared ends the whole run, since a test going on without it
        // would fail later for a misleading reason. The QFile closes on return, so the bytes are
        // on disk once the caller has the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Every file under the show folder with its bytes.
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> files;
        // Folders are listed as well, with "<dir>" for their bytes, so that an empty "video"
        // folder still counts as something made. The map sorts its keys, which is why the expected
        // lists below are in alphabetical order.
        QDirIterator it(show(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(show()).relativeFilePath(path),
                         it.fileInfo().isDir() ? QByteArray("<dir>") : bytesOf(path));
        }
        return files;
    }
};

// Distinct bytes per file, a few KiB so the bars move.
QByteArray media(char seed)
{
    // 4097 bytes of one character, one more than 4 KiB. Files with different seeds differ in
    // content even when their names are the same, so a mix-up of two a.wav files shows.
    return QByteArray(4096, seed) + QByteArray(1, seed);
}

// Clicks Cancel of the copy dialog once its first file is done.
class CancelAfterFirstFile : public QObject
{
public:
    // A filter on the application sees the events of each object in the main thread, so the dialog
    // can be caught although collectMedia() creates it internally and hands out no pointer.
    CancelAfterFirstFile() { qApp->installEventFilter(this); }
    ~CancelAfterFirstFile() override { qApp->removeEventFilter(this); }

    // Counts how often a copy dialog was shown, which also lets a test prove that none came up.
    int dialogs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<CopyDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++dialogs;
            // The bar and the button are found by object name, so these two names in the dialog
            // must not change without this lookup.
            auto *file = dialog->findChild<QProgressBar *>(QStringLiteral("fileProgress"));
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
            connect(file, &QProgressBar::valueChanged, cancel, [file, cancel](int value) {
                // A bar that is just being reset can have value and maximum both at 0. Asking for
                // more than 0 keeps that from passing as a finished file.
                if (value > 0 && value == file->maximum())
                    cancel->click();
            });
        }
        // The event is watched and not consumed, so the dialog is shown as usual.
        return false;
    }
};

} // namespace

class TestCueMedia : public QObject
{
    Q_OBJECT

    static void place(CueTableRig &rig, int row, int column, int type, const QString &path)
    {
        // An occupied cell would have its clip replaced, so each test places a cell once. The path
        // is set after creation and goes through the clip's own conversion to the marker form.
        rig.table->createClip(row, column, type);
        rig.clip(row, column)->setFilepath(path);
    }

    QStringList m_warnings; // texts of the copy dialog's message boxes

    // A snapshot of each clip's stored path, keyed by row and column, for comparing the table
    // before and after a run.
    static QMap<QPair<int, int>, QString> paths(CueTableRig &rig)
    {
        QMap<QPair<int, int>, QString> result;
        const QMap<QPair<int, int>, QPointer<Clip>> clips = rig.table->allClips();
        for (auto it = clips.cbegin(); it != clips.cend(); ++it)
            result.insert(it.key(), it.value()->filepath());
        return result;
    }

private slots:
    void initTestCase()
    {
        registerCueKinds();
        // The text is recorded instead of shown, so tests can count the boxes and look for file
        // names in them.
        CopyDialog::setMessageHook(
            [this](QMessageBox::Icon, const QString &, const QString &text) { m_warnings << text; });
    }
    // The hook captures this object and would otherwise outlive it.
    void cleanupTestCase() { CopyDialog::setMessageHook({}); }
    void init() { m_warnings.clear(); }

    // Two media files of one name stay apart; each clip plays its own bytes.
    void collectsEveryMediaFileUnderItsOwnName()
    {
        ShowFolders folders;
        const QString aA = folders.write(QStringLiteral("dirA/a.wav"), media('1'));
        const QString aB = folders.write(QStringLiteral("dirB/a.wav"), media('2'));
        const QString bC = folders.write(QStringLiteral("dirC/b.wav"), media('3'));
        const QString vA = folders.write(QStringLiteral("dirA/v.mp4"), media('4'));
        const QString vB = folders.write(QStringLiteral("dirB/v.mp4"), media('5'));
        const QString light = folders.write(QStringLiteral("dirC/l.light"), "light");

        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Audio, Utility::Video, Utility::Light, Utility::Autom}, 3);
        place(rig, 0, 0, Utility::Audio, aA);
        place(rig, 0, 1, Utility::Audio, aB);
        place(rig, 0, 2, Utility::Video, vA);
        place(rig, 0, 3, Utility::Light, light);
        place(rig, 0, 4, Utility::Autom, QStringLiteral("/elsewhere/x.autom"));
        place(rig, 1, 0, Utility::Audio, bC);
        place(rig, 1, 1, Utility::Audio, aA); // one source, two clips
        place(rig, 1, 2, Utility::Video, vB);
        place(rig, 1, 3, Utility::Stop, light);
        place(rig, 2, 4, Utility::Master, light);
        const QMap<QPair<int, int>, QString> before = paths(rig);

        QCOMPARE(rig.table->collectMedia(QDir(folders.show())), QStringList());

        // The first file of a name keeps it and the next one gets a number, counted per folder.
        // dirA/a.wav becomes audio/a.wav, dirB/a.wav becomes audio/a_1.wav, and dirB/v.mp4 becomes
        // video/v_1.mp4. Cells (0, 0) and (1, 1) share one source and so share one copy.
        const QMap<QPair<int, int>, QString> expected{
            {{0, 0}, kMarker + "/audio/a.wav"}, {{0, 1}, kMarker + "/audio/a_1.wav"},
            {{0, 2}, kMarker + "/video/v.mp4"}, {{1, 0}, kMarker + "/audio/b.wav"},
            {{1, 1}, kMarker + "/audio/a.wav"}, {{1, 2}, kMarker + "/video/v_1.mp4"},
        };
        const QMap<QPair<int, int>, QString> sources{{{0, 0}, aA}, {{0, 1}, aB}, {{0, 2}, vA},
                                                     {{1, 0}, bC}, {{1, 1}, aA}, {{1, 2}, vB}};
        const QMap<QPair<int, int>, QString> after = paths(rig);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // Cells missing from the expected map fall back to their old path. This is how the
            // light, automation, stop and master clips are held to staying as they were.
            const QString wanted = expected.value(it.key(), it.value());
            QCOMPARE(after.value(it.key()), wanted);
            if (sources.contains(it.key()))
                QCOMPARE(bytesOf(rig.clip(it.key().first, it.key().second)->absoluteFilepath()),
                         bytesOf(sources.value(it.key())));
        }
        const QStringList made = folders.contents().keys();
        // Six media clips give five files, because one source is used twice, and the two folders
        // make seven entries.
        QCOMPARE(made, (QStringList{"audio", "audio/a.wav", "audio/a_1.wav", "audio/b.wav", "video", "video/v.mp4",
                                    "video/v_1.mp4"}));

        // Again, by the collected paths and then by the paths the show file
        // on disk still holds: nothing moves, nothing is added.
        const QMap<QString, QByteArray> collected = folders.contents();
        QCOMPARE(rig.table->collectMedia(QDir(folders.show())), QStringList());
        QCOMPARE(paths(rig), after);
        // The original paths come back while the copies are already in place. Collecting has to
        // recognise those copies; otherwise dirB/a.wav would gain a further numbered copy beside
        // a.wav and a_1.wav.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            rig.clip(it.key().first, it.key().second)->setFilepath(it.value());
        QCOMPARE(rig.table->collectMedia(QDir(folders.show())), QStringList());
        QCOMPARE(paths(rig), after);
        QCOMPARE(folders.contents(), collected);
    }

    void otherKindsOnlyGetTheFolders()
    {
        ShowFolders folders;
        CueTableRig rig;
        rig.build({Utility::Light, Utility::Autom}, 2);
        place(rig, 0, 0, Utility::Light, QStringLiteral("/nowhere/l.light"));
        place(rig, 0, 1, Utility::Autom, QStringLiteral("/nowhere/x.autom"));
        place(rig, 1, 0, Utility::Stop, QString());
        place(rig, 1, 1, Utility::Master, QStringLiteral("/nowhere/m"));
        const QMap<QPair<int, int>, QString> before = paths(rig);
        CancelAfterFirstFile watcher;

        rig.table->reunirAndCopie(QDir(folders.show()));

        QCOMPARE(paths(rig), before);
        QCOMPARE(folders.contents().keys(), (QStringList{"audio", "video"}));
        // With nothing to copy no dialog appears, although both folders are made.
        QCOMPARE(watcher.dialogs, 0);
    }

    // A cancelled copy puts nothing back but what it made itself.
    void cancelRemovesOnlyWhatItCreated()
    {
        ShowFolders folders;
        const QString earlier = folders.write(QStringLiteral("show/audio/old.wav"), media('0'));
        folders.write(QStringLiteral("show/audio/a.wav"), "someone else's"); // not this show's
        const QString aA = folders.write(QStringLiteral("dirA/a.wav"), media('1'));
        const QString bC = folders.write(QStringLiteral("dirC/b.wav"), media('3'));
        CueTableRig rig;
        rig.build({Utility::Audio}, 3);
        place(rig, 0, 0, Utility::Audio, aA);
        place(rig, 1, 0, Utility::Audio, earlier);
        place(rig, 2, 0, Utility::Audio, bC);
        const QMap<QPair<int, int>, QString> before = paths(rig);
        // This file already lies in the show folder, so its path has the marker form before
        // collecting starts. It needs no copy and must survive the cancel.
        QCOMPARE(before.value({1, 0}), kMarker + "/audio/old.wav");
        QMap<QString, QByteArray> existing = folders.contents();
        // The audio folder was there before, but video is made by the run and stays after the
        // cancel, so it is added to what is expected.
        existing.insert(QStringLiteral("video"), "<dir>");

        CancelAfterFirstFile watcher;
        LogCapture log;
        const QStringList notCopied = rig.table->collectMedia(QDir(folders.show()));

        QCOMPARE(watcher.dialogs, 1);
        QCOMPARE(paths(rig), before);
        QCOMPARE(folders.contents(), existing);
        // The first file had been copied completely when Cancel was clicked, yet both count as not
        // copied: its copy is removed and its clip keeps the old path.
        QCOMPARE(notCopied, (QStringList{aA, bC}));
        QVERIFY(log.warnings().contains("[Collect] not copied: " + aA + ", " + bC));
        // Cancelling was the operator's choice, so the files are named in the log and no message
        // box follows.
        QVERIFY(m_warnings.isEmpty());
    }

    // A received show whose media folder is a link to elsewhere: nothing is
    // written through it, and every file of its kind is named.
    void linkedMediaFolderTakesNothing()
    {
        ShowFolders folders;
        const QString a = folders.write(QStringLiteral("dirA/a.wav"), media('1'));
        const QString elsewhere = folders.tmp.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, folders.show() + QStringLiteral("/audio")));
        CueTableRig rig;
        rig.build({Utility::Audio}, 1);
        place(rig, 0, 0, Utility::Audio, a);

        // The link stands where the audio folder would be made and its target exists, so plain
        // copying would succeed and end up in elsewhere. The empty target below proves that
        // nothing got through.
        QCOMPARE(rig.table->collectMedia(QDir(folders.show())), QStringList{a});
        QVERIFY(QDir(elsewhere).isEmpty());
        QCOMPARE(rig.clip(0, 0)->filepath(), a);
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY(m_warnings.first().contains(a));
        QVERIFY2(m_warnings.first().contains(QStringLiteral("leads outside the show folder")),
                 qPrintable(m_warnings.first()));
    }

    // The show folder itself a link: nothing is made or copied where it
    // leads, and the files are named.
    void linkedShowFolderTakesNothing()
    {
        ShowFolders folders;
        const QString a = folders.write(QStringLiteral("dirA/a.wav"), media('1'));
        const QString victim = folders.tmp.path() + QStringLiteral("/victim");
        QVERIFY(QDir().mkpath(victim));
        const QString linked = folders.tmp.path() + QStringLiteral("/Gala");
        QVERIFY(QFile::link(victim, linked));
        CueTableRig rig;
        rig.build({Utility::Audio}, 1);
        place(rig, 0, 0, Utility::Audio, a);

        // The link itself is handed in as the show folder. Not even the audio and video folders
        // may appear in victim.
        QCOMPARE(rig.table->collectMedia(QDir(linked)), QStringList{a});
        QVERIFY(QDir(victim).isEmpty());
        QCOMPARE(rig.clip(0, 0)->filepath(), a);
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().contains(QStringLiteral("leads outside the show folder")),
                 qPrintable(m_warnings.first()));
    }

    // A clip path through ".." is read from where it leads; the copy lands
    // in the show folder under its own name.
    void dottedSourceIsCopiedInside()
    {
        ShowFolders folders;
        folders.write(QStringLiteral("dirA/b.wav"), media('2'));
        // The first ".." leaves audio and the second leaves show, so the path leads to dirA/b.wav
        // beside the show folder, although its text starts with the show folder.
        const QString dotted = folders.show() + QStringLiteral("/audio/../../dirA/b.wav");
        CueTableRig rig;
        rig.build({Utility::Audio}, 1);
        place(rig, 0, 0, Utility::Audio, dotted);
        QCOMPARE(rig.table->collectMedia(QDir(folders.show())), QStringList());
        QCOMPARE(bytesOf(folders.show() + QStringLiteral("/audio/b.wav")), media('2'));
        // The source is still there and has no neighbour, so it was copied and not moved, and no
        // copy was written along the dotted path.
        QCOMPARE(QDir(folders.tmp.path() + QStringLiteral("/dirA")).entryList(QDir::Files), QStringList{"b.wav"});
    }

    void liesInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the folder itself") << "show" << true;
        // The path need not exist, so the answer has to come from the part of it that does.
        QTest::newRow("a folder not made yet") << "show/audio/new" << true;
        QTest::newRow("dots that stay inside") << "show/audio/../video" << true;
        QTest::newRow("dots that leave") << "show/../elsewhere" << false;
        // The text "show2" starts with "show", so comparing bare prefixes would wrongly accept it;
        // the match has to end at a path separator.
        QTest::newRow("a sibling with the same start") << "show2" << false;
        QTest::newRow("through a link") << "show/link/x" << false;
        QTest::newRow("the link itself") << "show/link" << false;
        // The root tested here is the link itself. The path lies below it by name, but the root
        // leads elsewhere and the answer is no.
        QTest::newRow("below a show folder that is a link") << "linked/audio" << false;
    }
    void liesInside()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("show/video")));
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/elsewhere"), tmp.path() + QStringLiteral("/show/link")));
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/elsewhere"), tmp.path() + QStringLiteral("/linked")));
        const QString root = path.startsWith(QLatin1String("linked")) ? QStringLiteral("/linked") : QStringLiteral("/show");
        QCOMPARE(MediaCollector::liesInside(tmp.path() + QLatin1Char('/') + path, tmp.path() + root), inside);
    }

    void skipsAndReportsWhatIsNoRegularFile()
    {
        ShowFolders folders;
        const QString good = folders.write(QStringLiteral("dirA/a.wav"), media('1'));
        const QString fifo = folders.tmp.path() + QStringLiteral("/dirA/pipe.wav");
        // Opening a pipe for reading waits until somebody writes to it, so it has to be turned
        // down by its file type before it is opened, or the copy would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = folders.tmp.path() + QStringLiteral("/dirA/folder.wav");
        QVERIFY(QDir().mkpath(folder));
        const QString missing = folders.tmp.path() + QStringLiteral("/dirA/missing.wav");
        CueTableRig rig;
        rig.build({Utility::Audio}, 4);
        place(rig, 0, 0, Utility::Audio, fifo);
        place(rig, 1, 0, Utility::Audio, folder);
        place(rig, 2, 0, Utility::Audio, missing);
        place(rig, 3, 0, Utility::Audio, good);

        LogCapture log;
        // The good file comes last on purpose: three entries that cannot be copied must not stop
        // the run before it. The report follows the order of the rows.
        QCOMPARE(rig.table->collectMedia(QDir(folders.show())), (QStringList{fifo, folder, missing}));

        QVERIFY(log.warnings().contains("[Collect] not copied: " + QStringList{fifo, folder, missing}.join(", ")));
        // One box names all three files, instead of one box for each.
        QCOMPARE(m_warnings.size(), 1);
        for (const QString &path : {fifo, folder, missing})
            QVERIFY2(m_warnings.first().contains(path), qPrintable(m_warnings.first()));
        QCOMPARE(rig.clip(0, 0)->filepath(), fifo);
        QCOMPARE(rig.clip(1, 0)->filepath(), folder);
        QCOMPARE(rig.clip(2, 0)->filepath(), missing);
        QCOMPARE(rig.clip(3, 0)->filepath(), kMarker + "/audio/a.wav");
        QCOMPARE(folders.contents().keys(), (QStringList{"audio", "audio/a.wav", "video"}));
    }

    // "result" is the path that the call answers and "stored" is what the clip holds afterwards.
    // They differ when the operator cancels: the call answers nothing, but the clip keeps
    // gone.wav. "asked" counts the file dialogs, and a missing light or automation file opens
    // none.
    void relinkClipPath_data()
    {
        QTest::addColumn<int>("type");     // 0: empty cell
        QTest::addColumn<QString>("file"); // relative to the show folder
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("answer"); // of the file dialog, relative
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asked");

        QTest::newRow("empty cell") << 0 << "" << false << "" << "" << "" << 0;
        QTest::newRow("light, missing") << int(Utility::Light) << "l.light" << false << "" << "l.light"
                                        << "l.light" << 0;
        QTest::newRow("automation, missing") << int(Utility::Autom) << "x.autom" << false << "" << "x.autom"
                                             << "x.autom" << 0;
        QTest::newRow("audio, present") << int(Utility::Audio) << "audio/a.wav" << true << "" << "audio/a.wav"
                                        << "audio/a.wav" << 0;
        QTest::newRow("audio, missing, cancelled") << int(Utility::Audio) << "gone.wav" << false << ""
                                                   << "" << "gone.wav" << 1;
        QTest::newRow("audio, missing, chosen") << int(Utility::Audio) << "gone.wav" << false << "new/b.wav"
                                                << "new/b.wav" << "new/b.wav" << 1;
    }

    void relinkClipPath()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        QFETCH(int, asked);

        ShowFolders folders;
        const QString root = folders.show() + QLatin1Char('/');
        if (exists)
            folders.write("show/" + file, media('1'));
        if (!answer.isEmpty())
            folders.write("show/" + answer, media('2'));
        QList<QPair<int, QString>> calls;
        // The hook takes the locals by reference, so it is removed right after the call and before
        // they go out of scope. An empty answer stands for a cancelled dialog.
        Utility::setFileDialogHook([&](bool, int kind, const QString &caption, const QString &) {
            calls.append({kind, caption});
            return answer.isEmpty() ? QString() : root + answer;
        });
        CueTableRig rig;
        // Type 0 is no track kind. The empty-cell row still needs a column to ask about, so it
        // gets an audio track without a clip.
        rig.build({type ? type : int(Utility::Audio)}, 1);
        if (type)
            place(rig, 0, 0, type, root + file);

        const QString relinked = rig.table->relinkClipPath(0, 0);
        Utility::setFileDialogHook({});

        QCOMPARE(relinked, result.isEmpty() ? QString() : root + result);
        // The call answers a full path while the clip stores the marker form of the same file, so
        // the two are compared against different prefixes.
        if (type)
            QCOMPARE(rig.clip(0, 0)->filepath(), kMarker + '/' + stored);
        QCOMPARE(calls.size(), asked);
        // The dialog is asked for the clip's own type, so the operator is offered files of the
        // matching kind.
        if (asked)
            QCOMPARE(calls.first(), qMakePair(type, QStringLiteral("Relink File")));
    }

    // A relink names a clip after its new file unless the operator named it:
    // no name, the name every clip is made with in either language, or the
    // name of the file it played before.
    void relinkNamesAClipWithoutItsOwnName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer"); // of the file dialog, relative
        QTest::addColumn<QString>("expected");

        // Just the last suffix is dropped, so "Sweep.final.wav" gives "Sweep.final" and not
        // "Sweep".
        QTest::newRow("unnamed") << "" << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("blank") << "   " << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("default name, English") << "Event" << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("default name, French") << "Evenement" << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("default name with spaces") << " Event " << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("operator's name") << "Ouverture" << "new/Sweep.final.wav" << "Ouverture";
        // The default name has to match as a whole, apart from spaces around it. "Event 2" merely
        // starts with it and is kept, as is "gone 2" further down.
        QTest::newRow("operator's name after the default") << "Event 2" << "new/Sweep.final.wav" << "Event 2";
        QTest::newRow("cancelled") << "Event" << "" << "Event";
        // A name the clip took from its old file is no name of the operator's.
        QTest::newRow("old file's name") << "gone" << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("old file's name with its suffix") << "gone.wav" << "new/Sweep.final.wav" << "Sweep.final";
        QTest::newRow("old file's name, cancelled") << "gone" << "" << "gone";
        QTest::newRow("operator's name near the old file's") << "gone 2" << "new/Sweep.final.wav" << "gone 2";
    }

    void relinkNamesAClipWithoutItsOwnName()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QString, expected);

        ShowFolders folders;
        const QString root = folders.show() + QLatin1Char('/');
        if (!answer.isEmpty())
            folders.write("show/" + answer, media('2'));
        Utility::setFileDialogHook(
            [&](bool, int, const QString &, const QString &) { return answer.isEmpty() ? QString() : root + answer; });
        CueTableRig rig;
        rig.build({int(Utility::Audio)}, 1);
        // gone.wav is never written, so the relink finds it missing and has to ask for a new file.
        place(rig, 0, 0, Utility::Audio, root + "gone.wav");
        rig.clip(0, 0)->setName(name);

        rig.table->relinkClipPath(0, 0);
        Utility::setFileDialogHook({});

        QCOMPARE(rig.clip(0, 0)->name(), expected);
        // A cancelled relink leaves the path alone as well as the name.
        QCOMPARE(rig.clip(0, 0)->absoluteFilepath(), root + (answer.isEmpty() ? QStringLiteral("gone.wav") : answer));
    }

    // A new clip bears the default name, which a relink replaces.
    void newClipTakesItsFileNameOnRelink()
    {
        ShowFolders folders;
        const QString root = folders.show() + QLatin1Char('/');
        folders.write("show/Intro.wav", media('3'));
        Utility::setFileDialogHook([&](bool, int, const QString &, const QString &) { return root + "Intro.wav"; });
        CueTableRig rig;
        rig.build({int(Utility::Audio)}, 1);
        place(rig, 0, 0, Utility::Audio, root + "gone.wav");
        // Confirms the starting point: the clip has the default name, so the name found at the end
        // can come from the relink alone.
        QVERIFY(Clip::isDefaultName(rig.clip(0, 0)->name()));
        rig.table->relinkClipPath(0, 0);
        Utility::setFileDialogHook({});
        QCOMPARE(rig.clip(0, 0)->name(), QStringLiteral("Intro"));
    }
};

ORV_TEST_MAIN(TestCueMedia)
#include "tst_cuemedia.moc"
