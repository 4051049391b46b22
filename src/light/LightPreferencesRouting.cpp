// stand-in
#include "light/LightPreferencesWindow.h"

void LightPreferencesWindow::refreshRoutingTable() {}
void LightPreferencesWindow::buildRoutingTab(QWidget *) {}
void LightPreferencesWindow::updateRoutingRowEditors(int) {}
void LightPreferencesWindow::autoFillArtNetAddress(int) {}
void LightPreferencesWindow::applyRoutingRow(int) {}
void LightPreferencesWindow::applyRouteInterfaceChange(const QString &, const QString &) {}
void LightPreferencesWindow::onAddRouteButtonClicked() {}
void LightPreferencesWindow::onRoutingInterfaceComboChanged(int) {}
void LightPreferencesWindow::onRoutingEditorValueChanged() {}
void LightPreferencesWindow::onRoutingActionButtonClicked() {}
void LightPreferencesWindow::processPendingRoutingInterfaceChange() {}
void LightPreferencesWindow::processPendingRoutingRowUpdate() {}

// The result is a null QString for every pair of arguments, so two routes cannot be told apart by
// it.
QString makeRouteId(int, const QString &)
{
    return QString();
}

// Returns false for every id and leaves both output pointers unwritten. A caller must test the
// result before reading them, or set the variables beforehand.
bool parseRouteId(const QString &, int *, QString *)
{
    return false;
}
