#pragma once

#include <QWidget>

class DmxInterfaceManager;

// The light output preferences page for a DMX interface manager. For now
// an empty page that holds the manager it shows.
class LightPreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    // Makes its own manager (a child of the page) when given none.
    explicit LightPreferencesWindow(DmxInterfaceManager *manager, QWidget *parent = nullptr);
    // Always makes its own manager.
    explicit LightPreferencesWindow(QWidget *parent = nullptr);
    ~LightPreferencesWindow() override;

    DmxInterfaceManager *dmxInterfaceManager() const { return m_interfaceManager; }

private:
    DmxInterfaceManager *m_interfaceManager = nullptr;
};
