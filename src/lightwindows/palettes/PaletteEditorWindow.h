#pragma once

#include "light/programmer/LightPalette.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QVariant;

namespace Orvalis::Light {

class LightPaletteManager;
class LightPatch;
class LightProgrammer;

// Edits one light palette on a private working copy: identity, type, scope,
// custom parameters, colour, notes and its entries. The stored palette
// changes only on Apply. A top-level window; closing it only hides it.
class PaletteEditorWindow : public QWidget
{
public:
    explicit PaletteEditorWindow(QWidget *parent = nullptr);
    ~PaletteEditorWindow() override;

    // Not owned.
    void setPaletteManager(LightPaletteManager *manager);
    void setPatch(LightPatch *patch);
    void setProgrammer(LightProgrammer *programmer);

    // Replaces the working copy by the stored palette of that uuid.
    void loadPalette(const QString &uuid);
    QString paletteUuid() const;

    // The entries of a list whose parameter type the type accepts.
    static QList<LightPaletteEntry> entriesForType(const QList<LightPaletteEntry> &entries, LightPaletteType type);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void retranslateUi();
    void refresh();
    // Form to working copy; nothing while refresh fills the form.
    void updatePaletteFromForm();
    void updateScopeVisibility();
    void updateCustomBoxVisibility();
    void setPalette(const LightPalette &palette);
    void loadPaletteFromManager(const QString &uuid);
    void applyChanges();
    void revertChanges();
    void takeFromProgrammer(bool merge);

    void addEntryFromForm();
    void removeSelectedEntries();
    void clearEntries();
    void onEntryItemChanged(QTableWidgetItem *item);
    void refreshAfterEdit();
    bool isBatchEditableCell(const QModelIndex &index) const;
    bool applyBatchValue(const QModelIndex &index, const QVariant &value);

    void refreshParameterChoices();
    void refreshFixtureList();
    void refreshFixtureTypeChoices();
    void rebuildCustomParameterChecks();
    void refreshEntriesTable();
    void setEntryRow(int row, const LightPaletteEntry &entry);
    LightPaletteEntry displayEntry(const LightPaletteEntry &entry) const;
    QString selectedFixtureUuid() const;
    QString selectedGroupUuid() const;
    QStringList fixturesOfGroup(const QString &groupUuid) const;
    QStringList parameterNamesOfFixture(const QString &fixtureUuid) const;
    // Logs the press of the button with that object name.
    static void logButton(const QString &objectName);

    QPointer<LightPaletteManager> m_paletteManager;
    QPointer<LightPatch> m_patch;
    QPointer<LightProgrammer> m_programmer;
    LightPalette m_palette;
    bool m_updating = false;

    QLabel *m_uuidLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QComboBox *m_scopeCombo = nullptr;
    QLineEdit *m_colorEdit = nullptr;
    QLineEdit *m_notesEdit = nullptr;
    QGroupBox *m_scopeBox = nullptr;
    QWidget *m_fixturesPanel = nullptr;
    QListWidget *m_fixtureList = nullptr;
    QWidget *m_fixtureTypePanel = nullptr;
    QComboBox *m_fixtureTypeCombo = nullptr;
    QGroupBox *m_customBox = nullptr;
    QList<QCheckBox *> m_customParameterChecks;
    QStringList m_customParameterNames; // one per check box, unescaped
    QTableWidget *m_entriesTable = nullptr;
    QComboBox *m_sourceCombo = nullptr;
    QComboBox *m_fixtureCombo = nullptr;
    QComboBox *m_groupCombo = nullptr;
    QComboBox *m_parameterCombo = nullptr;
    QSpinBox *m_valueSpin = nullptr;
    QPushButton *m_addEntryButton = nullptr;
    QPushButton *m_removeEntryButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_mergeButton = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_revertButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace Orvalis::Light
