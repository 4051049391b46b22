#include "light/LightPreferencesWindow.h"

#include "light/DmxInterfaceManager.h"

LightPreferencesWindow::LightPreferencesWindow(DmxInterfaceManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_interfaceManager(manager ? manager : new DmxInterfaceManager(this))
{
}

LightPreferencesWindow::LightPreferencesWindow(QWidget *parent)
    : LightPreferencesWindow(nullptr, parent)
{
}

LightPreferencesWindow::~LightPreferencesWindow() = default;
