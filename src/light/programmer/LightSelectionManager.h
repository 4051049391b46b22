#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class TestLightSelection;

namespace Orvalis::Light {

class LightPatch;

// The fixtures the operator works on: patched fixture uuids in the order they
// were selected, one of them current, and a set of selected groups that
// narrows next/previous stepping. Held against the patch: fixtures that leave
// the patch leave the selection. Every change of the list emits
// selectionChanged() and then selectionChangedWithIds() once. GUI thread only.
class LightSelectionManager : public QObject
{
    Q_OBJECT
public:
    explicit LightSelectionManager(QObject *parent = nullptr);
    ~LightSelectionManager() override;

    // Not owned. Settles the selection against the new patch (a null patch
    // empties it) and follows its patchChanged().
    void setPatch(LightPatch *patch);
    LightPatch *patch() const;
    // Drops fixtures that are no longer patched.
    void revalidate();

    // Entries as held, unvalidated.
    int count() const;
    bool hasSelection() const;
    bool isSelected(const QString &uuid) const;

    // The held list restricted to patched fixtures (empty without a patch).
    QStringList selectedFixtureUuids() const;
    QStringList selectedFixtures() const { return selectedFixtureUuids(); }
    QStringList selection() const { return selectedFixtureUuids(); }
    QStringList selectedIds() const { return selectedFixtureUuids(); }
    QStringList fixtureUuids() const { return selectedFixtureUuids(); }

    // In no defined order.
    QStringList selectedGroupUuids() const;
    // Lower-cased parameter names that every selected fixture offers; a
    // non-empty filter keeps only parameters of that type text (e.g. "Pan").
    // In no defined order.
    QStringList commonParameters(const QString &typeFilter = QString()) const;
    // What next/previous step through: patched fixtures (of the selected
    // groups, when any) by universe, DMX address, then patch position.
    QStringList navigationOrder() const;

    void addFixture(const QString &uuid);
    void removeFixture(const QString &uuid);
    void toggleFixture(const QString &uuid);
    void removeFixtures(const QStringList &uuids);
    void setSelection(const QStringList &uuids);
    void selectFixtures(const QStringList &uuids) { setSelection(uuids); }
    void setSelectedFixtures(const QStringList &uuids) { setSelection(uuids); }
    void clearSelection();
    void clear() { clearSelection(); }
    void selectAll();
    void selectGroup(const QString &groupUuid);
    void deselectGroup(const QString &groupUuid);
    void setSelectedGroups(const QStringList &groupUuids);
    void clearSelectedGroups();
    void selectNextFixture();
    void selectPreviousFixture();

signals:
    void selectionChanged();
    void selectionChangedWithIds(const QStringList &fixtureIds);

private:
    friend class ::TestLightSelection;

    void notifySelectionChanged();
    void stepFixture(bool forward);

    // Guarded so that a patch destroyed without being detached reads as none.
    QPointer<LightPatch> m_patch;
    QStringList m_selectedFixtures;
    QSet<QString> m_selectedGroups;
    QString m_currentFixture;
};

} // namespace Orvalis::Light
