// stand-in
#include "light/LightPreferencesWindow.h"

#include "light/DmxInterfaceManager.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

// A manager passed in is only stored and keeps its owner. When it is null, a new one is made with
// this page as parent, so Qt deletes it along with the page. Either way m_interfaceManager is not
// null when buildUi connects to it.
LightPreferencesWindow::LightPreferencesWindow(DmxInterfaceManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_interfaceManager(manager ? manager : new DmxInterfaceManager(this))
{
    // Goes before the refresh so that the tabs are in place when the table is refreshed.
    buildUi();
    refreshRoutingTable();
}

// Delegates with a null manager, which makes the other constructor create one.
LightPreferencesWindow::LightPreferencesWindow(QWidget *parent)
    : LightPreferencesWindow(nullptr, parent)
{
}

LightPreferencesWindow::~LightPreferencesWindow() = default;

void LightPreferencesWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    // Starts without a parent; addTab below takes it into the tab widget, which owns it from then
    // on.
    auto *page = new QWidget;
    buildRoutingTab(page);
    m_tabs->addTab(page, QStringLiteral("Routing univers"));
    // Connected once here, so each routingChanged from the manager leads to a refresh without the
    // page having to poll.
    connect(m_interfaceManager, &DmxInterfaceManager::routingChanged, this,
            &LightPreferencesWindow::refreshRoutingTable);
}

// The returned wrapper has no parent, so the caller owns it until it is placed in a table, layout
// or other widget. The wrapped widget becomes a child of the wrapper and is deleted with it.
QWidget *LightPreferencesWindow::wrapCentered(QWidget *widget)
{
    auto *wrapper = new QWidget;
    auto *layout = new QHBoxLayout(wrapper);
    // Zero margins keep the wrapper from adding space around the widget.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(widget);
    return wrapper;
}

void LightPreferencesWindow::refreshTables() {}
void LightPreferencesWindow::refreshInterfacesTable() {}
QString LightPreferencesWindow::selectedInterfaceId(int) const { return {}; }
void LightPreferencesWindow::fillDirectionCombo(QComboBox *) {}
void LightPreferencesWindow::fillProtocolCombo(QComboBox *) {}
QString LightPreferencesWindow::interfaceUnavailableMessage(const DmxInterfaceDescriptor &) { return {}; }
void LightPreferencesWindow::addNewInterface() {}
void LightPreferencesWindow::editSelectedInterface() {}
void LightPreferencesWindow::removeSelectedInterface() {}
void LightPreferencesWindow::openSelectedInterface() {}
void LightPreferencesWindow::closeSelectedInterface() {}
void LightPreferencesWindow::testSelectedInterface() {}
void LightPreferencesWindow::resetInterfaces() {}
void LightPreferencesWindow::applyHighlightSettings() {}
void LightPreferencesWindow::chooseHighlightColor() {}
void LightPreferencesWindow::rescanInterfaces() {}
void LightPreferencesWindow::onInterfaceTableCurrentCellChanged(int, int, int, int) {}
void LightPreferencesWindow::onInterfaceEnabledToggled(bool) {}
void LightPreferencesWindow::onInterfaceDirectionChanged(int) {}
void LightPreferencesWindow::changeEvent(QEvent *event) { QWidget::changeEvent(event); }
void LightPreferencesWindow::retranslateUi() {}
void LightPreferencesWindow::refreshHighlightColorButton() {}
