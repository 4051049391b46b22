/*
 * Checks a single GroupTileWidget from the outside: the texts of its two labels, the pixels of its
 * rendered frame, and the signals that mouse, button and menu gestures produce. Tiles are filled
 * through setGroup() with a group from makeGroup(), whose fixed uuid "g-1" then reappears in the
 * expected signals and log lines. SignalRecord turns the six signals into one ordered list, so
 * order and repetition are checked along with presence. The tile only reports gestures; its
 * selected state changes through setSelected() alone in these tests.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PatchWindowRig.h"
#include "light/model/FixtureGroup.h"
#include "lightwindows/palettes/GroupTileWidget.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

#include <memory>

using namespace Orvalis::Light;

namespace {

// By default the group has no fixtures and an invalid colour, which the tile treats as "no
// colour". The fixture uuids f0, f1 and so on are fillers; only their number matters to the tile's
// count.
FixtureGroup makeGroup(int number, const QString &name, int fixtures = 0, const QColor &color = QColor())
{
    FixtureGroup group;
    group.uuid = QStringLiteral("g-1");
    group.userNumber = number;
    group.name = name;
    group.color = color;
    for (int i = 0; i < fixtures; ++i)
        group.fixtures.append(QStringLiteral("f%1").arg(i));
    return group;
}

QLabel *nameLabel(const GroupTileWidget &tile)
{
    return tile.findChild<QLabel *>(QStringLiteral("groupTileName"));
}

QLabel *countLabel(const GroupTileWidget &tile)
{
    return tile.findChild<QLabel *>(QStringLiteral("groupTileCount"));
}

// A colour set by style sheet reaches a widget's palette only when the widget is polished, which
// normally waits until it is shown. Forcing it here gives the styled colour for a tile that never
// appears on screen.
QColor textColor(QLabel *label)
{
    label->ensurePolished();
    return label->palette().color(label->foregroundRole());
}

// "signal:uuid" for each of the tile's six signals, in emission order.
struct SignalRecord
{
    QStringList names;

    // Connect after setGroup(), as the gesture test does, so that only the gesture's signals are
    // recorded.
    explicit SignalRecord(GroupTileWidget &tile)
    {
        watch(tile, &GroupTileWidget::groupClicked, "clicked");
        watch(tile, &GroupTileWidget::groupEditRequested, "edit");
        watch(tile, &GroupTileWidget::groupRenameRequested, "rename");
        watch(tile, &GroupTileWidget::groupDeleteRequested, "delete");
        watch(tile, &GroupTileWidget::groupAddSelectionRequested, "add");
        watch(tile, &GroupTileWidget::groupRemoveSelectionRequested, "remove");
    }
    // The member-pointer type restricts it to signals carrying one QString, the group's uuid. The
    // lambda keeps this record's address, so the record must not be copied or moved while
    // connected, and must outlive any emission.
    void watch(GroupTileWidget &tile, void (GroupTileWidget::*signal)(const QString &), const char *name)
    {
        QObject::connect(&tile, signal, &tile,
                         [this, name](const QString &uuid) { names.append(QLatin1String(name) + ':' + uuid); });
    }
};

} // namespace

// A group tile: the title and count it shows, the look of its frame, and
// the signals each gesture gives.
class TestGroupTile : public QObject
{
    Q_OBJECT
private slots:
    void showsNumberNameAndCount_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fixtures");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        QTest::newRow("numbered") << 12 << "Face" << 0 << "12 - Face" << "0 fixtures";
        // A number is shown only when it is above zero, so 0 and -2 both leave the bare name.
        QTest::newRow("number 0") << 0 << "Face" << 3 << "Face" << "3 fixtures";
        QTest::newRow("negative number") << -2 << "Face" << 2 << "Face" << "2 fixtures";
        // The count has no singular form: one fixture reads "1 fixtures".
        QTest::newRow("no name") << 3 << "" << 1 << "3 - Unnamed group" << "1 fixtures";
        QTest::newRow("neither") << 0 << "" << 0 << "Unnamed group" << "0 fixtures";
        QTest::newRow("markup stays text") << 4 << "<b>Front</b>" << 0 << "4 - <b>Front</b>" << "0 fixtures";
    }
    void showsNumberNameAndCount()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(int, fixtures);
        GroupTileWidget tile;
        // These are the texts of a tile that has not been given a group yet; "Group" differs from
        // the "Unnamed group" shown for a group with an empty name.
        QCOMPARE(nameLabel(tile)->text(), QStringLiteral("Group"));
        QCOMPARE(countLabel(tile)->text(), QStringLiteral("0 fixtures"));
        tile.setGroup(makeGroup(number, name, fixtures));
        // QTEST fetches the expected value from the named column itself, which is why title and
        // count have no QFETCH above.
        QTEST(nameLabel(tile)->text(), "title");
        QTEST(countLabel(tile)->text(), "count");
        QCOMPARE(nameLabel(tile)->textFormat(), Qt::PlainText);
        // The accessor returns the stored name, not the title: it stays empty in the rows where
        // the label says "Unnamed group".
        QCOMPARE(tile.groupName(), name);
        QCOMPARE(tile.groupUuid(), QStringLiteral("g-1"));
    }

    // The frame as painted, on the left edge half-way down: the border, then
    // the background just inside it.
    void paintsItsFrame_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("groupColor");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<QColor>("titleColor");
        QTest::addColumn<QColor>("countColor");
        const QColor red(255, 0, 0);
        QTest::newRow("red, unselected") << false << red << red << QColor("#3a424c") << 1 << QColor("#e8e8e8")
                                         << QColor("#c9d0d8");
        // Selection overrides the group's colour: the red disappears from the background, the
        // border grows from 1 to 3 pixels, and both texts turn white.
        QTest::newRow("red, selected") << true << red << QColor("#2f6fed") << QColor("#ffffff") << 3 << QColor("#ffffff")
                                       << QColor("#ffffff");
        QTest::newRow("no colour") << false << QColor() << QColor("#1f2329") << QColor("#3a424c") << 1
                                   << QColor("#e8e8e8") << QColor("#c9d0d8");
    }
    void paintsItsFrame()
    {
        QFETCH(bool, selected);
        QFETCH(QColor, groupColor);
        QFETCH(QColor, background);
        QFETCH(QColor, border);
        QFETCH(int, borderWidth);
        auto tile = std::make_unique<GroupTileWidget>();
        tile->setGroup(makeGroup(1, QStringLiteral("Face"), 2, groupColor));
        tile->setSelected(selected);
        tile->resize(200, 90);
        // The tile is never shown, so its layout is run by hand to give the labels the geometry
        // read further down.
        tile->layout()->activate();
        const QImage image = tile->grab().toImage();
        // The tile is 90 pixels high, so y = 45 is half-way. With a border of 3, x = 0 and x = 2
        // must be border and x = 3 background; with a border of 1, the first two checks hit the
        // same pixel.
        QCOMPARE(image.pixelColor(0, 45), border);
        QCOMPARE(image.pixelColor(borderWidth - 1, 45), border);
        QCOMPARE(image.pixelColor(borderWidth, 45), background);
        QTEST(textColor(nameLabel(*tile)), "titleColor");
        QTEST(textColor(countLabel(*tile)), "countColor");
        // Red is the only valid colour in the rows, so the literal can be fixed. It is written
        // with alpha first, which lets a transparent group colour keep its transparency.
        if (groupColor.isValid() && !selected)
            QVERIFY2(tile->styleSheet().contains(QStringLiteral("#ffff0000")), qPrintable(tile->styleSheet()));
        // The rule is the tile's alone: the labels draw no frame of their own.
        const QRect title = nameLabel(*tile)->geometry();
        // Samples the left edge of the title at mid-height, where a border inherited by the label
        // would be painted.
        QCOMPARE(image.pixelColor(title.left(), title.center().y()), background);
    }

    void setSelectedActsOnlyOnAChange()
    {
        // The setSelected line is logged at debug level, so without this rule the second block
        // would find nothing and the first would pass for the wrong reason.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        GroupTileWidget tile;
        tile.setGroup(makeGroup(1, QStringLiteral("Face"), 0, QColor(255, 0, 0)));
        const QString before = tile.styleSheet();
        {
            // The braces limit each capture to one call, so the lines of one setSelected() cannot
            // be mistaken for those of the other.
            LogCapture log;
            // A new tile is already unselected, so this call changes nothing and must neither log
            // nor restyle.
            tile.setSelected(false);
            QVERIFY(log.debugLines().filter(QStringLiteral("[GroupTile] setSelected")).isEmpty());
        }
        QCOMPARE(tile.styleSheet(), before);
        QVERIFY(!tile.isSelected());
        {
            LogCapture log;
            tile.setSelected(true);
            QCOMPARE(log.debugLines().filter(QStringLiteral("[GroupTile] setSelected")),
                     QStringList{QStringLiteral("[GroupTile] setSelected g-1 true")});
        }
        QVERIFY(tile.isSelected());
        QVERIFY(tile.styleSheet() != before);
        QLoggingCategory::setFilterRules(QString());
    }

    // A gesture is a kind, a dash and an argument: a mouse button, a button's object name or a
    // menu entry. "menu-" has an empty argument and means that the menu closes without a choice.
    void gesturesGiveTheirSignals_data()
    {
        QTest::addColumn<bool>("withGroup");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("left press") << true << "press-left" << QStringList{"clicked:g-1"};
        QTest::newRow("right press") << true << "press-right" << QStringList{};
        QTest::newRow("left double click")
            << true << "double-left" << QStringList{"clicked:g-1", "edit:g-1", "clicked:g-1"};
        // The double click does not replace the single one: clicked comes from the first press,
        // then edit, then clicked again. An owner must therefore cope with a click that arrives
        // after the edit request.
        QTest::newRow("right double click") << true << "double-right" << QStringList{};
        QTest::newRow("Editer") << true << "button-btnGroupEdit" << QStringList{"edit:g-1"};
        QTest::newRow("Supprimer") << true << "button-btnGroupDelete" << QStringList{"delete:g-1"};
        QTest::newRow("menu dismissed") << true << "menu-" << QStringList{};
        QTest::newRow("menu Edit") << true << "menu-Edit" << QStringList{"edit:g-1"};
        QTest::newRow("menu Rename") << true << "menu-Rename" << QStringList{"rename:g-1"};
        QTest::newRow("menu Delete") << true << "menu-Delete" << QStringList{"delete:g-1"};
        QTest::newRow("menu Add") << true << "menu-Add current selection" << QStringList{"add:g-1"};
        QTest::newRow("menu Remove") << true << "menu-Remove current selection" << QStringList{"remove:g-1"};
        // Without a group the signal is still emitted, with an empty uuid, so nothing follows the
        // colon.
        QTest::newRow("never given a group") << false << "press-left" << QStringList{"clicked:"};
    }
    void gesturesGiveTheirSignals()
    {
        QFETCH(bool, withGroup);
        QFETCH(QString, gesture);
        // Answers the context menu for the test: menuChoice names the entry to pick and
        // menuEntries holds what the menu offered.
        PatchWindowRig::Dialogs dialogs;
        GroupTileWidget tile;
        tile.resize(200, 90);
        if (withGroup)
            tile.setGroup(makeGroup(1, QStringLiteral("Face")));
        SignalRecord record(tile);

        const QPoint at(20, 20);
        if (gesture == QLatin1String("press-left")) {
            QTest::mouseClick(&tile, Qt::LeftButton, {}, at);
        } else if (gesture == QLatin1String("press-right")) {
            QTest::mouseClick(&tile, Qt::RightButton, {}, at);
        } else if (gesture.startsWith(QLatin1String("double-"))) {
            const Qt::MouseButton button = gesture.endsWith(QLatin1String("left")) ? Qt::LeftButton : Qt::RightButton;
            QTest::mousePress(&tile, button, {}, at);
            QTest::mouseRelease(&tile, button, {}, at);
            QTest::mouseDClick(&tile, button, {}, at);
            QTest::mouseRelease(&tile, button, {}, at);
        } else if (gesture.startsWith(QLatin1String("button-"))) {
            // mid(7) drops the "button-" prefix, so "button-btnGroupEdit" leaves the object name
            // btnGroupEdit.
            tile.findChild<QPushButton *>(gesture.mid(7))->click();
        } else {
            // mid(5) drops "menu-": "menu-Rename" leaves "Rename", and "menu-" leaves an empty
            // choice. It must be set before the event is sent, because the menu is opened while
            // the event is handled.
            dialogs.menuChoice = gesture.mid(5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile.mapToGlobal(at));
            QApplication::sendEvent(&tile, &event);
            QVERIFY(event.isAccepted());
            QCOMPARE(dialogs.menuEntries, (QStringList{"Edit", "Rename", "Delete", "Add current selection",
                                                       "Remove current selection"}));
            // The menu went when it closed.
            QVERIFY(tile.findChildren<QMenu *>().isEmpty());
        }
        QTEST(record.names, "expected");
        QVERIFY(!tile.isSelected()); // the owner decides
    }
};

// The .moc include that follows is required because the Q_OBJECT class is declared in this source
// file and not in a header.
ORV_TEST_MAIN(TestGroupTile)
#include "tst_grouptile.moc"
