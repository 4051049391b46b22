// The library tab of the light patch window: search and filters, the library
// table and the definition it selects, imports, the library folder, and the
// definitions saved from the fixture editor.

#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "light/library/FixtureLibraryImporter.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "lightwindows/patch/FixtureEditorWindow.h"
#include "lightwindows/patch/FixtureSearchModel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>

#include <algorithm>

namespace Orvalis::Light {

namespace {

QString modeEntryText(const FixtureMode &mode)
{
    return QStringLiteral("%1 (%2 ch)").arg(mode.name).arg(mode.footprint);
}

// Index of the first mode named so, ignoring case; -1 when none.
int modeIndexByName(const FixtureDefinition &definition, const QString &name)
{
    for (int i = 0; i < definition.modes.size(); ++i) {
        if (definition.modes.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Brings an index into the range of the modes: with three modes, 7 becomes 2, and the -1 of
// modeIndexByName() becomes 0. The inner max keeps the upper bound from going below the lower one,
// which std::clamp does not allow. With no modes the result is still 0, so it does not prove that
// a mode exists.
int limitedModeIndex(const FixtureDefinition &definition, int index)
{
    return std::clamp(index, 0, std::max(0, int(definition.modes.size()) - 1));
}

// Parameter names of a mode, else its channels' parameter (or channel)
// names: trimmed, without blanks or repeats.
QStringList modeParameterNames(const FixtureMode &mode)
{
    QStringList names;
    // Keeps the order of first appearance and compares with case: " Dimmer ", "" and "Dimmer" give
    // one "Dimmer", while "dimmer" would be a second name.
    const auto collect = [&names](const QString &text) {
        const QString name = text.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    for (const FixtureParameter &parameter : mode.parameters)
        collect(parameter.name);
    // Tested on the collected names, so a mode whose parameters have nothing but blank names falls
    // back to its channels too.
    if (names.isEmpty()) {
        for (const FixtureChannel &channel : mode.channels)
            collect(channel.parameterName.trimmed().isEmpty() ? channel.name : channel.parameterName);
    }
    return names;
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Must agree with onSearchTextChanged() on what counts as no filter: blank text, row 0 of a box, 0
// in a channel field. refreshLibraryTable() uses the answer to choose between the last search
// results and the whole library.
bool LightPatchWindow::hasActiveLibraryFilter() const
{
    return !m_searchField->text().trimmed().isEmpty() || m_manufacturerFilter->currentIndex() > 0
        || m_categoryFilter->currentIndex() > 0 || m_minFootprint->value() > 0 || m_maxFootprint->value() > 0;
}

// The single path for all five filters: the text comes as the argument, the others are read from
// their widgets, and the results reach the table through m_searchResults. The other filter slots
// call it with the text of the search field.
void LightPatchWindow::onSearchTextChanged(const QString &text)
{
    qCDebug(lcLight).noquote() << "LightPatchWindow: Search text changed" << text;
    // 0 in the maximum field stands for no limit and is passed on as -1; 16 stays 16.
    const int maximum = m_maxFootprint->value() == 0 ? -1 : m_maxFootprint->value();
    const int minimum = m_minFootprint->value();
    const QString category = m_categoryFilter->currentIndex() > 0 ? m_categoryFilter->currentText() : QString();
    const QString manufacturer
        = m_manufacturerFilter->currentIndex() > 0 ? m_manufacturerFilter->currentText() : QString();
    m_searchResults = m_libraryManager.search(text, manufacturer, category, minimum, maximum);
    refreshLibraryTable();
}

void LightPatchWindow::onManufacturerFilterChanged(const QString &)
{
    onSearchTextChanged(m_searchField->text());
}

void LightPatchWindow::onCategoryFilterChanged(const QString &)
{
    onSearchTextChanged(m_searchField->text());
}

void LightPatchWindow::onMinChannelsChanged(int)
{
    onSearchTextChanged(m_searchField->text());
}

void LightPatchWindow::onMaxChannelsChanged(int)
{
    onSearchTextChanged(m_searchField->text());
}

// Clearing and adding move the current index, so the callers hold signal blockers on both boxes;
// without them passing states would be signalled. keepChoice is true after a library change, where
// a choice that has gone falls back to row 0, and false after an import or a new folder, which
// reset both boxes.
void LightPatchWindow::refillLibraryFilters(bool keepChoice)
{
    const auto refill = [keepChoice](QComboBox *box, const QString &first, const QStringList &entries) {
        const QString chosen = keepChoice && box->currentIndex() > 0 ? box->currentText() : QString();
        box->clear();
        box->addItem(first);
        box->addItems(entries);
        const int index = chosen.isEmpty() ? 0 : box->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(std::max(0, index));
    };
    refill(m_manufacturerFilter, tr("Tous"), m_libraryManager.manufacturers());
    refill(m_categoryFilter, tr("Toutes"), m_libraryManager.categories());
}

void LightPatchWindow::onLibraryChanged()
{
    {
        // The inner block ends the blocking before the search, which then runs once for both
        // boxes.
        const QSignalBlocker manufacturers(m_manufacturerFilter);
        const QSignalBlocker categories(m_categoryFilter);
        refillLibraryFilters(true);
    }
    onSearchTextChanged(m_searchField->text());
}

void LightPatchWindow::onLibraryRead()
{
    validateAndRefresh();
    const QStringList problems = m_libraryManager.lastErrors();
    if (problems.isEmpty())
        return;
    // The patch's validation errors go in front, so that one call to showMessages() gives both
    // kinds.
    QStringList messages = m_patch ? m_patch->validationErrors() : QStringList();
    messages.append(tr("Bibliotheque projecteurs : %1 probleme(s) de lecture :").arg(problems.size()));
    messages += problems;
    showMessages(messages);
}

// Shows the search results or the whole library, then makes a row current, and fills the
// definition and mode boxes after that, because they are filled from the current row.
void LightPatchWindow::refreshLibraryTable()
{
    const QList<FixtureDefinition> shown
        = hasActiveLibraryFilter() ? m_searchResults : m_libraryManager.definitions();
    // The definition chosen stays chosen while it is still shown: adding
    // one to the library (a generic dimmer, an import) must not change the
    // "Ajout" tab's fixture under the operator.
    const int previousRow = selectedLibraryRow();
    // Remembered by id, as row numbers shift when the list changes, and read before
    // setDefinitions() replaces the rows.
    const QString previousId = previousRow >= 0 ? m_searchModel->definitionAt(previousRow).id : QString();
    m_searchModel->setDefinitions(shown);
    const int total = m_libraryManager.count();

    const bool loading = m_libraryManager.isLoading();
    // An empty library gives the loading or the empty text; a filled one whose filters let nothing
    // through, say 0 of 40, gives "Aucun resultat".
    m_emptyLibraryLabel->setVisible(total == 0 || shown.isEmpty());
    m_emptyLibraryLabel->setText(total != 0 ? tr("Aucun resultat")
                                 : loading  ? tr("Chargement de la bibliotheque projecteurs...")
                                            : tr("Bibliotheque projecteurs vide"));
    m_browseButton->setVisible(total == 0 && !loading);

    if (total == 0 && !loading)
        qWarning().noquote() << "LightPatchWindow: Bibliotheque projecteurs vide";
    else if (!shown.isEmpty() && !m_libraryTable->currentIndex().isValid()) {
        // Runs when the table has no current row. An empty previousId means no earlier choice and
        // must not match a definition whose id is empty as well.
        const auto kept = std::find_if(shown.cbegin(), shown.cend(), [&previousId](const FixtureDefinition &d) {
            return !previousId.isEmpty() && d.id == previousId;
        });
        // A chosen definition at row 2 is found again at row 3 when one is added ahead of it; when
        // it is no longer shown, row 0 takes over.
        makeLibraryRowCurrent(kept == shown.cend() ? 0 : int(kept - shown.cbegin()));
    }

    refreshDefinitionCombo();
    updateModeCombo();
    m_libraryTable->resizeColumnsToContents();
}

// Lists the same definitions in the same order as the table, each with its row number as data.
// selectedLibraryRow() and onDefinitionComboChanged() rely on that number being a row of
// m_searchModel.
void LightPatchWindow::refreshDefinitionCombo()
{
    const QSignalBlocker blocker(m_definitionCombo);
    m_definitionCombo->clear();
    const QList<FixtureDefinition> definitions = m_searchModel->definitions();
    for (int row = 0; row < definitions.size(); ++row)
        m_definitionCombo->addItem(definitions.at(row).displayName(), row);
    const QModelIndex current = m_libraryTable->currentIndex();
    if (current.isValid())
        m_definitionCombo->setCurrentIndex(current.row());
    refreshPatchSheetLibrarySelectionInfo();
}

// The table's current row counts first, then the row stored in the definition box; -1 means no
// definition. Callers test for that before they ask the model for a definition.
int LightPatchWindow::selectedLibraryRow() const
{
    if (m_libraryTable) {
        const QModelIndex current = m_libraryTable->currentIndex();
        if (current.isValid())
            return current.row();
    }
    if (m_definitionCombo && m_definitionCombo->currentIndex() >= 0) {
        bool ok = false;
        const int row = m_definitionCombo->currentData(Qt::UserRole).toInt(&ok);
        if (ok)
            return row;
    }
    return -1;
}

void LightPatchWindow::makeLibraryRowCurrent(int row)
{
    const QModelIndex index = m_searchModel->index(row, 0);
    m_libraryTable->setCurrentIndex(index);
    m_libraryTable->scrollTo(index);
}

void LightPatchWindow::onLibrarySelectionChanged()
{
    const QModelIndex current = m_libraryTable->currentIndex();
    if (current.isValid()) {
        // Blocked so that the box, following the table, does not send the change back to it.
        const QSignalBlocker blocker(m_definitionCombo);
        m_definitionCombo->setCurrentIndex(current.row());
    }
    updateModeCombo();
    refreshPatchSheetLibrarySelectionInfo();
    updatePatchSheetButtons();
}

void LightPatchWindow::onDefinitionComboChanged(int index)
{
    // The table follows the box, so that both name the same definition.
    bool ok = false;
    const int row = m_definitionCombo->itemData(index).toInt(&ok);
    // The table is moved only when it stands elsewhere, which ends the exchange between the two.
    // After a move the rest is left to the table's own change; when both already agree, the modes
    // are refreshed here.
    if (ok && row >= 0 && row < m_searchModel->rowCount() && m_libraryTable->currentIndex().row() != row) {
        makeLibraryRowCurrent(row);
        return;
    }
    updateModeCombo();
}

// Adds the modes in definition order, so that an entry's index is the mode's index. The box stays
// empty when no valid definition is chosen.
void LightPatchWindow::updateModeCombo()
{
    m_modeCombo->clear();
    const int row = selectedLibraryRow();
    if (row >= 0 && m_searchModel) {
        const FixtureDefinition definition = m_searchModel->definitionAt(row);
        if (definition.isValid()) {
            for (const FixtureMode &mode : definition.modes)
                m_modeCombo->addItem(modeEntryText(mode));
        }
    }
    refreshPatchSheetLibrarySelectionInfo();
}

void LightPatchWindow::refreshPatchSheetLibrarySelectionInfo()
{
    if (!m_librarySummaryLabel || !m_searchModel)
        return;

    // Shared by the two cases without a usable definition, so that no mode of an earlier one stays
    // on offer.
    const auto disableModes = [this] {
        if (m_libraryModeCombo) {
            const QSignalBlocker blocker(m_libraryModeCombo);
            m_libraryModeCombo->clear();
            m_libraryModeCombo->setEnabled(false);
        }
        if (m_replaceButton)
            m_replaceButton->setEnabled(false);
    };

    const int row = selectedLibraryRow();
    if (row < 0) {
        m_librarySummaryLabel->setText(tr("Projecteur bibliotheque selectionne : aucun"));
        disableModes();
        return;
    }
    const FixtureDefinition definition = m_searchModel->definitionAt(row);
    if (!definition.isValid()) {
        m_librarySummaryLabel->setText(tr("Projecteur bibliotheque selectionne : definition invalide"));
        disableModes();
        return;
    }

    int modeIndex = 0;
    if (m_libraryModeCombo) {
        bool ok = false;
        int previous = m_libraryModeCombo->currentData().toInt(&ok);
        if (!ok)
            previous = -1;
        const QSignalBlocker blocker(m_libraryModeCombo);
        m_libraryModeCombo->clear();
        for (int i = 0; i < definition.modes.size(); ++i)
            m_libraryModeCombo->addItem(modeEntryText(definition.modes.at(i)), i);
        const bool hasModes = !definition.modes.isEmpty();
        m_libraryModeCombo->setEnabled(hasModes);
        // The mode is kept by number, also across definitions: a previous 2 stays 2 when the new
        // definition has four modes and becomes 0 when it has two. An empty box had no data, which
        // counts as -1 and gives 0 too.
        modeIndex = previous < 0 || previous >= definition.modes.size() ? 0 : previous;
        if (hasModes)
            m_libraryModeCombo->setCurrentIndex(modeIndex);
    }

    int channels = 0;
    QString parameters = tr("-");
    if (modeIndex >= 0 && modeIndex < definition.modes.size()) {
        const FixtureMode &mode = definition.modes.at(modeIndex);
        channels = mode.footprint;
        const QStringList names = modeParameterNames(mode);
        if (!names.isEmpty())
            parameters = names.join(QStringLiteral(", "));
    }
    // The form of arg() with several strings fills the places in one pass, so a "%1" inside a
    // manufacturer or model name is not replaced in turn.
    m_librarySummaryLabel->setText(tr("Fabricant : %1\nModele : %2\nCanaux : %3\nParametres : %4")
                                       .arg(definition.manufacturer, definition.model, QString::number(channels),
                                            parameters));
    if (m_replaceButton)
        m_replaceButton->setEnabled(!definition.modes.isEmpty() && !selectedPatchSheetFixtureUuids().isEmpty());
}

void LightPatchWindow::importFromOpenFixtureLibrary()
{
    qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << "btnLightPatchImportLibrary";
    const QStringList files = WindowDialogs::askOpenFiles(this, tr("Importer depuis Open Fixture Library"), QString(),
                                                          tr("Open Fixture Library JSON (*.json)"));
    if (files.isEmpty())
        return;

    const OpenFixtureLibraryImporter importer;
    QStringList messages;
    int count = 0; // files that gave a definition
    for (const QString &path : files) {
        if (!importer.canImport(path)) {
            messages.append(tr("Fichier ignore: %1").arg(path));
            continue;
        }
        bool added = false;
        for (const FixtureDefinition &definition : importer.importFile(path, &messages)) {
            bool taken = false;
            messages += addUserDefinition(definition, &taken);
            // A file counts once however many definitions it gives: two files, one with three
            // definitions taken and one with none, make a count of 1.
            added = taken || added;
        }
        if (added)
            ++count;
    }

    // The blockers last to the end of the function. Both boxes go back to row 0, so an earlier
    // manufacturer or category choice does not hide what was imported; the search text and channel
    // limits stay in force.
    const QSignalBlocker manufacturers(m_manufacturerFilter);
    const QSignalBlocker categories(m_categoryFilter);
    refillLibraryFilters(false);
    onSearchTextChanged(m_searchField->text());
    if (!messages.isEmpty())
        showMessages(messages);
    else
        showMessages({tr("%1 definitions importees.").arg(count)});
    qCDebug(lcLight) << "LightPatchWindow: imported" << count << "fixture definitions";
}

void LightPatchWindow::browseLibraryPath()
{
    qCDebug(lcLight).noquote() << "[LightUI] Action triggered:" << "btnLightPatchBrowseLibrary";
    const QString folder = WindowDialogs::askFolder(this, tr("Selectionner le dossier de la bibliotheque"), QString());
    if (folder.isEmpty())
        return;
    // Set before the boxes are refilled, as their entries come from the library at its new path.
    m_libraryManager.setLibraryPath(folder);
    const QSignalBlocker manufacturers(m_manufacturerFilter);
    const QSignalBlocker categories(m_categoryFilter);
    refillLibraryFilters(false);
    onSearchTextChanged(m_searchField->text());
}

FixtureEditorWindow *LightPatchWindow::fixtureEditor()
{
    if (!m_editor) {
        m_editor = new FixtureEditorWindow(this);
        // Closing must hide the editor and not delete it, since m_editor is used again at the next
        // opening.
        m_editor->setAttribute(Qt::WA_DeleteOnClose, false);
        // Connected once, when the editor is made; connecting at each opening would handle one
        // save several times.
        connect(m_editor, &FixtureEditorWindow::definitionSaved, this, &LightPatchWindow::onCustomDefinitionSaved);
    }
    return m_editor;
}

void LightPatchWindow::onOpenFixtureEditor()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnLightPatchOpenFixtureEditor";
    FixtureEditorWindow *editor = fixtureEditor();
    FixtureDefinition selected;
    const int row = selectedLibraryRow();
    if (row >= 0 && m_searchModel)
        selected = m_searchModel->definitionAt(row);
    // The definition comes from the library and not from a patched fixture, so a context left by
    // an earlier edit must go: a save then skips the scope question and goes to all fixtures of
    // the type.
    clearEditContext();
    if (selected.isValid())
        editor->setDefinition(selected);
    else
        editor->createNewDefinition(); // the editor's own new-definition template
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// The context holds the identity of the definition before the edit. matchesSavedType() and
// onCustomDefinitionSaved() read it, so its five fields are dropped together.
void LightPatchWindow::clearEditContext()
{
    m_editContextActive = false;
    m_editFixtureUuid.clear();
    m_editDefinitionId.clear();
    m_editManufacturer.clear();
    m_editModel.clear();
}

bool LightPatchWindow::matchesSavedType(const FixtureInstance &fixture, const FixtureDefinition &saved) const
{
    // During an edit begun from a fixture the earlier id decides, as the saved definition may
    // carry another one.
    const QString id = m_editContextActive ? m_editDefinitionId : saved.id;
    if (!id.isEmpty() && (id == fixture.fixtureDefinitionId || id == fixture.definition.id))
        return true;
    // With no match by id, manufacturer and model are compared without case. In an edit these are
    // the earlier names: a model renamed from "Spot" to "Spot B" still finds the fixtures called
    // "spot". Empty names are refused there, as two empty texts would count as equal.
    if (m_editContextActive) {
        return !m_editManufacturer.isEmpty() && !m_editModel.isEmpty()
            && sameText(m_editManufacturer, fixture.manufacturer) && sameText(m_editModel, fixture.model);
    }
    return sameText(saved.manufacturer, fixture.manufacturer) && sameText(saved.model, fixture.model);
}

// Stores the definition first, then settles which fixtures get it, applies it and clears the
// context. Without a patch nothing is done, storing included.
void LightPatchWindow::onCustomDefinitionSaved(const FixtureDefinition &saved)
{
    if (!m_patch)
        return;
    FixtureDefinition definition = saved;
    // A missing id is made from the names, for example "Maker::Spot"; addUserDefinition() asks for
    // the file path by this id.
    if (definition.id.isEmpty())
        definition.id = definition.manufacturer + QLatin1String("::") + definition.model;
    m_libraryManager.markCustomDefinition(definition.manufacturer, definition.model);
    const QStringList notStored = addUserDefinition(definition);

    QStringList messages{tr("Definition %1 sauvegardee.").arg(definition.displayName())};
    messages += notStored;

    // The scope question's answers: Yes this fixture, YesToAll every fixture
    // of the type, Apply a local copy for this fixture.
    enum class Scope { ThisFixture, AllOfType, LocalCopy };
    // Stays in force when the edit did not start from a fixture, as there is then no single
    // fixture to ask about.
    Scope scope = Scope::AllOfType;
    if (m_editContextActive && !m_editFixtureUuid.isEmpty()) {
        const QList<FixtureInstance> fixtures = m_patch->fixtures();
        // Counted with the same test that applyToAllOfType() uses, so the number shown is the
        // number of fixtures that YesToAll would update.
        const auto users = std::count_if(fixtures.cbegin(), fixtures.cend(), [&](const FixtureInstance &fixture) {
            return matchesSavedType(fixture, definition);
        });
        WindowDialog dialog;
        dialog.icon = QMessageBox::Question;
        dialog.title = tr("Appliquer la definition");
        dialog.text = tr("Ce type est utilise par %1 fixture(s).").arg(users);
        dialog.informativeText = tr("Choisir la portee des modifications.");
        dialog.buttons = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Apply | QMessageBox::Cancel;
        dialog.buttonTexts = {{QMessageBox::Yes, tr("Seulement cette fixture")},
                              {QMessageBox::YesToAll, tr("Appliquer a tous du meme type")},
                              {QMessageBox::Apply, tr("Creer une copie locale")}};
        dialog.textFormat = Qt::PlainText;
        switch (WindowDialogs::ask(this, dialog)) {
        case QMessageBox::Yes:
            scope = Scope::ThisFixture;
            break;
        case QMessageBox::YesToAll:
            scope = Scope::AllOfType;
            break;
        case QMessageBox::Apply:
            scope = Scope::LocalCopy;
            break;
        default:
            // The definition stays in the library, the context stays; only a
            // failed write is said.
            if (!notStored.isEmpty())
                showMessages(notStored);
            return;
        }
    }

    if (scope == Scope::AllOfType)
        messages += applyToAllOfType(definition);
    else
        messages += applyToEditedFixture(definition, scope == Scope::LocalCopy);

    // Cleared after the definition has been applied: matchesSavedType() and applyToEditedFixture()
    // need the context until then.
    clearEditContext();
    onSearchTextChanged(m_searchField->text());
    validateAndRefresh();
    showMessages(messages);
}

// Changed copies of the matching fixtures are collected first and handed to the patch in one call,
// which gives one answer and one message for them all. Fields not set here are carried over from
// the fixture.
QStringList LightPatchWindow::applyToAllOfType(const FixtureDefinition &definition)
{
    QList<FixtureInstance> updates;
    const QList<FixtureInstance> fixtures = m_patch->fixtures();
    for (const FixtureInstance &fixture : fixtures) {
        if (!matchesSavedType(fixture, definition))
            continue;
        FixtureInstance updated = fixture;
        updated.definition = definition;
        updated.fixtureDefinitionId = definition.id;
        updated.manufacturer = definition.manufacturer;
        updated.model = definition.model;
        if (definition.modes.isEmpty()) {
            updated.selectedModeIndex = 0;
        } else {
            // The mode is sought by name, then by its old index within range. For a fixture in
            // "Extended" at index 2, modes "Basic" and "extended" give 1 by name; without that
            // name, three modes give 2 and two modes give 1.
            int modeIndex = modeIndexByName(definition, fixture.modeName);
            if (modeIndex < 0)
                modeIndex = limitedModeIndex(definition, fixture.selectedModeIndex);
            const FixtureMode &mode = definition.modes.at(modeIndex);
            updated.selectedModeIndex = modeIndex;
            updated.modeName = mode.name;
            updated.footprint = mode.footprint;
        }
        updates.append(updated);
    }
    if (updates.isEmpty())
        return {};
    QStringList errors;
    if (m_patch->updateFixtures(updates, &errors))
        return {tr("%1 fixture(s) patchee(s) mise(s) a jour.").arg(updates.size())};
    return {tr("Definition sauvegardee, mais mise a jour du patch refusee: %1").arg(errors.join(QStringLiteral("; ")))};
}

QStringList LightPatchWindow::applyToEditedFixture(const FixtureDefinition &definition, bool localCopy)
{
    // The fixture may have left the patch while the editor was open; then there is nothing to
    // apply and no message.
    if (!m_patch->containsFixture(m_editFixtureUuid))
        return {};
    const FixtureInstance fixture = m_patch->fixture(m_editFixtureUuid);
    QStringList messages;
    FixtureDefinition given = definition;
    if (localCopy) {
        // The fixture's uuid makes the id its own; a second local copy from the same definition id
        // gets the same id again.
        given.id = definition.id + QLatin1String("::local::") + fixture.uuid;
        const QStringList notStored = addUserDefinition(given);
        messages.append(tr("Copie locale creee pour la fixture %1.").arg(fixture.displayName()));
        messages += notStored;
    }
    // Unlike in applyToAllOfType(), a mode name that is not found leads to the first mode: -1
    // becomes 0, whatever the old index was.
    const int modeIndex = limitedModeIndex(given, modeIndexByName(given, fixture.modeName));
    if (replaceFixtureDefinition(fixture.uuid, given, modeIndex))
        messages.append(tr("Fixture %1 mise a jour.").arg(fixture.displayName()));
    else
        messages.append(tr("Mise a jour refusee pour la fixture %1.").arg(fixture.displayName()));
    return messages;
}

// The returned messages concern the files alone; whether the library took the definition is told
// through added, which may be null. An empty list therefore comes back both on success and when
// the library did not take it.
QStringList LightPatchWindow::addUserDefinition(const FixtureDefinition &definition, bool *added)
{
    // Asked before the new definition goes in, while the ones it takes the place of can still be
    // found.
    const QList<FixtureDefinition> replaced = m_libraryManager.matchingDefinitions(definition);
    const bool taken = m_libraryManager.addOrReplaceDefinition(definition);
    if (added)
        *added = taken;
    if (!taken)
        return {};

    // The library keeps the definition whatever happens to its file.
    const QString path = m_libraryManager.userDefinitionPath(definition.id);
    const QString shown = QDir::toNativeSeparators(path.isEmpty() ? m_libraryManager.userLibraryPath() : path);
    const auto notStored = [&](const QString &reason) {
        return QStringList{tr("Definition %1 non enregistree dans la bibliotheque utilisateur (%2) : %3")
                               .arg(definition.displayName(), shown, reason)};
    };
    if (path.isEmpty())
        return notStored(tr("aucun dossier de donnees utilisateur"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return notStored(tr("le dossier ne peut pas etre cree"));
    QString error;
    // An empty result is taken as a failed write. Returning here leaves the files of the replaced
    // definitions in place, so a failure does not cost what they hold.
    if (Utility::saveFile(Utility::ShowFile, definition.toJson(), QString(), path, Utility::Json, &error).isEmpty())
        return notStored(error.isEmpty() ? tr("ecriture refusee") : error);

    // The files of the definitions it took the place of go: read at the next
    // start, they would take its place again.
    QStringList messages;
    for (const FixtureDefinition &old : replaced) {
        const QString oldPath = m_libraryManager.userDefinitionPath(old.id);
        // The file just written must not be removed: a definition saved again under its own id has
        // the same path as the one it replaces.
        if (oldPath.isEmpty() || oldPath == path || !QFileInfo::exists(oldPath))
            continue;
        if (!QFile::remove(oldPath))
            messages.append(tr("Ancienne definition %1 non retiree de la bibliotheque utilisateur (%2).")
                                .arg(old.displayName(), QDir::toNativeSeparators(oldPath)));
    }
    return messages;
}

} // namespace Orvalis::Light
