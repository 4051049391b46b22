/*
 * Lists the palettes of one type as a grid of tiles, manages them through the palette manager and
 * applies them to the selected fixtures through the programmer. Manager signals start a
 * zero-interval timer, which leads to refresh and then rebuildTiles; search, tab and setter
 * changes call refresh directly. Tile callbacks and buttons end in the same methods, which share
 * one selection: a set of selected uuids and one current uuid. Dialogs run event loops, so values
 * needed afterwards are copied before and looked up again after. Applying goes through a chain of
 * checks that stops at the first failure.
 */
#include "lightwindows/palettes/PaletteWindow.h"

#include "base/Logging.h"
#include "core/Factory.h"
#include "core/WindowDialogs.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/PaletteApplication.h"
#include "light/programmer/PaletteTiming.h"
#include "light/render/LightController.h"
#include "lightwindows/common/LightWindowText.h"
#include "lightwindows/palettes/PaletteEditorWindow.h"
#include "lightwindows/palettes/PaletteTileWidget.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <optional>

namespace Orvalis::Light {

namespace {

// Relies on the type values running from 0 without gaps and on Custom being the highest: tabs are
// made by counting up to it.
constexpr int kTypeCount = int(LightPaletteType::Custom) + 1;
constexpr int kTilesPerRow = 3;

QString text(const char *source)
{
    return lightWindowText("OrvWidget", source);
}

void logButton(const char *objectName)
{
    qCDebug(lcLight) << "[LightUI] Button clicked:" << objectName;
}

} // namespace

// The order matters: the texts need the widgets, the manager's signals need the refresh timer, and
// refresh needs both labels and grid. Without a light controller the window still opens and shows
// its empty label.
PaletteWindow::PaletteWindow(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("PaletteWindow"));
    if (LightController *light = LightController::instance()) {
        m_paletteManager = light->paletteManager();
        m_patch = light->patch();
        m_programmer = light->programmer();
        m_selectionManager = light->selectionManager();
    }
    buildUi();
    retranslateUi();
    if (Factory *own = factory())
        own->connectChild();
    qCDebug(lcLight) << "PaletteWindow created";
    connectPaletteManager();
    refresh();
}

PaletteWindow::~PaletteWindow() = default;

void PaletteWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // Only the tab bar serves: the tab index is the type.
    m_typeTabs = new QTabWidget(this);
    m_typeTabs->setObjectName(QStringLiteral("paletteTypeTabs"));
    m_typeTabs->setDocumentMode(true);
    for (int type = 0; type < kTypeCount; ++type) {
        auto *page = new QWidget(m_typeTabs);
        // The tab widget wants a page for each tab, but the tiles live in the scroll area below,
        // so the pages take no height.
        page->setMaximumHeight(0);
        m_typeTabs->addTab(page, LightPalette::typeName(LightPaletteType(type)));
    }
    // With Maximum the size hint is the upper limit, which leaves the spare height to the scroll
    // area.
    m_typeTabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_typeTabs);

    auto *bar = new QHBoxLayout;
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("editPaletteSearch"));
    m_searchEdit->setClearButtonEnabled(true);
    bar->addWidget(m_searchEdit, 2);
    m_timingLabel = new QLabel(this);
    bar->addWidget(m_timingLabel);
    m_timingEdit = new QLineEdit(this);
    m_timingEdit->setObjectName(QStringLiteral("editPaletteTiming"));
    // The buttons beside them would squeeze both fields to nothing.
    m_searchEdit->setMinimumWidth(60);
    m_timingEdit->setMinimumWidth(60);
    bar->addWidget(m_timingEdit, 2);
    auto newButton = [this, bar](const char *objectName) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(objectName));
        // Inside a dialog, Enter in the search or timing field would otherwise press one of these
        // buttons.
        button->setAutoDefault(false);
        bar->addWidget(button);
        return button;
    };
    m_newButton = newButton("btnPaletteNew");
    m_editButton = newButton("btnPaletteEdit");
    m_duplicateButton = newButton("btnPaletteDuplicate");
    m_renameButton = newButton("btnPaletteRename");
    m_deleteButton = newButton("btnPaletteDelete");
    m_refreshButton = newButton("btnPaletteRefresh");
    layout->addLayout(bar);

    // Why the last double click applied nothing; empty otherwise.
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("paletteStatusLabel"));
    m_statusLabel->setStyleSheet(QStringLiteral("color: #ff6b6b;"));
    m_statusLabel->setWordWrap(true);
    // Refusals quote palette names and the typed timing, which must not be read as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->hide();
    layout->addWidget(m_statusLabel);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("paletteEmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: #888; padding: 10px;"));
    layout->addWidget(m_emptyLabel);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("paletteScrollArea"));
    // The container follows the width and height of the view, which the alignment and the spare
    // row of the grid build on.
    m_scrollArea->setWidgetResizable(true);
    m_tileContainer = new QWidget(m_scrollArea);
    m_tileContainer->setObjectName(QStringLiteral("paletteTileContainer"));
    m_grid = new QGridLayout(m_tileContainer);
    m_grid->setContentsMargins(6, 6, 6, 6);
    m_grid->setSpacing(8);
    // Tiles stay packed in the top left corner of a large dock.
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scrollArea->setWidget(m_tileContainer);
    layout->addWidget(m_scrollArea, 1);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    // Zero means as soon as control is back in the event loop, after the code that caused the
    // change has finished.
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &PaletteWindow::refresh);

    connect(m_searchEdit, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Connected after the tabs are added: the first tab becoming current would otherwise refresh
    // while the window is still being built.
    connect(m_typeTabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is current. The bound also keeps the later cast to a palette
        // type within the known types.
        if (index < 0 || index >= kTypeCount)
            return;
        m_typeFilter = index;
        refresh();
    });
    connect(m_newButton, &QPushButton::clicked, this, [this] {
        logButton("btnPaletteNew");
        onNewClicked();
    });
    connect(m_editButton, &QPushButton::clicked, this, [this] {
        logButton("btnPaletteEdit");
        onEditClicked();
    });
    // Duplicate, rename and delete work on the current palette, while Edit goes by the selected
    // set. With no current palette the three do nothing.
    connect(m_duplicateButton, &QPushButton::clicked, this, [this] {
        logButton("btnPaletteDuplicate");
        duplicatePalette(m_selection.current);
    });
    connect(m_renameButton, &QPushButton::clicked, this, [this] {
        logButton("btnPaletteRename");
        renamePalette(m_selection.current);
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        logButton("btnPaletteDelete");
        deletePalette(m_selection.current);
    });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        logButton("btnPaletteRefresh");
        refresh();
    });
}

void PaletteWindow::retranslateUi()
{
    OrvWidget::retranslateUi();
    // The tabs are the first widget buildUi makes, so a call that arrives before it stops here.
    if (!m_typeTabs)
        return;
    setWindowTitle(text("Palettes"));
    for (int type = 0; type < kTypeCount; ++type)
        m_typeTabs->setTabText(type, LightPalette::typeName(LightPaletteType(type)));
    m_searchEdit->setPlaceholderText(text("Search"));
    m_timingEdit->setPlaceholderText(text("ex: 5 | 3/5 | 1/5*6*9"));
    m_timingLabel->setText(text("Timing palette"));
    m_newButton->setText(text("New Palette From Programmer"));
    m_editButton->setText(text("Edit Palette"));
    m_duplicateButton->setText(text("Duplicate Palette"));
    m_renameButton->setText(text("Rename Palette"));
    m_deleteButton->setText(text("Delete Palette"));
    m_refreshButton->setText(text("Refresh"));
    m_emptyLabel->setText(text("Aucune palette"));
}

// The window follows the manager it was given: a manager set later is
// followed in place of the one it replaces.
void PaletteWindow::connectPaletteManager()
{
    // Without this test, setting the same manager twice would connect its signals twice.
    if (m_connectedManager == m_paletteManager)
        return;
    // Null signal and slot stand for all: every connection from the old manager to this window
    // goes at once.
    if (m_connectedManager)
        disconnect(m_connectedManager, nullptr, this, nullptr);
    m_connectedManager = m_paletteManager;
    if (!m_paletteManager)
        return;
    // A burst of changes (palettes added one by one) rebuilds once.
    const auto schedule = [this] { m_refreshTimer->start(); };
    // The lambda takes no arguments, so it fits the four signals whatever they carry. With the
    // window as context, the connections end when it is destroyed.
    connect(m_paletteManager, &LightPaletteManager::palettesChanged, this, schedule);
    connect(m_paletteManager, &LightPaletteManager::paletteChanged, this, schedule);
    connect(m_paletteManager, &LightPaletteManager::paletteCreated, this, schedule);
    connect(m_paletteManager, &LightPaletteManager::paletteRemoved, this, schedule);
}

// Null is accepted with a warning: the old manager is let go and the window shows its empty label.
// The member is stored first, because connectPaletteManager compares against it.
void PaletteWindow::setPaletteManager(LightPaletteManager *manager)
{
    if (!manager)
        qWarning() << "[PaletteWindow] paletteManager is null";
    m_paletteManager = manager;
    connectPaletteManager();
    refresh();
}

// Refreshes because the tiles' used or unused text is counted from the patch. An editor that
// already exists is told here; one made later takes the patch when it is created.
void PaletteWindow::setPatch(LightPatch *patch)
{
    if (!patch)
        qWarning() << "[PaletteWindow] patch is null";
    m_patch = patch;
    if (m_paletteEditor)
        m_paletteEditor->setPatch(patch);
    refresh();
}

void PaletteWindow::setProgrammer(LightProgrammer *programmer)
{
    if (!programmer)
        qWarning() << "[PaletteWindow] programmer is null";
    m_programmer = programmer;
    if (m_paletteEditor)
        m_paletteEditor->setProgrammer(programmer);
    refresh();
}

// No refresh here: the selection manager is only read at the moment a palette is applied.
void PaletteWindow::setSelectionManager(LightSelectionManager *manager)
{
    if (!manager)
        qWarning() << "[PaletteWindow] selectionManager is null";
    m_selectionManager = manager;
}

void PaletteWindow::setTypeFilter(int type)
{
    m_typeFilter = type;
    refresh();
}

void PaletteWindow::refresh()
{
    // A direct refresh covers whatever a scheduled one was waiting for, so the pending one is
    // dropped.
    m_refreshTimer->stop();
    // Tiles from before are not removed here; they are hidden together with the scroll area.
    if (!m_paletteManager) {
        qWarning() << "[PaletteWindow] refresh skipped: paletteManager is null";
        m_emptyLabel->show();
        m_scrollArea->hide();
        return;
    }
    // Looks at palettes of all types. A type or search without a match is handled at the end of
    // rebuildTiles.
    const bool empty = m_paletteManager->palettes().isEmpty();
    m_emptyLabel->setVisible(empty);
    m_scrollArea->setVisible(!empty);
    rebuildTiles();
}

// Works in four steps: index the old tiles by uuid, empty the grid, place one tile per matching
// palette, then drop the tiles nobody asked for.
void PaletteWindow::rebuildTiles()
{
    // Tiles of palettes still listed are kept and shown again with the
    // palette as it is now; the rest go later, since one may be inside its
    // own callback. The container stays hidden meanwhile, so that the grid
    // is laid out and shown once rather than once per tile.
    const bool shown = m_tileContainer->isVisible();
    if (shown)
        m_tileContainer->hide();
    QHash<QString, PaletteTileWidget *> previous;
    previous.reserve(m_tiles.size());
    for (PaletteTileWidget *tile : std::as_const(m_tiles)) {
        // The hash holds one tile per uuid. A second tile with the same uuid is dropped here, as
        // it would otherwise be lost from both lists while still a child of the container.
        if (!previous.contains(tile->paletteUuid()))
            previous.insert(tile->paletteUuid(), tile);
        else
            dropTile(tile);
    }
    // takeAt hands over the layout item, which has to be deleted; the tile inside belongs to the
    // container and survives.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    m_tiles.clear();

    if (m_paletteManager) {
        const QList<LightPalette> palettes =
            searchPalettes(m_paletteManager->palettesOfType(LightPaletteType(m_typeFilter)), m_searchEdit->text());
        // One counter serves the whole rebuild instead of being built again for each tile. Without
        // a patch it stays empty and each palette counts as unused.
        std::optional<PaletteUsageCounter> usage;
        if (m_patch)
            usage.emplace(*m_patch);
        int row = 0;
        int column = 0;
        for (const LightPalette &palette : palettes) {
            // Taking removes the tile from the hash, so what remains after the loop is exactly
            // what is no longer listed.
            PaletteTileWidget *tile = previous.take(palette.uuid);
            if (tile)
                tile->setPalette(palette);
            else
                tile = newTile(palette);
            tile->setUsageCount(usage ? usage->count(palette) : 0);
            tile->setSelected(m_selection.selected.contains(palette.uuid));
            m_grid->addWidget(tile, row, column);
            tile->show();
            m_tiles.append(tile);
            // Fills rows from the left: with three per row, the fifth palette lands in row 1,
            // column 1.
            if (++column == kTilesPerRow) {
                column = 0;
                ++row;
            }
        }
    }
    for (PaletteTileWidget *tile : std::as_const(previous))
        dropTile(tile);
    // The row below the last takes the spare height, so that a few tiles
    // keep their own height in a tall dock.
    m_grid->setRowStretch(m_spareRow, 0);
    // Rounds up to the number of rows in use, which is also the index of the first free one: 7
    // tiles fill rows 0 to 2 and give 3, 6 tiles give 2. The old spare row loses its stretch
    // first, since it may hold tiles now.
    m_spareRow = int((m_tiles.size() + kTilesPerRow - 1) / kTilesPerRow);
    m_grid->setRowStretch(m_spareRow, 1);

    if (shown)
        m_tileContainer->show();
    // Lays out now rather than when the posted layout request arrives.
    m_grid->activate();
    // The manager may hold palettes while the type and search match none: refresh has then shown
    // the scroll area, and this turns it back.
    if (m_paletteManager && m_tiles.isEmpty()) {
        m_emptyLabel->show();
        m_scrollArea->hide();
    }
}

// Creates the tile and ties its gestures to the window's methods. The tile lives inside the
// container, so it is deleted with the window at the latest and the captured pointer holds.
PaletteTileWidget *PaletteWindow::newTile(const LightPalette &palette)
{
    auto *tile = new PaletteTileWidget(palette, m_tileContainer);
    // Each call gets its own copy of the uuid: a dialog's event loop may
    // delete the tile that holds it.
    tile->setOpenCallback([this](const QString &uuid) { applyPaletteFromTimingField(QString(uuid)); });
    tile->setRenameCallback([this](const QString &uuid) { renamePalette(QString(uuid)); });
    tile->setDuplicateCallback([this](const QString &uuid) { duplicatePalette(QString(uuid)); });
    tile->setDeleteCallback([this](const QString &uuid) { deletePalette(QString(uuid)); });
    tile->setEditCallback([this](const QString &uuid) { openPaletteEditor(QString(uuid)); });
    tile->setDragStartedCallback(
        [](const LightPalette &dragged) { qCDebug(lcLight) << "Drag palette started" << dragged.uuid; });
    tile->setSelectCallback(
        [this](const QString &uuid, Qt::KeyboardModifiers modifiers) { selectPalette(QString(uuid), modifiers); });
    return tile;
}

// Hidden at once, because the tile remains a child of the container until the event loop deletes
// it.
void PaletteWindow::dropTile(PaletteTileWidget *tile)
{
    tile->hide();
    tile->deleteLater();
}

// Builds a counter for a single palette; rebuildTiles shares one over its whole list instead.
int PaletteWindow::usageCount(const LightPalette &palette) const
{
    if (!m_patch)
        return 0;
    return PaletteUsageCounter(*m_patch).count(palette);
}

// Repaints the existing tiles without creating or dropping any, so the tile whose callback led
// here stays alive.
void PaletteWindow::updateTileSelection()
{
    for (PaletteTileWidget *tile : std::as_const(m_tiles))
        tile->setSelected(m_selection.selected.contains(tile->paletteUuid()));
}

void PaletteWindow::selectPalette(const QString &uuid, Qt::KeyboardModifiers modifiers)
{
    // clickPalette updates the shared selection from the uuid and the modifiers. On false the
    // tiles are not repainted.
    if (!clickPalette(m_selection, uuid, modifiers)) {
        qWarning() << "[PaletteWindow] cannot select palette: uuid is empty";
        return;
    }
    qCDebug(lcLight) << "[PaletteWindow] palette selected" << uuid;
    qCDebug(lcLight) << "[PaletteWindow] selected palettes =" << m_selection.selected;
    updateTileSelection();
}

void PaletteWindow::editPalette(const QString &uuid)
{
    openPaletteEditor(uuid);
}

void PaletteWindow::openPaletteEditor(const QString &paletteUuid)
{
    const QString uuid = paletteUuid; // may be an element of the selection
    if (!m_paletteManager || uuid.isEmpty()) {
        qWarning() << "[PaletteWindow] cannot open PaletteEditorWindow: invalid manager or uuid"
                   << m_paletteManager.data() << uuid;
        return;
    }
    // One editor serves the window: it is created on first use with the current manager, patch and
    // programmer, then loaded with another palette each time.
    if (!m_paletteEditor) {
        m_paletteEditor = new PaletteEditorWindow(this);
        m_paletteEditor->setPaletteManager(m_paletteManager);
        m_paletteEditor->setPatch(m_patch);
        m_paletteEditor->setProgrammer(m_programmer);
    }
    m_paletteEditor->loadPalette(uuid);
    m_paletteEditor->show();
    m_paletteEditor->raise();
    m_paletteEditor->activateWindow();

    m_selection.current = uuid;
    // The edited palette replaces the whole selection. This is also why the uuid is copied above:
    // clearing the set destroys the string the argument may refer to.
    m_selection.selected.clear();
    m_selection.selected.insert(uuid);
    updateTileSelection();
    qCDebug(lcLight) << "[PaletteWindow] opening PaletteEditorWindow" << uuid;
    qCDebug(lcLight) << "PaletteEditor opened" << uuid;
}

void PaletteWindow::createPaletteFromProgrammer(int type, const QString &name)
{
    if (!m_paletteManager || !m_programmer) {
        qWarning() << "[PaletteWindow] Cannot create palette: manager or programmer is null"
                   << m_paletteManager.data() << m_programmer.data();
        return;
    }
    const QString paletteName = name.isEmpty() ? text("Palette") : name;
    const LightPalette palette =
        m_paletteManager->createFromProgrammer(paletteName, LightPaletteType(type), m_programmer);
    // An empty palette means the programmer held nothing to store, and it never reaches the
    // manager.
    if (palette.isEmpty()) {
        qWarning() << "PaletteWindow: programmer empty, palette not created";
        return;
    }
    // Added before the editor opens, because the editor is given only the uuid.
    if (!m_paletteManager->addPalette(palette)) {
        qWarning() << "[PaletteWindow] the palette manager refused the palette" << palette.uuid;
        return;
    }
    openPaletteEditor(palette.uuid);
}

void PaletteWindow::duplicatePalette(const QString &uuid)
{
    if (!m_paletteManager || uuid.isEmpty())
        return;
    LightPalette copy = m_paletteManager->palette(uuid);
    // The manager answers an unknown uuid with a palette whose own uuid is empty; the methods
    // below test for it in the same way.
    if (copy.uuid.isEmpty())
        return;
    copy.name += text(" copy");
    copy.updatedAt = QDateTime::currentDateTime();
    // Entries, type and colour are carried over, but the copy needs its own identity: the uuid is
    // what tiles, selection and manager go by.
    copy.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!m_paletteManager->addPalette(copy)) {
        qWarning() << "[PaletteWindow] the palette manager refused the palette" << copy.uuid;
        return;
    }
    openPaletteEditor(copy.uuid);
}

// Looks the palette up twice: first to offer its present name in the dialog, then again to change
// only name and time on what is stored after the answer.
void PaletteWindow::renamePalette(const QString &paletteUuid)
{
    const QString uuid = paletteUuid; // the dialog may change what it refers to
    if (!m_paletteManager || uuid.isEmpty())
        return;
    LightPalette palette = m_paletteManager->palette(uuid);
    if (palette.uuid.isEmpty())
        return;
    WindowTextDialog dialog;
    dialog.title = text("Rename palette");
    dialog.label = text("Name");
    dialog.text = palette.name;
    const std::optional<QString> answer = WindowDialogs::askText(this, dialog);
    // A cancelled dialog, an empty name and a manager that went away during the dialog all leave
    // the palette as it was.
    if (!answer || answer->isEmpty() || !m_paletteManager)
        return;
    // The dialog ran an event loop: store over what the manager holds now.
    palette = m_paletteManager->palette(uuid);
    // Removed while the dialog was open: there is nothing left to rename.
    if (palette.uuid.isEmpty())
        return;
    palette.name = *answer;
    palette.updatedAt = QDateTime::currentDateTime();
    m_paletteManager->updatePalette(palette);
}

void PaletteWindow::deletePalette(const QString &paletteUuid)
{
    const QString uuid = paletteUuid; // may be the window's own current palette
    if (!m_paletteManager || uuid.isEmpty())
        return;
    // Without a counter installed the result is 0, and the palette is removed without a question,
    // as is one that no cue uses.
    const int cues = m_linkedCueCounter ? m_linkedCueCounter(uuid) : 0;
    if (cues > 0) {
        WindowDialog box;
        box.icon = QMessageBox::Warning;
        box.title = text("Supprimer la palette");
        box.text = text("La palette « %1 » est utilisée par des cues lumière : %2.")
                       .arg(m_paletteManager->palette(uuid).name, QString::number(cues));
        box.informativeText = text("Sans elle, ces cues ne joueront rien. Supprimer la palette ?");
        box.buttons = QMessageBox::Yes | QMessageBox::No;
        // Enter keeps the palette, and so does any answer other than Yes.
        box.defaultButton = QMessageBox::No;
        box.textFormat = Qt::PlainText;
        if (WindowDialogs::ask(this, box) != QMessageBox::Yes)
            return;
        // The box ran an event loop: the palette may have gone meanwhile.
        if (!m_paletteManager)
            return;
    }
    // Cleared before the removal, so that code reacting to it no longer finds this uuid as
    // current.
    if (uuid == m_selection.current)
        m_selection.current.clear();
    m_paletteManager->removePalette(uuid);
}

// Returns a default palette when there is no manager or no current uuid.
LightPalette PaletteWindow::currentPalette() const
{
    if (!m_paletteManager || m_selection.current.isEmpty())
        return {};
    return m_paletteManager->palette(m_selection.current);
}

// The new palette takes the type of the current filter. Whether the programmer holds anything is
// only found out after the name is given, and manager and programmer are tested there, after the
// dialog's event loop.
void PaletteWindow::onNewClicked()
{
    WindowTextDialog dialog;
    dialog.title = text("New palette");
    dialog.label = text("Name");
    const std::optional<QString> answer = WindowDialogs::askText(this, dialog);
    if (!answer || answer->isEmpty())
        return;
    createPaletteFromProgrammer(m_typeFilter, *answer);
}

// Needs exactly one selected palette: none and several each get their own message.
void PaletteWindow::onEditClicked()
{
    qCDebug(lcLight) << "[PaletteWindow] Edit Palette clicked";
    if (m_selection.selected.isEmpty()) {
        qWarning() << "[PaletteWindow] Edit Palette refused: no palette selected";
        showWarningBox(text("Aucune palette selectionnee."));
        return;
    }
    if (m_selection.selected.size() > 1) {
        qWarning() << "[PaletteWindow] Edit Palette refused: multiple palettes selected";
        showWarningBox(text("Selectionne une seule palette a editer."));
        return;
    }
    // The set has one element here, so its first is the selected one. The argument refers into the
    // set, which openPaletteEditor clears.
    openPaletteEditor(*m_selection.selected.cbegin());
}

void PaletteWindow::showWarningBox(const QString &message)
{
    WindowDialog box;
    box.icon = QMessageBox::Warning;
    box.title = text("Palette");
    box.text = message;
    box.buttons = QMessageBox::Ok;
    box.textFormat = Qt::PlainText;
    WindowDialogs::ask(this, box);
}

// An empty reason hides the label, so the same method shows a refusal and clears the previous one.
void PaletteWindow::showRefusal(const QString &reason)
{
    m_statusLabel->setText(reason);
    m_statusLabel->setVisible(!reason.isEmpty());
}

// Serves a tile's double click and its menu entry. The timing is settled first, then the palette
// is selected, then applied.
void PaletteWindow::applyPaletteFromTimingField(const QString &uuid)
{
    qCDebug(lcLight) << "[PaletteWindow] palette double clicked" << uuid;
    const QString field = m_timingEdit->text();
    PaletteTiming timing = parsePaletteTiming(field);
    // The programmer's fade only stands in for a blank field: with a fade of 2000 ms both fades
    // become 2000 and the delays stay as parsed. Anything typed takes precedence.
    if (field.trimmed().isEmpty() && m_programmer && m_programmer->fadeMs() > 0) {
        timing.fadeInMs = m_programmer->fadeMs();
        timing.fadeOutMs = m_programmer->fadeMs();
    }
    qCDebug(lcLight) << "[PaletteWindow] apply palette timing" << timing.fadeInMs << timing.fadeOutMs
                     << timing.delayInMs << timing.delayOutMs;
    // Refused before the selection is touched, so a mistyped timing leaves the selected tiles as
    // they were.
    if (!timing.valid) {
        qWarning() << "[PaletteWindow] Timing palette invalide:" << timing.error;
        showRefusal(text("Timing palette invalide: %1").arg(field.trimmed()));
        return;
    }
    // Selects as a plain click would, whatever keys were held, so the tile shows which palette was
    // asked for.
    selectPalette(uuid, Qt::NoModifier);
    applyPaletteWithTiming(uuid, timing);
}

// Does not read the timing field: it starts from a default timing and takes over the programmer's
// fade if there is one.
void PaletteWindow::applyPalette(const QString &uuid)
{
    PaletteTiming timing;
    if (m_programmer && m_programmer->fadeMs() > 0) {
        timing.fadeInMs = m_programmer->fadeMs();
        timing.fadeOutMs = m_programmer->fadeMs();
    }
    applyPaletteWithTiming(uuid, timing);
}

// Missing objects and an empty uuid are only logged. The refusals a user can act on, such as a bad
// timing or no selected fixture, also appear in the status label.
void PaletteWindow::applyPaletteWithTiming(const QString &uuid, const PaletteTiming &timing)
{
    qCDebug(lcLight) << "[PaletteWindow] Apply palette clicked" << uuid;
    qCDebug(lcLight) << "[PaletteWindow] paletteManager =" << m_paletteManager.data();
    qCDebug(lcLight) << "[PaletteWindow] patch =" << m_patch.data();
    qCDebug(lcLight) << "[PaletteWindow] programmer =" << m_programmer.data();
    qCDebug(lcLight) << "[PaletteWindow] selectionManager =" << m_selectionManager.data();

    if (!m_paletteManager) {
        qWarning() << "[PaletteWindow] Cannot apply palette: paletteManager is null";
        return;
    }
    if (!m_programmer) {
        qWarning() << "[PaletteWindow] Cannot apply palette: programmer is null";
        return;
    }
    if (!m_patch) {
        qWarning() << "[PaletteWindow] Cannot apply palette: patch is null";
        return;
    }
    // Tested here as well, since the timing comes from the caller and not only from the field
    // checked above.
    if (!timing.valid) {
        qWarning() << "[PaletteWindow] Timing palette invalide:" << timing.error;
        showRefusal(timing.error);
        return;
    }
    // Spaces around the uuid are ignored for the lookup; the log shows it as it was passed.
    const QString id = uuid.trimmed();
    if (id.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: paletteUuid is empty";
        return;
    }
    const LightPalette palette = m_paletteManager->palette(id);
    if (palette.uuid.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: palette not found" << uuid;
        showRefusal(text("Palette introuvable"));
        return;
    }

    // Without a selection manager the target list is made from an empty list of fixtures.
    const QStringList targets =
        paletteTargets(m_selectionManager ? m_selectionManager->selectedFixtureUuids() : QStringList());
    if (targets.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: no fixtures selected" << palette.uuid;
        showRefusal(text("%1 : aucune fixture sélectionnée").arg(palette.name));
        return;
    }
    // Kept apart from the later check: here the palette itself has nothing active, whatever
    // fixtures are selected.
    const QMap<QString, LightPaletteEntry> values = paletteValues(palette);
    if (values.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: palette has no active entries" << palette.uuid;
        showRefusal(text("%1 : aucune valeur active dans la palette").arg(palette.name));
        return;
    }

    // Patch and programmer are dereferenced, which the tests at the top allow. The result counts
    // the values written; 0 means that none of the palette's values suited any selected fixture.
    const int written = writePaletteValues(palette.uuid, values, targets, *m_patch, *m_programmer, timing);
    if (written == 0) {
        qWarning() << "[PaletteWindow] palette applied no values" << palette.uuid << palette.name;
        showRefusal(text("%1 : ne s'applique à aucune fixture sélectionnée").arg(palette.name));
        return;
    }
    // Only a successful application clears the last refusal.
    showRefusal(QString());
    m_selection.current = palette.uuid;
    qCDebug(lcLight) << "[PaletteWindow] palette applied to Programmer" << palette.uuid << palette.name
                     << "entries =" << written << "fadeIn" << timing.fadeInMs << "fadeOut" << timing.fadeOutMs
                     << "delayIn" << timing.delayInMs << "delayOut" << timing.delayOutMs;
    // The call may come from a tile's own callback. Tiles dropped by the rebuild are deleted
    // later, so that tile outlives the call.
    refresh();
}

} // namespace Orvalis::Light
