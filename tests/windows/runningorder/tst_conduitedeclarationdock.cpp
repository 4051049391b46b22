/*
 * Drives a ConduiteDeclarationDock through its buttons, its record methods and the signals of
 * clips, then compares the entries that land in its model. Before each test and each data row,
 * init() builds a new cue table and a new dock, which reads its time from a clock the tests set
 * through at(). A clip reaches the dock only through the connections made in clipAt(). A show time
 * is the clock at the event minus the clock when the start button was clicked. Dialogs, message
 * boxes and file choosers are answered by hooks that cleanup() removes.
 */
#include "OrvTest.h"

#include "../ConduiteDeclarationRig.h"

#include "../../cues/CueTableRig.h"

#include "core/Language.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "cues/Clip.h"
#include "windows/runningorder/ConduiteDeclarationDock.h"
#include "windows/runningorder/ConduiteDeclarationModel.h"

#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

// The field of a form row, found by its label.
template <typename T>
T *field(QDialog *dialog, const QString &label)
{
    // findChild() returns one form layout, so a dialog with several forms would be searched in
    // only one of them.
    auto *form = dialog->findChild<QFormLayout *>();
    if (!form)
        return nullptr;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
        // A row whose widget spans both columns has no label item, and a label item may hold no
        // QLabel. Both end as null here and the row is skipped.
        auto *shown = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
        // The text must match to the letter, accents included. The cast gives null when the field
        // is not a T, so the caller cannot tell a wrong widget type from a missing row.
        if (shown && fieldItem && shown->text() == label)
            return qobject_cast<T *>(fieldItem->widget());
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the slot of the same name, which then runs once per row.
class TestConduiteDeclarationDock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CueTableRig> m_rig;
    std::unique_ptr<ConduiteDeclarationDock> m_dock;
    // The dock is given the address of this member and sees later changes made by at(), so the
    // clock has to stay in place for as long as the dock is in use.
    StepClock m_clock;

    ConduiteDeclarationModel *model() const { return m_dock->model(); }

    // A clip of that kind in that cell, linked to the dock as the main
    // window links every clip.
    Clip *clipAt(int row, int column, int type = Utility::Audio)
    {
        m_rig->table->createClipAction(row, column, type);
        Clip *clip = m_rig->clip(row, column);
        // QVERIFY returns without a value and so cannot be used in this function. Null goes back
        // to the caller, which has to check it.
        if (!clip)
            return nullptr;
        ConduiteDeclarationDock *dock = m_dock.get();
        // The dock is the context object, so Qt drops the connection when the dock is destroyed
        // and the captured pointer is not used after that. The signal's payload is ignored:
        // passing the clip itself is what lets a later stop find the entry to close.
        connect(clip, &Clip::needPlay, dock,
                [dock, clip](const QVariantHash &, int r, int c, bool) { dock->recordCueEvent(clip, r, c); });
        // A Stop cell acts through needStop and not needPlay, so its own entry has to be recorded
        // here. recordCueStop() then runs for clips of all types, Stop cells included.
        connect(clip, &Clip::needStop, dock, [dock, clip](int r, int c, qreal, qreal) {
            if (clip->type() == Utility::Stop)
                dock->recordCueEvent(clip, r, c);
            dock->recordCueStop(clip, r, c);
        });
        // playingEnded covers an end that nobody asked for, which needStop does not report.
        connect(clip, &Clip::playingEnded, dock, [dock, clip](int r, int c) { dock->recordCueEnd(clip, r, c); });
        return clip;
    }
    // Sets an absolute time in milliseconds, not a step forward from the last one.
    void at(qint64 ms) { m_clock.ms = ms; }
    // Clicking a disabled button does nothing in Qt, so the enabled check turns a silent miss into
    // a failure. A failed check returns from click() only: the calling test is marked failed but
    // goes on.
    void click(const QString &text)
    {
        QPushButton *found = button(m_dock.get(), text);
        QVERIFY2(found, qPrintable(text));
        QVERIFY2(found->isEnabled(), qPrintable(text));
        found->click();
    }
    // The status label is recognised by the words that follow its count. If no label has them, the
    // empty string returned makes the caller's comparison fail.
    QString status() const
    {
        const QList<QLabel *> labels = m_dock->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (label->text().contains(QStringLiteral("entrée(s)")))
                return label->text();
        }
        return QString();
    }

private slots:
    // Runs once, before the first init(), so the cue kinds are registered before a rig builds its
    // table.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerCueKinds();
        Utility::setProjectPath(QString());
    }
    // Runs before each test and each data row, so no entry, clip or recording state carries over.
    // The third column is the video one, which is why the tests put their video clips in column 2.
    void init()
    {
        m_rig = std::make_unique<CueTableRig>();
        m_rig->build({Utility::Audio, Utility::Audio, Utility::Video}, 6);
        m_dock = std::make_unique<ConduiteDeclarationDock>();
        // Assigning a new value puts the time back to its starting point while the address handed
        // to setClock() stays the same.
        m_clock = StepClock();
        m_dock->setClock(&m_clock);
    }
    // Qt Test calls this after a failed test too. That matters because the hooks capture local
    // variables of the test by reference and must not be called once it has returned.
    void cleanup()
    {
        WindowDialogs::setHook(nullptr);
        WindowDialogs::setExecHook(nullptr);
        Utility::setFileDialogHook(nullptr);
        // The dock goes first, so clips destroyed with the rig have no dock left to signal.
        m_dock.reset();
        m_rig.reset();
    }

    // Start and stop give the show times, the used time and the cell.
    void playAndStopMakeOneEntry()
    {
        Clip *clip = clipAt(3, 1);
        QVERIFY(clip);
        // 31.5 - 1.0 = 30.5 s gives the total of 30500 ms expected below. It is far from the 7500
        // ms really played, so mixing up total and used time would show.
        clip->setStart(1.0);
        clip->setEnd(31.5);
        QCOMPARE(status(), QStringLiteral("En attente - 0 entrée(s)"));
        // Recording starts at 1000 and not at 0, so a show time differs from the raw clock: the
        // play at 6000 must read 00:00:05.000.
        at(1000);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        QVERIFY(m_dock->isRecording());
        QVERIFY(!button(m_dock.get(), QStringLiteral("Démarrer enregistrement conduite"))->isEnabled());
        at(6000);
        clip->play();
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(status(), QStringLiteral("Enregistrement actif - 1 entrée(s)"));
        // This is a copy, so it does not follow the model; it has to be read again after the stop.
        ConduiteDeclarationEntry entry = model()->entryAt(0);
        QCOMPARE(entry.timecodeStart, QStringLiteral("00:00:05.000"));
        QVERIFY(entry.timecodeEnd.isEmpty());
        QCOMPARE(entry.triggeredAt, m_clock.localNow());
        QCOMPARE(entry.type, QStringLiteral("audio"));
        // The clip's end minus its start.
        QCOMPARE(entry.totalDurationMs, qint64(30500));
        // The end is 13500 - 1000 = 12500 ms of show time, and the used time is 13500 - 6000 =
        // 7500 ms.
        at(13500);
        clip->stop();
        entry = model()->entryAt(0);
        QCOMPARE(entry.timecodeStart, QStringLiteral("00:00:05.000"));
        QCOMPARE(entry.timecodeEnd, QStringLiteral("00:00:12.500"));
        QCOMPARE(entry.usedDurationMs, qint64(7500));
        QCOMPARE(entry.comment, QStringLiteral("row=3 column=1"));
        // A second stop finds nothing open.
        at(20000);
        clip->stop();
        QCOMPARE(model()->entryAt(0), entry);
        // The new entry is the selected one.
        QVERIFY(button(m_dock.get(), QStringLiteral("Supprimer entrée"))->isEnabled());
    }

    // A clip started in a column closes the entry of the clip that played there;
    // a Stop cell is an entry closed at once, after closing that of its column.
    void nextClipInTheColumnClosesTheFirst()
    {
        Clip *first = clipAt(0, 1);
        Clip *second = clipAt(1, 1);
        Clip *elsewhere = clipAt(0, 0);
        Clip *stopCell = clipAt(2, 1, Utility::Stop);
        QVERIFY(first && second && elsewhere && stopCell);
        // The clock is still at its starting value here, and the timecodes expected below equal
        // the later at() values: an event at 4000 reads 00:00:04.000.
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        first->play();
        elsewhere->play();
        at(4000);
        // No stop is called on the first clip: starting another clip in column 1 is what must
        // close it.
        second->play();
        // Entries follow the order of play: 0 is first, 1 is elsewhere, 2 is second. Entry 0 ran
        // from 1000 to 4000, hence 3000 ms used.
        QCOMPARE(model()->rowCount(), 3);
        QCOMPARE(model()->entryAt(0).timecodeEnd, QStringLiteral("00:00:04.000"));
        QCOMPARE(model()->entryAt(0).usedDurationMs, qint64(3000));
        QVERIFY(model()->entryAt(1).timecodeEnd.isEmpty());
        QVERIFY(model()->entryAt(2).timecodeEnd.isEmpty());

        at(9000);
        // This one call changes two entries: entry 2 closes after 9000 - 4000 = 5000 ms, and entry
        // 3 is added with the same start and end.
        stopCell->stop();
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(model()->entryAt(2).timecodeEnd, QStringLiteral("00:00:09.000"));
        QCOMPARE(model()->entryAt(2).usedDurationMs, qint64(5000));
        const ConduiteDeclarationEntry stop = model()->entryAt(3);
        QCOMPARE(stop.type, QStringLiteral("stop"));
        QCOMPARE(stop.timecodeStart, QStringLiteral("00:00:09.000"));
        QCOMPARE(stop.timecodeEnd, QStringLiteral("00:00:09.000"));
        QCOMPARE(stop.usedDurationMs, qint64(0));
        QCOMPARE(stop.comment, QStringLiteral("row=2 column=1"));
        // The other column is still open.
        QVERIFY(model()->entryAt(1).timecodeEnd.isEmpty());
    }

    // Stopping recording closes what is open with one end; after it, and
    // before any start, events add nothing.
    void stoppingRecordingClosesEverything()
    {
        Clip *a = clipAt(0, 0);
        Clip *b = clipAt(0, 1);
        Clip *c = clipAt(0, 2, Utility::Video);
        QVERIFY(a && b && c);
        // Nothing is being recorded yet, so neither this play nor the stop after it may leave an
        // entry.
        a->play();
        a->stop();
        QCOMPARE(model()->rowCount(), 0);
        // No length known and no player on it: the used time becomes the total.
        a->setEnd(0.0);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        a->play();
        at(2000);
        b->play();
        at(3000);
        c->play();
        at(8000);
        // One click has to close three entries that started at different times, all with the same
        // end of 8000. Clip c started at 3000 and so gets 5000 ms used.
        click(QStringLiteral("Arrêter enregistrement conduite"));
        QVERIFY(!m_dock->isRecording());
        QCOMPARE(model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(model()->entryAt(row).timecodeEnd, QStringLiteral("00:00:08.000"));
        QCOMPARE(model()->entryAt(2).type, QStringLiteral("video"));
        QCOMPARE(model()->entryAt(2).usedDurationMs, qint64(5000));
        // With its end at 0.0 the clip has no length to offer, so the 8000 - 1000 = 7000 ms it ran
        // become its total.
        QCOMPARE(model()->entryAt(0).totalDurationMs, qint64(7000));
        QCOMPARE(status(), QStringLiteral("En attente - 3 entrée(s)"));

        // Keeping the whole list makes the later comparison cover each field of the entries, not
        // just their number.
        const QList<ConduiteDeclarationEntry> closed = model()->entries();
        at(9000);
        a->play();
        b->stop();
        QCOMPARE(model()->entries(), closed);

        // Recording again restarts the show times; the list stays.
        click(QStringLiteral("Démarrer enregistrement conduite"));
        // The second recording started with the clock at 9000, so this play reads 9250 - 9000 =
        // 250 ms, although the older entries keep times counted from the first start.
        at(9250);
        a->play();
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(model()->entryAt(3).timecodeStart, QStringLiteral("00:00:00.250"));
    }

    // Removing rows while recording: the open entries below keep closing
    // their own rows, and a removed open entry closes nothing.
    void removedRowLeavesTheOtherEnds()
    {
        Clip *a = clipAt(0, 0);
        Clip *b = clipAt(0, 1);
        Clip *c = clipAt(0, 2, Utility::Video);
        QVERIFY(a && b && c);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        a->play();
        b->play();
        c->play();
        auto *table = m_dock->findChild<QTableView *>();
        QVERIFY(table);
        // ClearAndSelect is needed because a new entry becomes the selected one: without the
        // clearing, the row of clip c could stay selected and be removed along with row 0.
        table->selectionModel()->select(model()->index(0, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        click(QStringLiteral("Supprimer entrée"));
        QCOMPARE(model()->rowCount(), 2);
        // The removal must leave no row selected, or a second click would take away an entry
        // nobody chose.
        QVERIFY(!button(m_dock.get(), QStringLiteral("Supprimer entrée"))->isEnabled());
        at(4000);
        // The entry of this clip is gone and b has moved up to row 0. A row number kept from
        // before the removal would write 00:00:04.000 into the entry of b.
        a->stop();
        at(5000);
        // Clip c stops before b, against the row order, so each end differs and a swap between the
        // two rows would show.
        c->stop();
        at(6000);
        b->stop();
        // The comment holds the cell the clip was played from, which identifies the entry now that
        // its row has changed.
        QCOMPARE(model()->entryAt(0).comment, QStringLiteral("row=0 column=1"));
        QCOMPARE(model()->entryAt(0).timecodeEnd, QStringLiteral("00:00:06.000"));
        QCOMPARE(model()->entryAt(1).comment, QStringLiteral("row=0 column=2"));
        QCOMPARE(model()->entryAt(1).timecodeEnd, QStringLiteral("00:00:05.000"));

        // Several rows go, from the last one up.
        table->selectAll();
        click(QStringLiteral("Supprimer entrée"));
        QCOMPARE(model()->rowCount(), 0);
    }

    // A clip that stops playing with no stop asked (end of media, end point,
    // a fade done) closes its entry then; a later stop finds nothing open.
    void clipEndingByItselfClosesItsEntry()
    {
        Clip *clip = clipAt(1, 0);
        Clip *other = clipAt(1, 1);
        QVERIFY(clip && other);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        clip->play();
        other->play();
        // The playing state is set by hand. It is the change back to false, with no stop() call,
        // that must report the end to the dock.
        clip->setIsplaying(true);
        other->setIsplaying(true);
        at(3500);
        clip->setIsplaying(false);
        ConduiteDeclarationEntry entry = model()->entryAt(0);
        QCOMPARE(entry.timecodeEnd, QStringLiteral("00:00:03.500"));
        // 3500 - 1000 = 2500 ms. The other clip is still playing and must stay open.
        QCOMPARE(entry.usedDurationMs, qint64(2500));
        QVERIFY(model()->entryAt(1).timecodeEnd.isEmpty());
        // Not playing already: no end again.
        at(5000);
        clip->setIsplaying(false);
        clip->stop();
        QCOMPARE(model()->entryAt(0), entry);
        // The clock is at 5000, so the entry still open for the other clip gets that end. Its
        // playing state turns false only afterwards, when recording is off.
        click(QStringLiteral("Arrêter enregistrement conduite"));
        QCOMPARE(model()->entryAt(1).timecodeEnd, QStringLiteral("00:00:05.000"));
        // Not recording: nothing changes.
        other->setIsplaying(false);
        QCOMPARE(model()->entryAt(1).timecodeEnd, QStringLiteral("00:00:05.000"));
    }

    // The length of a cue: the points of a measured media, else none until
    // it ends, never the 5000 s end a clip is made with.
    void lengthOfACue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("endSeconds"); // -1: the clip's own, never measured
        QTest::addColumn<qint64>("totalAtStart");
        QTest::addColumn<qint64>("totalAtEnd");

        // The total comes from the clip's points, 12.25 s, and stays 12250 although the clip is
        // stopped after 4000 ms.
        QTest::newRow("audio, measured points") << 0 << int(Utility::Audio) << 12.25 << qint64(12250) << qint64(12250);
        // With no measured length the total is 0 while the clip plays, then becomes the time used:
        // 5000 - 1000 = 4000 ms.
        QTest::newRow("audio, never measured") << 0 << int(Utility::Audio) << -1.0 << qint64(0) << qint64(4000);
        QTest::newRow("video, never measured") << 2 << int(Utility::Video) << -1.0 << qint64(0) << qint64(4000);
        // A Stop cell closes as it is recorded, so its used time and total are both 0. The test
        // does not read totalAtStart for this row.
        QTest::newRow("stop cell") << 1 << int(Utility::Stop) << -1.0 << qint64(0) << qint64(0);
    }

    void lengthOfACue()
    {
        QFETCH(int, column);
        QFETCH(int, type);
        QFETCH(double, endSeconds);
        QFETCH(qint64, totalAtStart);
        QFETCH(qint64, totalAtEnd);
        Clip *clip = clipAt(0, column, type);
        QVERIFY(clip);
        // The rows marked -1 rely on this initial end, in seconds. If it changed, they would no
        // longer check that it is kept out of the total.
        QCOMPARE(clip->end(), 5000.0);
        if (endSeconds >= 0)
            clip->setEnd(endSeconds);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        // A Stop cell is triggered by stop(), and its entry is complete at once, so there is no
        // later stop to wait for.
        if (type == Utility::Stop) {
            clip->stop();
        } else {
            clip->play();
            QCOMPARE(model()->entryAt(0).totalDurationMs, totalAtStart);
            at(5000);
            clip->stop();
        }
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(model()->entryAt(0).totalDurationMs, totalAtEnd);
    }

    // Started again before its stop: a second entry; the first keeps no end.
    void clipStartedTwice()
    {
        Clip *clip = clipAt(2, 0);
        QVERIFY(clip);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        clip->play();
        at(2000);
        // Unlike another clip started in the column, the same clip started again does not close
        // its earlier entry. The stop closes the newest entry only: 3500 - 2000 = 1500 ms.
        clip->play();
        at(3500);
        clip->stop();
        QCOMPARE(model()->rowCount(), 2);
        QVERIFY(model()->entryAt(0).timecodeEnd.isEmpty());
        QCOMPARE(model()->entryAt(0).usedDurationMs, qint64(0));
        QCOMPARE(model()->entryAt(1).usedDurationMs, qint64(1500));
    }

    // A play payload without a clip: its own metadata, never closed.
    void payloadWithoutClip_data()
    {
        QTest::addColumn<QVariantHash>("payload");
        QTest::addColumn<QStringList>("expected"); // cue, type, title, source, identifier
        QTest::addColumn<qint64>("totalMs");
        // Spaces around the name and the iswc value must be trimmed. The iswc value wins over the
        // identifier key, and the total is the endpoint minus the startpoint: 4.0 - 1.5 = 2.5 s,
        // or 2500 ms.
        QVariantHash full;
        full.insert(QStringLiteral("name"), QStringLiteral("  Ouverture "));
        full.insert(QStringLiteral("type"), int(Utility::Video));
        full.insert(QStringLiteral("title"), QStringLiteral("La Nuit"));
        full.insert(QStringLiteral("iswc"), QStringLiteral(" T-123.456.789-0 "));
        full.insert(QStringLiteral("identifier"), QStringLiteral("ignored"));
        full.insert(QStringLiteral("source"), QStringLiteral("Deezer"));
        full.insert(QStringLiteral("startpoint"), 1.5);
        full.insert(QStringLiteral("endpoint"), 4.0);
        QTest::newRow("metadata") << full
                                  << QStringList{QStringLiteral("Ouverture"), QStringLiteral("video"),
                                                 QStringLiteral("La Nuit"), QStringLiteral("Deezer"),
                                                 QStringLiteral("T-123.456.789-0")}
                                  << qint64(2500);
        // With no name or title, both come from the file name without its last suffix, so
        // "Final.take.mp3" gives "Final.take". With no points, the total is read from the "lenght"
        // key in seconds: 61.25 becomes 61250 ms.
        QVariantHash bare;
        bare.insert(QStringLiteral("filepath"), QStringLiteral("/nowhere/Final.take.mp3"));
        bare.insert(QStringLiteral("type"), int(Utility::LightFx));
        bare.insert(QStringLiteral("lenght"), 61.25);
        QTest::newRow("path only") << bare
                                   << QStringList{QStringLiteral("Final.take"), QStringLiteral("lumiere"),
                                                  QStringLiteral("Final.take"), QStringLiteral("autre"),
                                                  QString()}
                                   << qint64(61250);
        // An empty payload still makes an entry: the type and source fall back to "autre", and the
        // title takes the same "Sans nom" as the cue.
        QTest::newRow("nothing") << QVariantHash()
                                 << QStringList{QStringLiteral("Sans nom"), QStringLiteral("autre"),
                                                QStringLiteral("Sans nom"), QStringLiteral("autre"), QString()}
                                 << qint64(0);
    }
    void payloadWithoutClip()
    {
        QFETCH(QVariantHash, payload);
        QFETCH(QStringList, expected);
        QFETCH(qint64, totalMs);
        // The first call comes before recording starts and must be dropped; the same call after
        // the click adds the entry.
        m_dock->recordCueEvent(payload, 4, 2);
        QCOMPARE(model()->rowCount(), 0);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(750);
        m_dock->recordCueEvent(payload, 4, 2);
        QCOMPARE(model()->rowCount(), 1);
        const ConduiteDeclarationEntry entry = model()->entryAt(0);
        // Comparing the five fields as one list depends on the order used here being that of the
        // expected column.
        QCOMPARE((QStringList{entry.cueName, entry.type, entry.title, entry.source, entry.identifier}), expected);
        QCOMPARE(entry.totalDurationMs, totalMs);
        QCOMPARE(entry.timecodeStart, QStringLiteral("00:00:00.750"));
        QCOMPARE(entry.comment, QStringLiteral("row=4 column=2"));
        // Stopping recording closes the entries of clips, but this one has no clip behind it and
        // keeps an empty end.
        click(QStringLiteral("Arrêter enregistrement conduite"));
        QVERIFY(model()->entryAt(0).timecodeEnd.isEmpty());
    }

    // The dock's texts are French in both languages.
    void textsStayFrench_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("fr") << QStringLiteral("fr");
    }
    void textsStayFrench()
    {
        QFETCH(QString, language);
        QVERIFY(applyLanguage(qApp, language));
        // A dock built after the language change is needed, because m_dock was already built by
        // init() in the previous language.
        ConduiteDeclarationDock dock;
        QCOMPARE(dock.windowTitle(), QStringLiteral("Conduite Declaration"));
        QStringList texts;
        for (QPushButton *found : dock.findChildren<QPushButton *>())
            texts << found->text();
        // findChildren() lists children in the order they were added, so this checks the order of
        // the buttons as well as their texts.
        QCOMPARE(texts, (QStringList{QStringLiteral("Démarrer enregistrement conduite"),
                                     QStringLiteral("Arrêter enregistrement conduite"),
                                     QStringLiteral("Ajouter entrée manuelle"), QStringLiteral("Supprimer entrée"),
                                     QStringLiteral("Export CSV"), QStringLiteral("Export JSON"),
                                     QStringLiteral("Jouer conduite"), QStringLiteral("Stop conduite")}));
        QVERIFY(dock.findChild<QLabel *>());
        // The language belongs to the whole application, and damagedSectionNamesWhatItDrops()
        // compares messages in English.
        QVERIFY(applyLanguage(qApp, QStringLiteral("en")));
    }

    void mediaMetadata_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("existing file") << true << QStringLiteral("fichier local")
                                       << QStringLiteral("Intro.final.wav");
        QTest::newRow("missing file") << false << QStringLiteral("autre") << QString();
    }
    void mediaMetadata()
    {
        QFETCH(bool, exists);
        QFETCH(QString, source);
        QFETCH(QString, identifier);
        // m_dir is shared by the data rows, so the missing file needs a folder of its own: in the
        // same one, the file left by the first row would be found.
        const QString folder = m_dir.filePath(exists ? QStringLiteral("media") : QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("Intro.final.wav"));
        if (exists) {
            // An empty file is enough, since the test needs it only to exist. It is closed at the
            // end of the block, before the clip is given its path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Clip *clip = clipAt(1, 0);
        QVERIFY(clip);
        // Without a name of its own the clip must take the one of its file, less the last suffix.
        // The identifier keeps the full file name.
        clip->setName(QString());
        clip->setFilepath(path);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        clip->play();
        QCOMPARE(model()->rowCount(), 1);
        const ConduiteDeclarationEntry entry = model()->entryAt(0);
        QCOMPARE(entry.cueName, QStringLiteral("Intro.final"));
        QCOMPARE(entry.title, QStringLiteral("Intro.final"));
        QCOMPARE(entry.source, source);
        QCOMPARE(entry.identifier, identifier);
        QCOMPARE(entry.author, QString());
    }

    void manualEntry_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<qint64>("totalMs");
        QTest::newRow("unchanged") << QString() << qint64(0);
        // Fields are read from the right as seconds, minutes and hours: 3 x 60 + 30 = 210 s, or
        // 210000 ms.
        QTest::newRow("minutes and seconds") << QStringLiteral("3:30") << qint64(210000);
        QTest::newRow("seconds") << QStringLiteral("12.5") << qint64(12500);
        QTest::newRow("unreadable") << QStringLiteral("1:x") << qint64(0);
        // 600 hours are 2160000000 ms, above the limit of 596:31:23.647, which is 2147483647 ms.
        // The value becomes 0 and is not cut down to the limit.
        QTest::newRow("beyond the limit") << QStringLiteral("600:00:00") << qint64(0);
    }
    // Accepted through the dialog seam, whatever the recording state.
    void manualEntry()
    {
        QFETCH(QString, total);
        QFETCH(qint64, totalMs);
        QString title;
        int labelled = 0;
        // The hook answers in place of the user, before the click returns. The dialog is read
        // inside it, and only plain values are carried out to the checks below.
        WindowDialogs::setExecHook([&](QDialog *dialog) {
            title = dialog->windowTitle();
            // If the field is not found, the hook rejects the dialog, and the row count checked
            // below then fails.
            auto *edit = field<QLineEdit>(dialog, QStringLiteral("Duree totale"));
            if (!edit)
                return int(QDialog::Rejected);
            labelled = dialog->findChild<QFormLayout *>()->rowCount();
            edit->setText(total);
            return int(QDialog::Accepted);
        });
        at(4321);
        click(QStringLiteral("Ajouter entrée manuelle"));
        QCOMPARE(title, QStringLiteral("Ajouter une entrée manuelle"));
        QCOMPARE(labelled, 16);
        QCOMPARE(model()->rowCount(), 1);
        const ConduiteDeclarationEntry entry = model()->entryAt(0);
        // A cue left empty becomes "Sans nom", but the title stays empty, unlike that of a
        // recorded payload, which falls back to the name.
        QCOMPARE(entry.cueName, QStringLiteral("Sans nom"));
        QCOMPARE(entry.type, QStringLiteral("audio"));
        QCOMPARE(entry.source, QStringLiteral("fichier local"));
        QCOMPARE(entry.totalDurationMs, totalMs);
        QCOMPARE(entry.usedDurationMs, qint64(0));
        // Qt::ISODate leaves out the milliseconds, so the two times are compared to the second.
        QCOMPARE(entry.triggeredAt.toString(Qt::ISODate), m_clock.localNow().toString(Qt::ISODate));
        QCOMPARE(entry.title, QString());
        QCOMPARE(entry.comment, QString());
        QVERIFY(!m_dock->isRecording());
    }

    void cancelledManualEntryAddsNothing()
    {
        // Counting the calls proves that the dialog did open; an empty list alone would also fit a
        // button that does nothing.
        int asked = 0;
        WindowDialogs::setExecHook([&](QDialog *dialog) {
            ++asked;
            if (auto *cue = field<QLineEdit>(dialog, QStringLiteral("Cue")))
                cue->setText(QStringLiteral("Typed then cancelled"));
            return int(QDialog::Rejected);
        });
        click(QStringLiteral("Ajouter entrée manuelle"));
        QCOMPARE(asked, 1);
        QCOMPARE(model()->rowCount(), 0);
    }

    // Saved while recording, the entries come back with the dock idle.
    void showFileSection()
    {
        Clip *a = clipAt(0, 0);
        Clip *b = clipAt(0, 1);
        QVERIFY(a && b);
        click(QStringLiteral("Démarrer enregistrement conduite"));
        at(1000);
        a->play();
        at(2000);
        // Clip a is closed and b is left open, so the saved section holds both kinds of entry.
        a->stop();
        b->play();
        QJsonObject section;
        // save() and load() return their error text, so an empty string means success.
        QVERIFY(m_dock->save(section).isEmpty());
        // The section says that recording was on, yet loading it must leave the dock idle, as
        // checked below.
        QCOMPARE(section.value(QStringLiteral("conduiteDeclarationRecording")).toBool(), true);
        QCOMPARE(section.value(QStringLiteral("conduiteDeclarationReplaying")).toBool(), false);
        const QList<ConduiteDeclarationEntry> saved = model()->entries();

        // The dock is still recording here, so the load has to end that state as well as bring
        // back the list.
        model()->clear();
        QVERIFY(m_dock->load(section).isEmpty());
        QCOMPARE(model()->entries(), saved);
        QVERIFY(!m_dock->isRecording());
        QCOMPARE(status(), QStringLiteral("En attente - 2 entrée(s)"));
        QVERIFY(button(m_dock.get(), QStringLiteral("Démarrer enregistrement conduite"))->isEnabled());
        // The open entry stays open: nothing is recorded now.
        at(5000);
        // Clip b is still connected to the dock, but its stop must not write an end into the
        // loaded entry.
        b->stop();
        QCOMPARE(model()->entries(), saved);

        // Another dock reads the same section.
        ConduiteDeclarationDock other;
        QVERIFY(other.load(section).isEmpty());
        QCOMPARE(other.model()->entries(), saved);

        // A missing list is no error and empties the model, whereas a list of the wrong type is
        // reported in the test that follows.
        section.remove(QStringLiteral("conduiteDeclarationEntries"));
        QVERIFY(m_dock->load(section).isEmpty());
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(status(), QStringLiteral("En attente - 0 entrée(s)"));

        // A show saved before the dock had a list holds no section for its
        // content: it opens without an error, with an empty list.
        QVERIFY(m_dock->load(QJsonObject(section)).isEmpty());
        QJsonObject older = section;
        older.remove(QStringLiteral("conduiteDeclarationWidget"));
        older.remove(QStringLiteral("conduiteDeclarationRecording"));
        older.remove(QStringLiteral("conduiteDeclarationReplaying"));
        // The model is empty at this point, so one entry is put in first: only then does a row
        // count of 0 show that the load cleared it.
        model()->loadJsonArray(QJsonArray{saved.first().toJson()});
        QCOMPARE(m_dock->load(older), QString());
        QCOMPARE(model()->rowCount(), 0);
    }

    // A damaged section: what is not read as written is named in the load
    // errors, one line per entry and fault; the rest is kept.
    void damagedSectionNamesWhatItDrops_data()
    {
        QTest::addColumn<QJsonValue>("entries");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("rows");
        QJsonObject good;
        good.insert(QStringLiteral("cueName"), QStringLiteral("Ouverture"));
        good.insert(QStringLiteral("usedDurationMs"), 2500);
        QJsonObject beyond = good;
        // 3e9 ms is above the limit of 2147483647 ms and is read as 0. The timecode set next is
        // over the limit too but keeps its text, because only the replay turns it into a number.
        beyond.insert(QStringLiteral("totalDurationMs"), 3e9);
        beyond.insert(QStringLiteral("timecodeEnd"), QStringLiteral("600:00:00"));
        QTest::newRow("not a list") << QJsonValue(5)
                                    << QStringList{"The running order is not a list: it is left empty"} << 0;
        // Messages count entries from 1, so the 7 is entry 2. An empty entry replaces it, which
        // keeps the list at three rows and the entry after it in its place.
        QTest::newRow("entries of every kind")
            << QJsonValue(QJsonArray{good, 7, beyond})
            << QStringList{"Running order entry 2 is not an object: an empty entry takes its place",
                           "Running order entry 3: totalDurationMs 3000000000 lies beyond 596:31:23.647: read as 0",
                           "Running order entry 3: timecodeEnd \"600:00:00\" lies beyond 596:31:23.647: the replay "
                           "reads it as 0"}
            << 3;
    }
    void damagedSectionNamesWhatItDrops()
    {
        QFETCH(QJsonValue, entries);
        QFETCH(QStringList, errors);
        QFETCH(int, rows);
        const QJsonObject section{{QStringLiteral("floating"), false},
                                  {QStringLiteral("fullscreen"), false},
                                  {QStringLiteral("conduiteDeclarationEntries"), entries}};
        // The whole list of errors is compared, so the recording keys missing from this section
        // must not add a line. Skipping empty parts lets the text end with a line break.
        QCOMPARE(m_dock->load(section).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), errors);
        QCOMPARE(model()->rowCount(), rows);
        if (rows == 3) {
            QCOMPARE(model()->entryAt(0).usedDurationMs, qint64(2500));
            QCOMPARE(model()->entryAt(2).totalDurationMs, qint64(0));
            QCOMPARE(model()->entryAt(2).timecodeEnd, QStringLiteral("600:00:00"));
        }
    }

    void exportThroughTheDock_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV") << true;
        QTest::newRow("JSON") << false;
    }
    // The proposed file lies in the documents folder; a written file asks
    // nothing, a failed one shows the writer's reason.
    void exportThroughTheDock()
    {
        QFETCH(bool, csv);
        const QString suffix = csv ? QStringLiteral(".csv") : QStringLiteral(".json");
        // This overload takes a ready entry and adds it although recording is off, which gives the
        // export one row to write.
        m_dock->recordCueEvent(ConduiteDeclarationEntry());
        QString proposed;
        QString answer = m_dir.filePath(QStringLiteral("export") + suffix);
        // The answer is captured by reference, so the test changes what the next click receives by
        // assigning to it. The folder argument carries the full proposed path, file name included.
        Utility::setFileDialogHook([&](bool save, int, const QString &, const QString &folder) {
            proposed = folder;
            return save ? answer : QString();
        });
        QList<WindowDialog> shown;
        WindowDialogs::setHook([&](const WindowDialog &dialog) {
            shown << dialog;
            return QMessageBox::Ok;
        });
        const QString action = csv ? QStringLiteral("Export CSV") : QStringLiteral("Export JSON");
        click(action);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The time in the file name comes from the test clock, so it can be written out here. The
        // home folder stands in when the system names no documents folder.
        QCOMPARE(proposed, QDir(documents.isEmpty() ? QDir::homePath() : documents)
                               .filePath(QStringLiteral("conduite_declaration_20260314_203107") + suffix));
        QVERIFY(QFileInfo(answer).isFile());
        QVERIFY(shown.isEmpty());

        // The parent folder does not exist, so the write must fail.
        answer = m_dir.filePath(QStringLiteral("no/such/folder/export") + suffix);
        click(action);
        QVERIFY(!QFileInfo(answer).exists());
        QString expected;
        // The expected text comes from the model's own writer failing on the same path, so the
        // test does not depend on how the platform words the error.
        QVERIFY(!(csv ? model()->writeCsv(answer, &expected) : model()->writeJson(answer, &expected)));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Warning);
        QCOMPARE(shown.first().text, expected);
        QCOMPARE(model()->rowCount(), 1);

        // Cancelled: nothing written, nothing shown.
        answer.clear();
        // An empty path is how the file chooser reports a cancel. The count stays at 1, the
        // warning from the failed write before it.
        click(action);
        QCOMPARE(shown.size(), 1);
    }
};

// The .moc file is included after this because the Q_OBJECT class is declared in a .cpp file, and
// its generated code needs the full class.
ORV_TEST_MAIN(TestConduiteDeclarationDock)
#include "tst_conduitedeclarationdock.moc"
