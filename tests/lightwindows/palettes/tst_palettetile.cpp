/*
 * Feeds a palette tile widget synthetic mouse, drag and context-menu input, then checks its
 * labels, painted pixels and callbacks. Each test wraps a palette from makePalette in a tile;
 * where requests matter, a Record logs the callbacks as strings and takes drags through a static
 * hook. The data tables hold the log and drag count expected for each case. A click is reported
 * only after the double-click interval, so the gesture tests run the event loop for a multiple of
 * it before comparing, and initTestCase shortens it beforehand.
 */
#include "OrvTest.h"

#include "LogCapture.h"
#include "PatchWindowRig.h"
#include "core/WindowDialogs.h"
#include "light/programmer/LightPalette.h"
#include "lightwindows/palettes/PaletteDragPayload.h"
#include "lightwindows/palettes/PaletteTileWidget.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QStyleHints>

using namespace Orvalis::Light;

namespace {

// Kept short because the tests wait real time in multiples of it: 160 ms after a gesture, 80 ms
// after a menu.
constexpr int kDoubleClickMs = 40;

// The uuid is fixed, so expected callback strings can spell out p-1. The default colour is an
// invalid QColor, the case in which the tile falls back to a grey swatch.
LightPalette makePalette(const QString &name, const QColor &color = QColor(), int entries = 0, int inactive = 0)
{
    LightPalette palette;
    palette.uuid = QStringLiteral("p-1");
    palette.name = name;
    palette.type = LightPaletteType::Color;
    palette.color = color;
    for (int i = 0; i < entries; ++i) {
        LightPaletteEntry entry;
        entry.fixtureUuid = QStringLiteral("f%1").arg(i);
        entry.parameterName = QStringLiteral("Red");
        entry.normalizedValue = 0.5;
        // The first entries are the inactive ones: with entries 3 and inactive 1, f0 is inactive
        // while f1 and f2 are active.
        entry.active = i >= inactive;
        palette.entries.append(entry);
    }
    return palette;
}

// Looks a label up by object name. findChild gives null when nothing matches and callers
// dereference the result directly, so the names passed in must match those the tile sets.
QLabel *label(const PaletteTileWidget &tile, const char *name)
{
    return tile.findChild<QLabel *>(QLatin1String(name));
}

// What a drag handed over, taken by the drag hook instead of running it.
struct DragTaken
{
    // Held by value, so the checks can still read everything after the QDrag and its mime data are
    // gone.
    QByteArray payload;
    QString text;
    QStringList formats;
    QImage image;
    QPoint hotSpot;
};

// Every callback of the tile, as "name:argument" in call order, and every
// drag it ran; both hooks are removed when it goes.
struct Record
{
    QStringList calls;
    QList<DragTaken> drags;

    // The hook captures this, so the record must stay at one address and outlive any drag the tile
    // starts.
    Record() { WindowDialogs::setDragHook([this](QDrag *drag) { return take(drag); }); }
    ~Record() { WindowDialogs::setDragHook(nullptr); }
    // A copy's destructor would remove the hook while the original still relied on it.
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    // Runs inside the tile's drag call and copies what it needs before returning. The tile is told
    // the drop ended as a copy.
    Qt::DropAction take(QDrag *drag)
    {
        const QMimeData *mime = drag->mimeData();
        drags.append({mime->data(QString::fromLatin1(PaletteDragPayload::mimeType)), mime->text(), mime->formats(),
                      drag->pixmap().toImage(), drag->hotSpot()});
        return Qt::CopyAction;
    }

    // Kept apart from the constructor so that a test can take drags from a tile that has no
    // callbacks. The lambdas point back to this record, so tests declare it before the tile and it
    // is destroyed after it.
    void install(PaletteTileWidget &tile)
    {
        // Builds one logging callback per request name. Only the pointer to the name is captured,
        // which holds because the callers pass string literals.
        const auto uuidCall = [this](const char *name) {
            return [this, name](const QString &uuid) { calls.append(QLatin1String(name) + ':' + uuid); };
        };
        tile.setOpenCallback(uuidCall("open"));
        tile.setRenameCallback(uuidCall("rename"));
        tile.setDuplicateCallback(uuidCall("duplicate"));
        tile.setDeleteCallback(uuidCall("delete"));
        tile.setEditCallback(uuidCall("edit"));
        tile.setDragStartedCallback(
            [this](const LightPalette &palette) { calls.append(QStringLiteral("drag:") + palette.uuid); });
        // The modifiers are logged as a plain integer: 0 for none, 67108864 (0x04000000) for Ctrl.
        tile.setSelectCallback([this](const QString &uuid, Qt::KeyboardModifiers modifiers) {
            calls.append(QStringLiteral("select:%1:%2").arg(uuid).arg(int(modifiers)));
        });
    }
};

// No button causes a move, so the held left button goes in the buttons argument instead. sendEvent
// is synchronous: a drag started by the move has already been recorded when this returns.
void moveHeld(QWidget *tile, const QPoint &to)
{
    QMouseEvent move(QEvent::MouseMove, to, tile->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
}

} // namespace

// A palette tile: what it shows, and the request each gesture makes.
class TestPaletteTile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMs); }

    void showsThePalette_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("inactive");
        QTest::addColumn<int>("usage");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QString>("info");
        QTest::newRow("no name") << "" << QColor() << 0 << 0 << 0 << "Palette sans nom"
                                 << "border-radius: 3px; background: #444;" << "0 entrées, non utilisée";
        // Inactive entries still count: one of the three is inactive and the label says 3.
        QTest::newRow("one inactive of three") << "Rouge" << QColor() << 3 << 1 << 0 << "Rouge"
                                               << "border-radius: 3px; background: #444;"
                                               << "3 entrées, non utilisée";
        // The usage count of 2 only switches the wording to used; the number itself is not shown.
        QTest::newRow("used") << "Rouge" << QColor(255, 0, 0) << 3 << 1 << 2 << "Rouge"
                              << "border-radius: 3px; background: #ffff0000;" << "3 entrées, utilisée";
        // The swatch colour is written with alpha first, so alpha 128 becomes the leading 80 in
        // #800000ff.
        QTest::newRow("translucent colour") << "Bleu" << QColor(0, 0, 255, 128) << 1 << 0 << 1 << "Bleu"
                                            << "border-radius: 3px; background: #800000ff;" << "1 entrées, utilisée";
        QTest::newRow("markup stays text") << "<b>Face</b>" << QColor() << 0 << 0 << 0 << "<b>Face</b>"
                                           << "border-radius: 3px; background: #444;" << "0 entrées, non utilisée";
    }
    void showsThePalette()
    {
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QFETCH(int, entries);
        QFETCH(int, inactive);
        QFETCH(int, usage);
        PaletteTileWidget tile(makePalette(name, color, entries, inactive));
        tile.setUsageCount(usage);
        QTEST(label(tile, "paletteTileName")->text(), "shownName");
        // text() returns the raw string whatever the format, so the comparison above would not
        // notice markup being rendered. This check does.
        QCOMPARE(label(tile, "paletteTileName")->textFormat(), Qt::PlainText);
        QTEST(label(tile, "paletteTileSwatch")->styleSheet(), "swatch");
        QTEST(label(tile, "paletteTileInfo")->text(), "info");
        QCOMPARE(label(tile, "paletteTileType")->text(), QStringLiteral("Type: Color"));
        QCOMPARE(tile.paletteUuid(), QStringLiteral("p-1"));
        QCOMPARE(tile.palette().entries.size(), entries);
    }

    // The frame as painted on the left edge: the border, then the background
    // just inside it; the name label draws no frame of its own.
    void paintsItsFrame_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("nameColor");
        QTest::newRow("normal") << false << QColor("#444444") << 1 << QColor("#1f2329") << QColor("#e8e8e8");
        QTest::newRow("selected") << true << QColor("#ffffff") << 3 << QColor("#2f6fed") << QColor("#ffffff");
    }
    void paintsItsFrame()
    {
        QFETCH(bool, selected);
        QFETCH(QColor, border);
        QFETCH(int, borderWidth);
        QFETCH(QColor, background);
        // Debug output of the category has to be on before setSelected is called, or there would
        // be no line to capture.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalis.light.debug=true"));
        PaletteTileWidget tile(makePalette(QStringLiteral("Rouge")));
        {
            LogCapture log;
            tile.setSelected(selected);
            // The whole filtered list is compared, so exactly one such line must appear. The
            // normal row passes false to a fresh tile and expects the line too.
            QCOMPARE(log.debugLines().filter(QStringLiteral("[PaletteTile] setSelected")),
                     QStringList{QStringLiteral("[PaletteTile] setSelected p-1 %1")
                                     .arg(selected ? QStringLiteral("true") : QStringLiteral("false"))});
        }
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(tile.isSelected(), selected);
        tile.resize(180, 130);
        // The tile is never shown, so its layout is activated by hand to give the labels their
        // geometry.
        tile.layout()->activate();
        const QImage image = tile.grab().toImage();
        // For the selected row, with a border of 3, x 0 and x 2 must be white and x 3 the blue
        // background. This pins the width exactly.
        QCOMPARE(image.pixelColor(0, 100), border);
        QCOMPARE(image.pixelColor(borderWidth - 1, 100), border);
        QCOMPARE(image.pixelColor(borderWidth, 100), background);
        QLabel *name = label(tile, "paletteTileName");
        QCOMPARE(image.pixelColor(name->geometry().left(), name->geometry().center().y()), background);
        // A style sheet colour reaches a widget's palette when it is polished, so this comes
        // before the colour is read.
        name->ensurePolished();
        QTEST(name->palette().color(name->foregroundRole()), "nameColor");
    }

    // A click selects once the double-click interval has passed; a double
    // click opens and never selects; a drag never selects.
    void mouseGestures_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("drags");
        QTest::newRow("click") << "click" << QStringList{"select:p-1:0"} << 0;
        QTest::newRow("ctrl click") << "ctrl-click" << QStringList{"select:p-1:67108864"} << 0;
        QTest::newRow("double click") << "double" << QStringList{"open:p-1"} << 0;
        QTest::newRow("right press") << "right" << QStringList{} << 0;
        QTest::newRow("move short of the distance") << "short-move" << QStringList{"select:p-1:0"} << 0;
        // The release that ends the drag must not add a select, so the drag call stands alone.
        QTest::newRow("move of the distance") << "drag" << QStringList{"drag:p-1"} << 1;
    }
    void mouseGestures()
    {
        QFETCH(QString, gesture);
        PatchWindowRig::Dialogs dialogs; // a stray menu picks nothing
        Record record;
        PaletteTileWidget tile(makePalette(QStringLiteral("Rouge")));
        tile.resize(180, 130);
        record.install(tile);

        const QPoint at(20, 20);
        // Read from the application, so the two move cases stay on either side of the threshold
        // whatever its value.
        const int distance = QApplication::startDragDistance();
        if (gesture == QLatin1String("click") || gesture == QLatin1String("ctrl-click")) {
            QTest::mouseClick(&tile, Qt::LeftButton,
                              gesture.startsWith(QLatin1String("ctrl")) ? Qt::ControlModifier : Qt::NoModifier, at);
            QVERIFY(record.calls.isEmpty()); // not before the interval
        } else if (gesture == QLatin1String("double")) {
            // The first press and release form a complete click. Its pending select must be
            // dropped when the double click arrives, leaving only the open.
            QTest::mousePress(&tile, Qt::LeftButton, {}, at);
            QTest::mouseRelease(&tile, Qt::LeftButton, {}, at);
            QTest::mouseDClick(&tile, Qt::LeftButton, {}, at);
            QTest::mouseRelease(&tile, Qt::LeftButton, {}, at);
        } else if (gesture == QLatin1String("right")) {
            QTest::mouseClick(&tile, Qt::RightButton, {}, at);
        } else if (gesture == QLatin1String("short-move")) {
            QTest::mousePress(&tile, Qt::LeftButton, {}, at);
            // One pixel under the threshold, so the gesture still counts as a click.
            moveHeld(&tile, at + QPoint(distance - 1, 0));
            QTest::mouseRelease(&tile, Qt::LeftButton, {}, at + QPoint(distance - 1, 0));
        } else {
            // Manhattan distance: half across, half down.
            QTest::mousePress(&tile, Qt::LeftButton, {}, at);
            // For a distance of 11 this moves 5 across and 6 down. Neither axis reaches the
            // threshold alone, and only their sum equals it.
            const QPoint to = at + QPoint(distance / 2, distance - distance / 2);
            moveHeld(&tile, to);
            QTest::mouseRelease(&tile, Qt::LeftButton, {}, to);
        }
        // Long enough for a pending select to fire, which also proves that none arrives late where
        // none is expected.
        QTest::qWait(kDoubleClickMs * 4);
        QTEST(record.calls, "expected");
        // QTEST needs the same type as the data column, hence the cast to int.
        QTEST(int(record.drags.size()), "drags");
    }

    void dragCarriesThePayload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << "Rouge";
        // The drag text stays empty here; the placeholder shown on the tile must not leak into it.
        QTest::newRow("no name") << "";
    }
    void dragCarriesThePayload()
    {
        QFETCH(QString, name);
        Record record;
        const LightPalette palette = makePalette(name, QColor(255, 0, 0), 2);
        PaletteTileWidget tile(palette);
        tile.resize(200, 130);
        record.install(tile);
        // Called directly, without a mouse gesture. The hook takes the drag during the call, so
        // the record can be checked at once.
        tile.startDrag();
        QCOMPARE(record.calls, QStringList{QStringLiteral("drag:p-1")});
        QCOMPARE(record.drags.size(), 1);
        const DragTaken &drag = record.drags.first();
        QCOMPARE(drag.payload, QJsonDocument(PaletteDragPayload::toJson(palette)).toJson(QJsonDocument::Compact));
        QVERIFY(!drag.payload.contains('\n'));
        QCOMPARE(drag.text, name);
        // The type is spelled out because take() reads the payload through the constant, so a
        // changed constant would go unnoticed there.
        QVERIFY(drag.formats.contains(QStringLiteral("application/x-orvalis-light-palette")));

        QVERIFY(drag.image.width() <= 120 && drag.image.height() <= 44);
        // One side must reach its limit, so the preview fills the box. With proportions kept, a
        // 200 by 130 tile is bound by height: 44 high and about 68 wide.
        QVERIFY(drag.image.width() == 120 || drag.image.height() == 44);
        QCOMPARE(drag.hotSpot, QPoint(drag.image.width() / 2, drag.image.height() / 2));
        // Pixels may be more transparent than the limit, so the maximum alpha over the whole image
        // is what gets compared.
        int highest = 0;
        for (int y = 0; y < drag.image.height(); ++y) {
            for (int x = 0; x < drag.image.width(); ++x)
                highest = qMax(highest, drag.image.pixelColor(x, y).alpha());
        }
        QCOMPARE(highest, 140); // the opaque tile, limited
    }

    void contextMenu_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("callbacks");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("drags");
        QTest::newRow("dismissed") << "" << true << QStringList{} << 0;
        QTest::newRow("Edit") << "Edit" << true << QStringList{"edit:p-1"} << 0;
        QTest::newRow("Rename") << "Rename" << true << QStringList{"rename:p-1"} << 0;
        QTest::newRow("Duplicate") << "Duplicate" << true << QStringList{"duplicate:p-1"} << 0;
        QTest::newRow("Delete") << "Delete" << true << QStringList{"delete:p-1"} << 0;
        QTest::newRow("Create PaletteCue") << "Create PaletteCue" << true << QStringList{"drag:p-1"} << 1;
        // Shares the open callback with the double click.
        QTest::newRow("Apply to Programmer applies") << "Apply to Programmer" << true << QStringList{"open:p-1"} << 0;
        QTest::newRow("Edit, no callback") << "Edit" << false << QStringList{} << 0;
        QTest::newRow("Apply, no callback") << "Apply to Programmer" << false << QStringList{} << 0;
        // The record's hook is set even without callbacks, so the drag still runs and is counted
        // while the call log stays empty.
        QTest::newRow("Create PaletteCue, no callback") << "Create PaletteCue" << false << QStringList{} << 1;
    }
    void contextMenu()
    {
        QFETCH(QString, choice);
        QFETCH(bool, callbacks);
        PatchWindowRig::Dialogs dialogs;
        // Must be set before the event is sent, because the menu is answered while the event is
        // being handled.
        dialogs.menuChoice = choice;
        Record record;
        PaletteTileWidget tile(makePalette(QStringLiteral("Rouge")));
        tile.resize(180, 130);
        if (callbacks)
            record.install(tile);
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile.mapToGlobal(at));
        QApplication::sendEvent(&tile, &event);
        // An ignored context-menu event would be passed on to a parent widget.
        QVERIFY(event.isAccepted());
        // Checked in every row, so the entries and their order must not depend on the choice or on
        // installed callbacks.
        QCOMPARE(dialogs.menuEntries, (QStringList{"Edit", "Rename", "Duplicate", "Delete", "Create PaletteCue",
                                                   "Apply to Programmer"}));
        // The menu must be gone once the event returns, or each right click would leave another
        // child on the tile.
        QVERIFY(tile.findChildren<QMenu *>().isEmpty());
        QTest::qWait(kDoubleClickMs * 2); // no click follows
        QTEST(record.calls, "expected");
        QTEST(int(record.drags.size()), "drags");
    }
};

// The test class is defined in a source file, so its moc output has to be included after it.
ORV_TEST_MAIN(TestPaletteTile)
#include "tst_palettetile.moc"
