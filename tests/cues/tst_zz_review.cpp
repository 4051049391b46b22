/*
 * Drives the cue table through hand-built drag events and through media collecting, and watches
 * its cells, the undo stack and the files on disk. A drop test builds a Rig, may furnish it with
 * named clips, drops a payload and compares or prints state(); furnish() has to come before
 * payloadFor(), which saves the clips as they are at that moment. Several tests compare nothing
 * and print their outcome with qInfo(), so there a pass means only that the calls returned. The
 * collecting tests set the process-wide project path and clear it afterwards, so that later tests
 * start without it.
 */
#include "OrvTest.h"

#include "CueTableRig.h"
#include "LogCapture.h"
#include "core/CopyDialog.h"
#include "core/Utility.h"
#include "light/PaletteDragPayload.h"

#include <QApplication>
#include <QDirIterator>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace {

const QString kClipMime = QStringLiteral("orvalis/widgetdragdrop");
const QString kPaletteMime = QString::fromLatin1(Orvalis::Light::PaletteDragPayload::mimeType);

// Lifts the drag handlers to public, so a Rig can hand events straight to the table without a
// mouse or a real drag.
class ProbeTable : public TableauCue
{
public:
    using TableauCue::dragEnterEvent;
    using TableauCue::dragMoveEvent;
    using TableauCue::dropEvent;
};

// Letters other than A, V and L mean a stop clip, so S works and a mistyped letter gives one too.
int kindOf(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'A': return Utility::Audio;
    case 'V': return Utility::Video;
    case 'L': return Utility::Light;
    default: return Utility::Stop;
    }
}

struct Rig : CueTableRig
{
    Rig(const QString &kinds, int rows)
    {
        // The replacement comes first, because the mixer, the master and build() all have to reach
        // the new table. probe() relies on it too: its static_cast is valid only for a ProbeTable.
        table = std::make_unique<ProbeTable>();
        table->setMixer(mixer.get());
        table->setTableMaster(master.get());
        table->resize(1600, 1200);
        QList<int> columns;
        for (QChar l : kinds)
            columns.append(kindOf(l));
        build(columns, rows);
        // Cleared here and again in furnish(), so that count() in a test sees just the commands of
        // the test itself.
        stack()->clear();
    }
    ProbeTable &probe() const { return static_cast<ProbeTable &>(*table); }
    QPointF at(int row, int column) const
    {
        return QRectF(table->visualRect(table->model()->index(row, column))).center();
    }
    // A token is row,column,kind,name: "0,2,V,v" puts a video clip named v into row 0, column 2.
    // All four parts must be there, and a name can hold neither a space nor a comma.
    void furnish(const QString &clips)
    {
        for (const QString &token : clips.split(' ', Qt::SkipEmptyParts)) {
            const QStringList p = token.split(',');
            table->createClipAction(p[0].toInt(), p[1].toInt(), kindOf(p[2].at(0)), QJsonObject());
            table->clipAt(p[0].toInt(), p[1].toInt())->setName(p[3]);
        }
        stack()->clear();
    }
    // Lists the filled cells row by row, such as "0,0=a 0,1=b". Equal strings mean the same names
    // in the same cells; cell texts and other clip properties don't show up.
    QString state() const
    {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QPointer<Clip> clip = table->clipAt(r, c))
                    cells << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(clip->name());
        return cells.join(' ');
    }
    // In these points x is the row and y the column. An entry holds the logical position next to
    // the visual one, which differ once header sections have been moved, and an empty cell gets an
    // entry without "clip". The key "colum" is spelled the same way in the literal payloads below.
    QByteArray payloadFor(const QList<QPoint> &cells, QPoint anchor) const
    {
        QJsonArray entries;
        for (const QPoint &cell : cells) {
            QJsonObject entry{{"row", cell.x()},
                              {"colum", cell.y()},
                              {"visualrow", table->visualRow(cell.x())},
                              {"visualcolumn", table->visualColumn(cell.y())},
                              {"columntype", Mixer::getColumnType(cell.y())}};
            if (const QPointer<Clip> clip = table->clipAt(cell.x(), cell.y())) {
                QJsonObject saved;
                clip->save(saved);
                entry.insert("clip", saved);
            }
            entries.append(entry);
        }
        return QJsonDocument(QJsonObject{{"clipsArray", entries},
                                         {"visualrow", table->visualRow(anchor.x())},
                                         {"visualcolumn", table->visualColumn(anchor.y())}})
            .toJson(QJsonDocument::Compact);
    }
    // The handler runs inside this call, so on return the table and the undo stack already show
    // the result.
    bool dropAt(const QMimeData &mime, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, mods);
        probe().dropEvent(&event);
        return event.isAccepted();
    }
    bool drop(const QMimeData &mime, int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        return dropAt(mime, at(row, column), mods);
    }
    void enterAndMove(const QMimeData &mime, QPointF pos) const
    {
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        probe().dragEnterEvent(&enter);
        QDragMoveEvent move(pos.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        probe().dragMoveEvent(&move);
    }
};

QList<QPoint> cellsOf(const QString &text)
{
    QList<QPoint> cells;
    for (const QString &t : text.split(' ', Qt::SkipEmptyParts))
        cells.append(QPoint(t.section(',', 0, 0).toInt(), t.section(',', 1, 1).toInt()));
    return cells;
}

// Dismisses message boxes, counting them.
struct BoxKiller
{
    int boxes = 0;
    QTimer timer;
    BoxKiller()
    {
        // A modal box blocks its caller inside exec(), whose own event loop still runs timers.
        // This one can therefore close the box from within and let the blocked call go on; without
        // it the test would hang.
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    ++boxes;
                    qInfo() << "BOX" << box->windowTitle() << box->text();
                    box->done(0);
                }
            }
        });
        timer.start();
    }
};

// Takes the place of the project folder in a collected clip's path: audio/b.wav in the show folder
// is expected as kMarker + "/audio/b.wav".
const QString kMarker = QStringLiteral("/rarevevedizeruvoridaviruvor343");

// Creates missing parent folders. The QFile is destroyed on return, so the bytes are written out
// before the path is used.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write");
    f.write(bytes);
    return path;
}

QStringList listing(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so a comparison needs the sort.
    out.sort();
    return out;
}

} // namespace

class TestReview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerCueKinds(); }

    // The drop cell equals the anchor, so the block lands exactly on itself. A move that cleared
    // the sources after filling the targets would lose the clips; expected is an unchanged table,
    // also after undo, after redo and for a copy.
    void selfDrop()
    {
        Rig rig("AAAV", 6);
        rig.furnish("0,0,A,a 0,1,A,b 1,0,A,c 1,1,A,d");
        rig.table->item(2, 0)->setText("t");
        QJsonArray e = QJsonDocument::fromJson(rig.payloadFor(cellsOf("0,0 0,1 1,0 1,1 2,0"), {0, 0}))
                           .object()["clipsArray"].toArray();
        // payloadFor() writes no "item", so the text of cell 2,0, the fifth entry, is added by
        // hand. toObject() returns a copy, which is why it has to be put back into the array.
        QJsonObject last = e[4].toObject();
        last.insert("item", QJsonObject{{"text", "t"}});
        e[4] = last;
        QJsonObject payload{{"clipsArray", e}, {"visualrow", 0}, {"visualcolumn", 0}};
        QMimeData mime;
        mime.setData(kClipMime, QJsonDocument(payload).toJson(QJsonDocument::Compact));
        const QString before = rig.state();
        QVERIFY(rig.drop(mime, 0, 0));
        qInfo() << "self move:" << rig.state() << "text" << rig.table->item(2, 0)->text() << "stack" << rig.stack()->count();
        QCOMPARE(rig.state(), before);
        QCOMPARE(rig.table->item(2, 0)->text(), QString("t"));
        rig.stack()->undo();
        QCOMPARE(rig.state(), before);
        rig.stack()->redo();
        QCOMPARE(rig.state(), before);
        // copy onto itself
        QVERIFY(rig.drop(mime, 0, 0, Qt::ControlModifier));
        QCOMPARE(rig.state(), before);
    }

    // The first point is near the lower right corner of the 1600 by 1200 table, beyond the cells,
    // the second outside the widget. A refused drop must leave no undo command behind.
    void dropOutside()
    {
        Rig rig("AA", 3);
        rig.furnish("0,0,A,a");
        QMimeData mime;
        mime.setData(kClipMime, rig.payloadFor(cellsOf("0,0"), {0, 0}));
        QVERIFY(!rig.dropAt(mime, QPointF(1590, 1190)));
        QVERIFY(!rig.dropAt(mime, QPointF(-5, -5)));
        QCOMPARE(rig.stack()->count(), 0);
        QCOMPARE(rig.state(), QString("0,0=a"));
        rig.enterAndMove(mime, QPointF(1590, 1190));
    }

    void garbagePayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("not json") << QByteArray("{{{ nope");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("clipsArray object") << QByteArray(R"({"clipsArray":{"a":1}})");
        QTest::newRow("entries numbers") << QByteArray(R"({"clipsArray":[1,2,"x",null]})");
        QTest::newRow("live entry, garbage anchor")
            << QByteArray(R"({"clipsArray":[{"row":0,"colum":0,"visualrow":0,"visualcolumn":0,"clip":{"type":2}}],"visualrow":"x","visualcolumn":1e300})");
        // These are the extremes of a 32-bit int: 2147483647 - (-2147483648) = 4294967295 does not
        // fit, so a plain subtraction of visual positions would overflow.
        QTest::newRow("live entry, huge visual")
            << QByteArray(R"({"clipsArray":[{"row":0,"colum":0,"visualrow":2147483647,"visualcolumn":-2147483648,"clip":{"type":2}}],"visualrow":-2147483648,"visualcolumn":2147483647})");
        QTest::newRow("live entry, clip type string")
            << QByteArray(R"({"clipsArray":[{"row":0,"colum":0,"visualrow":0,"visualcolumn":0,"clip":{"type":"2"}},{"row":0,"colum":0,"visualrow":0,"visualcolumn":0,"clip":{"type":2,"name":"dup"}}],"visualrow":0,"visualcolumn":0})");
        // Both entries name the same source and the same position, so p and q compete for a single
        // cell.
        QTest::newRow("duplicate entry, move")
            << QByteArray(R"({"clipsArray":[{"row":0,"colum":0,"visualrow":0,"visualcolumn":0,"clip":{"type":2,"name":"p"}},{"row":0,"colum":0,"visualrow":0,"visualcolumn":0,"clip":{"type":2,"name":"q"}}],"visualrow":0,"visualcolumn":0})");
    }

    // Accepting and refusing are both allowed. What has to hold is that a single undo brings back
    // the furnished state if the drop pushed something.
    void garbagePayloads()
    {
        QFETCH(QByteArray, payload);
        Rig rig("AA", 3);
        rig.furnish("0,0,A,a");
        QMimeData mime;
        mime.setData(kClipMime, payload);
        rig.enterAndMove(mime, rig.at(1, 1));
        const bool accepted = rig.drop(mime, 1, 1);
        qInfo() << "accepted" << accepted << "state" << rig.state() << "stack" << rig.stack()->count();
        if (rig.stack()->count()) {
            rig.stack()->undo();
            qInfo() << "after undo" << rig.state();
            QCOMPARE(rig.state(), QString("0,0=a"));
        }
    }

    void paletteGarbage_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Picks the target in the "LA" rig of the test: 0 is the light column, 1 the audio column.
        QTest::addColumn<int>("column");
        QTest::newRow("empty uuid") << QByteArray(R"({"paletteUuid":"","paletteName":"x","paletteType":"color"})") << 0;
        QTest::newRow("uuid number") << QByteArray(R"({"paletteUuid":5,"paletteName":"x"})") << 0;
        QTest::newRow("not json") << QByteArray("garbage") << 0;
        QTest::newRow("valid on audio") << QByteArray(R"({"paletteUuid":"u1"})") << 1;
        QTest::newRow("valid on light, no name") << QByteArray(R"({"paletteUuid":"u1"})") << 0;
    }

    // Compares nothing: acceptance, undo text, warnings and the resulting clip are printed. No
    // clip is furnished, so one found in the drop cell came from the drop.
    void paletteGarbage()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, column);
        Rig rig("LA", 3);
        QMimeData mime;
        mime.setData(kPaletteMime, payload);
        LogCapture log;
        const bool accepted = rig.drop(mime, 0, column);
        qInfo() << "accepted" << accepted << "state" << rig.state() << "stack" << rig.stack()->count()
                << (rig.stack()->count() ? rig.stack()->text(0) : QString()) << log.warnings();
        if (const QPointer<Clip> c = rig.table->clipAt(0, column)) {
            QJsonObject s;
            c->save(s);
            qInfo() << "clip" << QJsonDocument(s).toJson(QJsonDocument::Compact);
        }
    }

    // Mend check: a stop clip that cannot be placed should stay at its source.
    void stopClipKeptAtSource_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("clips");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QPoint>("target");
        // Seen from the anchor 0,0 the target 0,1 shifts the block one column to the right: a0
        // falls on s, s on s3 and s3 on x, so both stop clips meet an occupied cell.
        QTest::newRow("stop overwritten by stop") << "AAAA" << "0,0,A,a0 0,1,S,s 0,2,S,s3 0,3,A,x"
                                                  << "0,0 0,1 0,2" << QPoint(0, 1);
        // By the same shift a0 falls on s, and s falls on v in the video column.
        QTest::newRow("stop overwritten by audio") << "AAV" << "0,0,A,a0 0,1,S,s 0,2,V,v" << "0,0 0,1"
                                                   << QPoint(0, 1);
    }

    // The first listed cell is the anchor, and target holds the row in x. The state after the drop
    // is printed; the comparison is that one undo puts the clips back where they were.
    void stopClipKeptAtSource()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, clips);
        QFETCH(QString, cells);
        QFETCH(QPoint, target);
        Rig rig(kinds, 3);
        rig.furnish(clips);
        QMimeData mime;
        mime.setData(kClipMime, rig.payloadFor(cellsOf(cells), cellsOf(cells).first()));
        const QString before = rig.state();
        QVERIFY(rig.drop(mime, target.x(), target.y()));
        qInfo() << "before" << before << "after" << rig.state();
        rig.stack()->undo();
        QCOMPARE(rig.state(), before);
    }

    // Drops a web address, a folder named like a sound file, a path with an encoded slash and an
    // empty URL on the last of two rows. That is more URLs than rows left, so the row count is
    // printed too.
    void fileDropOddUrls()
    {
        Rig rig("AV", 2);
        QMimeData mime;
        QTemporaryDir tmp;
        QDir(tmp.path()).mkpath("folder.wav");
        mime.setUrls({QUrl("http://example.invalid/a%20b.wav"), QUrl::fromLocalFile(tmp.path() + "/folder.wav"),
                      QUrl("file:///tmp/x%2Fy.wav"), QUrl()});
        const bool accepted = rig.drop(mime, 1, 0);
        qInfo() << "accepted" << accepted << "rows" << rig.table->rowCount() << rig.state();
        for (int r = 0; r < rig.table->rowCount(); ++r)
            if (auto c = rig.table->clipAt(r, 0))
                qInfo() << r << c->filepath();
        // Works even if the drop was refused, since QUndoStack::undo() does nothing on an empty
        // stack.
        rig.stack()->undo();
        qInfo() << "after undo" << rig.state() << "rows" << rig.table->rowCount();
        rig.stack()->redo();
        qInfo() << "after redo" << rig.state();
        for (int r = 0; r < rig.table->rowCount(); ++r)
            if (auto c = rig.table->clipAt(r, 0))
                qInfo() << r << c->filepath();
    }

    // --- media
    void cancelAudioVideoGoesOn()
    {
        // Collects two audio files and a video while the first copy dialog gets cancelled, then
        // prints the returned list, the clips' paths and the show folder.
        QTemporaryDir tmp;
        const QString show = tmp.path() + "/show";
        QDir().mkpath(show);
        Utility::setProjectPath(show + "/show.orv");
        const QString a = writeFile(tmp.path() + "/m/a.wav", QByteArray(300000, 'a'));
        const QString b = writeFile(tmp.path() + "/m/b.wav", QByteArray(300000, 'b'));
        const QString v = writeFile(tmp.path() + "/m/v.mp4", QByteArray(300000, 'v'));
        CueTableRig rig;
        rig.build({Utility::Audio, Utility::Video}, 2);
        rig.table->createClip(0, 0, Utility::Audio);
        rig.clip(0, 0)->setFilepath(a);
        rig.table->createClip(1, 0, Utility::Audio);
        rig.clip(1, 0)->setFilepath(b);
        rig.table->createClip(0, 1, Utility::Video);
        rig.clip(0, 1)->setFilepath(v);
        int dialogs = 0;
        // cancel the first dialog once it shows progress
        QTimer t;
        // With interval 0 the timer fires whenever an event loop gets round to it, so it can catch
        // a dialog while collectMedia() is still running.
        t.setInterval(0);
        connect(&t, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<CopyDialog *>(w); d && d->isVisible() && !d->property("seen").toBool()) {
                    // The timer fires again while the dialog is open, so without this mark it
                    // would be counted more than once. Only the first dialog is cancelled.
                    d->setProperty("seen", true);
                    if (++dialogs == 1)
                        d->findChild<QPushButton *>("cancelButton")->click();
                }
        });
        t.start();
        const QStringList nc = rig.table->collectMedia(QDir(show));
        Utility::setProjectPath(QString());
        qInfo() << "dialogs" << dialogs << "notCopied" << nc << rig.clip(0, 0)->filepath() << rig.clip(1, 0)->filepath()
                << rig.clip(0, 1)->filepath() << listing(show);
    }

    void unreadableAndBadFolder()
    {
        QTemporaryDir tmp;
        const QString show = tmp.path() + "/show";
        QDir().mkpath(show);
        // A plain file occupies the name of the folder into which audio is collected, so that
        // folder cannot be made.
        writeFile(show + "/audio", "I am a file, not a folder");
        Utility::setProjectPath(show + "/show.orv");
        const QString a = writeFile(tmp.path() + "/m/a.wav", QByteArray(3000, 'a'));
        const QString b = writeFile(tmp.path() + "/m/b.wav", QByteArray(3000, 'b'));
        CueTableRig rig;
        rig.build({Utility::Audio}, 3);
        rig.table->createClip(0, 0, Utility::Audio);
        rig.clip(0, 0)->setFilepath(a);
        rig.table->createClip(1, 0, Utility::Audio);
        rig.clip(1, 0)->setFilepath(b);
        rig.table->createClip(2, 0, Utility::Audio); // no path
        // Has to exist before collectMedia(), because a message box opened there would wait for a
        // click.
        BoxKiller killer;
        LogCapture log;
        const QStringList nc = rig.table->collectMedia(QDir(show));
        Utility::setProjectPath(QString());
        qInfo() << "boxes" << killer.boxes << "nc" << nc << rig.clip(0, 0)->filepath() << rig.clip(1, 0)->filepath()
                << rig.clip(2, 0)->filepath() << listing(show);
        qInfo() << log.warnings();
    }

    // One source without read permission must not keep the next from being copied. Permission bits
    // don't bind root, so as root the setup would mean nothing and the test is skipped.
    void unreadableAsNobody()
    {
        if (::geteuid() == 0)
            QSKIP("root reads everything");
        QTemporaryDir tmp;
        const QString show = tmp.path() + "/show";
        QDir().mkpath(show);
        Utility::setProjectPath(show + "/show.orv");
        const QString a = writeFile(tmp.path() + "/m/a.wav", QByteArray(3000, 'a'));
        const QString b = writeFile(tmp.path() + "/m/b.wav", QByteArray(3000, 'b'));
        QFile::setPermissions(a, QFileDevice::Permissions());
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        rig.table->createClip(0, 0, Utility::Audio);
        rig.clip(0, 0)->setFilepath(a);
        rig.table->createClip(1, 0, Utility::Audio);
        rig.clip(1, 0)->setFilepath(b);
        BoxKiller killer;
        const QStringList nc = rig.table->collectMedia(QDir(show));
        Utility::setProjectPath(QString());
        qInfo() << "boxes" << killer.boxes << "nc" << nc << rig.clip(0, 0)->filepath() << rig.clip(1, 0)->filepath()
                << listing(show);
        QCOMPARE(rig.clip(0, 0)->filepath(), a);
        QCOMPARE(rig.clip(1, 0)->filepath(), kMarker + "/audio/b.wav");
        // No audio/a.wav may remain from the failed copy, while a video folder is expected
        // although the table has no video clip.
        QCOMPARE(listing(show), (QStringList{"audio", "audio/b.wav", "video"}));
    }

    // The clip's path exists but is a folder. The hook stands in for the file dialog: it counts
    // the calls and returns an empty path.
    void relinkFolder()
    {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.path() + "/clip.mov");
        int asked = 0;
        Utility::setFileDialogHook([&](bool, int, const QString &, const QString &) {
            ++asked;
            return QString();
        });
        CueTableRig rig;
        rig.build({Utility::Video}, 1);
        rig.table->createClip(0, 0, Utility::Video);
        rig.clip(0, 0)->setFilepath(tmp.path() + "/clip.mov");
        const QString r = rig.table->relinkClipPath(0, 0);
        // The hook refers to the local asked, so it must be gone before this function returns.
        Utility::setFileDialogHook({});
        qInfo() << "relink folder ->" << r << "asked" << asked;
        qInfo() << "relink out of range" << rig.table->relinkClipPath(-1, -1) << rig.table->relinkClipPath(99, 99);
    }
};

ORV_TEST_MAIN(TestReview)
#include "tst_zz_review.moc"
