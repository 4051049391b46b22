/*
 * Runs the patch page: a tab widget with the fixture library, adding, the patch sheet and the
 * groups, above a message area showing the validation result. The window owns its library manager
 * and lends it to the shared patch, which it takes from the LightController, and withdraws it on
 * destruction. Changes flow one way: edits alter the patch, the patch signals back, and
 * validateAndRefresh() validates and redraws. holdRefresh() and releaseRefresh() bracket a series
 * of changes so that it costs one redraw.
 */
#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/FixtureSearchModel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Orvalis::Light {

LightPatchWindow::LightPatchWindow(QWidget *parent)
    : QWidget(parent)
{
    LightController *controller = LightController::instance();
    // Either pointer may be null, and every later use in this constructor and the destructor tests
    // for it. The window does not own them.
    m_patch = controller->patch();
    m_selectionManager = controller->selectionManager();

    // The widgets have to exist before the signals are connected and the first refresh runs, since
    // both lead to code that writes into them.
    buildUi();

    if (m_patch)
        m_patch->setLibraryManager(&m_libraryManager);

    // Read on a worker: the window, the OSC server and GO answer meanwhile.
    // The table shows the library when it is read (onLibraryRead).
    m_libraryManager.loadDefaultLibraryInBackground();

    if (m_selectionManager)
        connect(m_selectionManager, &LightSelectionManager::selectionChanged, this,
                &LightPatchWindow::onGlobalSelectionChanged);
    if (m_patch) {
        connect(m_patch, &LightPatch::patchChanged, this, &LightPatchWindow::validateAndRefresh);
        connect(m_patch, &LightPatch::groupsChanged, this, &LightPatchWindow::onGroupsChanged);
    }
    connect(&m_libraryManager, &FixtureLibraryManager::libraryChanged, this, &LightPatchWindow::onLibraryChanged);
    // Slots on one signal run in the order they were connected, so the table is refilled before
    // onLibraryRead() runs.
    connect(&m_libraryManager, &FixtureLibraryManager::scanFinished, this, &LightPatchWindow::refreshLibraryTable);
    connect(&m_libraryManager, &FixtureLibraryManager::scanFinished, this, &LightPatchWindow::onLibraryRead);

    {
        // Filling a combo box changes its current text, which would start the filter slots for
        // each box. The blockers end with this scope, and the table is then refreshed once.
        const QSignalBlocker manufacturers(m_manufacturerFilter);
        const QSignalBlocker categories(m_categoryFilter);
        refillLibraryFilters(false);
    }
    refreshLibraryTable();
    refreshGroupList();
    validateAndRefresh();
    retranslateUi();
    qCDebug(lcLight) << "LightPatchWindow: unified patch UI created";
}

LightPatchWindow::~LightPatchWindow()
{
    // The patch outlives the window: it must not keep resolving through the
    // library that dies with it. A newer window's library stays.
    if (m_patch) {
        // Cut first, so that nothing the patch emits during the call below comes back to a window
        // being destroyed.
        disconnect(m_patch, nullptr, this, nullptr);
        if (m_patch->libraryManager() == &m_libraryManager)
            m_patch->setLibraryManager(nullptr);
    }
    if (m_selectionManager)
        disconnect(m_selectionManager, nullptr, this, nullptr);
    // The manager is a member and dies after this body has run; from here on its signals no longer
    // reach the window's slots.
    disconnect(&m_libraryManager, nullptr, this, nullptr);
    // The sheet dies after this window's own part: a cell editor still open
    // commits its text then, which must not reach this window.
    if (m_sheetTable) {
        m_sheetTable->removeEventFilter(this);
        m_sheetTable->viewport()->removeEventFilter(this);
        disconnect(m_sheetTable, nullptr, this, nullptr);
        // The header is an object of its own, so disconnecting the table does not cover its
        // connections.
        disconnect(m_sheetTable->horizontalHeader(), nullptr, this, nullptr);
    }
}

// Does no refresh of its own: the window reacts to the manager's libraryChanged and scanFinished
// signals, connected in the constructor.
void LightPatchWindow::setLibraryPath(const QString &folder)
{
    m_libraryManager.setLibraryPath(folder);
}

void LightPatchWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    // The panels are built in the order retranslateUi() counts the tabs: library 0, adding 1,
    // patch sheet 2, groups 3. Swapping two calls would put titles on the wrong pages.
    buildLibraryPanel();
    buildAddPanel();
    buildPatchSheetPanel();
    buildGroupsPanel();
    m_messages = new QTextEdit(this);
    m_messages->setObjectName(QStringLiteral("lightPatchMessages"));
    m_messages->setReadOnly(true);
    m_messages->setMaximumHeight(80);
    // The message area sits outside the tabs, so the validation result stays visible whichever
    // page is open.
    layout->addWidget(m_tabs);
    layout->addWidget(m_messages);
}

void LightPatchWindow::buildLibraryPanel()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);

    m_emptyLibraryLabel = new QLabel(tr("Bibliotheque projecteurs vide"), page);
    m_emptyLibraryLabel->setObjectName(QStringLiteral("lightPatchEmptyLibraryLabel"));
    m_emptyLibraryLabel->hide();
    layout->addWidget(m_emptyLibraryLabel);

    m_searchLayout = new QVBoxLayout;
    // Creates the search field and filters that the connections at the end of this method use, so
    // it cannot move below them.
    buildSearchPanel(m_searchLayout);
    layout->addLayout(m_searchLayout);

    m_searchModel = new FixtureSearchModel(this);
    m_libraryTable = new QTableView(page);
    m_libraryTable->setObjectName(QStringLiteral("lightPatchLibraryTable"));
    // Setting a model gives the view a new selection model. The currentChanged connection below
    // hangs on that object, so it must come after this line, and replacing the model later would
    // lose it.
    m_libraryTable->setModel(m_searchModel);
    m_libraryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_libraryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_libraryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_libraryTable->horizontalHeader()->setStretchLastSection(false);
    // Columns fit the first hundred rows: every keystroke of the search
    // resizes them, and measuring every row of a large library costs far more.
    m_libraryTable->horizontalHeader()->setResizeContentsPrecision(100);
    layout->addWidget(m_libraryTable);

    auto *buttons = new QHBoxLayout;
    m_importButton = new QPushButton(tr("Importer fichiers JSON"), page);
    m_importButton->setObjectName(QStringLiteral("btnLightPatchImportLibrary"));
    m_browseButton = new QPushButton(tr("Parcourir bibliotheque locale"), page);
    m_browseButton->setObjectName(QStringLiteral("btnLightPatchBrowseLibrary"));
    m_editorButton = new QPushButton(tr("Editeur projecteur custom"), page);
    m_editorButton->setObjectName(QStringLiteral("btnLightPatchOpenFixtureEditor"));
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_browseButton);
    buttons->addWidget(m_editorButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_tabs->addTab(page, tr("Bibliotheque"));

    connect(m_importButton, &QPushButton::clicked, this, &LightPatchWindow::importFromOpenFixtureLibrary);
    connect(m_browseButton, &QPushButton::clicked, this, &LightPatchWindow::browseLibraryPath);
    connect(m_editorButton, &QPushButton::clicked, this, &LightPatchWindow::onOpenFixtureEditor);
    connect(m_libraryTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &LightPatchWindow::onLibrarySelectionChanged);
    // The filters are connected after buildSearchPanel() has given them their first entries:
    // adding an item to an empty combo box already changes its current text and would start
    // filtering in a half-built window.
    connect(m_searchField, &QLineEdit::textChanged, this, &LightPatchWindow::onSearchTextChanged);
    connect(m_manufacturerFilter, &QComboBox::currentTextChanged, this,
            &LightPatchWindow::onManufacturerFilterChanged);
    connect(m_categoryFilter, &QComboBox::currentTextChanged, this, &LightPatchWindow::onCategoryFilterChanged);
    connect(m_minFootprint, &QSpinBox::valueChanged, this, &LightPatchWindow::onMinChannelsChanged);
    connect(m_maxFootprint, &QSpinBox::valueChanged, this, &LightPatchWindow::onMaxChannelsChanged);
}

void LightPatchWindow::buildSearchPanel(QVBoxLayout *layout)
{
    // The box starts without a parent; it gets one when the caller adds the layout to the page.
    auto *box = new QGroupBox(tr("Recherche"));
    auto *grid = new QGridLayout(box);

    m_searchField = new QLineEdit(box);
    m_searchField->setObjectName(QStringLiteral("lightPatchSearchField"));
    m_searchField->setPlaceholderText(tr("Fabricant, modele, categorie, mode..."));
    m_manufacturerFilter = new QComboBox(box);
    m_manufacturerFilter->setObjectName(QStringLiteral("lightPatchManufacturerFilter"));
    m_manufacturerFilter->addItem(tr("Tous"));
    m_categoryFilter = new QComboBox(box);
    m_categoryFilter->setObjectName(QStringLiteral("lightPatchCategoryFilter"));
    m_categoryFilter->addItem(tr("Toutes"));
    m_minFootprint = new QSpinBox(box);
    m_minFootprint->setObjectName(QStringLiteral("lightPatchMinFootprint"));
    m_minFootprint->setRange(0, 512);
    m_minFootprint->setValue(0);
    m_maxFootprint = new QSpinBox(box);
    m_maxFootprint->setObjectName(QStringLiteral("lightPatchMaxFootprint"));
    m_maxFootprint->setRange(0, 512);
    // A spin box shows its special text in place of its minimum. With the range 0 to 512, the
    // value 0 reads "Illimite" and 1 reads 1; the minimum filter has no such text and shows a
    // plain 0.
    m_maxFootprint->setSpecialValueText(QStringLiteral("Illimite"));
    m_maxFootprint->setValue(0);

    grid->addWidget(new QLabel(tr("Recherche"), box), 0, 0);
    grid->addWidget(m_searchField, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Fabricant"), box), 1, 0);
    grid->addWidget(m_manufacturerFilter, 1, 1);
    grid->addWidget(new QLabel(tr("Categorie"), box), 1, 2);
    grid->addWidget(m_categoryFilter, 1, 3);
    grid->addWidget(new QLabel(tr("Footprint min"), box), 2, 0);
    grid->addWidget(m_minFootprint, 2, 1);
    grid->addWidget(new QLabel(tr("Footprint max"), box), 2, 2);
    grid->addWidget(m_maxFootprint, 2, 3);

    layout->addWidget(box);
}

// An empty list is shown as the valid-patch text; otherwise each message gets its own line. The
// previous content is replaced, not extended.
void LightPatchWindow::showMessages(const QStringList &messages)
{
    m_messages->setPlainText(messages.isEmpty() ? tr("Patch valide.") : messages.join(QLatin1Char('\n')));
}

// Holds nest, so each call needs a matching releaseRefresh(). With two holds and three patch
// changes in between, the first release brings the count to 1 and does nothing; the second reaches
// 0 and refreshes once.
void LightPatchWindow::holdRefresh()
{
    ++m_refreshHold;
}

void LightPatchWindow::releaseRefresh()
{
    // The test for a positive count keeps a surplus release from driving it below zero. If no
    // refresh was asked for during the hold, the last release does nothing more.
    if (m_refreshHold > 0 && --m_refreshHold == 0 && m_refreshPending) {
        // Cleared before the refresh, so that a request raised while it runs is not wiped out
        // afterwards.
        m_refreshPending = false;
        validateAndRefresh();
    }
}

void LightPatchWindow::validateAndRefresh()
{
    // While held, requests are only noted in one flag: however many arrive, a single refresh
    // follows.
    if (m_refreshHold > 0) {
        m_refreshPending = true;
        return;
    }
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchValidatePatch";
    if (m_patch)
        m_patch->validatePatch();
    refreshPatchSheet();
    refreshGroupList();
    showMessages(m_patch ? m_patch->validationErrors() : QStringList());
}

// Renews the texts in place on a language change; the base class receives the event as well.
void LightPatchWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void LightPatchWindow::retranslateUi()
{
    m_tabs->setTabText(0, tr("Bibliotheque"));
    m_tabs->setTabText(1, tr("Ajout"));
    m_tabs->setTabText(2, tr("Patch Sheet"));
    m_tabs->setTabText(3, tr("Groups"));

    // Passes over a button that has not been created, so the list below need not know which panels
    // built theirs.
    const auto setText = [](QPushButton *button, const QString &text) {
        if (button)
            button->setText(text);
    };
    setText(m_importButton, tr("Importer fichiers JSON"));
    setText(m_browseButton, tr("Parcourir bibliotheque locale"));
    setText(m_editorButton, tr("Editeur projecteur custom"));
    setText(m_addFixtureButton, tr("Patch (Qty=1)"));
    setText(m_addDimmerButton, tr("Add Dimmer"));
    setText(m_removeFixtureButton, tr("Supprimer"));
    setText(m_addDeleteSelectedButton, tr("Delete Selected"));
    setText(m_validateButton, tr("Verifier les conflits"));
    setText(m_previewButton, tr("Preview"));
    setText(m_applyButton, tr("Appliquer"));
    setText(m_createGroupButton, tr("Creer"));
    setText(m_deleteGroupButton, tr("Supprimer"));
    setText(m_addToGroupButton, tr("Ajouter selection au groupe"));
    setText(m_removeFromGroupButton, tr("Retirer selection du groupe"));
    setText(m_manageGroupButton, tr("Gerer les membres du groupe"));
    setText(m_editFixtureButton, tr("Editer"));
    setText(m_replaceButton, tr("Remplacer"));
    setText(m_sheetDeleteSelectedButton, tr("Delete Selected"));

    // Used without a null test because buildSearchPanel() creates this field whenever the window
    // is built; the two name fields below are tested first.
    m_searchField->setPlaceholderText(tr("Fabricant, modele, categorie, mode..."));
    if (m_instanceNameField)
        m_instanceNameField->setPlaceholderText(tr("Nom de l'instance"));
    if (m_baseNameField)
        m_baseNameField->setPlaceholderText(tr("Laisser vide pour utiliser le nom du projecteur"));
}

} // namespace Orvalis::Light
