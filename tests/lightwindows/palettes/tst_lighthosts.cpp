/*
 * Checks the preset pool widget and its list widgets through their forms: contents, object names,
 * and texts under a translation. One page list serves as tab text, list name and expected
 * untranslated text, so its order is the tab order. Each test builds its own widgets. The
 * translation test runs once per data row with a translator bound to one context, and follows the
 * same pool from before the translator is installed until after it is removed.
 */
#include "OrvTest.h"

#include "FakeTranslator.h"
#include "lightwindows/palettes/PresetPool.h"
#include "lightwindows/palettes/PresetPoolList.h"
#include "lightwindows/palettes/Ui_PresetPool.h"
#include "lightwindows/palettes/Ui_PresetPoolList.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// In tab order: index 0 is All and index 6 is Control, and the tests below rely on both positions.
const QStringList kPages = {"All", "Dimmer", "Position", "Color", "Beam", "Focus", "Control"};

} // namespace

// The preset pool as the dock shows it: its seven empty lists, their
// names and texts.
class TestLightHosts : public QObject
{
    Q_OBJECT
private slots:
    void presetPoolShowsSevenEmptyLists()
    {
        PresetPool pool;
        QCOMPARE(pool.objectName(), QStringLiteral("PresetPool"));
        QCOMPARE(pool.windowTitle(), QStringLiteral("Form"));
        QTabWidget *tabs = pool.form()->tabWidget;
        QCOMPARE(tabs->count(), kPages.size());
        for (int i = 0; i < tabs->count(); ++i) {
            // The cast gives null for a page of another class, so the check on it has to come
            // before the list is used.
            auto *list = qobject_cast<PresetPoolList *>(tabs->widget(i));
            QVERIFY2(list, qPrintable(kPages.at(i)));
            QCOMPARE(tabs->tabText(i), kPages.at(i));
            QCOMPARE(list->objectName(), kPages.at(i));
            QCOMPARE(list->windowTitle(), QStringLiteral("Form"));
            QTableWidget *table = list->form()->tableWidget;
            QCOMPARE(list->form()->gridLayout->itemAtPosition(0, 0)->widget(), table);
            QCOMPARE(table->rowCount(), 8);
            QCOMPARE(table->columnCount(), 8);
            QVERIFY(table->horizontalHeader()->cascadingSectionResizes());
            for (int row = 0; row < 8; ++row) {
                for (int column = 0; column < 8; ++column)
                    QVERIFY(!table->item(row, column));
            }
        }
        // Seven pages give indexes 0 to 6, so the pool opens on its last tab, not on the first as
        // a plain QTabWidget would.
        QCOMPARE(tabs->currentIndex(), 6);
        QCOMPARE(tabs->currentWidget(), pool.form()->Control);
    }

    void formsKeepTheNamesTheyAreGiven()
    {
        QWidget dock;
        auto *pool = new PresetPool(&dock);
        pool->setObjectName(QStringLiteral("Presets"));
        auto *list = new PresetPoolList(&dock);
        QCOMPARE(list->objectName(), QStringLiteral("PresetPoolList"));
        // Sent straight to the pool, so it is handled before the next check. A handler that set
        // the names again along with the texts would lose "Presets" here.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(pool, &change);
        QCOMPARE(pool->objectName(), QStringLiteral("Presets"));
        QCOMPARE(pool->form()->tabWidget->widget(0)->objectName(), QStringLiteral("All"));
    }

    void textsTranslateInTheFormContexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("listTitle");
        QTest::addColumn<QStringList>("tabs");
        const QStringList translated = {"Tout", "Gradateur", "Position", "Couleur", "Faisceau", "Focus", "Controle"};
        // Each row puts the same French words in one context. With PresetPool the pool's title and
        // tabs change and the lists keep "Form"; with PresetPoolList it is the reverse; the third
        // context belongs to neither form, so nothing changes.
        QTest::newRow("pool") << "PresetPool" << "Formulaire" << "Form" << translated;
        QTest::newRow("list") << "PresetPoolList" << "Form" << "Formulaire" << kPages;
        QTest::newRow("other") << "Orvalis::Light::PaletteWindow" << "Form" << "Form" << kPages;
    }
    void textsTranslateInTheFormContexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, title);
        QFETCH(QString, listTitle);
        QFETCH(QStringList, tabs);
        const QByteArray name = context.toLatin1();
        // Position and Focus have no entry here, so they keep their source text, as the expected
        // tabs show.
        FakeTranslator french({{"Form", "Formulaire"},
                               {"All", "Tout"},
                               {"Dimmer", "Gradateur"},
                               {"Color", "Couleur"},
                               {"Beam", "Faisceau"},
                               {"Control", "Controle"}},
                              name.constData());
        PresetPool pool;
        QVERIFY(QCoreApplication::installTranslator(&french));
        const auto texts = [&pool] {
            QStringList shown;
            for (int i = 0; i < pool.form()->tabWidget->count(); ++i)
                shown << pool.form()->tabWidget->tabText(i);
            return shown;
        };
        // Widgets get the language change as a posted event, so the texts follow once events run;
        // the checks therefore poll.
        QTRY_COMPARE(pool.windowTitle(), title);
        QTRY_COMPARE(texts(), tabs);
        QTRY_COMPARE(pool.form()->All->windowTitle(), listTitle);
        QCOMPARE(pool.form()->Control->windowTitle(), listTitle);
        // Built while the catalogue is in: the same texts.
        PresetPool later;
        QCOMPARE(later.windowTitle(), title);
        QCOMPARE(later.form()->tabWidget->tabText(0), tabs.first());
        QCOMPARE(later.form()->tabWidget->currentIndex(), 6);
        QCoreApplication::removeTranslator(&french);
        QTRY_COMPARE(texts(), kPages);
        QTRY_COMPARE(pool.windowTitle(), QStringLiteral("Form"));
        QTRY_COMPARE(pool.form()->Dimmer->windowTitle(), QStringLiteral("Form"));
    }
};

ORV_TEST_MAIN(TestLightHosts)
#include "tst_lighthosts.moc"
