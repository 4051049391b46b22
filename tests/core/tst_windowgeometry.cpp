/*
 * Checks WindowGeometry in two parts. The table-driven half passes rectangles through fitted()
 * against one fixed screen and compares the exact result. The other half takes a blob from a real
 * QWidget through parse() and restore(), then feeds them broken input that both must refuse.
 */
#include "OrvTest.h"

#include "core/WindowGeometry.h"

#include <QWidget>

// A window's place read from saved geometry, and fitted into a screen.
class TestWindowGeometry : public QObject
{
    Q_OBJECT
private slots:
    void fitted_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        // The screen: 1280x800 below a 20-pixel bar.
        QTest::newRow("inside stays") << QRect(100, 100, 600, 400) << QSize() << QRect(100, 100, 600, 400);
        QTest::newRow("larger shrinks to the screen")
            << QRect(0, 0, 1920, 1080) << QSize() << QRect(0, 20, 1280, 780);
        // The size fits, so only the position changes: x becomes 1280 - 760 = 520 and y becomes
        // 800 - 700 = 100, where 800 is the bar's 20 plus 780.
        QTest::newRow("beyond the right edge moves in")
            << QRect(1100, 200, 760, 700) << QSize() << QRect(520, 100, 760, 700);
        QTest::newRow("above the screen moves down") << QRect(-50, -300, 400, 300) << QSize()
                                                     << QRect(0, 20, 400, 300);
        // The minimum wins over the screen, per dimension: the width stays 1280 because that
        // exceeds 1000, while the height goes from 780 up to 900 and runs past the bottom edge.
        QTest::newRow("never below its minimum")
            << QRect(0, 0, 1920, 1080) << QSize(1000, 900) << QRect(0, 20, 1280, 900);
        QTest::newRow("empty gives the screen") << QRect() << QSize() << QRect(0, 20, 1280, 780);
    }

    void fitted()
    {
        QFETCH(QRect, rect);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometry::fitted(rect, QRect(0, 20, 1280, 780), minimum), expected);
    }

    // What QWidget::saveGeometry writes is read back; anything else is not a
    // saved geometry.
    void parse()
    {
        QWidget window;
        window.setGeometry(40, 60, 500, 300);
        const QByteArray saved = window.saveGeometry();
        const WindowGeometry::Saved read = WindowGeometry::parse(saved);
        QVERIFY(read.valid);
        QCOMPARE(read.geometry, QRect(40, 60, 500, 300));
        QVERIFY(!read.maximized && !read.fullScreen);
        QVERIFY(read.screenWidth > 0);

        QVERIFY(!WindowGeometry::parse(QByteArray()).valid);
        QVERIFY(!WindowGeometry::parse("not a geometry").valid);
        // A correct beginning is not enough: the blob must also be complete.
        QVERIFY(!WindowGeometry::parse(saved.left(saved.size() - 8)).valid);
        QVERIFY(!WindowGeometry::restore(&window, "not a geometry"));
        QVERIFY(WindowGeometry::restore(&window, saved));
    }
};

ORV_TEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
