/*
 * Builds the controls of a panel that edits video surfaces and the render windows showing them,
 * connects them to slots, and refills them from the two registries m_surfaces and m_renderWindows.
 * buildPanel() has to run before connectPanel() and retranslateUi(), which both use the widgets it
 * creates. The rebuild functions fill a list through fillRows(), settle which id is selected, then
 * call the update functions, which copy the selected entry's state into the controls. Selection is
 * held as an id, so it can outlive a change of row numbers. Filling a control emits the same
 * signals as an edit, so refills work under a QSignalBlocker or with m_updatingUi set.
 */
#include "video/VideoSurfaces.h"

#include "core/OrvDockWidget.h"
#include "core/WidgetColours.h"
#include "video/Ui_VideoSurfaces.h"
#include "video/VideoSurface.h"
#include "video/VideoSurfaceWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An alpha of 45 out of 255 gives a tint of about 18 percent. The QWidget selector also matches
// the row's children, and the heavier label font can change the size the row needs, which
// fitItem() then passes on to the item.
const char *const currentRowStyle =
    "QWidget { background-color: rgba(255, 210, 0, 45); border-radius: 3px; }QLabel { font-weight: 600; }";

// One row of the surface or render window list: its text and a red "x"
// that deletes what the row shows.
class ListRowWidget : public QWidget
{
    Q_OBJECT
public:
    ListRowWidget(const QString &text, int row, const QString &tooltip, QWidget *parent = nullptr)
        : QWidget(parent)
        , row(row)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 2, 4, 2);
        layout->setSpacing(6);
        label = new QLabel(text, this);
        // The label takes all spare width, which keeps the delete button at the right edge
        // whatever the length of the text.
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(label);
        deleteButton = new QToolButton(this);
        deleteButton->setText(QStringLiteral("x"));
        deleteButton->setToolTip(tooltip);
        deleteButton->setAutoRaise(true);
        deleteButton->setFixedSize(18, 18);
        deleteButton->setCursor(Qt::PointingHandCursor);
        deleteButton->setStyleSheet(QStringLiteral("QToolButton { color: #c62828; font-weight: 700; border: none; "
                                                   "padding: 0px; min-width: 18px; max-width: 18px; "
                                                   "min-height: 18px; max-height: 18px; }"
                                                   "QToolButton:hover { color: #e53935; }"));
        layout->addWidget(deleteButton, 0, Qt::AlignRight);
        // The button consumes its own mouse press, so mousePressEvent() does not select the row in
        // this case and the click has to do it before deleting. Removing comes last because it may
        // refill the list and leave this widget waiting for deletion. The member is written as
        // this->row because the constructor's parameter of the same name hides it.
        connect(deleteButton, &QToolButton::clicked, this, [this]() {
            if (activate)
                activate(this->row);
            if (remove)
                remove(this->row);
        });
        setStyleSheet(QString());
    }

    // The list item gets this row's height, now and whenever its font or
    // style (the application's style sheet) changes what the row needs.
    // A row outlives its item by a moment (the list deletes it later), so
    // the item is looked up again each time.
    void fitItem()
    {
        // Events can arrive before fillRows() has set the list and index, and after the item is
        // gone. The persistent index turns invalid once its item is removed, and the QPointer
        // turns null once the list is destroyed.
        if (!list || !index.isValid())
            return;
        QListWidgetItem *item = list->item(index.row());
        // The row may have been replaced on a live item, so only the widget that the item
        // currently shows may set its height.
        if (!item || list->itemWidget(item) != this)
            return;
        // Without polishing first, a row that was not shown yet would be measured before the style
        // sheet's font and padding apply to it.
        ensurePolished();
        const QSize hint = sizeHint();
        // Writing the hint makes the list lay itself out again, which can send this row another
        // layout request. Skipping an unchanged hint ends that circle.
        if (hint.isValid() && item->sizeHint() != hint)
            item->setSizeHint(hint);
    }

    // Position in the panel's registry, handed to both callbacks. It is fixed when the row is
    // built and does not follow later insertions or removals, so the list has to be refilled after
    // such a change.
    int row = -1;
    QLabel *label = nullptr;
    QToolButton *deleteButton = nullptr;
    QPointer<QListWidget> list;
    // Follows the item if it moves within the list, unlike the plain row number above.
    QPersistentModelIndex index;
    // Both callbacks may be empty and are tested before each call.
    std::function<void(int)> activate;
    std::function<void(int)> remove;

protected:
    bool event(QEvent *event) override
    {
        // The base class goes first so that the layout and style have taken in the change before
        // fitItem() asks for the new size hint.
        const bool result = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::StyleChange
            || event->type() == QEvent::FontChange)
            fitItem();
        return result;
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The row widget covers its item, so the selection is made here. The base handler then
        // ignores the press, which lets it travel on to the list's viewport.
        if (activate)
            activate(row);
        QWidget::mousePressEvent(event);
    }
};

// Gives each row widget its whole item: a style's item padding (the
// application's style sheet has one) would otherwise squeeze the row.
class RowWidgetDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Item views place item widgets through the same delegate call as editors, so this override
    // decides the row's geometry too.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
};

// Makes a spin box owned by the given parent. QDoubleSpinBox rounds its range and its values to
// the current number of decimals, so the decimals are set before the range. With 3 decimals, a
// value of 0.1234 is held as 0.123.
QDoubleSpinBox *makeSpin(QWidget *parent, const QString &name, double minimum, double maximum, double step,
                         int decimals)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

// A template because the panel needs both QPushButton and QToolButton, and the setters used here
// exist on either one. A checkable button also emits toggled when code changes its state, which
// the update functions have to allow for.
template<typename Button>
Button *makeButton(QWidget *parent, const QString &name, const QString &text, bool checkable = false)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(checkable);
    return button;
}

// Returns a layout without a parent. The caller must add it to a form or box layout, which then
// takes ownership. The widgets must not be null.
QHBoxLayout *rowLayout(const QList<QWidget *> &widgets)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return layout;
}

// Does nothing when the field has no label of its own, as with a button that spans the whole form
// row.
void setLabelFor(QFormLayout *form, QWidget *field, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
        label->setText(text);
}

// Overload for rows whose field is a layout of several widgets. The null test is needed because
// fieldLayout() returns null for a row that is absent or holds a single widget.
void setLabelFor(QFormLayout *form, QLayout *field, const QString &text)
{
    if (!field)
        return;
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
        label->setText(text);
}

// The layout in the field column of a form row, null when none.
QLayout *fieldLayout(QFormLayout *form, int row)
{
    QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
    return item ? item->layout() : nullptr;
}

} // namespace

// Creates the controls with the panel as parent and arranges them, without connecting anything or
// filling in values. The generated form must be set up already, since its add button and vertical
// layout are used here.
void VideoSurfaces::buildPanel()
{
    m_ui->addButton->setText(tr("+ Surface"));

    m_surfaceList = new QListWidget(this);
    m_surfaceList->setObjectName(QStringLiteral("surfaceList"));
    m_surfaceList->setItemDelegate(new RowWidgetDelegate(m_surfaceList));
    m_surfaceNameEdit = new QLineEdit(this);
    m_surfaceNameEdit->setObjectName(QStringLiteral("surfaceNameEdit"));
    m_renderTargetsList = new QListWidget(this);
    m_renderTargetsList->setObjectName(QStringLiteral("renderTargetsList"));
    // Rows in this list carry check boxes, so a selected row would have no meaning of its own. The
    // same holds for m_windowSurfacesList.
    m_renderTargetsList->setSelectionMode(QAbstractItemView::NoSelection);
    const char *const axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        // The axis letter goes into the object name, giving sizeXSpin, sizeYSpin and sizeZSpin.
        // Style sheets and findChild() see these names, so changing the pattern changes what they
        // match.
        m_sizeSpins[i] = makeSpin(this, QStringLiteral("size%1Spin").arg(QLatin1String(axes[i])), -10, 10, 0.1, 3);
        m_translationSpins[i] =
            makeSpin(this, QStringLiteral("translation%1Spin").arg(QLatin1String(axes[i])), -10, 10, 0.1, 3);
        m_rotationSpins[i] =
            makeSpin(this, QStringLiteral("rotation%1Spin").arg(QLatin1String(axes[i])), -360, 360, 1, 2);
    }
    m_alphaSlider = new QSlider(Qt::Horizontal, this);
    m_alphaSlider->setObjectName(QStringLiteral("alphaSlider"));
    // The slider counts whole percent while the spin box beside it holds 0 to 1 with three
    // decimals, so only the spin box can show a value such as 0.375 exactly.
    m_alphaSlider->setRange(0, 100);
    m_alphaSpin = makeSpin(this, QStringLiteral("alphaSpin"), 0, 1, 0.01, 3);
    m_layerSpin = new QSpinBox(this);
    m_layerSpin->setObjectName(QStringLiteral("layerSpin"));
    m_layerSpin->setRange(-9999, 9999);
    m_backgroundColorButton = makeButton<QPushButton>(this, QStringLiteral("backgroundColorButton"),
                                                      tr("Background Color"));
    m_colorSwatch = new QLabel(this);
    m_colorSwatch->setObjectName(QStringLiteral("colorSwatch"));
    m_backgroundResetButton = makeButton<QPushButton>(this, QStringLiteral("backgroundResetButton"), tr("Reset"));
    m_curveButton = makeButton<QToolButton>(this, QStringLiteral("curveButton"), tr("Curve"), true);
    m_transformResetButton =
        makeButton<QPushButton>(this, QStringLiteral("transformResetButton"), tr("Reset transform"));
    m_moveUpButton = makeButton<QPushButton>(this, QStringLiteral("moveUpButton"), tr("Move up"));
    m_moveDownButton = makeButton<QPushButton>(this, QStringLiteral("moveDownButton"), tr("Move down"));
    m_bringToFrontButton = makeButton<QPushButton>(this, QStringLiteral("bringToFrontButton"), tr("Bring to front"));
    m_sendToBackButton = makeButton<QPushButton>(this, QStringLiteral("sendToBackButton"), tr("Send to back"));

    m_addRenderWindowButton =
        makeButton<QPushButton>(this, QStringLiteral("addRenderWindowButton"), tr("+ Render Window"));
    m_renderWindowList = new QListWidget(this);
    m_renderWindowList->setObjectName(QStringLiteral("renderWindowList"));
    m_renderWindowList->setItemDelegate(new RowWidgetDelegate(m_renderWindowList));
    m_renderWindowList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_showButton = makeButton<QPushButton>(this, QStringLiteral("showButton"), tr("Show"));
    m_hideButton = makeButton<QPushButton>(this, QStringLiteral("hideButton"), tr("Hide"));
    m_fullscreenButton = makeButton<QPushButton>(this, QStringLiteral("fullscreenButton"), tr("Fullscreen"), true);
    m_warpButton = makeButton<QPushButton>(this, QStringLiteral("warpButton"), tr("Warp"), true);
    m_dockButton = makeButton<QPushButton>(this, QStringLiteral("dockButton"), tr("Dock"), true);
    m_renderNameEdit = new QLineEdit(this);
    m_renderNameEdit->setObjectName(QStringLiteral("renderNameEdit"));
    m_screenCombo = new QComboBox(this);
    m_screenCombo->setObjectName(QStringLiteral("screenCombo"));
    m_windowSurfacesList = new QListWidget(this);
    m_windowSurfacesList->setObjectName(QStringLiteral("windowSurfacesList"));
    m_windowSurfacesList->setSelectionMode(QAbstractItemView::NoSelection);

    m_surfaceForm = new QFormLayout;
    m_surfaceForm->setContentsMargins(0, 0, 0, 0);
    m_surfaceForm->addRow(tr("Surface Name"), m_surfaceNameEdit);
    m_surfaceForm->addRow(tr("Render Targets"), m_renderTargetsList);
    // From here on the order of rows matters beyond looks. retranslateUi() finds these labels by
    // row number: size is 2, translation 3, rotation 4, alpha 5, order 6 and background 7. A row
    // inserted above any of them needs the numbers changed there as well.
    m_surfaceForm->addRow(tr("Size X / Y / Z"), rowLayout({m_sizeSpins[0], m_sizeSpins[1], m_sizeSpins[2]}));
    m_surfaceForm->addRow(tr("Translation X / Y / Z"),
                          rowLayout({m_translationSpins[0], m_translationSpins[1], m_translationSpins[2]}));
    m_surfaceForm->addRow(tr("Rotation X / Y / Z"),
                          rowLayout({m_rotationSpins[0], m_rotationSpins[1], m_rotationSpins[2]}));
    m_surfaceForm->addRow(tr("Alpha"), rowLayout({m_alphaSlider, m_alphaSpin}));
    m_surfaceForm->addRow(tr("Order / Layer"), rowLayout({m_layerSpin, m_moveUpButton, m_moveDownButton,
                                                          m_bringToFrontButton, m_sendToBackButton}));
    m_surfaceForm->addRow(tr("Background"),
                          rowLayout({m_backgroundColorButton, m_colorSwatch, m_backgroundResetButton}));
    // The two buttons span both columns and have no label, so they sit after the numbered rows
    // without affecting them.
    m_surfaceForm->addRow(m_curveButton);
    m_surfaceForm->addRow(m_transformResetButton);

    m_renderForm = new QFormLayout;
    m_renderForm->setContentsMargins(0, 0, 0, 0);
    m_renderForm->addRow(tr("Render Name"), m_renderNameEdit);
    m_renderForm->addRow(tr("Surfaces"), m_windowSurfacesList);
    m_renderForm->addRow(tr("Screen"), m_screenCombo);

    // Between the form's add button (0) and its spacer (last).
    QVBoxLayout *layout = m_ui->verticalLayout;
    // The positions must be filled in ascending order, because each one counts the entries
    // inserted just before it.
    layout->insertWidget(1, m_surfaceList);
    layout->insertLayout(2, m_surfaceForm);
    layout->insertWidget(3, m_addRenderWindowButton);
    layout->insertWidget(4, m_renderWindowList);
    layout->insertLayout(5, rowLayout({m_showButton, m_hideButton, m_fullscreenButton, m_warpButton, m_dockButton}));
    layout->insertLayout(6, m_renderForm);
}

// Connects the controls to their slots. It must run once only, since a second run would make each
// slot fire twice for one action.
void VideoSurfaces::connectPanel()
{
    connect(m_ui->addButton, &QPushButton::clicked, this, &VideoSurfaces::createSurface);
    connect(m_addRenderWindowButton, &QPushButton::clicked, this, &VideoSurfaces::createRenderWindow);
    connect(m_surfaceList, &QListWidget::currentRowChanged, this, &VideoSurfaces::onSurfaceListCurrentRowChanged);
    connect(m_renderWindowList, &QListWidget::currentRowChanged, this,
            &VideoSurfaces::onRenderWindowListCurrentRowChanged);
    // editingFinished comes on Return or when the field loses focus, so a name is applied as a
    // whole and not letter by letter.
    connect(m_surfaceNameEdit, &QLineEdit::editingFinished, this, &VideoSurfaces::renameSelectedSurface);
    // itemChanged reports any change of an item's data, not just a click on its check box, so code
    // that refills this list has to block its signals.
    connect(m_renderTargetsList, &QListWidget::itemChanged, this, &VideoSurfaces::updateSelectedSurfaceTargets);
    // Each array decays to a pointer to its first spin box and loses its length, so the bound of 3
    // below has to match the arrays.
    for (QDoubleSpinBox *const *spins : {m_sizeSpins, m_translationSpins, m_rotationSpins}) {
        for (int i = 0; i < 3; ++i)
            connect(spins[i], &QDoubleSpinBox::valueChanged, this, &VideoSurfaces::onSurfaceTransformChanged);
    }
    connect(m_alphaSlider, &QSlider::valueChanged, this, &VideoSurfaces::onSurfaceAlphaSliderChanged);
    connect(m_alphaSpin, &QDoubleSpinBox::valueChanged, this, &VideoSurfaces::onSurfaceAlphaSpinChanged);
    connect(m_layerSpin, &QSpinBox::valueChanged, this, &VideoSurfaces::onSurfaceLayerOrderChanged);
    connect(m_moveUpButton, &QPushButton::clicked, this, &VideoSurfaces::moveSelectedSurfaceForward);
    connect(m_moveDownButton, &QPushButton::clicked, this, &VideoSurfaces::moveSelectedSurfaceBackward);
    connect(m_bringToFrontButton, &QPushButton::clicked, this, &VideoSurfaces::moveSelectedSurfaceToFront);
    connect(m_sendToBackButton, &QPushButton::clicked, this, &VideoSurfaces::moveSelectedSurfaceToBack);
    connect(m_backgroundColorButton, &QPushButton::clicked, this,
            &VideoSurfaces::chooseSelectedSurfaceBackgroundColor);
    connect(m_backgroundResetButton, &QPushButton::clicked, this,
            &VideoSurfaces::resetSelectedSurfaceBackgroundColor);
    connect(m_transformResetButton, &QPushButton::clicked, this, &VideoSurfaces::resetSelectedSurfaceTransform);
    connect(m_curveButton, &QToolButton::toggled, this, &VideoSurfaces::setCurveHandlesVisible);
    connect(m_renderNameEdit, &QLineEdit::editingFinished, this, &VideoSurfaces::renameSelectedRenderWindow);
    connect(m_showButton, &QPushButton::clicked, this, &VideoSurfaces::showSelectedRenderWindow);
    connect(m_hideButton, &QPushButton::clicked, this, &VideoSurfaces::hideSelectedRenderWindow);

    m_fullscreenShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // With this context the keys work only while the panel or one of its children has the focus,
    // leaving them free for the rest of the application.
    m_fullscreenShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    m_fullscreenKeyShortcut = new QShortcut(QKeySequence(Qt::Key_F11), this);
    m_fullscreenKeyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_fullscreenShortcut, &QShortcut::activated, this, &VideoSurfaces::toggleSelectedRenderWindowFullscreen);
    connect(m_fullscreenKeyShortcut, &QShortcut::activated, this,
            &VideoSurfaces::toggleSelectedRenderWindowFullscreen);

    // These buttons report toggled, which also fires on setChecked() from code.
    // updateRenderSelectionState() therefore blocks them while it shows a window's state.
    // Otherwise, merely selecting another window would run these slots.
    connect(m_fullscreenButton, &QPushButton::toggled, this, &VideoSurfaces::setSelectedRenderWindowFullscreen);
    connect(m_warpButton, &QPushButton::toggled, this, &VideoSurfaces::setSelectedRenderWindowWarp);
    connect(m_dockButton, &QPushButton::toggled, this, &VideoSurfaces::setSelectedRenderDocked);
    connect(m_screenCombo, &QComboBox::currentIndexChanged, this, &VideoSurfaces::setSelectedRenderWindowScreen);
    connect(m_windowSurfacesList, &QListWidget::itemChanged, this,
            &VideoSurfaces::updateSelectedRenderWindowSurfaces);
}

// Replaces the whole content of a list with one ListRowWidget per entry. Callers block the list's
// signals around the call, as clearing and inserting could otherwise report current row changes
// halfway through. The view still updates, since it listens to its model and the model is not
// blocked.
void VideoSurfaces::fillRows(QListWidget *list, const QList<ListRow> &rows, const QString &tooltip)
{
    list->clear();
    // The items go in at once: one insertion instead of one per row.
    list->addItems(QStringList(rows.size(), QString()));
    for (int i = 0; i < rows.size(); ++i) {
        const ListRow &entry = rows.at(i);
        // The entry's own row is passed on, not the loop index. The callers skip null registry
        // entries, so the two can differ.
        auto *widget = new ListRowWidget(entry.text, entry.row, tooltip);
        widget->activate = entry.activate;
        widget->remove = entry.remove;
        QListWidgetItem *item = list->item(i);
        // This leaves out the check box and drag flags that a list item has by default. The item's
        // own text stays empty because the widget draws it.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Measured inside the list, where the style that draws it applies.
        list->setItemWidget(item, widget);
        // fitItem() needs the list, the index and the widget already set on the item, so it is
        // called last.
        widget->list = list;
        widget->index = QPersistentModelIndex(list->indexFromItem(item));
        widget->fitItem();
    }
}

// Marks the list's current row and clears the mark from the others. It does not change the
// selection, so it has to be called again after each change of the current row.
void VideoSurfaces::highlightCurrentRow(QListWidget *list)
{
    if (!list)
        return;
    const int current = list->currentRow();
    for (int i = 0; i < list->count(); ++i) {
        // The cast relies on ListRowWidget's own meta object, which comes from its Q_OBJECT macro
        // and the moc include at the end.
        auto *row = qobject_cast<ListRowWidget *>(list->itemWidget(list->item(i)));
        if (!row)
            continue;
        const QString sheet = i == current ? QString::fromLatin1(currentRowStyle) : QString();
        // Setting a style sheet polishes the row again and sends it a style change, which leads to
        // a new measurement. Rows that already look right are left alone.
        if (row->styleSheet() != sheet)
            row->setStyleSheet(sheet);
    }
}

// Refills the surface list, makes sure a selection exists when there is something to select,
// refreshes the controls and then announces the names.
void VideoSurfaces::rebuildSurfaceList()
{
    if (!m_surfaceList)
        return;
    QStringList names;
    {
        // The blocker covers only the refill. It ends before the selection is restored below.
        const QSignalBlocker blocker(m_surfaceList);
        QList<ListRow> rows;
        for (int i = 0; i < m_surfaces.size(); ++i) {
            VideoSurface *surface = m_surfaces.at(i);
            if (!surface)
                continue;
            const QString name = surfaceDisplayName(i);
            // The marker goes into the visible text only. The list of names sent out at the end
            // carries the plain display name.
            QString text = name;
            if (!surface->currentImage().isNull())
                text += tr(" [active]");
            rows.append({text, i,
                         [this](int row) {
                             if (m_surfaceList)
                                 m_surfaceList->setCurrentRow(row);
                         },
                         [this](int row) { deleteSurface(row); }});
            names.append(name);
        }
        fillRows(m_surfaceList, rows, tr("Delete surface"));
    }
    if (m_surfaceList->count() == 0) {
        m_selectedSurfaceId.clear();
        const QSignalBlocker blocker(m_surfaceList);
        m_surfaceList->setCurrentRow(-1);
    } else {
        selectSurfaceById(m_selectedSurfaceId, false);
        // Nothing is selected at this point, so the first row becomes current. The row change
        // still reaches its slot, but with m_updatingUi set, and the id is recorded here directly.
        if (m_selectedSurfaceId.isEmpty()) {
            {
                const QScopedValueRollback<bool> guard(m_updatingUi, true);
                m_surfaceList->setCurrentRow(0);
            }
            if (!m_surfaces.isEmpty() && m_surfaces.at(0))
                m_selectedSurfaceId = m_surfaces.at(0)->id();
        }
    }
    // The controls are refreshed once the selected id is settled, and the signal goes out last, so
    // its receivers find the panel already up to date.
    updateSurfaceSelectionState();
    emit surfaceListChanged(names);
}

// Counterpart of rebuildSurfaceList() for the render windows, with the same steps for keeping or
// choosing a selection.
void VideoSurfaces::rebuildRenderWindowList()
{
    if (!m_renderWindowList)
        return;
    {
        const QSignalBlocker blocker(m_renderWindowList);
        QList<ListRow> rows;
        for (int i = 0; i < m_renderWindows.size(); ++i) {
            VideoSurfaceWindow *window = m_renderWindows.at(i);
            if (!window)
                continue;
            QString text = window->displayTitle();
            // The markers add up, so a visible docked window titled Left reads "Left [visible]
            // [dock]". They are computed only here, which means a change of any of these states
            // needs another rebuild to show.
            if (window->isVisible())
                text += tr(" [visible]");
            if (window->fullscreen())
                text += tr(" [fullscreen]");
            if (renderDockAt(i))
                text += tr(" [dock]");
            rows.append({text, i,
                         [this](int row) {
                             if (m_renderWindowList)
                                 m_renderWindowList->setCurrentRow(row);
                         },
                         [this](int row) { deleteRenderWindow(row); }});
        }
        fillRows(m_renderWindowList, rows, tr("Delete render window"));
    }
    if (m_renderWindowList->count() == 0) {
        m_selectedRenderWindowId.clear();
        const QSignalBlocker blocker(m_renderWindowList);
        m_renderWindowList->setCurrentRow(-1);
    } else {
        selectRenderWindowById(m_selectedRenderWindowId, false);
        if (m_selectedRenderWindowId.isEmpty()) {
            {
                const QScopedValueRollback<bool> guard(m_updatingUi, true);
                m_renderWindowList->setCurrentRow(0);
            }
            if (!m_renderWindows.isEmpty() && m_renderWindows.at(0))
                m_selectedRenderWindowId = m_renderWindows.at(0)->id();
        }
    }
    updateRenderSelectionState();
    // The surface controls include the list of render targets, which shows the windows' titles, so
    // it has to be refreshed along with the windows.
    updateSurfaceSelectionState();
}

// Copies the selected surface's state into the controls, or disables them and shows defaults when
// there is no surface: alpha 1, layer 0 and a default transform. The id decides which surface it
// is, and the list's current row is used only when the id is not found. It also has an effect on
// the windows, described at the loop over them.
void VideoSurfaces::updateSurfaceSelectionState()
{
    if (!m_surfaceList || !m_surfaceNameEdit || !m_renderTargetsList)
        return;
    int s = indexOfSurfaceId(m_selectedSurfaceId);
    if (s < 0)
        s = m_surfaceList->currentRow();
    VideoSurface *surface = s >= 0 && s < m_surfaces.size() ? m_surfaces.at(s).data() : nullptr;
    const bool has = surface != nullptr;

    highlightCurrentRow(m_surfaceList);

    const QList<QWidget *> controls = {m_surfaceNameEdit, m_renderTargetsList, m_sizeSpins[0], m_sizeSpins[1],
                                       m_sizeSpins[2], m_translationSpins[0], m_translationSpins[1],
                                       m_translationSpins[2], m_rotationSpins[0], m_rotationSpins[1],
                                       m_rotationSpins[2], m_alphaSlider, m_alphaSpin, m_layerSpin,
                                       m_backgroundColorButton, m_colorSwatch, m_backgroundResetButton,
                                       m_moveUpButton, m_moveDownButton, m_bringToFrontButton, m_sendToBackButton,
                                       m_curveButton, m_transformResetButton};
    for (QWidget *control : controls) {
        if (control)
            control->setEnabled(has);
    }

    if (m_curveButton) {
        const QSignalBlocker blocker(m_curveButton);
        m_curveButton->setChecked(m_curveHandlesVisible);
    }

    // A refresh may come while the user is typing, so the text is left alone as long as the field
    // has the focus.
    if (!m_surfaceNameEdit->hasFocus()) {
        const QSignalBlocker blocker(m_surfaceNameEdit);
        m_surfaceNameEdit->setText(has ? surfaceDisplayName(s) : QString());
    }

    const VideoTransform transform = has ? surface->surfaceTransform() : VideoTransform();
    const float values[3][3] = {{transform.scaleX, transform.scaleY, transform.scaleZ},
                                {transform.translationX, transform.translationY, transform.translationZ},
                                {transform.rotationX, transform.rotationY, transform.rotationZ}};
    QDoubleSpinBox *const *spins[3] = {m_sizeSpins, m_translationSpins, m_rotationSpins};
    for (int group = 0; group < 3; ++group) {
        for (int axis = 0; axis < 3; ++axis) {
            if (QDoubleSpinBox *spin = spins[group][axis]) {
                // Unblocked, the first setValue() would report a change while the other spin boxes
                // still hold the previous surface's numbers. Values outside a spin box's range are
                // clamped in the display only: a size of 12 shows as 10 and the surface keeps 12
                // here.
                const QSignalBlocker blocker(spin);
                spin->setValue(values[group][axis]);
            }
        }
    }

    {
        // Unlike the spin boxes above, these controls still emit valueChanged, with m_updatingUi
        // set as the sign that it is no user edit. Their slots have to respect it: an alpha of
        // 0.375 puts the slider at 38, and writing that back would turn it into 0.38.
        const QScopedValueRollback<bool> guard(m_updatingUi, true);
        const double alpha = has ? surface->alpha() : 1.0;
        if (m_alphaSlider)
            m_alphaSlider->setValue(int(std::lround(alpha * 100.0)));
        if (m_alphaSpin)
            m_alphaSpin->setValue(alpha);
        if (m_layerSpin)
            m_layerSpin->setValue(has ? surface->layerOrder() : 0);
    }

    showColorSwatch(m_colorSwatch, has ? surface->backgroundColor() : QColor(Qt::black));

    const QSignalBlocker blocker(m_renderTargetsList);
    m_renderTargetsList->clear();
    for (int i = 0; i < m_renderWindows.size(); ++i) {
        VideoSurfaceWindow *window = m_renderWindows.at(i);
        if (!window)
            continue;
        const bool shows = has && window->surfaceIndices().contains(s);
        auto *item = new QListWidgetItem(window->displayTitle());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Stores the registry index, because null windows are skipped. With windows A, null and C,
        // the item for C is in row 1 but carries 2.
        item->setData(Qt::UserRole, i);
        item->setCheckState(shows ? Qt::Checked : Qt::Unchecked);
        m_renderTargetsList->addItem(item);
        // Refreshing the panel thus also makes the selected surface the active one in each window
        // that shows it. The surface cannot be null here, since shows requires one.
        if (shows)
            window->setActiveSurface(surface);
    }
}

// Copies the selected render window's state into its controls, finding the window by id first and
// by current row second. It then updates the window's active surface and its dock.
void VideoSurfaces::updateRenderSelectionState()
{
    if (!m_renderWindowList || !m_showButton || !m_hideButton || !m_fullscreenButton || !m_warpButton
        || !m_renderNameEdit || !m_screenCombo || !m_windowSurfacesList)
        return;
    int w = indexOfRenderWindowId(m_selectedRenderWindowId);
    if (w < 0)
        w = m_renderWindowList->currentRow();
    VideoSurfaceWindow *window = renderWindowAt(w);
    const bool has = window != nullptr;

    highlightCurrentRow(m_renderWindowList);

    const QList<QWidget *> controls = {m_showButton, m_hideButton, m_fullscreenButton, m_warpButton,
                                       m_dockButton, m_renderNameEdit, m_screenCombo, m_windowSurfacesList};
    for (QWidget *control : controls) {
        if (control)
            control->setEnabled(has);
    }

    {
        const QSignalBlocker fullscreenBlocker(m_fullscreenButton);
        m_fullscreenButton->setChecked(has && window->fullscreen());
        const QSignalBlocker warpBlocker(m_warpButton);
        // Without a window the button shows as checked, while the fullscreen and dock buttons show
        // as unchecked.
        m_warpButton->setChecked(!has || window->warpVisible());
        // m_dockButton is not part of the test at the top of the function, so it is checked here.
        if (m_dockButton) {
            const QSignalBlocker dockBlocker(m_dockButton);
            m_dockButton->setChecked(has && renderDockAt(w));
        }
    }

    if (!m_renderNameEdit->hasFocus()) {
        const QSignalBlocker blocker(m_renderNameEdit);
        m_renderNameEdit->setText(has ? window->name() : QString());
    }

    {
        const QSignalBlocker blocker(m_windowSurfacesList);
        m_windowSurfacesList->clear();
        // This registry's live surfaces, as surfaceNames() lists the instance's.
        QStringList names;
        for (int i = 0; i < m_surfaces.size(); ++i) {
            if (m_surfaces.at(i))
                names.append(surfaceDisplayName(i));
        }
        const QList<int> indices = has ? window->surfaceIndices() : QList<int>();
        for (int k = 0; k < names.size(); ++k) {
            auto *item = new QListWidgetItem(names.at(k));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setData(Qt::UserRole, k);
            item->setCheckState(indices.contains(k) ? Qt::Checked : Qt::Unchecked);
            m_windowSurfacesList->addItem(item);
        }
    }

    {
        // Clearing and refilling the combo box moves its current index several times, and each
        // move would otherwise ask for the window to change screens.
        const QSignalBlocker blocker(m_screenCombo);
        m_screenCombo->clear();
        m_screenCombo->addItems(screenItemTexts());
        // Keeps at least one entry in the box, so index 0 below is valid even when no screen is
        // reported.
        if (m_screenCombo->count() == 0)
            m_screenCombo->addItem(tr("Primary screen"));
        // A negative index, for a window whose screen is not found, falls back to the first entry.
        m_screenCombo->setCurrentIndex(has ? qMax(0, screenIndexOf(window)) : 0);
    }

    if (has) {
        const QList<int> indices = window->surfaceIndices();
        VideoSurface *active = nullptr;
        const int selected = indexOfSurfaceId(m_selectedSurfaceId);
        // The selected surface wins if this window shows it. Otherwise the window's first surface
        // is taken, and null if there is none. For a window showing surfaces 2 and 5, selecting 5
        // makes 5 active, while selecting 3 makes 2 active.
        if (selected >= 0 && indices.contains(selected))
            active = m_surfaces.at(selected);
        else if (!indices.isEmpty() && indices.first() >= 0 && indices.first() < m_surfaces.size())
            active = m_surfaces.at(indices.first());
        window->setActiveSurface(active);
        syncRenderDock(w);
    }
}

QStringList VideoSurfaces::screenItemTexts() const
{
    QStringList texts;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The position in this list equals the position in QGuiApplication::screens(), and the text
    // counts from 1, so a second screen named HDMI-1 gives "2. HDMI-1". The name is inserted last,
    // so a percent sign in it is not taken for a placeholder.
    for (int i = 0; i < screens.size(); ++i)
        texts.append(tr("%1. %2").arg(i + 1).arg(screens.at(i)->name()));
    return texts;
}

// Shows a colour as the label's background with its hex code as text, such as "#FF8000". An
// invalid colour is shown as black, and alpha is left out of the code.
void VideoSurfaces::showColorSwatch(QLabel *label, const QColor &color)
{
    if (!label)
        return;
    const QColor shown = color.isValid() ? color.toRgb() : QColor(Qt::black);
    label->setText(shown.name(QColor::HexRgb).toUpper());
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(96);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAutoFillBackground(true);
    // Picks the text colour by weighted brightness, with the same weights as qGray(). They add up
    // to 32, so grey 127 gives 4064 and white text, while grey 128 gives 4096 and black text. Pure
    // green gives 4080 and still counts as dark; yellow gives 6885 and gets black text.
    const bool dark = 11 * shown.red() + 16 * shown.green() + 5 * shown.blue() <= 4095;
    WidgetColours::set(label, dark ? QColor(Qt::white) : QColor(Qt::black), shown);
}

// Applies the current language to texts that were set in code. The widgets are used without null
// tests, so buildPanel() must have run.
void VideoSurfaces::retranslateUi()
{
    m_ui->retranslateUi(this);
    // The generated function may put the form file's own text on the button, so the panel's text
    // is set again after it.
    m_ui->addButton->setText(tr("+ Surface"));

    m_backgroundColorButton->setText(tr("Background Color"));
    m_backgroundResetButton->setText(tr("Reset"));
    m_curveButton->setText(tr("Curve"));
    m_transformResetButton->setText(tr("Reset transform"));
    m_moveUpButton->setText(tr("Move up"));
    m_moveDownButton->setText(tr("Move down"));
    m_bringToFrontButton->setText(tr("Bring to front"));
    m_sendToBackButton->setText(tr("Send to back"));
    m_addRenderWindowButton->setText(tr("+ Render Window"));
    m_showButton->setText(tr("Show"));
    m_hideButton->setText(tr("Hide"));
    m_fullscreenButton->setText(tr("Fullscreen"));
    m_warpButton->setText(tr("Warp"));
    m_dockButton->setText(tr("Dock"));

    setLabelFor(m_surfaceForm, m_surfaceNameEdit, tr("Surface Name"));
    setLabelFor(m_surfaceForm, m_renderTargetsList, tr("Render Targets"));
    // These fields are layouts without a member pointer, so they are reached by the row numbers
    // that buildPanel() gave them.
    setLabelFor(m_surfaceForm, fieldLayout(m_surfaceForm, 2), tr("Size X / Y / Z"));
    setLabelFor(m_surfaceForm, fieldLayout(m_surfaceForm, 3), tr("Translation X / Y / Z"));
    setLabelFor(m_surfaceForm, fieldLayout(m_surfaceForm, 4), tr("Rotation X / Y / Z"));
    setLabelFor(m_surfaceForm, fieldLayout(m_surfaceForm, 5), tr("Alpha"));
    setLabelFor(m_surfaceForm, fieldLayout(m_surfaceForm, 6), tr("Order / Layer"));
    setLabelFor(m_surfaceForm, fieldLayout(m_surfaceForm, 7), tr("Background"));
    setLabelFor(m_renderForm, m_renderNameEdit, tr("Render Name"));
    setLabelFor(m_renderForm, m_windowSurfacesList, tr("Surfaces"));
    setLabelFor(m_renderForm, m_screenCombo, tr("Screen"));

    // Row markers and delete tooltips are translated when the rows are built, so the lists have to
    // be built again to change language.
    rebuildSurfaceList();
    rebuildRenderWindowList();
    updateSurfaceSelectionState();
    updateRenderSelectionState();

    // Entries can turn null when a window is destroyed elsewhere, hence the test. as_const keeps
    // the loop from detaching the list.
    for (const QPointer<VideoSurfaceWindow> &window : std::as_const(m_renderWindows)) {
        if (window)
            window->setWindowTitle(window->displayTitle());
    }
    // The docks come last, after the windows have their new titles.
    syncAllRenderDocks();
}

#include "VideoSurfacesPanel.moc"
