/*
 * Shows a fixture definition in a tabbed dialog, lets the user edit it and hands the result out
 * through a signal or a JSON file. setDefinition() takes a copy into m_definition and fills the
 * widgets from it; new and loaded definitions enter by the same door. After that the manufacturer,
 * model and category slots write straight into the copy, while both save paths first call
 * syncCurrentModeFromUi() to bring in the mode tabs. m_updating marks a fill in progress, so that
 * text set by the program is not taken for an edit.
 */
#include "lightwindows/patch/FixtureEditorWindow.h"

#include "base/Logging.h"
#include "base/SafeWrite.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "lightwindows/patch/FixtureEditorLogic.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// A resizable, frameless scroll area holding content, the whole of layout.
QScrollArea *addScrollArea(QVBoxLayout *layout, QWidget *content)
{
    auto *scroll = new QScrollArea;
    // Lets the content follow the size of the dialog; without it the widget would stay at its own
    // size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area becomes the owner of content here, which is why callers can create that
    // widget without a parent.
    scroll->setWidget(content);
    layout->addWidget(scroll);
    return scroll;
}

// The object name matters beyond styling or lookup: logButton() writes it to the log to tell which
// button was clicked.
QPushButton *makeButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

FixtureEditorWindow::FixtureEditorWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FixtureEditorWindow"));
    setWindowTitle(tr("Editeur de projecteur"));
    setMinimumSize(600, 450);
    resize(780, 600);
    // Must run before retranslateUi(), which dereferences the widget members without testing them
    // for null.
    buildUi();
    retranslateUi();
}

FixtureEditorWindow::~FixtureEditorWindow() = default;

void FixtureEditorWindow::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    addScrollArea(outer, content);

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("tabsFixtureEditor"));
    // The order of these four calls fixes the tab indexes: retranslateUi() sets the titles by
    // number, 0 for the information tab up to 3 for the parameters. Moving or inserting a tab
    // means changing the numbers there too.
    m_tabs->addTab(buildInformationTab(), tr("Informations"));
    m_tabs->addTab(buildModesTab(), tr("Modes"));
    m_tabs->addTab(buildChannelsTab(), tr("Canaux"));
    m_tabs->addTab(buildParametersTab(), tr("Parametres"));
    layout->addWidget(m_tabs);

    auto *fileRow = new QHBoxLayout;
    m_newButton = makeButton(tr("Nouveau"), "btnFixtureEditorNewDefinition", content);
    m_loadButton = makeButton(tr("Charger..."), "btnFixtureEditorLoadDefinition", content);
    m_saveFileButton = makeButton(tr("Sauvegarder..."), "btnFixtureEditorSaveDefinitionFile", content);
    fileRow->addWidget(m_newButton);
    fileRow->addWidget(m_loadButton);
    fileRow->addWidget(m_saveFileButton);
    fileRow->addStretch();
    layout->addLayout(fileRow);
    // These connections are matched by name at run time. Renaming a slot still compiles, and the
    // button then does nothing beyond a warning in the log.
    connect(m_newButton, SIGNAL(clicked()), this, SLOT(createNewDefinition()));
    connect(m_loadButton, SIGNAL(clicked()), this, SLOT(loadDefinitionFromFile()));
    connect(m_saveFileButton, SIGNAL(clicked()), this, SLOT(saveDefinitionToFile()));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, content);
    m_buttonBox->setObjectName(QStringLiteral("buttonsFixtureEditor"));
    layout->addWidget(m_buttonBox);
    // The button box does not close the dialog by itself. saveDefinition() calls accept() once its
    // checks pass, so a refused save keeps the window and its edits open.
    connect(m_buttonBox, SIGNAL(accepted()), this, SLOT(saveDefinition()));
    connect(m_buttonBox, SIGNAL(rejected()), this, SLOT(cancel()));
}

// The page is returned without a parent; the tab widget takes ownership when buildUi() passes it
// to addTab(). It has its own scroll area inside the one around the whole dialog.
QWidget *FixtureEditorWindow::buildInformationTab()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    addScrollArea(pageLayout, content);

    auto *form = new QFormLayout;
    m_manufacturerEdit = new QLineEdit(content);
    m_manufacturerEdit->setObjectName(QStringLiteral("editFixtureEditorManufacturer"));
    m_modelEdit = new QLineEdit(content);
    m_modelEdit->setObjectName(QStringLiteral("editFixtureEditorModel"));
    form->addRow(tr("Fabricant"), m_manufacturerEdit);
    form->addRow(tr("Modele"), m_modelEdit);
    layout->addLayout(form);

    auto *categories = new QGroupBox(tr("Categories"), content);
    auto *categoryLayout = new QVBoxLayout(categories);
    m_categoryEdit = new QLineEdit(categories);
    m_categoryEdit->setObjectName(QStringLiteral("editFixtureEditorNewCategory"));
    // Enter in this field does the same as the add button. The sender is then a line edit and not
    // a button, so logButton() writes nothing for it.
    connect(m_categoryEdit, &QLineEdit::returnPressed, this, &FixtureEditorWindow::addCategory);
    categoryLayout->addWidget(m_categoryEdit);
    auto *categoryButtons = new QHBoxLayout;
    m_addCategoryButton = makeButton(tr("Ajouter"), "btnFixtureEditorAddCategory", categories);
    m_removeCategoryButton = makeButton(tr("Supprimer"), "btnFixtureEditorRemoveCategory", categories);
    categoryButtons->addWidget(m_addCategoryButton);
    categoryButtons->addWidget(m_removeCategoryButton);
    categoryButtons->addStretch();
    categoryLayout->addLayout(categoryButtons);
    m_categoryList = new QListWidget(categories);
    m_categoryList->setObjectName(QStringLiteral("listFixtureEditorCategories"));
    categoryLayout->addWidget(m_categoryList);
    layout->addWidget(categories);
    layout->addStretch();

    // textChanged also fires when the program sets the text, unlike textEdited. That is why
    // populateFromDefinition() blocks these two fields and the slots test m_updating.
    connect(m_manufacturerEdit, SIGNAL(textChanged(QString)), this, SLOT(manufacturerChanged(QString)));
    connect(m_modelEdit, SIGNAL(textChanged(QString)), this, SLOT(modelChanged(QString)));
    connect(m_addCategoryButton, SIGNAL(clicked()), this, SLOT(addCategory()));
    connect(m_removeCategoryButton, SIGNAL(clicked()), this, SLOT(removeCategory()));
    return page;
}

void FixtureEditorWindow::retranslateUi()
{
    setWindowTitle(tr("Editeur de projecteur"));
    m_newButton->setText(tr("Nouveau"));
    m_loadButton->setText(tr("Charger..."));
    m_saveFileButton->setText(tr("Sauvegarder..."));
    m_manufacturerEdit->setPlaceholderText(tr("Fabricant"));
    m_modelEdit->setPlaceholderText(tr("Modele"));
    m_categoryEdit->setPlaceholderText(tr("Nouvelle categorie"));
    m_addCategoryButton->setText(tr("Ajouter"));
    m_removeCategoryButton->setText(tr("Supprimer"));
    m_tabs->setTabText(0, tr("Informations"));
    m_tabs->setTabText(1, tr("Modes"));
    m_tabs->setTabText(2, tr("Canaux"));
    m_tabs->setTabText(3, tr("Parametres"));
    m_addModeButton->setText(tr("+"));
    m_removeModeButton->setText(tr("-"));
    m_duplicateModeButton->setText(tr("Dupliquer"));
    m_virtualDimmerNameEdit->setPlaceholderText(tr("Dimmer"));
    m_addChannelButton->setText(tr("Ajouter canal"));
    m_removeChannelButton->setText(tr("Supprimer canal"));
    m_addParameterButton->setText(tr("Ajouter parametre"));
    m_removeParameterButton->setText(tr("Supprimer parametre"));
}

// Qt sends LanguageChange when a translator is installed or removed. The event goes on to QDialog
// in either case.
void FixtureEditorWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// QDialog answers Enter by clicking its default button. Accepting the event here stops that, so
// adding a category with Enter does not also save and close the editor. Other keys, Escape among
// them, keep their usual dialog behaviour.
void FixtureEditorWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Relies on sender(), which is set only while a slot runs in answer to a signal. When there is no
// sender, or it is not a button, the cast gives null and nothing is logged.
void FixtureEditorWindow::logButton() const
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(sender()))
        qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << button->objectName();
}

void FixtureEditorWindow::showWarning(const QString &text)
{
    WindowDialogs::ask(this, QMessageBox::Warning, tr("Erreur"), text, QMessageBox::Ok);
}

void FixtureEditorWindow::setDefinition(const FixtureDefinition &definition)
{
    // The copy has to be stored before populateFromDefinition() runs, since that method reads
    // m_definition alone. The caller's object does not follow later edits.
    m_definition = definition;
    m_hasDefinition = true;
    setWindowTitle(tr("Editeur de projecteur - %1").arg(definition.displayName()));
    populateFromDefinition();
}

// Returns the copy as it stands, without calling syncCurrentModeFromUi() first as the save methods
// do.
FixtureDefinition FixtureEditorWindow::definition() const
{
    return m_definition;
}

bool FixtureEditorWindow::hasDefinition() const
{
    return m_hasDefinition;
}

void FixtureEditorWindow::populateFromDefinition()
{
    // Covers the widgets that have no signal blocker of their own below; it is lowered again only
    // after the mode lists and tables are refilled.
    m_updating = true;
    {
        const QSignalBlocker manufacturer(m_manufacturerEdit);
        const QSignalBlocker model(m_modelEdit);
        m_manufacturerEdit->setText(m_definition.manufacturer);
        m_modelEdit->setText(m_definition.model);
        m_categoryList->clear();
        m_categoryList->addItems(m_definition.categories);
        // Selects the first mode before the refresh calls run: a definition with three modes
        // starts at 0, one without modes at -1, meaning no current mode.
        m_currentModeIndex = m_definition.modes.isEmpty() ? -1 : 0;
        // Forgets a row mismatch left by the previous definition, because the tables are about to
        // be filled afresh.
        m_syncRemovedParameter = -1;
        refreshModeList();
        refreshModeTable();
        m_updating = false;
    }
}

void FixtureEditorWindow::createNewDefinition()
{
    logButton();
    setDefinition(makeDefaultDefinition());
}

// Closes without emitting definitionSaved(). Nothing here restores m_definition, so the edits stay
// in it until setDefinition() replaces them.
void FixtureEditorWindow::cancel()
{
    reject();
}

void FixtureEditorWindow::manufacturerChanged(const QString &text)
{
    // The text is kept exactly as typed, spaces included; saveDefinition() trims it just to test
    // whether it is blank.
    if (!m_updating)
        m_definition.manufacturer = text;
}

void FixtureEditorWindow::modelChanged(const QString &text)
{
    if (!m_updating)
        m_definition.model = text;
}

void FixtureEditorWindow::categoryTextChanged(const QString &)
{
}

void FixtureEditorWindow::addCategory()
{
    logButton();
    // Trimming makes " Wash " and "Wash" the same category, but the comparison is case sensitive,
    // so "wash" would be a second one. A blank entry returns early; a duplicate is dropped and the
    // field cleared as if it had been added.
    const QString category = m_categoryEdit->text().trimmed();
    if (category.isEmpty())
        return;
    if (!m_definition.categories.contains(category)) {
        m_definition.categories.append(category);
        m_categoryList->addItem(category);
    }
    m_categoryEdit->clear();
}

void FixtureEditorWindow::removeCategory()
{
    logButton();
    // selectedItems() returns a separate list, so deleting items inside the loop does not disturb
    // the iteration.
    const QList<QListWidgetItem *> selected = m_categoryList->selectedItems();
    for (QListWidgetItem *item : selected) {
        // The text must be read before the item is deleted. Deleting a QListWidgetItem also takes
        // its row out of the list widget.
        m_definition.categories.removeAll(item->text());
        delete item;
    }
}

void FixtureEditorWindow::saveDefinition()
{
    // Brings pending edits of the mode tabs into m_definition, so that the checks below judge what
    // the user sees.
    syncCurrentModeFromUi();
    // Realigns the parameters table before the checks, because a refused save leaves the dialog
    // open with that table still in use.
    if (m_syncRemovedParameter >= 0)
        refreshModeTable();

    QString error;
    if (m_definition.manufacturer.trimmed().isEmpty()) {
        error = tr("Le fabricant ne peut pas etre vide.");
    } else if (m_definition.model.trimmed().isEmpty()) {
        error = tr("Le modele ne peut pas etre vide.");
    } else if (m_definition.modes.isEmpty()) {
        error = tr("Au moins un mode est requis.");
    } else {
        // Stops at the first faulty mode, so one message is shown at a time. Numbers are shown
        // from 1: index 0 is reported as mode 1. Footprints 1 and 512 pass, 0 and 513 are refused.
        for (qsizetype i = 0; i < m_definition.modes.size() && error.isEmpty(); ++i) {
            const FixtureMode &mode = m_definition.modes.at(i);
            if (mode.name.trimmed().isEmpty())
                error = tr("Le mode %1 n'a pas de nom.").arg(i + 1);
            else if (mode.footprint < 1 || mode.footprint > 512)
                error = tr("Le mode %1 a un footprint invalide (%2).").arg(i + 1).arg(mode.footprint);
        }
    }
    if (!error.isEmpty()) {
        showWarning(error);
        return;
    }

    // The id is worked out from the edited definition at each successful save, after the checks,
    // and any earlier source format is overwritten.
    m_definition.id = customDefinitionId(m_definition);
    m_definition.sourceFormat = QStringLiteral("Custom");
    // Emitted before accept(), so directly connected receivers have handled the definition by the
    // time the dialog closes.
    emit definitionSaved(m_definition);
    accept();
}

// Exports the current state and leaves the editor open: unlike saveDefinition() it neither emits
// definitionSaved() nor closes the dialog.
void FixtureEditorWindow::saveDefinitionToFile()
{
    logButton();
    syncCurrentModeFromUi();
    if (m_syncRemovedParameter >= 0)
        refreshModeTable();

    const QString path = Utility::askFilePath(true, this, tr("Sauvegarder la definition de projecteur"),
                                              proposedDefinitionFileName(m_definition),
                                              tr("Definitions projecteur (*.json);;Tous les fichiers (*)"));
    // An empty path means that no file was chosen, which ends the export without a message.
    if (path.isEmpty())
        return;

    // A failed write leaves an existing file as it was.
    FixtureDefinition copy = m_definition;
    // The export details go into the copy, so m_definition keeps its own id, source file and
    // format whether or not the write succeeds.
    copy.id = customDefinitionId(m_definition);
    copy.sourceFile = path;
    copy.sourceFormat = QStringLiteral("Custom");
    const SafeWrite::Result result =
        SafeWrite::write(path, QJsonDocument(copy.toJson()).toJson(QJsonDocument::Indented));
    if (!result.ok()) {
        showWarning(tr("Impossible d'ecrire le fichier:\n%1").arg(result.error));
        return;
    }
    WindowDialogs::ask(this, QMessageBox::Information, tr("Projecteur sauvegarde"),
                       tr("Definition sauvegardee:\n%1").arg(path), QMessageBox::Ok);
}

// Replaces the open definition only at the very end. Each failure on the way returns first, so a
// bad file leaves the current edits untouched.
void FixtureEditorWindow::loadDefinitionFromFile()
{
    logButton();
    const QString path = Utility::askFilePath(false, this, tr("Charger une definition de projecteur"), QString(),
                                              tr("Definitions projecteur (*.json);;Tous les fichiers (*)"));
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showWarning(tr("Impossible d'ouvrir le fichier:\n%1").arg(file.errorString()));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        showWarning(tr("Fichier JSON invalide:\n%1").arg(parseError.errorString()));
        return;
    }
    // Valid JSON can still have the wrong shape: a file holding [1, 2] parses without error but
    // offers no object to read.
    if (!document.isObject()) {
        // The parser found nothing wrong: say what is.
        showWarning(tr("Fichier JSON invalide:\n%1").arg(tr("le document n'est pas un objet JSON")));
        return;
    }

    FixtureDefinition loaded = FixtureDefinition::fromJson(document.object());
    // Looser than the checks in saveDefinition(): a missing manufacturer, an unnamed mode or a bad
    // footprint still loads, so the user can correct it in the editor before saving.
    if (loaded.model.trimmed().isEmpty() || loaded.modes.isEmpty()) {
        showWarning(tr("Le fichier ne contient pas une definition de projecteur valide."));
        return;
    }
    loaded.sourceFile = path;
    // A format named by the file is kept for now; only a blank one is filled in.
    if (loaded.sourceFormat.trimmed().isEmpty())
        loaded.sourceFormat = QStringLiteral("Custom");
    setDefinition(loaded);
}

} // namespace Orvalis::Light
