/*
 * Tests SafeWrite::write and SafeWrite::linkedFolder with real files and links in a fresh
 * temporary folder for each run of a test. A typical test prepares the target, does one write,
 * then checks the failure kind and error text of the result, the bytes on disk and often the
 * folder's listing, which would show a leftover file. The helpers set up and read back with plain
 * Qt file calls, so the checks do not depend on the code under test. QtTest runs each _data slot
 * first, then the slot of the same name once for each row.
 */
#include "OrvTest.h"
#include "WriteFaults.h"

#include "base/SafeWrite.h"

#include <QDataStream>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

SafeWrite::Options newOnly()
{
    SafeWrite::Options options;
    options.newOnly = true;
    return options;
}

// Sets makeFolder as well, since some rows write below folders that do not exist yet, such as
// Gala/waveform/new, and a write without it ends in Failure::Open there.
SafeWrite::Options confinedTo(const QString &root)
{
    SafeWrite::Options options;
    options.makeFolder = true;
    options.confine = root;
    return options;
}

// A file that cannot be opened reads as empty, just like an empty one, so callers compare the
// answer with non-empty bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed set-up ends the whole test program. QVERIFY in here would only return from this
    // helper and let the test run on without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and System bring in dot files and dangling links, so leftovers with such names count
    // too. Sorting by name lets two listings be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Content of a few tens of kilobytes: more than a full disk takes.
QByteArray content()
{
    QByteArray bytes;
    // Each line is 8 digits plus 24 characters of text, 32 bytes, so 2000 lines make 64000 bytes.
    for (int i = 0; i < 2000; ++i)
        bytes += QByteArray::number(i).rightJustified(8, '0') + " a line of the new file\n";
    return bytes;
}

} // namespace

// The one write every writer of the program goes through.
class TestSafeWrite : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("order.csv"));
        writeAll(path, "old");
        const SafeWrite::Result result = SafeWrite::write(path, content());
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.error.isEmpty());
        QCOMPARE(readAll(path), content());
        // The exact listing proves that no helper file stays beside the target after a successful
        // write.
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("order.csv")});

        // Through a producer, in pieces.
        const SafeWrite::Result streamed = SafeWrite::write(path, [](QIODevice &device) {
            // QDataStream stores a qint32 as four bytes whatever its value, so 5000 numbers must
            // give exactly 20000 bytes. The shorter file also shows that nothing remains of the
            // 64000 bytes written before.
            QDataStream stream(&device);
            for (qint32 i = 0; i < 5000; ++i)
                stream << i;
            return stream.status() == QDataStream::Ok;
        });
        QVERIFY(streamed.ok());
        QCOMPARE(readAll(path).size(), 5000 * 4);
    }

    // Each fault, through bytes and through producers that check their
    // writes or not: the reason comes back, the old file stays byte for
    // byte and nothing else is left in the folder.
    void faultsKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("producer");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("reason");
        const int open = int(SafeWrite::Failure::Open);
        const int write = int(SafeWrite::Failure::Write);
        // Four producers times two faults give eight rows. The producer's name is both part of the
        // row's title and the value that picks the branch in the test.
        for (const char *producer : {"bytes", "checking producer", "careless producer", "data stream"}) {
            // The reasons are the system's own English error texts. The simulated full disk must
            // report "File too large", not the "No space left on device" of a disk that is really
            // full.
            QTest::addRow("disk full, %s", producer) << "disk full" << producer << write << "File too large";
            QTest::addRow("read-only folder, %s", producer) << "read-only" << producer << open << "Permission denied";
        }
    }
    void faultsKeepTheOldFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, producer);
        QFETCH(int, failure);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.orv"));
        const QByteArray old("{\n    \"the\": \"previous file\"\n}\n");
        writeAll(path, old);
        // Taken before the fault begins, so the comparison at the end covers just what the write
        // itself adds or removes.
        const QStringList before = entriesOf(dir.path());

        const QByteArray bytes = content();
        SafeWrite::Result result;
        {
            // Only one of the two is created. They are declared outside the branches so that the
            // chosen fault lasts through the write, and inside this block so that its object is
            // gone before the old file is read back.
            std::unique_ptr<WriteFaults::DiskFull> full;
            std::unique_ptr<WriteFaults::ReadOnlyFolder> readOnly;
            if (fault == QLatin1String("disk full")) {
                full = std::make_unique<WriteFaults::DiskFull>();
                // Makes sure the fault really takes hold. Without this check a row could fail, or
                // pass, for a reason that has nothing to do with SafeWrite.
                QVERIFY(full->holds(dir.path()));
            } else {
                readOnly = std::make_unique<WriteFaults::ReadOnlyFolder>(dir.path());
                QVERIFY(readOnly->holds());
            }
            if (producer == QLatin1String("bytes")) {
                result = SafeWrite::write(path, bytes);
            } else if (producer == QLatin1String("checking producer")) {
                result = SafeWrite::write(path, [&bytes](QIODevice &device) {
                    for (qsizetype at = 0; at < bytes.size(); at += 100) {
                        // Stops at the first piece the device refuses and returns false, as a
                        // cancelling producer does. The row still expects Open or Write with the
                        // system's reason, so the fault must win over Cancelled.
                        if (device.write(bytes.mid(at, 100)) < 0)
                            return false;
                    }
                    return true;
                });
            } else if (producer == QLatin1String("careless producer")) {
                // Ignores every result: the write still knows.
                result = SafeWrite::write(path, [&bytes](QIODevice &device) {
                    for (qsizetype at = 0; at < bytes.size(); at += 100)
                        device.write(bytes.mid(at, 100));
                    return true;
                });
            } else {
                // Writes 80000 bytes and returns true without asking for stream.status(), so the
                // failure can only be learned from the device, not from the producer.
                result = SafeWrite::write(path, [](QIODevice &device) {
                    QDataStream stream(&device);
                    for (qint32 i = 0; i < 20000; ++i)
                        stream << i;
                    return true;
                });
            }
        }
        // Compared as int because the data column holds the enum value as an int.
        QCOMPARE(int(result.failure), failure);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QCOMPARE(readAll(path), old);
        QCOMPARE(entriesOf(dir.path()), before);
    }

    // Returning false is how a producer gives up. The 100000 bytes it has already written must
    // then reach neither the target nor any other file in the folder, and the result is Cancelled,
    // not Write.
    void producerThatStopsWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.wav"));
        writeAll(path, "old");
        const SafeWrite::Result result = SafeWrite::write(path, [](QIODevice &device) {
            device.write(QByteArray(100000, 'n'));
            return false;
        });
        QCOMPARE(result.failure, SafeWrite::Failure::Cancelled);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("copy.wav")});
    }

    void newOnlyNeverReplaces_data()
    {
        QTest::addColumn<QString>("existing"); // what lies at the target
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a dangling link") << "dangling";
    }
    void newOnlyNeverReplaces()
    {
        QFETCH(QString, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("audio/tone.wav"));
        const QString other = dir.filePath(QStringLiteral("other.wav"));
        // The column holds the short word, not the row's title: "file", "link" or "dangling".
        if (existing == QLatin1String("file")) {
            writeAll(path, "kept");
        } else {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("audio"))));
            if (existing == QLatin1String("link"))
                writeAll(other, "kept");
            // The link sits at path and leads to other.wav. In the dangling row other.wav was
            // never written, so the name is taken although nothing can be opened through it.
            QVERIFY(QFile::link(other, path));
        }
        const SafeWrite::Result result = SafeWrite::write(path, QByteArray("new"), newOnly());
        QCOMPARE(result.failure, SafeWrite::Failure::Refused);
        QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));
        // Each case looks where a wrong write would land: in the file itself, in the file behind
        // the link, or, for the dangling link, in a newly created other.wav.
        if (existing == QLatin1String("file"))
            QCOMPARE(readAll(path), QByteArray("kept"));
        else if (existing == QLatin1String("link"))
            QCOMPARE(readAll(other), QByteArray("kept"));
        else
            QVERIFY(!QFileInfo::exists(other));

        // A free name takes the file.
        const QString free = dir.filePath(QStringLiteral("audio/free.wav"));
        // newOnly() does not set makeFolder, so this relies on the audio folder made above in
        // every row.
        QVERIFY(SafeWrite::write(free, QByteArray("new"), newOnly()).ok());
        QCOMPARE(readAll(free), QByteArray("new"));
    }

    void makesTheFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("waveform/deep/x.owf"));
        // Without makeFolder a missing parent folder is an Open failure. The same path is written
        // again below with the option, so that option alone makes the difference.
        QCOMPARE(SafeWrite::write(path, QByteArray("x")).failure, SafeWrite::Failure::Open);
        SafeWrite::Options options;
        options.makeFolder = true;
        QVERIFY(SafeWrite::write(path, QByteArray("x"), options).ok());
        QCOMPARE(readAll(path), QByteArray("x"));
    }

    // A folder on the way from the confining folder down that is a link
    // (or a way out of it) takes nothing and is named; the folder is not
    // made through it either.
    void confinedWritesRefuseLinks_data()
    {
        QTest::addColumn<QString>("link");   // made in the temporary folder, "" for none
        QTest::addColumn<QString>("target"); // where the link leads
        QTest::addColumn<QString>("path");   // the file written, below the temporary folder
        QTest::addColumn<QString>("named");  // the folder the refusal names; "" when written
        QTest::newRow("no link") << "" << "" << "Gala/audio/a.wav" << "";
        QTest::newRow("a folder not made yet") << "" << "" << "Gala/waveform/new/a.owf" << "";
        QTest::newRow("the show folder a link") << "Gala" << "victim" << "Gala/audio/a.wav" << "Gala";
        QTest::newRow("a media folder a link") << "Gala/audio" << "victim" << "Gala/audio/a.wav" << "Gala/audio";
        // Being a link is enough for a refusal, even when it leads to a folder that is itself
        // inside the confining one.
        QTest::newRow("a link to a folder inside") << "Gala/audio" << "Gala/video" << "Gala/audio/a.wav"
                                                   << "Gala/audio";
        QTest::newRow("a dangling link") << "Gala/waveform" << "missing" << "Gala/waveform/new/a.owf"
                                         << "Gala/waveform";
        QTest::newRow("a dangling show folder") << "Gala" << "missing" << "Gala/a.wav" << "Gala";
        // No link is involved here: Gala/../victim resolves to victim, beside the confining Gala
        // folder, and that outside folder is the one named.
        QTest::newRow("dots that leave") << "" << "" << "Gala/../victim/a.wav" << "victim";
    }
    void confinedWritesRefuseLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir(root).mkpath(QStringLiteral("victim")));
        // When Gala itself is to be the link, its name must stay free or QFile::link fails. In the
        // other rows this call also makes the Gala folder that the media links are placed in.
        if (link != QLatin1String("Gala"))
            QVERIFY(QDir(root).mkpath(QStringLiteral("Gala/video")));
        if (!link.isEmpty())
            QVERIFY(QFile::link(root + QLatin1Char('/') + target, root + QLatin1Char('/') + link));

        const QString file = root + QLatin1Char('/') + path;
        const SafeWrite::Result result =
            SafeWrite::write(file, QByteArray("media"), confinedTo(root + QStringLiteral("/Gala")));
        if (named.isEmpty()) {
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(readAll(file), QByteArray("media"));
            return;
        }
        QCOMPARE(result.failure, SafeWrite::Failure::Refused);
        // The space after the name makes the match exact: an error starting with ".../Gala/audio "
        // does not pass for the expected ".../Gala ".
        QVERIFY2(result.error.startsWith(QDir::toNativeSeparators(root + QLatin1Char('/') + named) + QLatin1Char(' ')),
                 qPrintable(result.error));
        // These three checks cover the places the links lead to. A write that followed one would
        // leave an entry in victim, create missing, or put a.wav into Gala/video.
        QVERIFY(entriesOf(root + QStringLiteral("/victim")).isEmpty());
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/missing")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Gala/video/a.wav")));
    }

    void linkedFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("named");
        QTest::newRow("root itself") << "show" << "show" << "";
        QTest::newRow("below") << "show/audio/new" << "show" << "";
        QTest::newRow("through a link") << "show/link/x" << "show" << "show/link";
        QTest::newRow("root a link") << "linked/audio" << "linked" << "linked";
        // Only the part from root downwards is examined. Here root is linked/audio, so the link at
        // linked lies above it and is accepted, while the row before, with linked as root, is
        // refused.
        QTest::newRow("a link above root is the user's") << "linked/audio" << "linked/audio" << "";
        // A folder that is not below root is returned itself, though it is no link.
        QTest::newRow("outside") << "elsewhere" << "show" << "elsewhere";
    }
    void linkedFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, root);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("show/audio")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere/audio")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("show/link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("linked"))));
        const QString found = SafeWrite::linkedFolder(dir.filePath(folder), dir.filePath(root));
        // An empty name needs its own case, because filePath() would turn it into the path of the
        // temporary folder instead of an empty string.
        QCOMPARE(found, named.isEmpty() ? QString() : dir.filePath(named));
    }
};

ORV_TEST_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
