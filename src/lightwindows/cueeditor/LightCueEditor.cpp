/*
 * Shows the light cue of one clip as a table of entries, with pickers and buttons to change it,
 * and writes changes back through the clip's setters. Signals from the clip, patch, programmer,
 * palettes and render engine only start a single-shot timer; the pass it runs rebuilds the table
 * when its rows would differ. Direct actions such as setting a clip, adding, removing or reverting
 * call the full refresh at once. A snapshot of the cue, taken when a clip is set and again on
 * apply, is what Revert puts back. The palette field and the fixture, group and parameter pickers
 * are refilled with signals blocked, so a refill never passes for an edit.
 */
#include "lightwindows/cueeditor/LightCueEditor.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/ProgrammerEntry.h"
#include "light/render/LightClipState.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/common/LightTableKeyboardEditController.h"
#include "lightwindows/common/LightWindowText.h"
#include "lightwindows/cueeditor/LightCueEditorInputs.h"
#include "lightwindows/strips/ClipLight.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Orvalis::Light;

namespace {

// The context is a fixed string rather than the class's own tr(), so free functions and lambdas
// here look their texts up in the same place as the members.
QString editorText(const char *sourceText)
{
    return lightWindowText("LightCueEditor", sourceText);
}

// Sets the object name but no caption: retranslateUi gives the captions, except for the button in
// the Add Entry box, which buildUi labels itself. The name is also what onAddEntryClicked logs.
QPushButton *newButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

using PickerItems = QList<QPair<QString, QString>>; // text, uuid

// Reads the picker back in the form fillPicker receives, so that the two lists compare with ==.
// Order counts: the same items in another order are a different list.
PickerItems pickerItems(const QComboBox *picker)
{
    PickerItems items;
    items.reserve(picker->count());
    for (int i = 0; i < picker->count(); ++i)
        items.append({picker->itemText(i), picker->itemData(i).toString()});
    return items;
}

// Refills the picker unless it already holds these items; then shows the
// item whose uuid was chosen (when kept and still there), else the first.
// The view's state, which QAbstractItemView keeps protected.
struct ViewState : QAbstractItemView
{
    // The member pointer is named through the derived class, which may reach the protected
    // state(), but its type belongs to QAbstractItemView, so it can be called on a plain view
    // without a cast. ViewState is never instantiated; it stays abstract.
    static bool isEditing(const QAbstractItemView *view)
    {
        return (view->*(&ViewState::state))() == QAbstractItemView::EditingState;
    }
};

// Leaves the items alone when they are equal, since clearing would close an open popup and lose
// the choice for nothing. With B chosen, new items A, C, B select index 2; if B is gone, index 0;
// an empty list gives -1. Callers block the picker's signals, as both the refill and the last line
// may change the index.
void fillPicker(QComboBox *picker, const PickerItems &items, bool keepChoice)
{
    // Read before clear(), which drops the current item and its uuid with it.
    const QString chosen = picker->currentData().toString();
    if (pickerItems(picker) != items) {
        picker->clear();
        for (const auto &item : items)
            picker->addItem(item.first, item.second);
    }
    // An empty uuid counts as no choice, so an item without data is not searched for and the first
    // item is shown instead.
    const int kept = keepChoice && !chosen.isEmpty() ? picker->findData(chosen) : -1;
    picker->setCurrentIndex(kept >= 0 ? kept : (picker->count() > 0 ? 0 : -1));
}

} // namespace

// buildUi runs first, as later steps use its widgets, and the timer exists before any outside
// signal is connected, because scheduleRefresh uses it without a check. No refresh runs here: the
// table and pickers fill with the first setClip, setPatch or setSelectionManager call, or the
// first scheduled pass.
LightCueEditor::LightCueEditor(QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::make_shared<LightCueEditorInputs>())
{
    setObjectName(QStringLiteral("LightCueEditor"));
    buildUi();

    LightController *controller = LightController::instance();
    m_patch = controller->patch();
    m_selectionManager = controller->selectionManager();
    m_programmer = controller->programmer();
    m_paletteManager = controller->paletteManager();

    m_refreshTimer = new QTimer(this);
    // Single-shot, so an idle editor does no periodic work; each pass has to be asked for by
    // scheduleRefresh.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(lightWindowRefreshMs());
    connect(m_refreshTimer, &QTimer::timeout, this, &LightCueEditor::runScheduledRefresh);

    if (m_programmer) {
        connect(m_programmer, &LightProgrammer::programmerChanged, this, &LightCueEditor::scheduleRefresh);
        connect(m_programmer, &LightProgrammer::programmerCleared, this, &LightCueEditor::scheduleRefresh);
        connect(m_programmer, &LightProgrammer::blindModeChanged, this, &LightCueEditor::scheduleRefresh);
    }
    if (m_patch) {
        connect(m_patch, &LightPatch::patchChanged, this, &LightCueEditor::scheduleRefresh);
        connect(m_patch, &LightPatch::groupsChanged, this, &LightCueEditor::scheduleRefresh);
    }
    if (m_selectionManager)
        connect(m_selectionManager, &LightSelectionManager::selectionChanged, this, &LightCueEditor::scheduleRefresh);
    if (m_paletteManager) {
        connect(m_paletteManager, &LightPaletteManager::paletteChanged, this, &LightCueEditor::scheduleRefresh);
        connect(m_paletteManager, &LightPaletteManager::paletteCreated, this, &LightCueEditor::scheduleRefresh);
        connect(m_paletteManager, &LightPaletteManager::paletteRemoved, this, &LightCueEditor::scheduleRefresh);
        connect(m_paletteManager, &LightPaletteManager::palettesChanged, this, &LightCueEditor::scheduleRefresh);
    }
    LightRenderEngine *engine = LightRenderEngine::instance();
    connect(engine, &LightRenderEngine::rendered, this, &LightCueEditor::scheduleRefresh);
    // Without a clip the status lines stay empty, so a change of clip state has nothing to renew.
    // Passing this as context ends the connection together with the editor.
    connect(engine, &LightRenderEngine::clipStateChanged, this, [this] {
        if (m_clip)
            scheduleRefresh();
    });

    retranslateUi();
    qCDebug(lcLight) << "LightCueEditorWidget created";
}

// Builds the widgets first and connects their signals last, so that setting ranges, items and
// column counts runs none of the slots. Everything sits in one content widget inside the scroll
// area, which keeps the lower buttons reachable in a low panel.
void LightCueEditor::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("cueEditorScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scrollArea);

    auto *content = new QWidget(m_scrollArea);
    content->setObjectName(QStringLiteral("cueEditorContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    m_titleLabel = new QLabel(editorText("Aucun clip selectionne"), content);
    m_titleLabel->setObjectName(QStringLiteral("cueTitleLabel"));
    // The title is a clip name the operator chose. Left to detect the format itself, QLabel would
    // render a name such as <b>Intro</b> as markup instead of showing it as typed.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    layout->addWidget(m_titleLabel);

    // The track line carries a track's name, so these labels take plain text for the same reason
    // as the title.
    const auto statusLine = [content, layout](const char *name) {
        auto *label = new QLabel(content);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: #666;"));
        layout->addWidget(label);
        return label;
    };
    m_idLabel = statusLine("cueIdLabel");
    m_stateLabel = statusLine("cueStateLabel");
    m_trackLabel = statusLine("cueTrackLabel");

    m_paletteIdLabel = new QLabel(content);
    m_paletteIdLabel->setObjectName(QStringLiteral("cuePaletteIdLabel"));
    // The label and the field stay hidden until updateHeader finds a clip whose cue is linked to a
    // palette.
    m_paletteIdLabel->hide();
    layout->addWidget(m_paletteIdLabel);
    m_paletteIdEdit = new QLineEdit(content);
    m_paletteIdEdit->setObjectName(QStringLiteral("cuePaletteIdEdit"));
    m_paletteIdEdit->hide();
    layout->addWidget(m_paletteIdEdit);

    m_addEntryBox = new QGroupBox(editorText("Add Entry"), content);
    m_addEntryBox->setObjectName(QStringLiteral("cueAddEntryBox"));
    auto *grid = new QGridLayout(m_addEntryBox);
    m_sourceKindCombo = new QComboBox(m_addEntryBox);
    m_sourceKindCombo->setObjectName(QStringLiteral("cueSourceKindCombo"));
    // The order matters: rebuildParameterPicker and onAddEntryClicked test for index 1 to mean
    // Group, not for the text, which may be translated.
    m_sourceKindCombo->addItems({editorText("Fixture"), editorText("Group")});
    m_fixtureCombo = new QComboBox(m_addEntryBox);
    m_fixtureCombo->setObjectName(QStringLiteral("cueFixtureCombo"));
    m_groupCombo = new QComboBox(m_addEntryBox);
    m_groupCombo->setObjectName(QStringLiteral("cueGroupCombo"));
    m_parameterCombo = new QComboBox(m_addEntryBox);
    m_parameterCombo->setObjectName(QStringLiteral("cueParameterCombo"));
    m_valueSpin = new QSpinBox(m_addEntryBox);
    m_valueSpin->setObjectName(QStringLiteral("cueValueSpin"));
    // Whole percents; onAddEntryClicked divides by 100, so 75 here becomes a cue value of 0.75.
    m_valueSpin->setRange(0, 100);
    m_valueSpin->setSuffix(QStringLiteral(" %"));
    m_addEntryBoxButton = newButton(m_addEntryBox, "btnCueAddEntryFromSource");
    m_addEntryBoxButton->setText(editorText("Add Entry"));
    grid->addWidget(new QLabel(editorText("Source"), m_addEntryBox), 0, 0);
    grid->addWidget(m_sourceKindCombo, 0, 1);
    grid->addWidget(new QLabel(editorText("Fixture"), m_addEntryBox), 0, 2);
    grid->addWidget(m_fixtureCombo, 0, 3);
    grid->addWidget(new QLabel(editorText("Group"), m_addEntryBox), 1, 0);
    grid->addWidget(m_groupCombo, 1, 1);
    grid->addWidget(new QLabel(editorText("Parameter"), m_addEntryBox), 1, 2);
    grid->addWidget(m_parameterCombo, 1, 3);
    grid->addWidget(new QLabel(editorText("Value"), m_addEntryBox), 2, 0);
    grid->addWidget(m_valueSpin, 2, 1);
    grid->addWidget(m_addEntryBoxButton, 2, 2, 1, 2);
    layout->addWidget(m_addEntryBox);

    m_table = new QTableWidget(content);
    m_table->setObjectName(QStringLiteral("cueEntryTable"));
    // Columns are addressed by number elsewhere: 0 also carries the entry's key in Qt::UserRole, 4
    // is the value, 5 to 8 are the fade and delay times and 16 holds the active check box. Moving
    // or inserting a column means changing those numbers as well as the labels.
    m_table->setColumnCount(19);
    m_table->setHorizontalHeaderLabels(
        {editorText("Fixture ID"), editorText("Group"), editorText("Parametre"), editorText("Categorie"),
         editorText("Valeur %"), editorText("Fade In ms"), editorText("Fade Out ms"), editorText("Delay In ms"),
         editorText("Delay Out ms"), editorText("DMX 8bit"), editorText("DMX 16bit"), editorText("Univers"),
         editorText("Adresse"), editorText("Coarse"), editorText("Fine"), editorText("Source"), editorText("Actif"),
         editorText("Erreur"), editorText("Actions")});
    QHeaderView *header = m_table->horizontalHeader();
    // Every column as wide as what it shows, the fixture's included; the
    // last takes what room is left.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // Widths follow the rows in view: measuring every cell of a long cue on
    // each rebuild would cost more than the rebuild.
    header->setResizeContentsPrecision(0);
    // Single cells are selected, not rows, so a value typed over a selection reaches only the
    // marked cells. Code that works on entries, such as onRemoveEntryClicked, has to reduce cells
    // to rows itself.
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The same set that updateActionVisibility gives a fixed cue. runScheduledRefresh takes
    // anything but NoEditTriggers to mean that the table was last set up for a fixed cue.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    // The second function decides which selected cells take part; the first stores the typed value
    // in one of them and reports whether it was accepted.
    installLightTableKeyboardEditController(
        m_table, [this](const QModelIndex &index, const QVariant &value) { return applyBatchCellValue(index, value); },
        [this](const QModelIndex &index) { return canBatchEditCell(index); });
    // A few rows always show; the table takes the room the panel has to spare.
    m_table->setMinimumHeight(200);
    layout->addWidget(m_table, 1);

    m_fixedActionsBox = new QGroupBox(editorText("Actions (cue fixe)"), content);
    m_fixedActionsBox->setObjectName(QStringLiteral("cueFixedActionsBox"));
    auto *fixedRow = new QHBoxLayout(m_fixedActionsBox);
    m_applyButton = newButton(m_fixedActionsBox, "btnCueApply");
    m_revertButton = newButton(m_fixedActionsBox, "btnCueRevert");
    m_addEntryButton = newButton(m_fixedActionsBox, "btnCueAddEntry");
    m_removeEntryButton = newButton(m_fixedActionsBox, "btnCueRemoveEntry");
    // Nothing is selected yet, so there is no entry to remove.
    m_removeEntryButton->setEnabled(false);
    m_testButton = newButton(m_fixedActionsBox, "btnCueTest");
    m_stopTestButton = newButton(m_fixedActionsBox, "btnCueStopTest");
    for (QPushButton *button :
         {m_applyButton, m_revertButton, m_addEntryButton, m_removeEntryButton, m_testButton, m_stopTestButton})
        fixedRow->addWidget(button);
    fixedRow->addStretch();
    layout->addWidget(m_fixedActionsBox);

    auto *programmerRow = new QHBoxLayout;
    m_sendToProgrammerButton = newButton(content, "btnCueSendToProgrammer");
    m_replaceFromProgrammerButton = newButton(content, "btnCueReplaceFromProgrammer");
    m_mergeFromProgrammerButton = newButton(content, "btnCueMergeFromProgrammer");
    programmerRow->addWidget(m_sendToProgrammerButton);
    programmerRow->addWidget(m_replaceFromProgrammerButton);
    programmerRow->addWidget(m_mergeFromProgrammerButton);
    programmerRow->addStretch();
    layout->addLayout(programmerRow);

    m_paletteActionsBox = new QGroupBox(editorText("Actions (palette liee)"), content);
    m_paletteActionsBox->setObjectName(QStringLiteral("cuePaletteActionsBox"));
    auto *paletteRow = new QHBoxLayout(m_paletteActionsBox);
    m_openPaletteEditorButton = newButton(m_paletteActionsBox, "btnCueOpenPaletteEditor");
    m_convertToFixedButton = newButton(m_paletteActionsBox, "btnCueConvertToFixed");
    m_detachFromPaletteButton = newButton(m_paletteActionsBox, "btnCueDetachFromPalette");
    paletteRow->addWidget(m_openPaletteEditorButton);
    paletteRow->addWidget(m_convertToFixedButton);
    paletteRow->addWidget(m_detachFromPaletteButton);
    paletteRow->addStretch();
    layout->addWidget(m_paletteActionsBox);
    layout->addStretch();

    // The content's layout is complete by now, as QScrollArea needs it to be when it takes the
    // widget over. From here on the scroll area owns it.
    m_scrollArea->setWidget(content);

    connect(m_applyButton, &QPushButton::clicked, this, &LightCueEditor::onApplyClicked);
    connect(m_revertButton, &QPushButton::clicked, this, &LightCueEditor::onRevertClicked);
    connect(m_addEntryButton, &QPushButton::clicked, this, &LightCueEditor::onAddEntryClicked);
    // Shares its slot with the button in the actions row; the slot asks sender() which of the two
    // was pressed.
    connect(m_addEntryBoxButton, &QPushButton::clicked, this, &LightCueEditor::onAddEntryClicked);
    connect(m_removeEntryButton, &QPushButton::clicked, this, &LightCueEditor::onRemoveEntryClicked);
    connect(m_testButton, &QPushButton::clicked, this, &LightCueEditor::onTestClicked);
    connect(m_stopTestButton, &QPushButton::clicked, this, &LightCueEditor::onStopTestClicked);
    connect(m_sendToProgrammerButton, &QPushButton::clicked, this, &LightCueEditor::onSendToProgrammerClicked);
    connect(m_replaceFromProgrammerButton, &QPushButton::clicked, this,
            &LightCueEditor::onReplaceFromProgrammerClicked);
    connect(m_mergeFromProgrammerButton, &QPushButton::clicked, this, &LightCueEditor::onMergeFromProgrammerClicked);
    connect(m_openPaletteEditorButton, &QPushButton::clicked, this, &LightCueEditor::onOpenPaletteEditorClicked);
    connect(m_convertToFixedButton, &QPushButton::clicked, this, &LightCueEditor::onConvertToFixedClicked);
    connect(m_detachFromPaletteButton, &QPushButton::clicked, this, &LightCueEditor::onDetachFromPaletteClicked);
    // textChanged also fires when code sets the text, unlike textEdited. Code that fills this
    // field therefore has to block its signals, as updateHeader does.
    connect(m_paletteIdEdit, &QLineEdit::textChanged, this, &LightCueEditor::onLinkedPaletteIdChanged);
    connect(m_sourceKindCombo, &QComboBox::currentIndexChanged, this, &LightCueEditor::onSourceFixtureChanged);
    connect(m_fixtureCombo, &QComboBox::currentIndexChanged, this, &LightCueEditor::onFixtureComboChanged);
    connect(m_groupCombo, &QComboBox::currentIndexChanged, this, &LightCueEditor::onSourceGroupChanged);
    connect(m_parameterCombo, &QComboBox::currentIndexChanged, this, &LightCueEditor::onSourceParameterChanged);
    connect(m_valueSpin, &QSpinBox::valueChanged, this, &LightCueEditor::onSourceValueChanged);
    // The context object is a member, so it is destroyed before the base class deletes the table.
    // Signals the table sends during its own teardown then no longer reach these lambdas, which
    // would otherwise use members that are already gone.
    connect(m_table, &QTableWidget::itemChanged, &m_tableSignalContext,
            [this](QTableWidgetItem *item) { onTableCellChanged(item); });
    connect(m_table, &QTableWidget::itemSelectionChanged, &m_tableSignalContext,
            [this] { onTableSelectionChanged(); });
}

// Gives the captions that buildUi leaves out, so it has to run once after buildUi and again on
// each language change. It sets no field contents and touches no cue data.
void LightCueEditor::retranslateUi()
{
    m_paletteIdLabel->setText(editorText("Palette liee"));
    m_paletteIdEdit->setPlaceholderText(editorText("ID de la palette"));
    m_addEntryButton->setText(editorText("Ajouter entree"));
    m_removeEntryButton->setText(editorText("Supprimer entree"));
    m_applyButton->setText(editorText("Apply"));
    m_revertButton->setText(editorText("Revert"));
    m_testButton->setText(editorText("Test"));
    m_stopTestButton->setText(editorText("Stop Test"));
    m_sendToProgrammerButton->setText(editorText("Send To Programmer"));
    m_replaceFromProgrammerButton->setText(editorText("Replace From Programmer"));
    m_mergeFromProgrammerButton->setText(editorText("Merge From Programmer"));
    m_openPaletteEditorButton->setText(editorText("Open Palette Editor"));
    m_convertToFixedButton->setText(editorText("Convert To Fixed Cue"));
    m_detachFromPaletteButton->setText(editorText("Detach From Palette"));
}

// The base class gets the event in every case, since it handles language, style and font changes
// of its own.
void LightCueEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// A running test is stopped while m_clip still names the old clip, and the old clip's signals are
// cut before the pointer changes. Passing the same clip again leaves a test running but takes a
// new snapshot, so Revert then returns to the cue as it is now. A null clip is allowed and empties
// the editor.
void LightCueEditor::setClip(ClipLight *clip)
{
    if (clip != m_clip.data() && isTesting())
        stopTest();
    // Removes every connection from the old clip to this editor, so a clip no longer shown cannot
    // ask for refreshes.
    if (m_clip)
        disconnect(m_clip, nullptr, this, nullptr);
    m_clip = clip;
    // This is the state Revert returns to; without a clip it is an empty cue.
    m_snapshot = m_clip ? m_clip->effectiveCue() : LightCue();
    if (m_clip) {
        connect(m_clip, &ClipLight::stateChanged, this, &LightCueEditor::scheduleRefresh, Qt::UniqueConnection);
        connect(m_clip, &ClipLight::fadeValueChanged, this, &LightCueEditor::scheduleRefresh, Qt::UniqueConnection);
        connect(m_clip, &ClipLight::started, this, &LightCueEditor::scheduleRefresh, Qt::UniqueConnection);
        connect(m_clip, &ClipLight::stopped, this, &LightCueEditor::scheduleRefresh, Qt::UniqueConnection);
    }
    refresh();
}

ClipLight *LightCueEditor::clip() const
{
    return m_clip.data();
}

// Null is accepted: the pickers then come up empty. The fixture picker notices the change because
// rebuildSourcePickers compares the patch pointer as well as the fixtures.
void LightCueEditor::setPatch(LightPatch *patch)
{
    m_patch = patch;
    refresh();
}

void LightCueEditor::setSelectionManager(LightSelectionManager *manager)
{
    m_selectionManager = manager;
    refresh();
}

// Rebuilds the table unconditionally, even while a cell is being edited, which suits direct
// actions and a change of clip. Use scheduleRefresh for changes that merely arrive from elsewhere.
// The pickers are refilled without a clip too, since they depend on the patch alone.
void LightCueEditor::refresh()
{
    // A full refresh covers whatever was waiting.
    m_refreshTimer->stop();
    if (!m_clip) {
        m_titleLabel->setText(editorText("Aucun clip lumière sélectionné"));
        m_idLabel->clear();
        updateRuntimeStatus();
        rebuildTable();
        rebuildSourcePickers();
        updateActionVisibility();
        return;
    }
    updateHeader();
    rebuildTable();
    updateActionVisibility();
    rebuildSourcePickers();
    updateRuntimeStatus();
}

// A running timer is left alone, since start() would restart it and a steady stream of signals
// could put the refresh off for ever. At 50 ms, calls at 0, 10 and 40 ms lead to one pass at about
// 50 ms.
void LightCueEditor::scheduleRefresh()
{
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

// As refresh, but the table is rebuilt only when what it would show has
// changed, and not while a cell editor is open.
void LightCueEditor::runScheduledRefresh()
{
    if (m_clip) {
        updateHeader();
    } else {
        m_titleLabel->setText(editorText("Aucun clip lumière sélectionné"));
        m_idLabel->clear();
    }
    // A rebuild would drop the cell editor the operator is typing in.
    if (ViewState::isEditing(m_table)) {
        // The timer has already fired and is idle, so this arms it again; the table is looked at
        // anew each interval until the editor closes.
        scheduleRefresh();
    } else {
        // The cheap tests come first: a switch between fixed and linked, read from the edit
        // triggers left by the last pass, or a row count that no longer matches the rows recorded
        // as shown.
        bool rebuild = (m_table->editTriggers() != QAbstractItemView::NoEditTriggers) != isFixedCue()
                       || m_table->rowCount() != m_shownRows.size();
        if (!rebuild && m_clip && m_patch) {
            // The cue and the fixtures are fetched once, so that the comparison and the note taken
            // below speak of the same data.
            const LightCue cue = m_clip->effectiveCue();
            const QList<FixtureInstance> fixtures = m_patch->fixtures();
            // Two steps: when the inputs match those noted earlier, the rows need not be worked
            // out at all. Otherwise they are computed and compared, and if they turn out equal the
            // new inputs are noted, so the next pass can take the short way again.
            if (!m_inputs->sameRows(m_patch, fixtures, cue)) {
                rebuild = rowsOf(cue) != m_shownRows;
                if (!rebuild)
                    m_inputs->noteRows(m_patch, fixtures, cue);
            }
        } else if (!rebuild) {
            // Without a clip or a patch there is nothing to compare with; rows still on show are
            // reason enough to rebuild.
            rebuild = !m_shownRows.isEmpty();
        }
        if (rebuild)
            rebuildTable();
    }
    // Has to follow the comparison above: it sets the edit triggers to suit the present cue, and
    // doing so earlier would hide a switch between fixed and linked from that test.
    updateActionVisibility();
    rebuildSourcePickers();
    updateRuntimeStatus();
}

void LightCueEditor::updateHeader()
{
    if (!m_clip)
        return;
    // Without the blocker, setText would run onLinkedPaletteIdChanged, which would hand the id
    // straight back to the clip and emit cueChanged for a mere refresh.
    const QSignalBlocker blocker(m_paletteIdEdit);
    const QString name = m_clip->name();
    m_titleLabel->setText(name.isEmpty() ? editorText("Clip sans nom") : name);
    m_idLabel->setText(editorText("UUID: %1").arg(m_clip->id().toString(QUuid::WithoutBraces)));
    // onLinkedPaletteIdChanged hands the clip trimmed text. With "P1 " in the field and "P1" in
    // the clip, an untrimmed comparison would rewrite the field and take the space away while the
    // operator types.
    const QString paletteId = m_clip->linkedPaletteId();
    // The operator may be typing: an equal id keeps the field (and its cursor).
    if (m_paletteIdEdit->text().trimmed() != paletteId.trimmed())
        m_paletteIdEdit->setText(paletteId);
    const bool linked = m_clip->cueSource() == ClipLight::LinkedPalette;
    m_paletteIdLabel->setVisible(linked);
    m_paletteIdEdit->setVisible(linked);
    updateRuntimeStatus();
}

// Fills the state and track lines, preferring the render engine's figures to the clip's own when
// the engine lists this clip. A line may read: State: playing, fading | fade=0.500 | output=0.500.
void LightCueEditor::updateRuntimeStatus()
{
    if (!m_clip) {
        m_stateLabel->clear();
        m_trackLabel->clear();
        return;
    }
    // The first word is either playing or stopped; paused and fading are added to it, so several
    // can appear together.
    QStringList words{m_clip->isLightPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped")};
    if (m_clip->isLightPaused())
        words.append(QStringLiteral("paused"));
    if (m_clip->isLightFading())
        words.append(QStringLiteral("fading"));

    QString track = editorText("Track: N/A");
    QString master = editorText("Master: N/A");
    // A cue the track's player plays keeps its level in the render engine,
    // not in the clip.
    double fade = m_clip->currentFadeValue();
    double output = m_clip->normalizedFadeValue();
    // Compared as text with each state's clipId, so the form without braces matters: the same id
    // written with braces would not match.
    const QString clipId = m_clip->id().toString(QUuid::WithoutBraces);
    const QList<LightClipState> states = LightRenderEngine::instance()->clipStates();
    const auto found = std::find_if(states.cbegin(), states.cend(),
                                    [&clipId](const LightClipState &state) { return state.clipId == clipId; });
    if (found != states.cend()) {
        fade = found->fadeValue;
        // NaN needs its own test, because std::clamp would hand it back unchanged. A fade of 1.2
        // shows as fade=1.200 with output=1.000; a NaN fade gives output=0.000.
        output = std::isnan(fade) ? 0.0 : std::clamp(fade, 0.0, 1.0);
        // The track as its column is titled.
        const QPointer<Track> playing = Mixer::trackAt(found->trackIndex);
        // No track at that index, or a track without a name, leaves the title empty, and the raw
        // index is shown instead.
        const QString title = playing ? playing->name() : QString();
        // Both texts go into a single arg() call, which replaces the markers in one pass. With
        // chained calls, a track named "A %2" would have its own %2 replaced as well.
        track = editorText("Track: %1 (%2)")
                    .arg(title.isEmpty() ? QString::number(found->trackIndex) : title,
                         found->cueSource == 1 ? editorText("Palette") : editorText("Fixed"));
        master = editorText("Master: %1").arg(found->trackMaster, 0, 'f', 3);
    }
    m_stateLabel->setText(editorText("State: %1 | fade=%2 | output=%3")
                              .arg(words.join(QStringLiteral(", ")))
                              .arg(fade, 0, 'f', 3)
                              .arg(output, 0, 'f', 3));
    m_trackLabel->setText(track + QStringLiteral(" | ") + master);
}

// False without a clip too, so callers need no separate null test and the table is then read-only.
bool LightCueEditor::isFixedCue() const
{
    return m_clip && m_clip->cueSource() == ClipLight::FixedProgrammer;
}

// A linked cue takes its contents from the palette, so the table becomes read-only and the actions
// that edit single entries are hidden; sending to and merging from the programmer stay visible in
// both cases. The selection handler runs last, because what it sets depends on the kind of cue as
// well as on the selection.
void LightCueEditor::updateActionVisibility()
{
    const bool fixed = isFixedCue();
    m_table->setEditTriggers(fixed ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    m_fixedActionsBox->setVisible(fixed);
    m_addEntryBox->setVisible(fixed);
    m_replaceFromProgrammerButton->setVisible(fixed);
    m_paletteActionsBox->setVisible(!fixed);
    m_sendToProgrammerButton->setVisible(true);
    m_mergeFromProgrammerButton->setVisible(true);
    onTableSelectionChanged();
}

// The three blockers keep each refill from running the slots that rebuild the parameter list; that
// list is rebuilt once at the end instead. With keepChoice false, the fixture and group pickers go
// back to their first item.
void LightCueEditor::rebuildSourcePickers(bool keepChoice)
{
    if (!m_sourceKindCombo || !m_fixtureCombo || !m_groupCombo || !m_parameterCombo)
        return;
    const QSignalBlocker fixtureBlocker(m_fixtureCombo);
    const QSignalBlocker groupBlocker(m_groupCombo);
    const QSignalBlocker parameterBlocker(m_parameterCombo);

    const QList<FixtureInstance> fixtures = m_patch ? m_patch->fixtures() : QList<FixtureInstance>();
    // The same fixtures give the same items: a long patch is not gone over
    // again on every refresh.
    if (!keepChoice || !m_inputs->pickerKnown || m_inputs->pickerPatch != m_patch
        || m_inputs->pickerFixtures != fixtures) {
        PickerItems items;
        items.reserve(fixtures.size());
        for (const FixtureInstance &fixture : fixtures)
            items.append({fixture.displayName(), fixture.uuid});
        fillPicker(m_fixtureCombo, items, keepChoice);
        // Noted only after the refill, so what is recorded describes what the picker holds. The
        // next call with the same patch and equal fixtures skips the work.
        m_inputs->pickerKnown = true;
        m_inputs->pickerPatch = m_patch;
        m_inputs->pickerFixtures = fixtures;
    }
    PickerItems groups;
    if (m_patch) {
        // Groups are read on every call, and fillPicker leaves an unchanged list alone. A group
        // without a name shows its uuid, so it can still be told apart and chosen.
        for (const FixtureGroup &group : m_patch->groupManager()->groups())
            groups.append({group.name.isEmpty() ? group.uuid : group.name, group.uuid});
    }
    fillPicker(m_groupCombo, groups, keepChoice);
    // Comes last, since it reads the fixture or group that the refills above have just selected.
    rebuildParameterPicker();
}

// Lists the parameters of the chosen fixture, or of all fixtures in the chosen group, each name
// once and in order of first appearance. Fixtures with Dimmer, Pan and with Dimmer, Red give
// Dimmer, Pan, Red. Its own blocker is needed because slots call it directly; nested inside
// rebuildSourcePickers it simply restores the blocked state.
void LightCueEditor::rebuildParameterPicker()
{
    const QSignalBlocker blocker(m_parameterCombo);
    QStringList names;
    if (m_patch) {
        QStringList fixtures;
        if (m_sourceKindCombo->currentIndex() == 1) {
            const QString groupUuid = m_groupCombo->currentData().toString();
            if (!groupUuid.isEmpty())
                fixtures = m_patch->groupManager()->fixturesOfGroup(groupUuid);
        } else {
            const QString fixtureUuid = m_fixtureCombo->currentData().toString();
            if (!fixtureUuid.isEmpty())
                fixtures.append(fixtureUuid);
        }
        for (const QString &uuid : std::as_const(fixtures)) {
            for (const QString &name : parameterNamesOfFixture(uuid)) {
                if (!names.contains(name))
                    names.append(name);
            }
        }
    }
    QStringList current;
    for (int i = 0; i < m_parameterCombo->count(); ++i)
        current.append(m_parameterCombo->itemText(i));
    // An unchanged list is left untouched, so a periodic refresh does not disturb the operator's
    // choice or an open popup.
    if (current == names)
        return;
    // The parameter chosen stays chosen while the new list still has it.
    const QString chosen = m_parameterCombo->currentText();
    m_parameterCombo->clear();
    m_parameterCombo->addItems(names);
    // Case counts here as it does when the names are gathered, where Red and red are two separate
    // items; a looser match could select the wrong one.
    const int kept = m_parameterCombo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_parameterCombo->setCurrentIndex(kept >= 0 ? kept : (names.isEmpty() ? -1 : 0));
}

// An unknown fixture, or one without a selected mode, gives an empty list, not an error. Names are
// trimmed before they are compared, so several channels with one effective name yield a single
// item.
QStringList LightCueEditor::parameterNamesOfFixture(const QString &fixtureUuid) const
{
    QStringList names;
    if (!m_patch)
        return names;
    const FixtureInstance *fixture = m_patch->findFixture(fixtureUuid);
    const FixtureMode *mode = fixture ? fixture->selectedMode() : nullptr;
    if (!mode)
        return names;
    for (const FixtureChannel &channel : mode->channels) {
        const QString name = channel.effectiveParameterName().trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

void LightCueEditor::logButton(const char *objectName) const
{
    qCDebug(lcLight) << "[LightUI] Button clicked:" << objectName;
}

// Connected to the source kind picker, not to the fixture picker. Switching between Fixture and
// Group sends both lists back to their first item, and the parameter list follows the new source.
void LightCueEditor::onSourceFixtureChanged(int)
{
    rebuildParameterPicker();
    rebuildSourcePickers(false);
}

void LightCueEditor::onFixtureComboChanged(int)
{
    // Only the parameters depend on the fixture; the one chosen stays chosen if the new fixture
    // has it as well.
    rebuildParameterPicker();
}

void LightCueEditor::onSourceGroupChanged(int)
{
    rebuildParameterPicker();
}

void LightCueEditor::onSourceParameterChanged(int)
{
}

void LightCueEditor::onSourceValueChanged(int)
{
}

void LightCueEditor::onAddEntryClicked()
{
    // Two buttons lead here and the log should name the one pressed. Outside a signal sender() is
    // null, hence the fallback. The text from qPrintable lives only until the end of the
    // statement, so it is used within the call itself.
    const QObject *button = sender();
    logButton(button && !button->objectName().isEmpty() ? qPrintable(button->objectName()) : "btnCueAddEntry");
    if (!m_clip)
        return;
    // The Add buttons are hidden for a linked cue, but only once a refresh has run; a click may
    // come before that.
    if (m_clip->cueSource() == ClipLight::LinkedPalette) {
        WindowDialogs::ask(this, QMessageBox::Warning, editorText("Cue Lumiere"),
                           editorText("Impossible d'ajouter une entree a un cue palette lie. Convertissez d'abord "
                                      "en cue fixe."),
                           QMessageBox::Ok);
        return;
    }
    const QString parameter = m_parameterCombo->currentText().trimmed();
    if (parameter.isEmpty()) {
        qWarning() << "Cue entry added failed: missing parameter";
        return;
    }
    const double value = std::clamp(m_valueSpin->value() / 100.0, 0.0, 1.0);
    QStringList fixtures;
    // A group is resolved into its fixtures now and each gets an entry of its own, so a later
    // change to the group does not alter the cue. An empty group or a missing fixture ends the
    // call before the clip is touched.
    if (m_sourceKindCombo->currentIndex() == 1) {
        const QString groupUuid = m_groupCombo->currentData().toString();
        if (m_patch && !groupUuid.isEmpty())
            fixtures = m_patch->groupManager()->fixturesOfGroup(groupUuid);
        if (fixtures.isEmpty()) {
            qWarning() << "Cue entry added failed: empty group" << groupUuid;
            return;
        }
    } else {
        const QString fixtureUuid = m_fixtureCombo->currentData().toString();
        if (fixtureUuid.isEmpty()) {
            qWarning() << "Cue entry added failed: missing fixture";
            return;
        }
        fixtures.append(fixtureUuid);
    }
    for (const QString &uuid : std::as_const(fixtures)) {
        ProgrammerEntry entry;
        entry.fixtureUuid = uuid;
        entry.parameterName = parameter;
        const QString key = entry.key();
        m_clip->setCueEntryValue(key, value);
        // Zero times with the three custom flags off mean that the entry has no timing of its own.
        // Adding an entry that already exists therefore also resets the timing it had.
        m_clip->setCueEntryTiming(key, 0, 0, 0, 0, false, false, false);
    }
    qCDebug(lcLight) << "Cue entry added" << parameter << value;
    // The refresh comes before the signal, so listeners find the editor already showing the new
    // entry.
    refresh();
    emit cueChanged();
}

void LightCueEditor::onRemoveEntryClicked()
{
    logButton("btnCueRemoveEntry");
    if (!m_clip)
        return;
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return;
    // The selection is made of cells, so one row can occur several times: cells in rows 2, 2 and 5
    // give the rows 2 and 5.
    QList<int> rows;
    for (const QTableWidgetItem *item : selected) {
        if (!rows.contains(item->row()))
            rows.append(item->row());
    }
    // Entries are removed by key, and the clip's signals only start the refresh timer. The rows
    // keep their numbers until refresh() below, so the order of removal does not matter.
    for (int row : std::as_const(rows)) {
        const QTableWidgetItem *keyItem = m_table->item(row, 0);
        const QString key = keyItem ? keyItem->data(Qt::UserRole).toString() : QString();
        if (key.isEmpty())
            continue;
        m_clip->removeCueEntry(key);
        qCDebug(lcLight) << "Cue entry removed" << key;
    }
    // The rows that slide up into the removed ones' places are not chosen:
    // a second press must not remove them.
    m_table->clearSelection();
    refresh();
    emit cueChanged();
}

void LightCueEditor::onApplyClicked()
{
    logButton("btnCueApply");
    applyTableToClip();
}

// Writes the table back row by row. A linked cue is left alone, and its snapshot is not renewed
// either, as its entries belong to the palette.
void LightCueEditor::applyTableToClip()
{
    if (!m_clip || m_clip->cueSource() == ClipLight::LinkedPalette)
        return;
    // A missing cell, or text that cannot be parsed, counts as no time of its own: false and 0,
    // whatever parseTimingCell may have written before it gave up.
    const auto timingOf = [this](int row, int column, bool *custom, int *ms) {
        *custom = false;
        *ms = 0;
        const QTableWidgetItem *item = m_table->item(row, column);
        if (item && !parseTimingCell(item->text(), custom, ms)) {
            *custom = false;
            *ms = 0;
        }
    };
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *keyItem = m_table->item(row, 0);
        const QTableWidgetItem *valueItem = m_table->item(row, 4);
        if (!keyItem || !valueItem)
            continue;
        const QString key = keyItem->data(Qt::UserRole).toString();
        bool ok = false;
        const double number = valueItem->text().trimmed().toDouble(&ok);
        if (!ok || key.isEmpty())
            continue;
        // Percent to a level from 0 to 1: 40 becomes 0.4, and 150 is held at 1.0.
        m_clip->setCueEntryValue(key, std::clamp(number / 100.0, 0.0, 1.0));

        bool fadeInCustom = false, fadeOutCustom = false, delayInCustom = false, delayOutCustom = false;
        int fadeInMs = 0, fadeOutMs = 0, delayInMs = 0, delayOutMs = 0;
        timingOf(row, 5, &fadeInCustom, &fadeInMs);
        timingOf(row, 6, &fadeOutCustom, &fadeOutMs);
        timingOf(row, 7, &delayInCustom, &delayInMs);
        timingOf(row, 8, &delayOutCustom, &delayOutMs);
        // The two delays share one custom flag, so a delay without a time of its own must keep the
        // clip's value rather than the 0 from timingOf. With 200 typed for delay in and a stored
        // delay out of 100, the entry gets 200 and 100 with the flag on; passing 0 would wipe out
        // the 100.
        if (!delayInCustom)
            delayInMs = m_clip->cueEntryDelayInMs(key);
        if (!delayOutCustom)
            delayOutMs = m_clip->cueEntryDelayOutMs(key);
        m_clip->setCueEntryTiming(key, fadeInMs, fadeOutMs, delayInMs, delayOutMs, fadeInCustom, fadeOutCustom,
                                  delayInCustom || delayOutCustom);
        // A row without a check cell leaves the entry's active state as it is.
        if (const QTableWidgetItem *activeItem = m_table->item(row, 16))
            m_clip->setCueEntryActive(key, activeItem->checkState() == Qt::Checked);
    }
    // From now on Revert returns to what was just applied, not to the cue as it was when the clip
    // was set.
    m_snapshot = m_clip->effectiveCue();
    emit cueChanged();
}

void LightCueEditor::onRevertClicked()
{
    logButton("btnCueRevert");
    revertToSnapshot();
}

// Puts back the cue's source, its palette id and its entries. The snapshot itself is not changed,
// so later edits can be reverted to the same point again.
void LightCueEditor::revertToSnapshot()
{
    if (!m_clip)
        return;
    m_clip->setCueSource(m_snapshot.isPaletteLinked() ? ClipLight::LinkedPalette : ClipLight::FixedProgrammer);
    m_clip->setLinkedPaletteId(m_snapshot.paletteUuid);
    // Entries added since the snapshot are not in it, so the loop below would not touch them;
    // clearing first is what removes them.
    m_clip->clearCue();
    for (const ProgrammerEntry &entry : std::as_const(m_snapshot.state.entries)) {
        // Without both a fixture and a parameter there is no usable key to store the entry under.
        if (entry.fixtureUuid.isEmpty() || entry.parameterName.isEmpty())
            continue;
        const QString key = entry.key();
        m_clip->setCueEntryValue(key, entry.normalizedValue);
        m_clip->setCueEntryActive(key, entry.active);
        // The times are written back even where their custom flags are off, so the entry gets the
        // same numbers it had in the snapshot.
        m_clip->setCueEntryTiming(key, entry.fadeInMs, entry.fadeOutMs, entry.delayInMs, entry.delayOutMs,
                                  entry.hasCustomFadeIn, entry.hasCustomFadeOut, entry.hasCustomDelay);
    }
    qCDebug(lcLight) << "Revert cue edit" << m_snapshot.state.entries.size();
    // Signals the clip sent during the loop have at most started the timer, which refresh() stops,
    // so the whole revert costs one rebuild.
    refresh();
    emit cueChanged();
}

// Runs on every keystroke: typing P12 hands the clip P, P1 and P12 in turn and emits cueChanged
// each time. The snapshot is left alone, so Revert brings back the palette id from before the
// typing. While m_updating is set, changes to the field are ignored.
void LightCueEditor::onLinkedPaletteIdChanged(const QString &text)
{
    if (!m_clip || m_updating)
        return;
    m_clip->setLinkedPaletteId(text.trimmed());
    emit cueChanged();
    // The rows follow the palette typed; the field itself keeps what is typed.
    scheduleRefresh();
}
