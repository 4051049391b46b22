#pragma once

#include "core/OrvWidget.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace Orvalis::Light {

class FixtureGroupManager;
class GroupEditorWindow;
class GroupTileWidget;
class LightPatch;
class LightSelectionManager;

// The operator's browser of fixture groups: a search field, two create
// buttons and a grid of group tiles, three to a row. A click on a tile
// selects groups (Ctrl toggles, Shift adds) and makes their fixtures the
// light selection; the tiles' requests edit, rename and delete groups and
// add or remove the current selection. The only writer of the selection
// manager's selected groups.
class GroupWindow : public OrvWidget
{
    Q_OBJECT
public:
    explicit GroupWindow(QWidget *parent = nullptr);
    ~GroupWindow() override;

    // Not owned. Follows the patch's group manager and refreshes.
    void setPatch(LightPatch *patch);
    // Not owned; no refresh.
    void setSelectionManager(LightSelectionManager *manager);
    LightPatch *patch() const;
    LightSelectionManager *selectionManager() const;

    // Rebuilds the tile grid from the group manager and the search text.
    void refreshGroups();

signals:
    void groupSelected(const QString &groupUuid);

public slots:
    void retranslateUi() override;

    void onCreateGroupClicked();
    void onCreateGroupFromSelectionClicked();
    void onGroupClicked(const QString &groupUuid);
    void onGroupEditRequested(const QString &groupUuid);
    void onGroupRenameRequested(const QString &groupUuid);
    void onGroupDeleteRequested(const QString &groupUuid);
    void onGroupAddSelectionRequested(const QString &groupUuid);
    void onGroupRemoveSelectionRequested(const QString &groupUuid);
    void onSearchTextChanged(const QString &text);
    void onGroupsChanged();

private:
    void buildUi();
    void applySelectedGroups();
    void updateTileSelection();
    void createGroupWithFixtures(const QString &name, int userNumber, const QString &colorName, const QString &notes,
                                 const QStringList &fixtureUuids);
    // Drops the uuids of groups that are gone, and tells the selection
    // manager when one went.
    void pruneSelectedGroups();
    // Tells the operator that the action wants selected fixtures.
    void askForASelection(const QString &title);

    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;
    QPointer<FixtureGroupManager> m_groupManager;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_createFromSelectionButton = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_gridContainer = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QList<GroupTileWidget *> m_tiles;
    QSet<QString> m_selectedGroupUuids;
    GroupEditorWindow *m_groupEditor = nullptr;
};

} // namespace Orvalis::Light
