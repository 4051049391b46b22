// Giving patched fixtures another definition or mode.

#include "lightwindows/patch/LightPatchWindow.h"

#include "base/Logging.h"
#include "core/WindowDialogs.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterCompatibility.h"
#include "light/programmer/LightPalette.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/patch/FixtureSearchModel.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace Orvalis::Light {

namespace {

// Every box of a replacement: this title, one OK button.
QMessageBox::StandardButton tellReplace(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    WindowDialog dialog;
    dialog.icon = icon;
    dialog.title = LightPatchWindow::tr("Remplacer projecteur");
    dialog.text = text;
    dialog.buttons = QMessageBox::Ok;
    // Plain text keeps Qt from reading a "<" in the message as markup.
    dialog.textFormat = Qt::PlainText;
    return WindowDialogs::ask(parent, dialog);
}

} // namespace

// The uuids come in row order, top to bottom. An empty selection is passed on as it is:
// replaceFixturesWithLibraryDefinition answers it with a message.
void LightPatchWindow::onPatchSheetReplaceFixtureClicked()
{
    qCDebug(lcLight).noquote() << "[LightUI] Button clicked:" << "btnPatchSheetReplaceSelection";
    QStringList uuids = selectedPatchSheetFixtureUuids();
    uuids.removeDuplicates();
    replaceFixturesWithLibraryDefinition(uuids);
}

// Runs in three stages: check the targets and the library choice, settle the mode, then replace
// each fixture under one held refresh. Returns true when at least one fixture was replaced; a
// cancelled mode dialog returns false without a message.
bool LightPatchWindow::replaceFixturesWithLibraryDefinition(const QStringList &fixtureUuids)
{
    if (!m_patch)
        return false;

    // Blank and repeated uuids are dropped, so a fixture is replaced and counted once: A, "", B, A
    // gives A, B.
    QStringList targets;
    for (const QString &uuid : fixtureUuids) {
        if (!uuid.isEmpty() && !targets.contains(uuid))
            targets.append(uuid);
    }
    if (targets.isEmpty()) {
        tellReplace(this, QMessageBox::Information, tr("Selectionnez au moins une fixture dans la PatchSheet."));
        return false;
    }

    const int row = selectedLibraryRow();
    if (row < 0 || !m_searchModel) {
        tellReplace(this, QMessageBox::Warning, tr("Selectionnez un projecteur dans la bibliotheque."));
        return false;
    }
    // A local copy, so the dialogs and refreshes below work with the same definition even if the
    // library selection moves meanwhile.
    const FixtureDefinition definition = m_searchModel->definitionAt(row);
    if (!definition.isValid() || definition.modes.isEmpty()) {
        tellReplace(this, QMessageBox::Warning, tr("Definition bibliotheque invalide."));
        return false;
    }

    const int modeCount = int(definition.modes.size());
    // Mode 0 is a valid fallback because an empty mode list was refused above. Data 3 in the combo
    // with a two-mode definition therefore ends up as 0.
    int modeIndex = 0;
    if (m_libraryModeCombo && m_libraryModeCombo->currentIndex() >= 0) {
        bool ok = false;
        modeIndex = m_libraryModeCombo->currentData().toInt(&ok);
        if (!ok || modeIndex < 0 || modeIndex >= modeCount)
            modeIndex = 0;
    }

    // With a single mode there is nothing to ask, and modeIndex can only be 0 here.
    if (modeCount >= 2) {
        WindowItemDialog dialog;
        dialog.title = tr("Choisir le mode DMX");
        dialog.label = tr("Mode a appliquer");
        for (const FixtureMode &mode : definition.modes)
            dialog.items.append(QStringLiteral("%1 (%2 ch)").arg(mode.name).arg(mode.footprint));
        dialog.current = modeIndex;
        dialog.editable = false;
        const std::optional<QString> choice = WindowDialogs::askItem(this, dialog);
        if (!choice || choice->isEmpty())
            return false;
        // The items were appended in mode order, so the position of the chosen text is the mode
        // index. Text that is not in the list gives -1 and is refused below.
        modeIndex = int(dialog.items.indexOf(*choice));
        if (modeIndex < 0 || modeIndex >= modeCount) {
            tellReplace(this, QMessageBox::Warning, tr("Mode DMX invalide."));
            return false;
        }
        if (m_libraryModeCombo) {
            // Blocked, because the combo's currentIndexChanged is connected to the same refresh
            // that is called explicitly after this block.
            const QSignalBlocker blocker(m_libraryModeCombo);
            m_libraryModeCombo->setCurrentIndex(modeIndex);
        }
        refreshPatchSheetLibrarySelectionInfo();
    }

    // One refill of the sheet for the whole selection.
    int count = 0;
    // Each successful replaceFixtureDefinition asks for its own refresh. The hold has to be
    // matched by releaseRefresh on both ways out below.
    holdRefresh();
    for (const QString &uuid : std::as_const(targets)) {
        if (replaceFixtureDefinition(uuid, definition, modeIndex))
            ++count;
    }
    if (count == 0) {
        // Released before the message box opens, so the hold does not last while the operator
        // reads it.
        releaseRefresh();
        tellReplace(this, QMessageBox::Warning, tr("Remplacement refuse par le patch."));
        return false;
    }
    validateAndRefresh();
    releaseRefresh();

    // The validation result, then what was replaced.
    QStringList messages = m_patch->validationErrors();
    if (messages.isEmpty())
        messages.append(tr("Patch valide."));
    // The last two texts go in through one arg call, so a "%3" inside a display name is not taken
    // for a placeholder.
    messages.append(tr("%1 fixture(s) remplacee(s) avec %2 / %3.")
                        .arg(count)
                        .arg(definition.displayName(), definition.modes.at(modeIndex).name));
    showMessages(messages);
    return true;
}

// Replaces one fixture and carries its programmer and palette entries over to the new parameter
// names. Returns false, with programmer and palettes untouched, when an argument is unusable or
// the patch refuses.
bool LightPatchWindow::replaceFixtureDefinition(const QString &fixtureUuid, const FixtureDefinition &definition,
                                                int modeIndex)
{
    if (!m_patch || fixtureUuid.isEmpty() || !definition.isValid() || modeIndex < 0
        || modeIndex >= definition.modes.size())
        return false;

    // Starting from the patched record keeps what is not overwritten below, such as the name, user
    // number, universe and address.
    FixtureInstance fixture = m_patch->fixture(fixtureUuid);
    LightController *controller = LightController::instance();
    LightProgrammer *programmer = controller->programmer();

    // Every entry of the fixture, inactive ones included: those come back
    // inactive.
    QList<ProgrammerEntry> oldEntries;
    // Copied out first, since the entries are removed from the programmer before they are set
    // again under their new names.
    if (programmer) {
        for (const ProgrammerEntry &entry : programmer->entries()) {
            if (entry.fixtureUuid == fixtureUuid)
                oldEntries.append(entry);
        }
    }

    const FixtureMode &mode = definition.modes.at(modeIndex);
    // Maps a compatibility key to a parameter name of the new mode. An old name whose key is
    // absent yields an empty string, which both loops below treat as incompatible.
    const QHash<QString, QString> compatible = parameterCompatibilityMap(mode);
    const auto newName = [&compatible](const QString &oldName) {
        return compatible.value(parameterCompatibilityKey(oldName));
    };

    // The id, manufacturer, model, mode name and footprint repeat what the definition and mode
    // say, so they have to change together with it.
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.manufacturer = definition.manufacturer;
    fixture.model = definition.model;
    fixture.selectedModeIndex = modeIndex;
    fixture.modeName = mode.name;
    fixture.footprint = mode.footprint;
    // The patch decides before anything else is altered; a refusal leaves the entries under their
    // old names.
    if (!m_patch->replaceFixture(fixture))
        return false;

    if (programmer) {
        // All entries go before any is set again, so none stays behind under a name the new mode
        // lacks.
        programmer->removeFixtureEntries(fixtureUuid);
        for (const ProgrammerEntry &entry : std::as_const(oldEntries)) {
            const QString name = newName(entry.parameterName);
            if (name.isEmpty()) {
                qInfo().noquote() << "[PatchReplace] removed incompatible parameter" << entry.parameterName
                                  << "from fixture" << fixtureUuid;
                continue;
            }
            programmer->setParameterImmediate(fixtureUuid, name, entry.normalizedValue, QStringLiteral("Programmer"));
            // The entry has to exist before it can be made inactive, hence the order and the
            // hasEntry check.
            if (!entry.active && programmer->hasEntry(fixtureUuid, name))
                programmer->setEntryActive(fixtureUuid, name, false);
            qInfo().noquote() << "[PatchReplace] kept parameter" << entry.parameterName << "->" << name << "fixture"
                              << fixtureUuid;
        }
    }

    if (LightPaletteManager *palettes = controller->paletteManager()) {
        // Each palette is edited as a copy and handed back through updatePalette, and only if an
        // entry was renamed or dropped. With one entry of another fixture, one renamed and one
        // incompatible, two entries remain and the palette is updated.
        for (LightPalette palette : palettes->palettes()) {
            bool changed = false;
            QList<LightPaletteEntry> entries;
            entries.reserve(palette.entries.size());
            for (LightPaletteEntry entry : std::as_const(palette.entries)) {
                if (entry.fixtureUuid != fixtureUuid) {
                    entries.append(entry);
                    continue;
                }
                const QString name = newName(entry.parameterName);
                if (name.isEmpty()) {
                    qInfo().noquote() << "[PatchReplace] removed incompatible palette parameter" << entry.parameterName
                                      << "fixture" << fixtureUuid << "palette" << palette.uuid;
                    changed = true;
                    continue;
                }
                if (entry.parameterName != name) {
                    entry.parameterName = name;
                    changed = true;
                }
                entries.append(entry);
            }
            if (!changed)
                continue;
            palette.entries = entries;
            palette.normalizeEntries();
            palettes->updatePalette(palette);
        }
    }

    // Highlight output set under the former definition is cleared before the engine is told that
    // its input changed.
    if (DmxOutputOverride *output = controller->outputOverride())
        output->clearSource(QStringLiteral("Highlight"));
    if (LightRenderEngine *engine = LightRenderEngine::instance())
        engine->onInputChanged();
    // Serves a caller that replaces a single fixture; the loop over a selection calls this under
    // its hold.
    validateAndRefresh();
    return true;
}

} // namespace Orvalis::Light
