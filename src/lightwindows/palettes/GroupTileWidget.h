#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Orvalis::Light {

class FixtureGroup;
class LightPatch;
class LightSelectionManager;

// One fixture group in the group window's grid: number and name, fixture
// count, the group's colour and the selected state. Every action becomes a
// signal carrying the group's uuid; the tile never changes the model. A
// tile may be mid-signal when its owner rebuilds: remove it by deleteLater.
class GroupTileWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GroupTileWidget(QWidget *parent = nullptr);
    ~GroupTileWidget() override;

    // A snapshot of the group's uuid, number, name, colour and count.
    void setGroup(const FixtureGroup &group);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString groupUuid() const { return m_groupUuid; }
    QString groupName() const { return m_groupName; }
    // Not owned; kept for the owner.
    void setSelectionManager(LightSelectionManager *manager) { m_selectionManager = manager; }
    void setPatch(LightPatch *patch) { m_patch = patch; }

signals:
    void groupClicked(const QString &groupUuid);
    void groupEditRequested(const QString &groupUuid);
    void groupRenameRequested(const QString &groupUuid);
    void groupDeleteRequested(const QString &groupUuid);
    void groupAddSelectionRequested(const QString &groupUuid);
    void groupRemoveSelectionRequested(const QString &groupUuid);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildUi();
    void updateAppearance();

    QString m_groupUuid;
    int m_userNumber = 0;
    QString m_groupName;
    QString m_colorName;
    int m_fixtureCount = 0;
    bool m_selected = false;
    LightSelectionManager *m_selectionManager = nullptr;
    LightPatch *m_patch = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};

} // namespace Orvalis::Light
