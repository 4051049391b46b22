#include "OrvTest.h"

#include "core/CopyDialog.h"
#include "core/MediaCollector.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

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

} // namespace

class TestCopyDialog : public QObject
{
    Q_OBJECT

private slots:
    void plan_data()
    {
        // Files as "path=bytes" under a temporary folder whose "dest" is the
        // destination; sources relative to it; per distinct source
        // "action name".
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("free name") << QStringList{"a/x.wav=1"} << QStringList{"a/x.wav"} << QStringList{"copy x.wav"};
        QTest::newRow("one name, two files, one listed twice")
            << QStringList{"a/x.wav=1", "b/x.wav=2"} << QStringList{"a/x.wav", "b/x.wav", "a/x.wav"}
            << QStringList{"copy x.wav", "copy x_1.wav"};
        QTest::newRow("file in the folder keeps its name")
            << QStringList{"a/x.wav=1", "dest/x.wav=2"} << QStringList{"a/x.wav", "dest/x.wav"}
            << QStringList{"copy x_1.wav", "keep x.wav"};
        QTest::newRow("identical file reused") << QStringList{"a/x.wav=1", "dest/x.wav=1"}
                                               << QStringList{"a/x.wav"} << QStringList{"reuse x.wav"};
        QTest::newRow("other file never overwritten")
            << QStringList{"a/x.wav=1", "b/x.wav=2", "dest/x.wav=3", "dest/x_1.wav=2"}
            << QStringList{"a/x.wav", "b/x.wav"} << QStringList{"copy x_2.wav", "reuse x_1.wav"};
        QTest::newRow("names without case") << QStringList{"a/X.wav=1", "b/x.wav=2"}
                                            << QStringList{"a/X.wav", "b/x.wav"}
                                            << QStringList{"copy X.wav", "copy x_1.wav"};
        QTest::newRow("dotted and bare names")
            << QStringList{"a/take.final.wav=1", "b/take.final.wav=2", "a/readme=3", "b/readme=4"}
            << QStringList{"a/take.final.wav", "b/take.final.wav", "a/readme", "b/readme"}
            << QStringList{"copy take.final.wav", "copy take.final_1.wav", "copy readme", "copy readme_1"};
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
        for (const QString &source : sources)
            absolute << (source.isEmpty() ? QString() : root + source);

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
        QFile::remove(gone);

        QStringList failures;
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

        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{"k.wav"});
        QCOMPARE(bytesOf(kept), QByteArray("kept"));
        QCOMPARE(collector.notCollected(), (QStringList{a, b}));
        QCOMPARE(collector.collectedPath(kept), kept);
    }

    void dialogCopiesThenClosesAndGoes()
    {
        QTemporaryDir tmp;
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }
};

ORV_TEST_MAIN(TestCopyDialog)
#include "tst_copydialog.moc"
