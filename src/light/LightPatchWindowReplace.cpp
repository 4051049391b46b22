// Giving patched fixtures another definition or mode.

#include "light/LightPatchWindow.h"

#include "core/Logging.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightSelectionManager.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Orvalis::Light {

void LightPatchWindow::onPatchSheetReplaceFixtureClicked()
{
}

// The answer is false for every list, an empty one included, and no fixture changes.
bool LightPatchWindow::replaceFixturesWithLibraryDefinition(const QStringList &)
{
    return false;
}

// False comes back whatever the fixture, definition and last argument are, so a caller reads it as
// nothing having been replaced.
bool LightPatchWindow::replaceFixtureDefinition(const QString &, const FixtureDefinition &, int)
{
    return false;
}

} // namespace Orvalis::Light
