#include "OrvTest.h"

#include "CueTableRig.h"
#include "LogCapture.h"

#include "core/Utility.h"
#include "cues/Clip.h"

#include <QJsonArray>
#include <QLoggingCategory>

// The scene table beside the cue table: one master cell per scene, shown
// as playing from the play of its row to the stop of its row, and its rows
// kept in step with the cue table's.
class TestTableMaster : public QObject
{
    Q_OBJECT

    static QVariantHash payload() { return QVariantHash{{QStringLiteral("name"), QStringLiteral("x")}}; }

private slots:
    void initTestCase()
    {
        registerCueKinds();
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.ui.debug=true"));
    }

    void playOutsideTheTableChangesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("emptyPayload");
        QTest::newRow("row -1") << -1 << false;
        QTest::newRow("row count") << 3 << false;
        QTest::newRow("empty payload") << 1 << true;
    }
    void playOutsideTheTableChangesNothing()
    {
        QFETCH(int, row);
        QFETCH(bool, emptyPayload);
        CueTableRig rig;
        rig.build({Utility::Audio}, 3);
        LogCapture log;
        rig.master->play(emptyPayload ? QVariantHash() : payload(), row, 0, false);
        for (int r = 0; r < 3; ++r)
            QVERIFY(!rig.master->clipAt(r, 0)->isplaying());
        QVERIFY(log.debugLines().filter(QStringLiteral("[TableMaster] play")).isEmpty());
    }

    void playAndStopMarkTheSceneAndTraceTheTimes()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 3);
        Clip *scene = rig.master->clipAt(2, 0);
        scene->setOuttime(750);
        scene->setDelayout(120);

        LogCapture log;
        rig.master->play(payload(), 2, 5, true);
        QVERIFY(scene->isplaying());
        QVERIFY(log.debugLines().contains(QStringLiteral("[TableMaster] play 2 withoutfade= true")));

        // Without times the last played scene gives them.
        rig.master->stop(2, 0, -1, -1);
        QVERIFY(!scene->isplaying());
        QVERIFY(log.debugLines().contains(QStringLiteral("[TableMaster] stop 2 timeOut= 750 delayOut= 120")));
        // Given times are traced as given, also after the played scene stopped.
        rig.master->stop(1, 0, 500, 0);
        QVERIFY(log.debugLines().contains(QStringLiteral("[TableMaster] stop 1 timeOut= 500 delayOut= 0")));
        // A row without a master cell still traces.
        rig.master->stop(9, 0, 500, 0);
        QVERIFY(log.debugLines().contains(QStringLiteral("[TableMaster] stop 9 timeOut= 500 delayOut= 0")));
    }

    void loadRefusesAHugeRowCount()
    {
        CueTableRig rig;
        const QJsonObject file{{"masterTable", QJsonObject{{"tableRow", QJsonArray()}, {"rowCount", 2147483647}}}};
        const QString errors = rig.master->load(file);
        QVERIFY(errors.contains(QStringLiteral("2147483647")));
        QCOMPARE(rig.master->rowCount(), DefaultTable::MaxLoadedRows);
        // A count that is no whole number falls back to the rows given.
        QVERIFY(rig.master->load(QJsonObject{{"masterTable", QJsonObject{{"tableRow", QJsonArray()}, {"rowCount", 1e12}}}})
                    .isEmpty());
    }

    void scenesFollowTheCueTable()
    {
        CueTableRig rig;
        rig.build({Utility::Audio}, 2);
        QCOMPARE(rig.master->rowCount(), 2);
        QVERIFY(rig.master->clipAt(1, 0));
        QCOMPARE(rig.master->clipAt(1, 0)->type(), int(Utility::Master));

        rig.table->addSceneCmd(1, -1);
        QCOMPARE(rig.master->rowCount(), 3);
        rig.master->clipAt(1, 0)->setName(QStringLiteral("Storm"));
        rig.table->deleteSceneCmd(0);
        QCOMPARE(rig.master->rowCount(), 2);
        QCOMPARE(rig.master->sceneName(0), QStringLiteral("Storm"));
        rig.stack()->undo();
        QCOMPARE(rig.master->rowCount(), 3);
        QCOMPARE(rig.master->sceneNames().size(), 3);
        QCOMPARE(rig.master->sceneName(1), QStringLiteral("Storm"));
        QCOMPARE(rig.master->sceneName(7), QString());
    }
};

ORV_TEST_MAIN(TestTableMaster)
#include "tst_tablemaster.moc"
