/*
 * Drives the fader, surround, patch and insert windows through public calls, slots invoked by name
 * and clicked buttons, then checks their lists, layout cells, JSON and signals. Forms are built by
 * class name through a Factory, so initTestCase must register the creators first. It also makes
 * the one BassEngine that the patch slots share. Apart from that engine, each slot builds its own
 * windows and frees them at its end. The helpers at the top turn window state into plain values
 * that QCOMPARE can report.
 */
#include "OrvTest.h"

#include "app/WidgetCreators.h"
#include "audio/AudioPatch.h"
#include "audio/BassEngine.h"
#include "audio/windows/AudioPatchWindows.h"
#include "core/Factory.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "tracks/AudioInsertWidget.h"
#include "tracks/AudioInsertsWindow.h"
#include "tracks/AudioPatchWidget.h"
#include "tracks/OutsWindow.h"
#include "tracks/SendsWindow.h"
#include "tracks/SurroundWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Stops the whole run on bad JSON, because a broken fixture would otherwise parse to an empty
// object and look like a test of a missing key.
QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

template<typename T>
std::unique_ptr<T> createByName(Factory &factory, const char *className)
{
    QObject *object = factory.CreateObject(QLatin1String(className), nullptr);
    auto *typed = qobject_cast<T *>(object);
    // The cast gives null for an unknown class as well as for a wrong type. The object has no
    // parent, so it is deleted here or nobody would free it. The caller owns what is returned.
    if (!typed)
        delete object;
    return std::unique_ptr<T>(typed);
}

// Grid cell of a widget in a grid layout, or (-1, -1).
QPoint gridCell(QGridLayout *grid, QWidget *widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return {-1, -1};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The point holds row first, then column: QPoint(4, 1) is the second cell of the fifth row.
    return {row, column};
}

using SendPair = QPair<double, int>;

// Keeps the order of the signal's arguments, value then knob index, so {0.5, 1} means knob 1
// reported 0.5.
QList<SendPair> sends(const QSignalSpy &spy)
{
    QList<SendPair> out;
    for (const QList<QVariant> &args : spy)
        out << SendPair(args.at(0).toDouble(), args.at(1).toInt());
    return out;
}

// Both fader windows behind one face, for the rows the two share.
struct FaderWindow
{
    // Must hold an OutsWindow or a SendsWindow. What is not the first is cast to the second
    // without a check, so callers verify the pointer before using the other members.
    std::unique_ptr<OrvWindow> window;

    int count() const
    {
        if (auto *outs = qobject_cast<OutsWindow *>(window.get()))
            return outs->sendCount();
        return static_cast<SendsWindow *>(window.get())->sendCount();
    }
    Slider *at(int index) const
    {
        if (auto *outs = qobject_cast<OutsWindow *>(window.get()))
            return outs->sendAt(index);
        return static_cast<SendsWindow *>(window.get())->sendAt(index);
    }
    // The base type has no such method, so the call goes by name through the meta-object and the
    // argument type must match the slot's. A failed QVERIFY here leaves only this helper; the
    // calling slot runs on.
    void setNbSends(int n) { QVERIFY(QMetaObject::invokeMethod(window.get(), "setNbSends", Q_ARG(int, n))); }
    void setSend(double val, int index)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "setSend", Q_ARG(double, val), Q_ARG(int, index)));
    }
    QGridLayout *grid() const { return window->findChild<QGridLayout *>(QStringLiteral("sendLayout")); }
};

FaderWindow makeFaderWindow(Factory &factory, const QString &kind, int faders)
{
    FaderWindow w;
    w.window.reset(qobject_cast<OrvWindow *>(factory.CreateObject(kind, nullptr)));
    // With no window made there is nothing to size, and the caller's own QVERIFY reports the null
    // pointer.
    if (w.window)
        w.setNbSends(faders);
    return w;
}

// Rows of the inserts window, named A, B, C ... in creation order.
QString listOrder(const AudioInsertsWindow &w)
{
    QString out;
    for (int i = 0; i < w.insertCount(); ++i)
        out += w.insertAt(i) ? w.insertAt(i)->name() : QStringLiteral("?");
    return out;
}

// The listed rows in the order the row layout shows them.
QString layoutOrder(const AudioInsertsWindow &w)
{
    auto *layout = w.findChild<QVBoxLayout *>(QStringLiteral("insertLayout"));
    QString out;
    for (int i = 0; layout && i < layout->count(); ++i) {
        // A deleted row keeps its place in the layout, so the id lookup is what leaves it out.
        // After B is deleted the layout still holds A, B, C and this returns "AC".
        auto *row = qobject_cast<AudioInsertWidget *>(layout->itemAt(i)->widget());
        if (row && w.insertById(row->id()))
            out += row->name();
    }
    return out;
}

} // namespace

class TestAudioTrackWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The patch windows are handed this as a raw pointer, so it has to outlive them. They are
    // local to their slots, and cleanupTestCase releases the engine after the last slot.
    std::unique_ptr<BassEngine> m_engine;

private slots:
    void initTestCase()
    {
        registerWidgetCreators();
        qRegisterMetaType<AudioPatch *>();
        QVERIFY(m_dir.isValid());
        // Comes before the engine is built, so that user settings in the native format opened from
        // here on live in the temporary folder and not in the user's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_engine = std::make_unique<BassEngine>();
        m_engine->setWarningHook([](const QString &, const QString &) {});
        // The timer is stopped so that it can't fire while a slot runs the event loop, as waiting
        // for a window to be exposed does.
        if (QTimer *health = m_engine->findChild<QTimer *>())
            health->stop();
    }
    void cleanupTestCase() { m_engine.reset(); }

    // ---- forms ------------------------------------------------------------------------

    void formsCreatedByName_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("accessible");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("outs") << "OutsWindow" << QSize(400, 525) << "Out" << "Outs"
                              << QStringList{"verticalLayout", "outsScrollArea", "outsContents", "sendLayout"};
        QTest::newRow("sends") << "SendsWindow" << QSize(586, 376) << "Sends" << ""
                               << QStringList{"verticalLayout", "sendScrollArea", "sendsContents", "sendLayout"};
        QTest::newRow("surround") << "SurroundWindow" << QSize(600, 423) << "Surround" << ""
                                  << QStringList{"pushButton"};
        QTest::newRow("inserts") << "AudioInsertsWindow" << QSize(560, 375) << "Insert" << "InsertWindow"
                                 << QStringList{"verticalLayout", "horizontalLayout", "insertListLayout",
                                                "m_insertList", "bouttonLayout", "addFxButton", "insertScrollArea",
                                                "insertContents", "insertLayout"};
        QTest::newRow("insert row") << "AudioInsertWidget" << QSize(887, 352) << "Form" << "Insert"
                                    << QStringList{"insertScrollArea", "insertControl", "layoutWidget",
                                                   "horizontalLayout", "OnButton", "upButton", "downButton",
                                                   "deleteButton"};
    }
    void formsCreatedByName()
    {
        QFETCH(QString, className);
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(QString, accessible);
        QFETCH(QStringList, children);

        Factory factory;
        std::unique_ptr<QObject> object(factory.CreateObject(className, nullptr));
        auto *widget = qobject_cast<OrvWidget *>(object.get());
        QVERIFY(widget);
        // The cast above accepts any kind of OrvWidget; comparing the name makes sure the factory
        // built exactly the class asked for.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->objectName(), className);
        QCOMPARE(widget->size(), size);
        QCOMPARE(widget->windowTitle(), title);
        QCOMPARE(widget->accessibleName(), accessible);
        // The names belong to layouts as well as widgets, hence the search for plain QObject. It
        // goes down through all levels, so nested parts are found too.
        for (const QString &child : children)
            QVERIFY2(widget->findChild<QObject *>(child), qPrintable(child));
    }

    void formDetails()
    {
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        auto *outsArea = outs->findChild<QScrollArea *>(QStringLiteral("outsScrollArea"));
        QVERIFY(outsArea->widgetResizable());
        // Form texts are compared letter by letter here and below, so a changed text in a form has
        // to be changed here too.
        QCOMPARE(outsArea->accessibleName(), QStringLiteral("OutScrool"));
        QCOMPARE(outsArea->widget()->objectName(), QStringLiteral("outsContents"));
        QCOMPARE(outsArea->widget()->accessibleName(), QStringLiteral("Outs"));
        QCOMPARE(QString::fromLatin1(outsArea->widget()->metaObject()->className()), QStringLiteral("OrvWidget"));

        auto sends = createByName<SendsWindow>(factory, "SendsWindow");
        auto *sendArea = sends->findChild<QScrollArea *>(QStringLiteral("sendScrollArea"));
        // The two fader windows differ in their scroll contents: OrvWidget for outs, OrvContainer
        // for sends. Comparing class names tells them apart exactly, where a cast would also
        // accept a subclass.
        QCOMPARE(QString::fromLatin1(sendArea->widget()->metaObject()->className()), QStringLiteral("OrvContainer"));

        auto surround = createByName<SurroundWindow>(factory, "SurroundWindow");
        auto *link = surround->findChild<MainBouton *>(QStringLiteral("pushButton"));
        QCOMPARE(link->geometry(), QRect(60, 10, 93, 28));
        QCOMPARE(link->text(), QStringLiteral("InIink"));
        QCOMPARE(link->accessibleName(), QStringLiteral("InLink"));

        auto inserts = createByName<AudioInsertsWindow>(factory, "AudioInsertsWindow");
        QCOMPARE(inserts->findChild<QTreeView *>(QStringLiteral("m_insertList"))->accessibleName(),
                 QStringLiteral("InsertList"));
        auto *add = inserts->findChild<QToolButton *>(QStringLiteral("addFxButton"));
        QCOMPARE(add->text(), QStringLiteral("Add"));
        QCOMPARE(add->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        auto *insertArea = inserts->findChild<QScrollArea *>(QStringLiteral("insertScrollArea"));
        QCOMPARE(insertArea->accessibleName(), QStringLiteral("InsertScrool"));
        QCOMPARE(insertArea->widget()->accessibleName(), QStringLiteral("Inserts"));

        auto row = createByName<AudioInsertWidget>(factory, "AudioInsertWidget");
        auto *on = row->findChild<MainBouton *>(QStringLiteral("OnButton"));
        QVERIFY(on->isCheckable());
        QCOMPARE(on->text(), QStringLiteral("On"));
        // Only the On button keeps a state; these three are plain push buttons that trigger an
        // action.
        for (const char *name : {"upButton", "downButton", "deleteButton"})
            QVERIFY(!row->findChild<MainBouton *>(QLatin1String(name))->isCheckable());
        QCOMPARE(row->findChild<MainBouton *>(QStringLiteral("deleteButton"))->accessibleName(),
                 QStringLiteral("Delete"));
        QCOMPARE(row->findChild<QWidget *>(QStringLiteral("layoutWidget"))->geometry(), QRect(10, 20, 871, 51));
        QCOMPARE(row->findChild<QScrollArea *>(QStringLiteral("insertScrollArea"))->geometry(),
                 QRect(10, 80, 871, 261));
    }

    // ---- fader windows ----------------------------------------------------------------

    void outsStartsWithSixteenKnobsInFourRows()
    {
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        QCOMPARE(outs->sendCount(), 16);
        auto *grid = outs->findChild<QGridLayout *>(QStringLiteral("sendLayout"));
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 4);
        for (int i = 0; i < 16; ++i) {
            Slider *fader = outs->sendAt(i);
            QVERIFY(fader);
            // Knobs fill the grid row by row, four to a row: knob 6 sits in row 1, column 2.
            QCOMPARE(gridCell(grid, fader), QPoint(i / 4, i % 4));
            QCOMPARE(fader->sliderType(), Slider::Rotary);
            QVERIFY(fader->isPourcent());
            QCOMPARE(fader->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
            QCOMPARE(outs->sendById(fader->id()), fader);
        }
        QVERIFY(!outs->sendById(QUuid::createUuid()));
        // An unknown id and an index on either side of the list must give null.
        QVERIFY(!outs->sendAt(16));
        QVERIFY(!outs->sendAt(-1));
    }

    void outsSetNbSendsGrowsAndDestroys()
    {
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        auto *grid = outs->findChild<QGridLayout *>(QStringLiteral("sendLayout"));
        outs->setNbSends(18);
        QCOMPARE(outs->sendCount(), 18);
        // Growing from 16 to 18 continues the same pattern, so knob 16 opens row 4 at column 0.
        QCOMPARE(gridCell(grid, outs->sendAt(16)), QPoint(4, 0));
        QCOMPARE(gridCell(grid, outs->sendAt(17)), QPoint(4, 1));

        // The guarded pointers turn null when a knob is destroyed, so the check below never
        // touches freed memory. No event loop runs in between, so the knobs must be gone as soon
        // as setNbSends returns.
        QList<QPointer<Slider>> all;
        for (int i = 0; i < 18; ++i)
            all << outs->sendAt(i);
        outs->setNbSends(4);
        QCOMPARE(outs->sendCount(), 4);
        for (int i = 0; i < 18; ++i)
            QCOMPARE(bool(all.at(i)), i < 4);
        QCOMPARE(grid->count(), 4);

        // The load reads no further than the count.
        QCOMPARE(outs->load(json(R"({"outs":[{"val":0.1,"on":true},{},{},{},{"val":"bad"}]})")),
                 QStringLiteral("no value defined for sendno on defined for send").repeated(3));
        QCOMPARE(outs->sendAt(0)->volume(), 0.1);
    }

    void sendsDropKeepsKnobsOnTheGrid()
    {
        Factory factory;
        FaderWindow w = makeFaderWindow(factory, QStringLiteral("SendsWindow"), 5);
        QVERIFY(w.window);
        QCOMPARE(w.count(), 5);
        QList<QPointer<Slider>> all;
        for (int i = 0; i < 5; ++i)
            all << w.at(i);

        w.setNbSends(2);
        QCOMPARE(w.count(), 2);
        // Unlike outs, the sends window only takes knobs off its list. All five stay alive,
        // visible and in their cells while the list holds two.
        QCOMPARE(w.grid()->count(), 5);
        for (int i = 2; i < 5; ++i) {
            QVERIFY(all.at(i));
            QVERIFY(all.at(i)->isVisibleTo(w.window.get()));
            QCOMPARE(gridCell(w.grid(), all.at(i)), QPoint(i / 4, i % 4));
        }

        // A dropped knob reports no more; one in the list still does.
        QSignalSpy spy(w.window.get(), SIGNAL(sendChanged(double,int)));
        all.at(3)->setValue(0.25);
        QCOMPARE(spy.count(), 0);
        all.at(1)->setValue(0.25);
        QCOMPARE(sends(spy), (QList<SendPair>{{0.25, 1}}));

        // Growing again appends new knobs; the dropped ones are not taken back.
        w.setNbSends(3);
        QCOMPARE(w.count(), 3);
        // The new third knob is another object than the old one, and the grid now holds the five
        // first knobs plus this one.
        QVERIFY(w.at(2) != all.at(2));
        QCOMPARE(w.grid()->count(), 6);
    }

    void negativeCountEmptiesTheList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("outs") << QStringLiteral("OutsWindow");
        QTest::newRow("sends") << QStringLiteral("SendsWindow");
    }

    void negativeCountEmptiesTheList()
    {
        QFETCH(QString, kind);
        Factory factory;
        FaderWindow w = makeFaderWindow(factory, kind, 3);
        QVERIFY(w.window);
        // A negative count acts as zero. The growth to 2 afterwards shows that the list is left in
        // a usable state.
        w.setNbSends(-1);
        QCOMPARE(w.count(), 0);
        w.setNbSends(2);
        QCOMPARE(w.count(), 2);
    }

    void addSendsInsertsIntoTheList()
    {
        Factory factory;
        auto sends = createByName<SendsWindow>(factory, "SendsWindow");
        QCOMPARE(sends->sendCount(), 0);
        for (int i = 0; i < 3; ++i)
            sends->addSends();
        // Kept to follow the shift. Inserting at 1 moves the old knobs 1 and 2 to 2 and 3, so this
        // one must turn up at index 3.
        Slider *last = sends->sendAt(2);
        sends->addSends(1);
        QCOMPARE(sends->sendCount(), 4);
        QCOMPARE(sends->sendAt(3), last);
        auto *grid = sends->findChild<QGridLayout *>(QStringLiteral("sendLayout"));
        // The inserted knob shares the cell of the one that held its place.
        QCOMPARE(gridCell(grid, sends->sendAt(1)), QPoint(0, 1));
        // This is the former knob 1. Its list index went up by one but its cell was not worked out
        // again, so list order and grid order differ after an insertion.
        QCOMPARE(gridCell(grid, sends->sendAt(2)), QPoint(0, 1));
        // Past the end appends.
        sends->addSends(99);
        QCOMPARE(sends->sendCount(), 5);
        // The appended knob has index 4, which is row 4 / 4 = 1 and column 4 % 4 = 0.
        QCOMPARE(gridCell(grid, sends->sendAt(4)), QPoint(1, 0));
    }

    void turningAKnobReportsItsPosition_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("outs") << "OutsWindow";
        QTest::newRow("sends") << "SendsWindow";
    }
    void turningAKnobReportsItsPosition()
    {
        QFETCH(QString, kind);
        Factory factory;
        FaderWindow w = makeFaderWindow(factory, kind, 4);
        QVERIFY(w.window);
        // The signal is named as text because the window is held by its base type, which rules out
        // a pointer to the derived class's signal.
        QSignalSpy spy(w.window.get(), SIGNAL(sendChanged(double,int)));
        auto *knob = w.at(2)->findChild<Potentiometer *>();
        QVERIFY(knob);
        // Turns the inner dial as a user would, rather than setting the slider. The report must
        // equal the slider's volume exactly, while the quarter turn is compared with 0.25 to
        // within 0.01 to leave room for rounding.
        knob->setValue(knob->maximum() / 4);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 2);
        QCOMPARE(spy.at(0).at(0).toDouble(), w.at(2)->volume());
        QVERIFY(std::abs(w.at(2)->volume() - 0.25) < 0.01);
    }

    void setSend_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("val");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QList<SendPair>>("emitted");
        // Both windows must behave alike, so every row is made once for each, with the class name
        // in front to keep the row names apart.
        for (const char *kind : {"OutsWindow", "SendsWindow"}) {
            const QByteArray k(kind);
            // Moving the knob from 0.2 to 0.5 makes it report, and setSend then emits once itself,
            // so the same pair comes twice. A knob already at 0.5 doesn't move and leaves just the
            // second.
            QTest::newRow(k + " new value: knob report, then the call")
                << kind << 0.2 << 0.5 << 1 << 0.5 << QList<SendPair>{{0.5, 1}, {0.5, 1}};
            QTest::newRow(k + " same value: the call only") << kind << 0.5 << 0.5 << 1 << 0.5
                                                            << QList<SendPair>{{0.5, 1}};
            QTest::newRow(k + " past the end") << kind << 0.2 << 0.5 << 4 << 0.2 << QList<SendPair>{};
            QTest::newRow(k + " no sender") << kind << 0.2 << 0.5 << -1 << 0.2 << QList<SendPair>{};
            // The two reports differ here: the knob stops at 1.0 and reports that, while the call
            // passes on the 1.5 it was given.
            QTest::newRow(k + " above 1: the knob clamps") << kind << 0.2 << 1.5 << 3 << 1.0
                                                           << QList<SendPair>{{1.0, 3}, {1.5, 3}};
        }
    }
    void setSend()
    {
        QFETCH(QString, kind);
        QFETCH(double, start);
        QFETCH(double, val);
        QFETCH(int, index);
        QFETCH(double, shown);
        QFETCH(QList<SendPair>, emitted);

        Factory factory;
        FaderWindow w = makeFaderWindow(factory, kind, 4);
        QVERIFY(w.window);
        // The start values are set before the spy exists, so the reports they cause are not
        // counted.
        for (int i = 0; i < 4; ++i)
            w.at(i)->setValue(start);
        QSignalSpy spy(w.window.get(), SIGNAL(sendChanged(double,int)));
        w.setSend(val, index);
        QCOMPARE(sends(spy), emitted);
        // An index outside the list is brought to the nearest knob, -1 to 0 and 4 to 3, to check
        // that the knob at that end kept its start value.
        QCOMPARE(w.at(qBound(0, index, 3))->volume(), shown);
    }

    void switchingAKnobOffReportsZero()
    {
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        outs->sendAt(5)->setValue(0.7);
        QSignalSpy spy(outs.get(), &OutsWindow::sendChanged);
        outs->sendAt(5)->setOn(false);
        QCOMPARE(outs->sendAt(5)->volume(), 0.0);
        QVERIFY(!spy.isEmpty());
        // How often the window reports is left open; what counts is that no report carries the old
        // 0.7 or another knob's index.
        for (const SendPair &sent : sends(spy))
            QCOMPARE(sent, SendPair(0.0, 5));
    }

    // ---- outs JSON --------------------------------------------------------------------

    void outsLoad_data()
    {
        // The expected errors are the messages joined without a separator. An element lacking both
        // keys gives "no value defined for send" and "no on defined for send" run together.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<double>("firstValue");
        QTest::addColumn<bool>("firstOn");
        QTest::newRow("value, then a bad element")
            << QByteArray(R"({"outs":[{"val":0.5,"on":true},{"val":"x"}]})")
            << "no value defined for sendno on defined for send" << 0.5 << true;
        // When the array itself is missing or of another type, there is a single message and the
        // knobs keep their first state, 1.0 and on.
        QTest::newRow("not an array") << QByteArray(R"({"outs":3})") << "out is not defined" << 1.0 << true;
        QTest::newRow("missing") << QByteArray(R"({"sends":[]})") << "out is not defined" << 1.0 << true;
        QTest::newRow("empty array") << QByteArray(R"({"outs":[]})") << "" << 1.0 << true;
        QTest::newRow("element not an object")
            << QByteArray(R"({"outs":[7]})") << "no value defined for sendno on defined for send" << 1.0 << true;
        // The two keys are read independently: the number 1 is refused as a switch state, yet the
        // value 0.3 is applied.
        QTest::newRow("on is no boolean")
            << QByteArray(R"({"outs":[{"val":0.3,"on":1}]})") << "no on defined for send" << 0.3 << true;
        // Switching off pulls the volume to 0, so the 0.8 from the file can't be read back from
        // the knob.
        QTest::newRow("off: the value follows to 0")
            << QByteArray(R"({"outs":[{"val":0.8,"on":false}]})") << "" << 0.0 << false;
    }
    void outsLoad()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, errors);
        QFETCH(double, firstValue);
        QFETCH(bool, firstOn);
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        QCOMPARE(outs->load(json(text)), errors);
        QCOMPARE(outs->sendAt(0)->volume(), firstValue);
        QCOMPARE(outs->sendAt(0)->isOn(), firstOn);
        // The other knobs are untouched.
        QCOMPARE(outs->sendAt(1)->volume(), 1.0);
        // Loading never changes the number of knobs, however short the array is.
        QCOMPARE(outs->sendCount(), 16);
    }

    void outsLoadReadsOnlyItsKnobs()
    {
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        QJsonArray elements;
        // Knob 6 gets 0.3 and is on; knob 7 gets 0.35 but is off, so it reads 0.
        for (int i = 0; i < 16; ++i)
            elements.append(QJsonObject{{"val", i / 20.0}, {"on", i % 2 == 0}});
        // A seventeenth element of the wrong type would add an error if it were read, so the empty
        // result shows that loading stops at the last knob.
        elements.append(QStringLiteral("beyond the knobs"));
        QCOMPARE(outs->load(QJsonObject{{"outs", elements}}), QString());
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(outs->sendAt(i)->isOn(), i % 2 == 0);
            QCOMPARE(outs->sendAt(i)->volume(), i % 2 == 0 ? i / 20.0 : 0.0);
        }
    }

    void outsSaveRoundTrip()
    {
        Factory factory;
        auto outs = createByName<OutsWindow>(factory, "OutsWindow");
        outs->sendAt(0)->setValue(0.25);
        outs->sendAt(3)->setValue(0.5);
        outs->sendAt(3)->setOn(false);
        // An entry put in beforehand shows that save adds its key to the object and leaves the
        // rest. keys() is sorted, which puts "other" before "outs".
        QJsonObject saved{{"other", 1}};
        QCOMPARE(outs->save(saved), QString());
        QCOMPARE(saved.keys(), (QStringList{"other", "outs"}));
        const QJsonArray array = saved.value("outs").toArray();
        QCOMPARE(array.size(), 16);
        QCOMPARE(array.at(0).toObject(), (QJsonObject{{"val", 0.25}, {"on", true}}));
        // Only the effective value is written: this knob stood at 0.5 before it was switched off,
        // and that position isn't in the file.
        QCOMPARE(array.at(3).toObject(), (QJsonObject{{"val", 0.0}, {"on", false}}));
        QCOMPARE(array.at(15).toObject(), (QJsonObject{{"val", 1.0}, {"on", true}}));

        auto copy = createByName<OutsWindow>(factory, "OutsWindow");
        QCOMPARE(copy->load(saved), QString());
        // Saving the copy again and comparing the two arrays covers all sixteen knobs, not just
        // the three looked at above.
        QJsonObject again;
        copy->save(again);
        QCOMPARE(again.value("outs"), saved.value("outs"));
    }

    // ---- surround ---------------------------------------------------------------------

    void surroundKeepsInputPositions()
    {
        Factory factory;
        auto surround = createByName<SurroundWindow>(factory, "SurroundWindow");
        QCOMPARE(surround->nbIn(), 2);
        QCOMPARE(surround->inPositions(), (QList<QPointF>{{0, 0}, {0, 0}}));
        QVERIFY(!surround->isLinkInPos() && !surround->isLinkOutPos() && !surround->isLinkOutVol());

        // Writing to input 5 grows the list from two entries to six, with the new ones at (0, 0).
        // Only x is set, and y stays 0.
        surround->setInPosX(0.3, 5);
        QList<QPointF> expected(6, QPointF(0, 0));
        expected[5] = QPointF(0.3, 0);
        QCOMPARE(surround->inPositions(), expected);
        // Without an index the call goes to input 0 and leaves its x alone.
        surround->setInPosY(-0.4);
        expected[0] = QPointF(0, -0.4);
        QCOMPARE(surround->inPositions(), expected);

        // Negative and huge indexes leave the list alone.
        surround->setInPosX(0.9, -1);
        surround->setInPosY(0.9, -3);
        // Has to be announced before the call. An announced message that never comes fails the
        // test, so this also proves the warning is given. The negative indexes above are dropped
        // with no message announced.
        QTest::ignoreMessage(QtWarningMsg, "[SurroundWindow] input index out of range 2147483647");
        surround->setInPosX(0.9, std::numeric_limits<int>::max());
        QTest::ignoreMessage(QtWarningMsg, "[SurroundWindow] input index out of range 1024");
        surround->setInPosY(0.9, SurroundWindow::MaxInputs);
        QCOMPARE(surround->inPositions(), expected);
        // The last index allowed, 1023, makes the list grow to its full 1024 entries.
        surround->setInPosY(0.9, SurroundWindow::MaxInputs - 1);
        QCOMPARE(surround->inPositions().size(), SurroundWindow::MaxInputs);
    }

    // ---- patch selector ---------------------------------------------------------------

    void patchSelectorFollowsTheOwner()
    {
        // The selector outlives the owner it hosts.
        AudioPatchWidget selector;
        // Declared after the selector on purpose. Locals are destroyed in reverse order, so the
        // owner goes first and leaves its parent. The other way round, the selector would delete a
        // child that lives on the stack.
        AudioPatchWindows owner(m_engine.get());
        QCOMPARE(owner.load(json(R"({"AudioPatches":[{"name":"A","deviceIndex":0},{"name":"B","deviceIndex":0},
                                     {"name":"C","deviceIndex":0}]})")),
                 QString());
        QVERIFY(!selector.currentPatch());
        QSignalSpy spy(&selector, &AudioPatchWidget::patchChanged);
        selector.setPatchWindows(&owner);
        QCOMPARE(owner.parentWidget(), &selector);
        // Above 0 means that the owner is in the layout and not its first item; -1 would mean it
        // isn't there.
        QVERIFY(selector.layout()->indexOf(&owner) > 0);

        auto *combo = selector.findChild<QComboBox *>();
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("C"));
        QCOMPARE(combo->currentIndex(), 0);
        // Binding an owner announces its current patch once. takeFirst() then empties the spy, so
        // each later count starts from zero.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<AudioPatch *>(), owner.patchAt(0));

        // Choosing selects in the owner and announces.
        combo->setCurrentIndex(2);
        // The choice must reach the owner as well as the combo, since the selector's current patch
        // is compared with the owner's list.
        QCOMPARE(owner.currentIndex(), 2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<AudioPatch *>(), owner.patchAt(2));
        QCOMPARE(selector.currentPatch(), owner.patchAt(2));

        // Binding the same owner again changes nothing.
        selector.setPatchWindows(&owner);
        QCOMPARE(spy.count(), 0);

        // The owner drops its last patch: the new last one is selected and announced once.
        owner.removeButton()->click();
        QCOMPARE(owner.patchCount(), 2);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<AudioPatch *>(), owner.patchAt(1));
        QCOMPARE(selector.currentPatch(), owner.patchAt(1));
    }

    void patchSelectorWithoutPatches()
    {
        const QRegularExpression noEngine(QStringLiteral("createDefaultPatch: engine is null"));
        QTest::ignoreMessage(QtWarningMsg, noEngine);
        // Each call to ignoreMessage covers one message, so the same pattern is given twice for
        // two expected warnings.
        QTest::ignoreMessage(QtWarningMsg, noEngine);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("selectPatch: invalid index 0")));
        AudioPatchWidget selector;
        // With no engine the owner can't make its default patch, which is how the test gets an
        // owner with an empty list.
        AudioPatchWindows empty(nullptr);
        QCOMPARE(empty.patchCount(), 0);

        QSignalSpy spy(&selector, &AudioPatchWidget::patchChanged);
        selector.setPatchWindows(&empty);
        // Emitted by hand to force a rebuild while there is nothing to list; the selector must
        // neither add an entry nor announce a patch.
        emit empty.patchListChanged();
        QCOMPARE(selector.findChild<QComboBox *>()->count(), 0);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!selector.currentPatch());

        // Unbound: the combo's own changes announce nothing.
        AudioPatchWidget unbound;
        QSignalSpy unboundSpy(&unbound, &AudioPatchWidget::patchChanged);
        unbound.setPatchWindows(nullptr);
        auto *combo = unbound.findChild<QComboBox *>();
        // Filling an empty combo moves its index from -1 to 0, and the next line moves it to 1.
        // Neither change may be announced while no owner is bound.
        combo->addItems({"x", "y"});
        combo->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(&unbound, "rebuildPatchList"));
        QCOMPARE(unboundSpy.count(), 0);
        QVERIFY(!unbound.currentPatch());
    }

    void patchSelectorForgetsADestroyedOwner()
    {
        AudioPatchWidget selector;
        QSignalSpy spy(&selector, &AudioPatchWidget::patchChanged);
        {
            auto *owner = new AudioPatchWindows(m_engine.get());
            selector.setPatchWindows(owner);
            QCOMPARE(spy.count(), 1);
            // Deleting the owner while it is bound must clear the selector's reference to it.
            delete owner;
        }
        QVERIFY(!selector.currentPatch());
        // Calls the slot as a late index change would. It must not reach the deleted owner, and
        // the count stays at the one announcement made on binding.
        QVERIFY(QMetaObject::invokeMethod(&selector, "onPatchIndexChanged", Q_ARG(int, 0)));
        QCOMPARE(spy.count(), 1);
    }

    // ---- inserts ----------------------------------------------------------------------

    void insertRowButtonsAsk()
    {
        Factory factory;
        auto row = createByName<AudioInsertWidget>(factory, "AudioInsertWidget");
        QSignalSpy del(row.get(), &AudioInsertWidget::needDelete);
        QSignalSpy up(row.get(), &AudioInsertWidget::needUp);
        QSignalSpy down(row.get(), &AudioInsertWidget::needDown);
        row->findChild<MainBouton *>(QStringLiteral("deleteButton"))->click();
        row->findChild<MainBouton *>(QStringLiteral("upButton"))->click();
        row->findChild<MainBouton *>(QStringLiteral("upButton"))->click();
        // The On button only switches its own checked state and sends none of the three requests.
        row->findChild<MainBouton *>(QStringLiteral("OnButton"))->click();
        QCOMPARE(del.count(), 1);
        QCOMPARE(up.count(), 2);
        // The requests are kept apart: two clicks on up and one on delete must not show up here.
        QCOMPARE(down.count(), 0);
        QVERIFY(row->findChild<MainBouton *>(QStringLiteral("OnButton"))->isChecked());
        // An unknown entry name gives null.
        QVERIFY(!row->entry(QStringLiteral("anything")));
    }

    void insertRows_data()
    {
        // listed is the order in the window's own list, and onScreen that of every row in the
        // layout. They part once a row is deleted, because it leaves the list but stays in the
        // layout.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("onScreen");
        // Rows A, B, C are added first. "up:B" clicks B's button, "up@1" calls the slot with index 1.
        QTest::newRow("nothing") << QStringList{} << "ABC" << "ABC";
        QTest::newRow("up") << QStringList{"up:B"} << "BAC" << "BAC";
        QTest::newRow("down") << QStringList{"down:B"} << "ACB" << "ACB";
        QTest::newRow("up at the top") << QStringList{"up:A"} << "ABC" << "ABC";
        QTest::newRow("down at the bottom") << QStringList{"down:C"} << "ABC" << "ABC";
        QTest::newRow("up twice") << QStringList{"up:C", "up:C"} << "CAB" << "CAB";
        QTest::newRow("down then up") << QStringList{"down:A", "up:A"} << "ABC" << "ABC";
        // Indexes refer to the list as it is at that moment: down@0 turns ABC into BAC, then up@2
        // moves C before A and gives BCA.
        QTest::newRow("by index") << QStringList{"down@0", "up@2"} << "BCA" << "BCA";
        QTest::newRow("index outside") << QStringList{"up@3", "down@7", "delete@3", "up@-1", "delete@-1"}
                                       << "ABC" << "ABC";
        QTest::newRow("delete") << QStringList{"delete:B"} << "AC" << "ABC";
        QTest::newRow("delete by index") << QStringList{"delete@0"} << "BC" << "ABC";
        QTest::newRow("deleted row no longer acts")
            << QStringList{"delete:B", "up:B", "down:B", "delete:B"} << "AC" << "ABC";
        // The list is AC when C moves up, so C must pass A and not just the deleted B. On screen
        // it lands before A, with B left behind both.
        QTest::newRow("move across a deleted row") << QStringList{"delete:B", "up:C"} << "CA" << "CAB";
        QTest::newRow("add first") << QStringList{"add@0"} << "DABC" << "DABC";
        QTest::newRow("add inside") << QStringList{"add@2"} << "ABDC" << "ABDC";
        QTest::newRow("add at the end") << QStringList{"add@3"} << "ABCD" << "ABCD";
        // An index past the end adds no row here, while addSends in the sends window appends in
        // that case.
        QTest::newRow("add past the end") << QStringList{"add@5"} << "ABC" << "ABC";
        // D enters the list at index 1, giving ADC, and then moves down to give ACD. B still takes
        // its place on screen.
        QTest::newRow("add after a delete") << QStringList{"delete:B", "add@1", "down:D"} << "ACD" << "ABCD";
    }
    void insertRows()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, listed);
        QFETCH(QString, onScreen);

        Factory factory;
        auto w = createByName<AudioInsertsWindow>(factory, "AudioInsertsWindow");
        QVERIFY(w);
        QCOMPARE(w->insertCount(), 0);
        QString next = QStringLiteral("A");
        QList<QPointer<AudioInsertWidget>> rows;
        // Gives the next letter to any row not seen before. One action adds at most one row, so
        // the letters follow the order of creation, and a row keeps its letter wherever it moves.
        auto nameNewRows = [&]() {
            for (int i = 0; i < w->insertCount(); ++i) {
                AudioInsertWidget *row = w->insertAt(i);
                if (!rows.contains(row)) {
                    row->setName(next);
                    rows << row;
                    next = QString(QChar(next.at(0).unicode() + 1));
                }
            }
        };
        for (int i = 0; i < 3; ++i) {
            w->addInsert();
            nameNewRows();
        }
        // Searches every row ever made, deleted ones included, so that an action such as "up:B"
        // can still click the button of a deleted B.
        auto rowNamed = [&](const QString &name) -> AudioInsertWidget * {
            for (const QPointer<AudioInsertWidget> &row : rows) {
                if (row && row->name() == name)
                    return row;
            }
            return nullptr;
        };

        for (const QString &action : actions) {
            if (action.contains(QLatin1Char(':'))) {
                const QStringList parts = action.split(QLatin1Char(':'));
                // Any word other than up and down counts as delete.
                const char *button = parts.at(0) == QLatin1String("up")     ? "upButton"
                                     : parts.at(0) == QLatin1String("down") ? "downButton"
                                                                            : "deleteButton";
                AudioInsertWidget *row = rowNamed(parts.at(1));
                QVERIFY2(row, qPrintable(action));
                row->findChild<MainBouton *>(QLatin1String(button))->click();
            } else {
                const QStringList parts = action.split(QLatin1Char('@'));
                const int index = parts.at(1).toInt();
                if (parts.at(0) == QLatin1String("add"))
                    w->addInsert(index);
                else if (parts.at(0) == QLatin1String("up"))
                    w->moveInsertUp(index);
                else if (parts.at(0) == QLatin1String("down"))
                    w->moveInsertDown(index);
                else
                    w->deleteInsert(index);
                // Finds something new only after an add; after a move or a delete it changes
                // nothing.
                nameNewRows();
            }
        }

        QCOMPARE(listOrder(*w), listed);
        // The list and the layout are kept separately by the window, so both are compared with the
        // same expected order.
        QCOMPARE(layoutOrder(*w), listed);
        // Every row made is still on screen, in this order.
        auto *layout = w->findChild<QVBoxLayout *>(QStringLiteral("insertLayout"));
        QString shown;
        // The cast is unchecked, which holds as long as the layout contains nothing but insert
        // rows.
        for (int i = 0; i < layout->count(); ++i)
            shown += static_cast<AudioInsertWidget *>(layout->itemAt(i)->widget())->name();
        QCOMPARE(shown, onScreen);
        for (const QPointer<AudioInsertWidget> &row : rows) {
            // A null pointer here would mean that deleting had destroyed the row instead of only
            // taking it off the list.
            QVERIFY(row);
            QVERIFY(row->isVisibleTo(w.get()));
            QCOMPARE(row->parentWidget()->objectName(), QStringLiteral("insertContents"));
        }
    }

    void insertRowButtonsStayReachable()
    {
        Factory factory;
        auto w = createByName<AudioInsertsWindow>(factory, "AudioInsertsWindow");
        w->addInsert();
        w->addInsert();
        w->show();
        // Positions are settled only once the window is shown and laid out, so nothing is measured
        // before this.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i < w->insertCount(); ++i) {
            AudioInsertWidget *row = w->insertAt(i);
            for (const char *name : {"OnButton", "upButton", "downButton", "deleteButton"}) {
                auto *button = row->findChild<MainBouton *>(QLatin1String(name));
                // The buttons sit in a nested widget, so their corner is mapped into the row's own
                // coordinates before it is compared with the row's bounds.
                const QRect inRow(button->mapTo(row, QPoint(0, 0)), button->size());
                QVERIFY2(row->rect().contains(inRow), name);
            }
        }
    }

    void insertLookups()
    {
        Factory factory;
        auto w = createByName<AudioInsertsWindow>(factory, "AudioInsertsWindow");
        w->addInsert();
        w->addInsert();
        w->insertAt(0)->setName(QStringLiteral("EQ"));
        w->insertAt(1)->setName(QStringLiteral("Comp"));
        QCOMPARE(w->insertByName(QStringLiteral("Comp")), w->insertAt(1));
        QVERIFY(!w->insertByName(QStringLiteral("Reverb")));
        QCOMPARE(w->insertById(w->insertAt(0)->id()), w->insertAt(0));
        QVERIFY(!w->insertById(QUuid::createUuid()));
        // Kept so that its id can be looked up after the deletion. Reading it then is valid
        // because a deleted row is not destroyed.
        AudioInsertWidget *comp = w->insertAt(1);
        w->deleteInsert(1);
        QVERIFY(!w->insertById(comp->id()));
        // Only "EQ" is left, so index 1 is now past the end.
        QVERIFY(!w->insertAt(1));
    }
};

ORV_TEST_MAIN(TestAudioTrackWindows)
#include "tst_audiotrackwindows.moc"
