#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;

namespace Orvalis::Light {

class FixtureGroupManager;
class LightPatch;
class LightSelectionManager;

// The fixture groups of the patch, listed by user number and name.
class GroupWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GroupWindow(QWidget *parent = nullptr);
    ~GroupWindow() override;

    // Not owned. Follows the patch's group manager.
    void setPatch(LightPatch *patch);
    void setSelectionManager(LightSelectionManager *manager);

private:
    void refresh();

    QPointer<LightPatch> m_patch;
    QPointer<FixtureGroupManager> m_groupManager;
    QPointer<LightSelectionManager> m_selectionManager;
    QListWidget *m_list = nullptr;
};

} // namespace Orvalis::Light
