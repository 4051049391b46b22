#pragma once

// Shared pieces of the light patch window tests: definitions, patched
// fixtures, a clean light state and scripted answers to every dialog.

#include "PatchWindowLibrary.h"
#include "TestFixtureDefinitions.h"
#include "core/WindowDialogs.h"
#include "light/model/FixtureDefinition.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/programmer/LightPaletteManager.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QStringList>

#include <functional>
#include <optional>

namespace PatchWindowRig {

using namespace Orvalis::Light;

inline LightPatch *patch()
{
    return LightController::instance()->patch();
}

using TestFixtureDefinitions::parDefinition;

// A fixture record of that definition and mode, not patched.
inline FixtureInstance fixtureRecord(const FixtureDefinition &definition, int modeIndex, int universe, int address,
                                     int userNumber, const QString &name)
{
    FixtureInstance fixture;
    fixture.definition = definition;
    fixture.fixtureDefinitionId = definition.id;
    fixture.manufacturer = definition.manufacturer;
    fixture.model = definition.model;
    fixture.selectedModeIndex = modeIndex;
    fixture.modeName = definition.modes.value(modeIndex).name;
    fixture.footprint = definition.modes.value(modeIndex).footprint;
    fixture.universe = universe;
    fixture.dmxAddress = address;
    fixture.userNumber = userNumber;
    fixture.name = name;
    return fixture;
}

// Patches a fixture of that definition and mode; the uuid, or empty when the
// patch refused it.
inline QString patchFixture(const FixtureDefinition &definition, int modeIndex, int universe, int address,
                            int userNumber, const QString &name)
{
    const FixtureInstance fixture = fixtureRecord(definition, modeIndex, universe, address, userNumber, name);
    return patch()->insertFixture(fixture) ? fixture.uuid : QString();
}

// The window's child of that type and object name; warns when there is none.
template<typename T>
T *namedChild(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// The texts of a box's entries, in order.
inline QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Empties the patch, its groups, the selection, the programmer, the palettes
// and the user's fixture library.
inline void clearLightState()
{
    PatchWindowLibrary::clearUserLibrary();
    LightController *controller = LightController::instance();
    controller->selectionManager()->clearSelection();
    controller->programmer()->setFadeMs(0);
    controller->programmer()->clearImmediately();
    for (const LightPalette &palette : controller->paletteManager()->palettes())
        controller->paletteManager()->removePalette(palette.uuid);
    QStringList uuids;
    for (const FixtureInstance &fixture : patch()->fixtures())
        uuids.append(fixture.uuid);
    patch()->removeFixtures(uuids);
    for (const FixtureGroup &group : patch()->groupManager()->groups())
        patch()->groupManager()->removeGroup(group.uuid);
}

// Installs hooks for every dialog of the window while it lives. Boxes are
// recorded and answered from `answers` (then `defaultAnswer`); text, item,
// own-dialog, menu and chooser prompts go to the functions, when set.
struct Dialogs
{
    QList<WindowDialog> boxes;
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton defaultAnswer = QMessageBox::No;
    QList<WindowTextDialog> texts;
    std::function<std::optional<QString>(const WindowTextDialog &)> onText;
    QList<WindowItemDialog> items;
    std::function<std::optional<QString>(const WindowItemDialog &)> onItem;
    // Fills the dialog's fields; returns QDialog::Accepted or Rejected.
    std::function<int(QDialog *)> onExec;
    // The text of the menu entry to pick; empty picks none.
    QString menuChoice;
    QStringList menuEntries; // of the last menu, with "(disabled)" marks
    std::function<void(QWidget *)> onChooser;

    Dialogs()
    {
        WindowDialogs::setHook([this](const WindowDialog &dialog) {
            boxes.append(dialog);
            return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
        });
        WindowDialogs::setTextHook([this](const WindowTextDialog &dialog) -> std::optional<QString> {
            texts.append(dialog);
            return onText ? onText(dialog) : std::nullopt;
        });
        WindowDialogs::setItemHook([this](const WindowItemDialog &dialog) -> std::optional<QString> {
            items.append(dialog);
            return onItem ? onItem(dialog) : std::nullopt;
        });
        WindowDialogs::setExecHook([this](QDialog *dialog) { return onExec ? onExec(dialog) : int(QDialog::Rejected); });
        WindowDialogs::setMenuHook([this](QMenu *menu, const QPoint &) -> QAction * {
            menuEntries.clear();
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                menuEntries.append(action->isEnabled() ? action->text()
                                                       : action->text() + QStringLiteral(" (disabled)"));
                if (action->text() == menuChoice && action->isEnabled())
                    chosen = action;
            }
            return chosen;
        });
        WindowDialogs::setChooserHook([this](QWidget *chooser) {
            if (onChooser)
                onChooser(chooser);
        });
    }
    ~Dialogs()
    {
        WindowDialogs::setHook(nullptr);
        WindowDialogs::setTextHook(nullptr);
        WindowDialogs::setItemHook(nullptr);
        WindowDialogs::setExecHook(nullptr);
        WindowDialogs::setMenuHook(nullptr);
        WindowDialogs::setChooserHook(nullptr);
    }
    Dialogs(const Dialogs &) = delete;
    Dialogs &operator=(const Dialogs &) = delete;

    QStringList boxTexts() const
    {
        QStringList list;
        for (const WindowDialog &box : boxes)
            list.append(box.text);
        return list;
    }
};

} // namespace PatchWindowRig
