/*
 * Tests how media files are gathered into one folder, first as a plan and a copy run by
 * MediaCollector, then through CopyDialog with its progress bars, cancel paths and warning. Files
 * are written into a fresh temporary folder for each case, and the results are read back from disk
 * and from the collector. Constructing a collector already fixes the action and target name of
 * each source, and run() then carries them out, so some tests change the disk between the two.
 * Dialog warnings go to a hook that stores them in a list, which is emptied before each case.
 * After copyFiles the dialog still exists until its deferred deletion is processed.
 */
#include "OrvTest.h"

#include "core/CopyDialog.h"
#include "core/MediaCollector.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders as well and hands the path back, so it can be used inline. The QFile
// closes on return, so the bytes are written out before the caller goes on. A failure aborts the
// whole run, as QVERIFY can't be used in a function that returns a value.
QString write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The switch has no default, so a compiler can warn when an Action is added without a name here.
QString actionName(MediaCollector::Action action)
{
    switch (action) {
    case MediaCollector::Action::Skip: return QStringLiteral("skip");
    case MediaCollector::Action::Keep: return QStringLiteral("keep");
    case MediaCollector::Action::Reuse: return QStringLiteral("reuse");
    case MediaCollector::Action::Copy: return QStringLiteral("copy");
    }
    return QString();
}

// One warning as passed to the message hook, kept so that a test can check it without a message
// box.
struct Message
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

} // namespace

class TestCopyDialog : public QObject
{
    Q_OBJECT

    QList<Message> m_messages;

private slots:
    void initTestCase()
    {
        // The hook captures this test object, so cleanupTestCase replaces it with an empty one
        // before the object goes away.
        CopyDialog::setMessageHook([this](QMessageBox::Icon icon, const QString &title, const QString &text) {
            m_messages.append({icon, title, text});
        });
    }
    void cleanupTestCase() { CopyDialog::setMessageHook({}); }
    // QTest calls this before every data row too, so a message count covers just that row.
    void init() { m_messages.clear(); }

    void plan_data()
    {
        // Files as "path=bytes" under a temporary folder whose "dest" is the
        // destination; sources relative to it; per distinct source
        // "action name".
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("free name") << QStringList{"a/x.wav=1"} << QStringList{"a/x.wav"} << QStringList{"copy x.wav"};
        // Three sources give two entries: the repeated path is planned once, and the second file
        // called x.wav gets a number because its bytes differ.
        QTest::newRow("one name, two files, one listed twice")
            << QStringList{"a/x.wav=1", "b/x.wav=2"} << QStringList{"a/x.wav", "b/x.wav", "a/x.wav"}
            << QStringList{"copy x.wav", "copy x_1.wav"};
        // The file already in the folder holds on to x.wav even though it is listed second, so the
        // first source has to move to x_1.wav.
        QTest::newRow("file in the folder keeps its name")
            << QStringList{"a/x.wav=1", "dest/x.wav=2"} << QStringList{"a/x.wav", "dest/x.wav"}
            << QStringList{"copy x_1.wav", "keep x.wav"};
        QTest::newRow("identical file reused") << QStringList{"a/x.wav=1", "dest/x.wav=1"}
                                               << QStringList{"a/x.wav"} << QStringList{"reuse x.wav"};
        // For a/x.wav (1) both x.wav (3) and x_1.wav (2) hold other bytes, so the first free name
        // is x_2.wav. For b/x.wav (2) the search stops at x_1.wav, whose bytes are the same.
        QTest::newRow("other file never overwritten")
            << QStringList{"a/x.wav=1", "b/x.wav=2", "dest/x.wav=3", "dest/x_1.wav=2"}
            << QStringList{"a/x.wav", "b/x.wav"} << QStringList{"copy x_2.wav", "reuse x_1.wav"};
        // Names that differ only in case count as taken, which matters on file systems where X.wav
        // and x.wav are the same file.
        QTest::newRow("names without case") << QStringList{"a/X.wav=1", "b/x.wav=2"}
                                            << QStringList{"a/X.wav", "b/x.wav"}
                                            << QStringList{"copy X.wav", "copy x_1.wav"};
        // The number goes before the last dot only, or at the end when the name has no dot.
        QTest::newRow("dotted and bare names")
            << QStringList{"a/take.final.wav=1", "b/take.final.wav=2", "a/readme=3", "b/readme=4"}
            << QStringList{"a/take.final.wav", "b/take.final.wav", "a/readme", "b/readme"}
            << QStringList{"copy take.final.wav", "copy take.final_1.wav", "copy readme", "copy readme_1"};
        // Writing "a/dir.wav/inside" turns dir.wav into a folder. Skipped entries have no
        // destination, so the expected text ends after the space.
        QTest::newRow("folder and missing file skipped")
            << QStringList{"a/dir.wav/inside=1"} << QStringList{"a/dir.wav", "a/none.wav", ""}
            << QStringList{"skip ", "skip ", "skip "};
    }

    void plan()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        QDir().mkpath(root + "dest");
        for (const QString &file : files)
            write(root + file.section('=', 0, 0), file.section('=', 1).toUtf8());
        QStringList absolute;
        // An empty source has to stay empty; with the root in front it would name the temporary
        // folder instead.
        for (const QString &source : sources)
            absolute << (source.isEmpty() ? QString() : root + source);

        // No run() follows: the entries are complete once the collector is constructed, and
        // nothing has been copied.
        const MediaCollector collector(absolute, QDir(root + "dest"));

        QStringList planned;
        for (const MediaCollector::Entry &entry : collector.entries())
            planned << actionName(entry.action) + ' ' + QFileInfo(entry.destination).fileName();
        QCOMPARE(planned, expected);
    }

    // A source gone between plan and copy is reported; the rest goes on.
    void failedFileIsReportedAndTheCopyGoesOn()
    {
        QTemporaryDir tmp;
        const QString dest = tmp.path() + "/dest";
        QDir().mkpath(dest);
        const QString gone = write(tmp.path() + "/a/x.wav", "one");
        const QString kept = write(tmp.path() + "/a/y.wav", "two");
        MediaCollector collector({gone, kept}, QDir(dest));
        // Removed after the plan was made, so the collector still expects to copy it and meets the
        // failure during run().
        QFile::remove(gone);

        QStringList failures;
        // run() returns true despite the failed file; false is what the cancel test below expects.
        // The empty first argument leaves out the progress callback.
        QVERIFY(collector.run({}, [&](const QString &source, const QString &) { failures << source; }));

        QCOMPARE(failures, QStringList{gone});
        QCOMPARE(collector.notCollected(), QStringList{gone});
        QCOMPARE(collector.collectedPath(kept), dest + "/y.wav");
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{"y.wav"});
    }

    void cancelRemovesWhatTheRunCreated()
    {
        QTemporaryDir tmp;
        const QString dest = tmp.path() + "/dest";
        const QString kept = write(dest + "/k.wav", "kept");
        const QString a = write(tmp.path() + "/a/x.wav", QByteArray(200000, 'x'));
        const QString b = write(tmp.path() + "/a/y.wav", "two");
        MediaCollector collector({kept, a, b}, QDir(dest));

        // In the middle of the first file, so a part of it was written.
        QVERIFY(!collector.run([&](int, int, qint64 done, qint64, qint64) {
            if (done > 0)
                collector.requestCancel();
        }));

        // The partly written x.wav must be gone, while k.wav, which was there before the run,
        // stays.
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{"k.wav"});
        QCOMPARE(bytesOf(kept), QByteArray("kept"));
        // Both the interrupted file and the one not yet started count as not collected. The file
        // that was already in the folder still answers with its own path.
        QCOMPARE(collector.notCollected(), (QStringList{a, b}));
        QCOMPARE(collector.collectedPath(kept), kept);
    }

    void dialogCopiesThenClosesAndGoes()
    {
        QTemporaryDir tmp;
        // Both sources are called x.wav but differ in content, so collectedPath has to tell the
        // two copies apart.
        const QString a = write(tmp.path() + "/a/x.wav", QByteArray(3000, 'x'));
        const QString b = write(tmp.path() + "/b/x.wav", QByteArray(5000, 'y'));
        QDir().mkpath(tmp.path() + "/dest");
        QWidget parent;
        QPointer<CopyDialog> dialog = new CopyDialog("Relink and save", "Cancel", 0, 3000, &parent);

        const MediaCollector result = dialog->copyFiles({a, b}, QDir(tmp.path() + "/dest"));

        QVERIFY(!result.isCancelled());
        QCOMPARE(bytesOf(result.collectedPath(a)), bytesOf(a));
        QCOMPARE(bytesOf(result.collectedPath(b)), bytesOf(b));
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>("label")->text(), QStringLiteral("Copy files 2/2"));
        // A deferred delete normally waits for the event loop, which this test doesn't enter after
        // the copy. Sending that event type explicitly runs it now, so the QPointer goes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }

    void progressInWholeKilobytes_data()
    {
        // Files as "path=bytes" ("-": none) under a temporary folder whose
        // "dest" is the destination, listed in that order; per file copied,
        // the label and the file bar's maximum; the whole bar's maximum.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<int>("totalMax");

        // Sizes are cut to whole units of 1024 bytes: 3000 / 1024 gives 2.
        QTest::newRow("3000 bytes") << QStringList{"a/x.wav=3000"} << QStringList{"Copy files 1/1 max 2"} << 2;
        // Each file alone gives 1023 / 1024 = 0, but the sum 2046 / 1024 gives 1. Adding up the
        // sizes after cutting them would give 0.
        QTest::newRow("sizes summed, then cut")
            << QStringList{"a/x.wav=1023", "b/y.wav=1023"}
            << QStringList{"Copy files 1/2 max 0", "Copy files 2/2 max 0"} << 1;
        // The label counts list positions, including the missing file, the one already in place
        // and the repeated one, so the two copies show as 3 and 5 of 5. The whole bar covers just
        // the bytes to copy: (3000 + 2048) / 1024 = 4.
        QTest::newRow("every entry counted")
            << QStringList{"a/gone.wav=-", "dest/k.wav=5000", "a/x.wav=3000", "a/x.wav=3000", "b/x.wav=2048"}
            << QStringList{"Copy files 3/5 max 2", "Copy files 5/5 max 2"} << 4;
    }

    void progressInWholeKilobytes()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, started);
        QFETCH(int, totalMax);
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        QDir().mkpath(root + "dest");
        QStringList list;
        for (const QString &file : files) {
            list << root + file.section('=', 0, 0);
            // A "-" entry is listed but not written, which makes it a missing source.
            if (file.section('=', 1) != "-")
                write(list.last(), QByteArray(file.section('=', 1).toInt(), 'x'));
        }
        QPointer<CopyDialog> dialog = new CopyDialog("Relink and save", "Cancel", 0, 10);
        auto *label = dialog->findChild<QLabel *>("label");
        auto *fileBar = dialog->findChild<QProgressBar *>("fileProgress");
        auto *totalBar = dialog->findChild<QProgressBar *>("totalProgress");
        QStringList seen;
        // The bar going to 0 marks the start of a file. The label and the maximum are read at that
        // moment, so the dialog has to set both before it resets the value.
        connect(fileBar, &QProgressBar::valueChanged, this, [&](int value) {
            if (value == 0)
                seen << label->text() + " max " + QString::number(fileBar->maximum());
        });
        // Keeps the highest value seen, which shows that the whole bar really reached its maximum
        // during the copy.
        int totalTop = -1;
        connect(totalBar, &QProgressBar::valueChanged, this, [&](int value) { totalTop = qMax(totalTop, value); });

        dialog->copyFiles(list, QDir(root + "dest"));

        QCOMPARE(seen, started);
        QCOMPARE(totalBar->maximum(), totalMax);
        QCOMPARE(totalTop, totalMax);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }

    void emptyListClosesAtOnce()
    {
        QTemporaryDir tmp;
        QWidget parent;
        QPointer<CopyDialog> dialog = new CopyDialog("Relink and save", "Cancel", 0, 3000, &parent);

        const MediaCollector result = dialog->copyFiles({}, QDir(tmp.path()));

        QVERIFY(result.entries().isEmpty());
        QVERIFY(dialog);
        // With nothing to copy the dialog must still close and delete itself, without a warning
        // and without creating anything in the folder.
        QCOMPARE(dialog->maximum(), 0);
        QVERIFY(!dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        QVERIFY(QDir(tmp.path()).isEmpty());
        QVERIFY(m_messages.isEmpty());
    }

    void filesNotCopiedAreNamed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("left");

        QTest::newRow("missing source") << "missing" << QStringList{"bad.wav"};
        QTest::newRow("unreadable source") << "unreadable" << QStringList{"bad.wav"};
        // The destination folder is not created for this row, so the good file fails as well.
        QTest::newRow("target cannot be made") << "no folder" << QStringList{"bad.wav", "ok.wav"};
    }

    // Listed in one warning and answered as not collected; the rest is copied.
    void filesNotCopiedAreNamed()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, left);
        // Root can read a file whatever its permission bits say, so the fault can't be produced
        // there.
        if (fault == "unreadable" && ::geteuid() == 0)
            QSKIP("root reads any file");
        QTemporaryDir tmp;
        const QString dest = tmp.path() + "/dest";
        if (fault != "no folder")
            QDir().mkpath(dest);
        const QString good = write(tmp.path() + "/a/ok.wav", QByteArray(3000, 'o'));
        const QString bad = tmp.path() + "/a/bad.wav";
        if (fault != "missing")
            write(bad, "bad");
        // Taking all permissions from the file doesn't stop the temporary folder from being
        // removed later, because on Unix deleting a file depends on the rights of its folder.
        if (fault == "unreadable")
            QVERIFY(QFile::setPermissions(bad, QFileDevice::Permissions()));

        // A dialog without a parent, which nobody here deletes: it goes with the deferred delete
        // sent below and must not be used after that.
        auto *dialog = new CopyDialog("Relink and save", "Cancel", 0, 10);
        const MediaCollector result = dialog->copyFiles({bad, good}, QDir(dest));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QStringList notCopied;
        for (const QString &source : result.notCollected())
            notCopied << QFileInfo(source).fileName();
        QCOMPARE(notCopied, left);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().icon, QMessageBox::Warning);
        QCOMPARE(m_messages.first().title, QStringLiteral("Error:"));
        // The warning has to contain the full path of each source left out, not just its file
        // name.
        for (const QString &source : result.notCollected())
            QVERIFY2(m_messages.first().text.contains(source), qPrintable(m_messages.first().text));
        if (!left.contains("ok.wav"))
            QCOMPARE(bytesOf(result.collectedPath(good)), bytesOf(good));
        // Listing a folder that doesn't exist gives an empty list, which is what the "no folder"
        // row expects.
        QCOMPARE(QDir(dest).entryList(QDir::Files), left.contains("ok.wav") ? QStringList() : QStringList{"ok.wav"});
    }

    void cancelRemovesOnlyThisRunsCopies_data()
    {
        QTest::addColumn<QString>("how");
        // Four ways for a user or a caller to stop the copy; all of them must end in the same
        // state.
        QTest::newRow("cancel button") << "button";
        QTest::newRow("cancel()") << "cancel";
        QTest::newRow("reject()") << "reject";
        QTest::newRow("close()") << "close";
    }

    // Sources, an entry already in the folder and an older file of the same
    // name stay; the dialog outlives the copy and goes afterwards.
    void cancelRemovesOnlyThisRunsCopies()
    {
        QFETCH(QString, how);
        QTemporaryDir tmp;
        const QString dest = tmp.path() + "/dest";
        // The older x.wav has other bytes than the source of the same name, so the copy is written
        // under a different name, and only that one may be removed on cancel.
        const QString older = write(dest + "/x.wav", "older");
        const QString kept = write(dest + "/k.wav", "kept");
        const QString a = write(tmp.path() + "/a/x.wav", QByteArray(200000, 'a'));
        const QString b = write(tmp.path() + "/b/y.wav", QByteArray(3000, 'b'));
        QWidget parent;
        QPointer<CopyDialog> dialog = new CopyDialog("Relink and save", "Cancel", 0, 10, &parent);
        bool asked = false;
        // In the middle of the first copy, so a part of it was written.
        connect(dialog->findChild<QProgressBar *>("fileProgress"), &QProgressBar::valueChanged, this,
                [&](int value) {
                    // A value of 0 is the start of a file, with nothing shown as copied yet. The
                    // flag makes later progress steps return early, so the copy is cancelled once.
                    if (value <= 0 || asked)
                        return;
                    asked = true;
                    if (how == "button")
                        dialog->findChild<QPushButton *>("cancelButton")->click();
                    else if (how == "cancel")
                        dialog->cancel();
                    else if (how == "reject")
                        dialog->reject();
                    else
                        dialog->close();
                });

        // The lambda above runs inside this call, so even close() must not destroy the dialog
        // while copyFiles is still working.
        const MediaCollector result = dialog->copyFiles({kept, a, b}, QDir(dest));

        QVERIFY(asked);
        QVERIFY(result.isCancelled());
        QCOMPARE(result.notCollected(), (QStringList{a, b}));
        QCOMPARE(result.collectedPath(kept), kept);
        QCOMPARE(QDir(dest).entryList(QDir::Files), (QStringList{"k.wav", "x.wav"}));
        QCOMPARE(bytesOf(older), QByteArray("older"));
        QCOMPARE(bytesOf(kept), QByteArray("kept"));
        QCOMPARE(bytesOf(a), QByteArray(200000, 'a'));
        QCOMPARE(bytesOf(b), QByteArray(3000, 'b'));
        // Files left behind by a cancel are not reported as a failure, so no warning appears
        // although notCollected lists two.
        QVERIFY(m_messages.isEmpty());
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }
};

ORV_TEST_MAIN(TestCopyDialog)
#include "tst_copydialog.moc"
