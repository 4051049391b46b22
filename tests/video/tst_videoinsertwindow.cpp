/*
 * Works the insert window through mouse clicks and checks the rack behind it, the rows on show and
 * the open dialogs. A click changes the rack, the rack's signals make the window rebuild its rows,
 * and the replaced rows wait for a deferred delete. The helpers flush those deletes before they
 * search the widget tree, and a row has to be looked up again after a change. Buttons are found by
 * their text and rows by their position, so new labels or another creation order in the widgets
 * will break these tests.
 */
#include "OrvTest.h"

#include "video/VideoInsertParametersWidget.h"
#include "video/VideoInsertRack.h"
#include "video/VideoInsertSlotWidget.h"
#include "video/VideoInsertWindow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Old rows and removed inserts go away through deleteLater.
void flushDeletes()
{
    // Delivers the pending deletes of all objects at once and leaves other posted events queued.
    // Without it a replaced row is still a child of the window, and findChildren() would return it
    // beside its successor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The result is in child order, so an index stands for a place in the rack as long as the window
// creates its rows in that order. The pointers hold until the next rebuild is flushed.
QList<VideoInsertSlotWidget *> rows(const VideoInsertWindow &window)
{
    flushDeletes();
    return window.findChildren<VideoInsertSlotWidget *>();
}

// Searches all levels below parent and returns the first button whose text matches exactly, or
// null if there is none.
QPushButton *button(QWidget *parent, const QString &text)
{
    const auto buttons = parent->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QStringList rowNames(const VideoInsertWindow &window)
{
    QStringList names;
    // Takes the first button of a row as its name button, which depends on the row creating that
    // one before the others.
    for (VideoInsertSlotWidget *row : rows(window))
        names.append(row->findChildren<QPushButton *>().first()->text());
    return names;
}

QStringList labelTexts(const QWidget &widget)
{
    flushDeletes();
    QStringList texts;
    for (QLabel *label : widget.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

QImage frame()
{
    QImage image(3, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgba(40 * x, 60 * y, 200, 255));
    return image;
}

// The row index must exist, because at() does not check for the caller. The returned pointer is
// just good for a test against null: the click may have rebuilt the list, and then this button is
// about to be deleted.
QPushButton *clickRowButton(const VideoInsertWindow &window, int row, const QString &text)
{
    QPushButton *b = button(rows(window).at(row), text);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
    return b;
}

} // namespace

class TestVideoInsertWindow : public QObject
{
    Q_OBJECT

private slots:
    void addMenuAppends_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<double>("value");
        QTest::newRow("Flou leger") << "Flou leger" << int(VideoInsert::Blur) << "amount" << 0.25;
        QTest::newRow("Correction couleur") << "Correction couleur" << int(VideoInsert::ColorCorrection) << "redGain" << 1.0;
        QTest::newRow("Teinte / hue") << "Teinte / hue" << int(VideoInsert::Hue) << "hueShift" << 0.0;
        QTest::newRow("Nettete") << "Nettete" << int(VideoInsert::Sharpen) << "amount" << 0.25;
    }
    void addMenuAppends()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, parameter);
        QFETCH(double, value);

        VideoInsertRack rack;
        // With a Gamma already present, the new insert must turn up at index 1, which tells
        // appending from inserting at the front.
        rack.addInsert(VideoInsert::Gamma);
        VideoInsertWindow window(&rack);
        window.show();

        QPushButton *add = button(&window, "Ajouter insert");
        // The click returns while the menu is still open, so the window has to show it without
        // blocking; a blocking call would stop the test here.
        QTest::mouseClick(add, Qt::LeftButton);
        auto *menu = window.findChild<QMenu *>();
        QVERIFY(menu && menu->isVisible());
        // The menu opens with its top left corner at the lower left corner of the button.
        QCOMPARE(menu->pos(), add->mapToGlobal(QPoint(0, add->height())));
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 10);
        // Action i stands for enum value i, so the menu order is tied to the numbering of the
        // kinds.
        for (int i = 0; i < actions.size(); ++i)
            QCOMPARE(actions[i]->text(), VideoInsert::displayName(VideoInsert::InsertType(i)));

        QAction *action = nullptr;
        for (QAction *a : actions) {
            if (a->text() == text)
                action = a;
        }
        QVERIFY(action);
        // trigger() runs the action but does not close the menu, so the test hides it itself.
        action->trigger();
        menu->hide();

        QCOMPARE(rack.count(), 2);
        VideoInsert *added = rack.insertAt(1);
        QCOMPARE(int(added->type()), type);
        QCOMPARE(added->name(), text);
        QCOMPARE(added->parameter(parameter), value);
        QCOMPARE(rowNames(window), (QStringList{"Gamma", text}));
    }

    void parameterForm_data()
    {
        // "label parameter min max step decimals" per spin box, or the one label shown.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Gamma") << int(VideoInsert::Gamma) << QStringList{"Gamma gamma 0.1 5 0.01 2"};
        QTest::newRow("ColorCorrection") << int(VideoInsert::ColorCorrection)
                                         << QStringList{"Red gain redGain 0 2 0.01 2", "Green gain greenGain 0 2 0.01 2",
                                                        "Blue gain blueGain 0 2 0.01 2"};
        QTest::newRow("BrightnessContrast") << int(VideoInsert::BrightnessContrast)
                                            << QStringList{"Brightness brightness -1 1 0.01 2", "Contrast contrast 0 2 0.01 2"};
        QTest::newRow("Hue") << int(VideoInsert::Hue) << QStringList{"Hue shift hueShift -180 180 1 1"};
        QTest::newRow("Sharpen") << int(VideoInsert::Sharpen) << QStringList{"Amount amount 0 1 0.01 2"};
        QTest::newRow("Grayscale") << int(VideoInsert::Grayscale) << QStringList{"Cet insert n'a pas de parametres."};
        QTest::newRow("Invert") << int(VideoInsert::Invert) << QStringList{"Cet insert n'a pas de parametres."};
        QTest::newRow("no insert") << -1 << QStringList{"Aucun insert"};
    }
    void parameterForm()
    {
        QFETCH(int, type);
        QFETCH(QStringList, expected);

        VideoInsertRack rack;
        VideoInsert *insert = type < 0 ? nullptr : rack.addInsert(VideoInsert::InsertType(type));
        if (insert) {
            // 0.7 is within the range of each parameter, differs from the defaults and survives
            // rounding to one decimal, so the spin boxes must show it unchanged, the hue one
            // included.
            for (const QString &name : insert->parameterNames())
                insert->setParameter(name, 0.7);
        }
        VideoInsertParametersWidget widget;
        widget.setInsert(insert);

        const auto spins = widget.findChildren<QDoubleSpinBox *>();
        const auto labels = widget.findChildren<QLabel *>();
        QStringList got;
        for (int i = 0; i < spins.size(); ++i) {
            const QDoubleSpinBox *spin = spins[i];
            // Label i is taken to belong to spin box i, which holds while the form creates one
            // label per spin box in the same order. arg() prints numbers in short form, so a
            // maximum of 5.0 reads as 5.
            got.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(labels.value(i) ? labels[i]->text() : QString())
                           .arg(spin->property("parameterName").toString())
                           .arg(spin->minimum())
                           .arg(spin->maximum())
                           .arg(spin->singleStep())
                           .arg(spin->decimals()));
            QCOMPARE(spin->value(), 0.7);
        }
        // Without spin boxes the form shows a single message, and its text is compared instead.
        if (spins.isEmpty())
            got = labelTexts(widget);
        QCOMPARE(got, expected);
    }

    void spinWritesAtOnceAndRebuildsList()
    {
        VideoInsertRack rack;
        VideoInsert *gamma = rack.addInsert(VideoInsert::Gamma);
        gamma->setParameter("gamma", 2.2);
        VideoInsertWindow window(&rack);

        clickRowButton(window, 0, "E");
        auto *dialog = window.findChild<QDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        auto *spin = dialog->findChild<QDoubleSpinBox *>();
        QVERIFY(spin);
        QCOMPARE(spin->value(), 2.2);
        VideoInsertSlotWidget *before = rows(window).first();
        // A QPointer turns null when the row is deleted; the plain pointer would go on holding the
        // old address.
        QPointer<VideoInsertSlotWidget> oldRow = before;

        spin->setValue(0.05); // clamped by the spin box to 0.1
        QCOMPARE(gamma->parameter("gamma"), 0.1);
        // The dialog is not part of the rebuild: the same spin box still works after the first
        // change has replaced the rows.
        spin->setValue(3.5);
        QCOMPARE(gamma->parameter("gamma"), 3.5);
        // rows() flushes the deferred deletes, so the check on oldRow has to come after this call.
        QCOMPARE(rows(window).size(), 1);
        QVERIFY(!oldRow); // the list was rebuilt

        // The dialog's spin outlives its insert without acting on it.
        rack.removeInsert(0);
        flushDeletes();
        spin->setValue(1.0);
        QCOMPARE(rack.count(), 0);
    }

    void editDialogs()
    {
        VideoInsertRack rack;
        rack.addInsert(VideoInsert::Blur)->setName("Soft");
        VideoInsertWindow window(&rack);

        clickRowButton(window, 0, "E");
        clickRowButton(window, 0, "Soft"); // the name button opens one more
        const auto dialogs = window.findChildren<QDialog *>();
        QCOMPARE(dialogs.size(), 2);
        // Held in a QPointer because closing the dialog is expected to delete it.
        QPointer<QDialog> dialog = dialogs.first();
        QCOMPARE(dialog->windowTitle(), QString("Soft"));
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->size(), QSize(360, 220));
        QVERIFY(dialog->findChild<VideoInsertParametersWidget *>());
        QCOMPARE(dialog->findChild<QDoubleSpinBox *>()->value(), 0.25);

        auto *box = dialog->findChild<QDialogButtonBox *>();
        QCOMPARE(box->buttons().size(), 1);
        // The dialog deletes itself on closing, but through a deferred delete, so the pointer
        // clears after the flush. The other dialog stays open.
        QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(window.findChildren<QDialog *>().size(), 1);
    }

    void moveButtons_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("up on the first") << 0 << "^" << QStringList{"Gamma", "Inversion", "Flou leger"};
        QTest::newRow("down on the last") << 2 << "v" << QStringList{"Gamma", "Inversion", "Flou leger"};
        QTest::newRow("up on the second") << 1 << "^" << QStringList{"Inversion", "Gamma", "Flou leger"};
        QTest::newRow("down on the first") << 0 << "v" << QStringList{"Inversion", "Gamma", "Flou leger"};
        QTest::newRow("remove the middle") << 1 << "x" << QStringList{"Gamma", "Flou leger"};
    }
    void moveButtons()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QStringList, order);

        VideoInsertRack rack;
        rack.addInsert(VideoInsert::Gamma);
        rack.addInsert(VideoInsert::Invert);
        rack.addInsert(VideoInsert::Blur);
        VideoInsertWindow window(&rack);
        QSignalSpy changed(&rack, &VideoInsertRack::rackChanged);

        // The row's button must exist even where the move is impossible, as with up on the first
        // row.
        QVERIFY(clickRowButton(window, row, text));
        flushDeletes();
        QStringList names;
        for (int i = 0; i < rack.count(); ++i)
            names.append(rack.insertAt(i)->name());
        QCOMPARE(names, order);
        QCOMPARE(rowNames(window), order);
        // A move past either end has to leave the order alone and emit no rackChanged. Such rows
        // are recognised by an expected order equal to the starting one.
        const bool unchanged = order == QStringList{"Gamma", "Inversion", "Flou leger"};
        QCOMPARE(changed.isEmpty(), unchanged);
    }

    void bypassRemovesEffect()
    {
        VideoInsertRack rack;
        rack.addInsert(VideoInsert::Invert);
        VideoInsertWindow window(&rack);
        const QImage in = frame();
        QVERIFY(rack.process(in) != in);

        // B is a bypass switch: checked means that the insert is off.
        QVERIFY(clickRowButton(window, 0, "B"));
        QVERIFY(!rack.insertAt(0)->isEnabled());
        QCOMPARE(rack.process(in), in);
        QVERIFY(button(rows(window).first(), "B")->isChecked()); // the rebuilt row

        clickRowButton(window, 0, "B");
        QVERIFY(rack.insertAt(0)->isEnabled());
        QImage inverted = in;
        // invertPixels() inverts the colours and by default leaves alpha alone, as the insert
        // does, so whole images can be compared.
        inverted.invertPixels();
        QCOMPARE(rack.process(in), inverted);
        QVERIFY(!button(rows(window).first(), "B")->isChecked());
    }

    void rowStateEchoDoesNotHitAnotherInsert()
    {
        // Rows of the old list are still connected until deleted; a state
        // change of their insert must not come back as a request.
        VideoInsertRack rack;
        VideoInsert *first = rack.addInsert(VideoInsert::Gamma);
        VideoInsert *second = rack.addInsert(VideoInsert::Invert);
        VideoInsertWindow window(&rack);
        flushDeletes();

        // The move gives Invert, Gamma and rebuilds the rows, but nothing is flushed, so the old
        // Gamma row still exists and was made for index 0. Disabling Gamma at index 1 changes that
        // old row too. If it answered with a request for its index 0, Invert would be switched
        // off, which the check on second would catch.
        rack.moveInsert(0, 1);
        rack.setInsertEnabled(1, false);
        QVERIFY(!first->isEnabled());
        QVERIFY(second->isEnabled());
        QVERIFY(button(rows(window).at(1), "B")->isChecked());
        QVERIFY(!button(rows(window).at(0), "B")->isChecked());
    }

    void rowsFollowRackSignals()
    {
        VideoInsertRack rack;
        VideoInsertWindow window(&rack);
        QVERIFY(rows(window).isEmpty());
        QCOMPARE(labelTexts(window), QStringList{"Inserts video"}); // empty list, no text

        VideoInsert *gamma = rack.addInsert(VideoInsert::Gamma);
        // Position 0 puts Opacity first and moves Gamma to index 1, the index used below.
        rack.addInsert(VideoInsert::Opacity, 0);
        QCOMPARE(rowNames(window), (QStringList{"Opacite / alpha", "Gamma"}));
        gamma->setName("Curve");
        QCOMPARE(rowNames(window), (QStringList{"Opacite / alpha", "Curve"}));
        rack.setInsertEnabled(1, false);
        QVERIFY(button(rows(window).at(1), "B")->isChecked());

        QJsonObject empty;
        // Loading an object without inserts empties the rack, and the rows go with it.
        rack.fromJson(empty);
        QVERIFY(rows(window).isEmpty());
    }

    void rackGoneWhileOpen()
    {
        // Made on the heap so that it can be deleted while the window is open. In the other tests
        // the rack is declared before the window and so outlives it.
        auto *rack = new VideoInsertRack;
        rack->addInsert(VideoInsert::Gamma);
        rack->addInsert(VideoInsert::Invert);
        VideoInsertWindow window(rack);
        window.show();
        clickRowButton(window, 0, "E");
        auto *spin = window.findChild<QDialog *>()->findChild<QDoubleSpinBox *>();

        // The window does not rebuild at this point: both rows stay on show with no rack behind
        // them, which the clicks below depend on.
        delete rack;
        // Stale rows, the open dialog and the add menu do nothing.
        for (const char *text : {"B", "E", "^", "v", "x", "Gamma"})
            QVERIFY(clickRowButton(window, 0, QString::fromLatin1(text)));
        QVERIFY(clickRowButton(window, 1, "^"));
        spin->setValue(2.0);
        window.findChild<QMenu *>()->actions().first()->trigger();
        // Still the one dialog opened before the delete, so neither E nor the name button opened
        // another.
        QCOMPARE(window.findChildren<QDialog *>().size(), 1);

        // Called by name through the meta-object system, so rebuildUi has to remain a slot or
        // invokable method under this name.
        QMetaObject::invokeMethod(&window, "rebuildUi");
        QVERIFY(rows(window).isEmpty());
        QVERIFY(labelTexts(window).contains("Aucun rack video assigne."));

        // Declared after the window, so it is destroyed first, and the window loses its rack once
        // more on the way out.
        VideoInsertRack other;
        other.addInsert(VideoInsert::Hue);
        window.setRack(&other);
        QCOMPARE(rowNames(window), QStringList{"Teinte / hue"});
        QVERIFY(!labelTexts(window).contains("Aucun rack video assigne."));
    }

    void setRackLeavesOldRack()
    {
        VideoInsertRack first;
        VideoInsertRack second;
        VideoInsertWindow window(&first);
        window.setRack(&second);
        // After the switch an insert added to the old rack must bring no row, while one added to
        // the new rack must.
        first.addInsert(VideoInsert::Gamma);
        QVERIFY(rows(window).isEmpty());
        second.addInsert(VideoInsert::Invert);
        QCOMPARE(rowNames(window), QStringList{"Inversion"});
    }

    void renameRetitles()
    {
        VideoInsertRack rack;
        VideoInsertWindow window(&rack);
        QCOMPARE(labelTexts(window).first(), QString("Inserts video"));
        window.updateTrackName("Video Track 1");
        // The second name replaces the first in both the title and the heading; nothing of the
        // earlier name may remain.
        window.updateTrackName("Projection");
        QCOMPARE(window.windowTitle(), QString("Video Inserts - Projection"));
        QCOMPARE(labelTexts(window).first(), QString("Inserts video - Projection"));
    }
};

ORV_TEST_MAIN(TestVideoInsertWindow)
#include "tst_videoinsertwindow.moc"
