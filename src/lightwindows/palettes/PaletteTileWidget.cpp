/*
 * Shows one palette as a tile and turns mouse gestures into calls on function objects installed by
 * its owner. The setters store a value and go through updateStyle, which rewrites texts and sheets
 * from the stored palette, selection flag and usage count. A left press arms a single-shot timer
 * whose expiry reports a selection, unless a double click or a drag stops it first. Callbacks, the
 * menu and the drag may all end with the tile deleted, so the code after them either touches no
 * member or tests a guarded pointer first.
 */
#include "lightwindows/palettes/PaletteTileWidget.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "lightwindows/common/LightWindowText.h"
#include "lightwindows/palettes/PaletteDragPayload.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace Orvalis::Light {

namespace {

QString text(const char *source)
{
    return lightWindowText("QWidget", source);
}

// The tile's rule matches this name only, so that the labels keep their
// own sheets.
const QString kTileName = QStringLiteral("paletteTile");

// The box the drag picture has to fit in. The ratio is kept, so one side usually stays smaller: a
// 160 by 120 tile shrinks to about 58 by 44.
constexpr int kDragWidth = 120;
constexpr int kDragHeight = 44;
// Ceiling for a pixel's alpha, out of 255: the picture stays about 55 % opaque at most.
constexpr int kDragAlpha = 140;

// Copied first: the call may replace the tile's callbacks, or delete the tile.
template<typename Callback, typename... Args>
void call(const Callback &callback, Args &&...args)
{
    const Callback copy = callback;
    copy(std::forward<Args>(args)...);
}

// A sheet set again, even unchanged, restyles the widget and its children:
// set only what differs. True when the sheet changed.
bool setSheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() == sheet)
        return false;
    widget->setStyleSheet(sheet);
    return true;
}

QString tileSheet(bool selected)
{
    const QString border = selected ? QStringLiteral("#ffffff") : QStringLiteral("#444444");
    const QString background = selected ? QStringLiteral("#2f6fed") : QStringLiteral("#1f2329");
    // A selected tile hovers in its own background colour, so the pointer only changes tiles that
    // are not selected.
    const QString hover = selected ? QStringLiteral("#2f6fed") : QStringLiteral("#29313a");
    // The arguments are put in together, the name at both %1 marks. A selected tile starts with
    // "#paletteTile { border: 3px solid #ffffff;", any other with a 1px border in #444444.
    return QStringLiteral("#%1 { border: %2px solid %3; border-radius: 6px; background: %4; }"
                          "#%1:hover { background: %5; }")
        .arg(kTileName, QString::number(selected ? 3 : 1), border, background, hover);
}

} // namespace

PaletteTileWidget::PaletteTileWidget(const LightPalette &palette, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
{
    setObjectName(kTileName);
    // A QWidget subclass does not paint the background and border of its sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(160, 120);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(false);

    // The tile's own sheet comes before its labels': set later, it would
    // restyle each label again.
    setSheet(this, tileSheet(m_selected));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    m_swatch = new QLabel(this);
    m_swatch->setObjectName(QStringLiteral("paletteTileSwatch"));
    m_swatch->setFixedHeight(16);
    m_swatch->setStyleSheet(QStringLiteral("border-radius: 3px; background: #444;"));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("paletteTileName"));
    // Names are free text: anything that looks like markup must appear as typed.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setWordWrap(true);
    m_nameLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_typeLabel = new QLabel(this);
    m_typeLabel->setObjectName(QStringLiteral("paletteTileType"));
    m_typeLabel->setTextFormat(Qt::PlainText);
    m_typeLabel->setStyleSheet(QStringLiteral("color: #888;"));
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("paletteTileInfo"));
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setStyleSheet(QStringLiteral("color: #666;"));
    layout->addWidget(m_swatch);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_typeLabel);
    layout->addWidget(m_infoLabel);
    layout->addStretch();

    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    // The timer is a child of the tile, so a pending click dies with it.
    connect(m_clickTimer, &QTimer::timeout, this, [this] { clickTimedOut(); });

    // Fills in texts and colours. It needs the four labels, so it comes after them.
    updateStyle();
}

PaletteTileWidget::~PaletteTileWidget() = default;

// A callback left empty switches its gesture off: each one is tested before it is called. The same
// holds for the setters below.
void PaletteTileWidget::setOpenCallback(UuidCallback callback)
{
    m_open = std::move(callback);
}

void PaletteTileWidget::setRenameCallback(UuidCallback callback)
{
    m_rename = std::move(callback);
}

void PaletteTileWidget::setDuplicateCallback(UuidCallback callback)
{
    m_duplicate = std::move(callback);
}

void PaletteTileWidget::setDeleteCallback(UuidCallback callback)
{
    m_delete = std::move(callback);
}

void PaletteTileWidget::setEditCallback(UuidCallback callback)
{
    m_edit = std::move(callback);
}

void PaletteTileWidget::setDragStartedCallback(DragStartedCallback callback)
{
    m_dragStarted = std::move(callback);
}

void PaletteTileWidget::setSelectCallback(SelectCallback callback)
{
    m_select = std::move(callback);
}

// Only changes the look. The select callback is not called, so the owner can set the flag on its
// tiles from inside that callback.
void PaletteTileWidget::setSelected(bool selected)
{
    m_selected = selected;
    qCDebug(lcLight).noquote() << "[PaletteTile] setSelected" << m_palette.uuid << (selected ? "true" : "false");
    updateStyle();
}

// The number itself is not displayed: 1 and 7 both read as used, 0 as unused.
void PaletteTileWidget::setUsageCount(int count)
{
    m_usageCount = count;
    updateStyle();
}

// Replaces the content and keeps selection and usage count, which lets the owner reuse a tile. The
// name hides QWidget::setPalette, which takes a QPalette.
void PaletteTileWidget::setPalette(const LightPalette &palette)
{
    m_palette = palette;
    updateStyle();
}

void PaletteTileWidget::updateStyle()
{
    const bool tileChanged = setSheet(this, tileSheet(m_selected));

    m_nameLabel->setText(m_palette.name.isEmpty() ? text("Palette sans nom") : m_palette.name);
    setSheet(m_nameLabel, QStringLiteral("font-weight: bold; color: %1;")
                              .arg(m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#e8e8e8")));
    m_typeLabel->setText(text("Type: %1").arg(LightPalette::typeName(m_palette.type)));
    setSheet(m_typeLabel,
             QStringLiteral("color: %1;").arg(m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#c9d0d8")));
    // Counts the stored entries, whether or not they are active.
    m_infoLabel->setText(text("%1 entrées, %2")
                             .arg(QString::number(m_palette.entries.size()),
                                  m_usageCount >= 1 ? text("utilisée") : text("non utilisée")));
    setSheet(m_infoLabel,
             QStringLiteral("color: %1;").arg(m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#9ca6b2")));
    // HexArgb keeps the colour's alpha, written as #AARRGGBB. A palette without a valid colour
    // gets the grey set in the constructor.
    setSheet(m_swatch, QStringLiteral("border-radius: 3px; background: %1;")
                           .arg(m_palette.color.isValid() ? m_palette.color.name(QColor::HexArgb)
                                                          : QStringLiteral("#444")));
    // A sheet replaced before the tile is first shown is not taken up
    // without a fresh polish.
    if (tileChanged) {
        style()->unpolish(this);
        style()->polish(this);
    }
    update();
}

// Position and modifiers are kept here because both are needed later: the first to measure a drag,
// the second when the timer fires and the keys may already be up.
void PaletteTileWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressModifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        m_clickTimer->start(QApplication::doubleClickInterval());
    QWidget::mousePressEvent(event);
}

// The distance is horizontal plus vertical travel since the press: with a start distance of 10, a
// move of 6 and 4 starts the drag and one of 6 and 3 does not.
void PaletteTileWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Stopped before the drag, which runs an event loop where the timer could still fire and
        // select.
        m_clickTimer->stop();
        startDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PaletteTileWidget::clickTimedOut()
{
    if (!m_select)
        return;
    qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << "paletteSelect" << m_palette.uuid;
    // Kept as the last statement, since the callback may delete the tile.
    call(m_select, m_palette.uuid, m_pressModifiers);
}

void PaletteTileWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The default handling presses again, which arms the click timer: the
    // pending click is dropped after it.
    QWidget::mouseDoubleClickEvent(event);
    m_clickTimer->stop();
    if (!m_open)
        return;
    qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << "paletteOpen" << m_palette.uuid;
    call(m_open, m_palette.uuid);
}

// Reached from a mouse move and from the cue entry of the menu. The started callback runs first,
// then the payload and picture are built and the drag blocks.
void PaletteTileWidget::startDrag()
{
    QPointer<PaletteTileWidget> self(this);
    if (m_dragStarted) {
        call(m_dragStarted, m_palette);
        if (!self)
            return;
    }

    auto *mime = new QMimeData;
    // A target that knows the mime type reads the palette as compact JSON; one that only takes
    // text gets the name.
    mime->setData(QString::fromLatin1(PaletteDragPayload::mimeType),
                  QJsonDocument(PaletteDragPayload::toJson(m_palette)).toJson(QJsonDocument::Compact));
    mime->setText(m_palette.name);

    // Format_ARGB32 is not premultiplied, so the loop below can lower a pixel's alpha and leave
    // its colours alone.
    QImage image = grab()
                       .scaled(kDragWidth, kDragHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only lowers: 255 becomes 140, while a pixel at 100 stays at 100, so transparent
            // corners do not turn visible.
            if (qAlpha(line[x]) > kDragAlpha)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), kDragAlpha);
        }
    }

    // The drag is a child of the tile and goes with it if the tile is deleted during the loop; the
    // guarded pointer then reads null. The drag owns the mime data.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    qCDebug(lcLight).noquote() << "Drag palette started" << m_palette.uuid << m_palette.name;
    WindowDialogs::execDrag(drag, Qt::CopyAction, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
}

void PaletteTileWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted so that the event does not travel on to the parent widget.
    event->accept();
    // "Apply to Programmer" applies as a double click does.
    enum Effect { Edit, Rename, Duplicate, Delete, CreateCue, Apply };
    struct Entry
    {
        const char *text;
        const char *key;
        Effect effect;
    };
    // The order is the menu's order, and an action's index leads back to its row here. A new
    // effect also needs a case in the switch below, or the callback pointer stays null where it is
    // tested.
    static const Entry entries[] = {
        {"Edit", "paletteEdit", Edit},
        {"Rename", "paletteRename", Rename},
        {"Duplicate", "paletteDuplicate", Duplicate},
        {"Delete", "paletteDelete", Delete},
        {"Create PaletteCue", "paletteCreateCue", CreateCue},
        {"Apply to Programmer", "paletteApplyToProgrammer", Apply},
    };

    // The menu runs its own loop, in which a rebuild may delete this tile
    // (and the menu with it).
    QPointer<PaletteTileWidget> self(this);
    QPointer<QMenu> menu = new QMenu(this);
    QList<QAction *> actions;
    for (const Entry &entry : entries)
        actions.append(menu->addAction(text(entry.text)));
    QAction *chosen = WindowDialogs::execMenu(menu, event->globalPos());
    if (!self || !menu)
        return;
    // Looked up before the menu is deleted, as the actions belong to it. "Duplicate" gives 2; a
    // menu closed without a choice gives -1.
    const qsizetype index = chosen ? actions.indexOf(chosen) : -1;
    delete menu.data();
    if (index < 0)
        return;
    const Entry &entry = entries[index];
    const UuidCallback *callback = nullptr;
    switch (entry.effect) {
    case Edit:
        callback = &m_edit;
        break;
    case Rename:
        callback = &m_rename;
        break;
    case Duplicate:
        callback = &m_duplicate;
        break;
    case Delete:
        callback = &m_delete;
        break;
    case Apply:
        callback = &m_open;
        break;
    // Has no callback of its own: it starts the same drag as the mouse does, then leaves before
    // the callback test.
    case CreateCue:
        qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << entry.key << m_palette.uuid;
        startDrag();
        return;
    }
    if (!*callback)
        return;
    qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << entry.key << m_palette.uuid;
    call(*callback, m_palette.uuid);
}

} // namespace Orvalis::Light
