// Editing the patch sheet: cell edits, choosers, deletion, context menu.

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

void LightPatchWindow::handleTableCellChanged(int, int)
{
}

void LightPatchWindow::handleTableCellDoubleClicked(int, int)
{
}

void LightPatchWindow::onDeleteSelectedClicked()
{
}

void LightPatchWindow::removeSelectedFixture()
{
}

void LightPatchWindow::onPatchSheetContextMenuRequested(const QPoint &)
{
}

void LightPatchWindow::onPatchSheetEditFixtureClicked()
{
}

void LightPatchWindow::applyPatchCellEdit(int, int, const QString &)
{
}

// The arguments are unnamed and play no part in the result: it is false for every input, and no
// fixture is touched.
bool LightPatchWindow::applyPatchBatchEdit(int, const QString &, const QList<int> &)
{
    return false;
}

// Gives an empty list for any rows and column, so a caller must cope with having no rows to work
// on.
QList<PatchBatchEditRow> LightPatchWindow::collectPatchBatchEditRows(const QList<int> &, int) const
{
    return {};
}

void LightPatchWindow::syncGroupMembershipAfterBatchEdit(const QList<FixtureInstance> &, const QList<FixtureInstance> &)
{
}

// The result is a null QString for every name, which isEmpty() also reports as empty.
QString LightPatchWindow::groupUuidForName(const QString &) const
{
    return {};
}

void LightPatchWindow::openGroupCellChooser(int, int)
{
}

void LightPatchWindow::openModeCellChooser(int, int)
{
}

void LightPatchWindow::applyGroupCellChoice(const QString &, QComboBox *)
{
}

void LightPatchWindow::applyModeCellChoice(const QString &, QComboBox *)
{
}

void LightPatchWindow::editPatchedFixtureDefinition(const QString &)
{
}

// Hands each event to QWidget::eventFilter and returns its answer unchanged. In Qt a true result
// stops the event at the filter, so returning true here for an event by mistake would keep it from
// the watched object.
bool LightPatchWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

} // namespace Orvalis::Light
