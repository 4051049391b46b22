#pragma once

#include "light/FixtureDefinition.h"
#include "light/FixtureLibraryManager.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QVBoxLayout;

namespace Orvalis::Light {

class FixtureEditorWindow;
class FixtureSearchModel;
class LightPatch;
class LightSelectionManager;
struct FixtureInstance;

// The window in which the light patch is built: the fixture library with its
// search, imports and custom definitions ("Bibliotheque"), adding fixtures
// ("Ajout"), the patch sheet and the groups, above a message area. It works
// on the light controller's patch and selection and owns its own library,
// which the patch resolves definition ids through while the window lives.
class LightPatchWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LightPatchWindow(QWidget *parent = nullptr);
    ~LightPatchWindow() override;

    const FixtureLibraryManager &libraryManager() const { return m_libraryManager; }
    // Rescans the library from that folder (nothing when it is the current one).
    void setLibraryPath(const QString &folder);

    // The library table's current row, else the row the definition box
    // names; -1 when neither.
    int selectedLibraryRow() const;
    // "Patch valide." for an empty list; replaces the whole message area.
    void showMessages(const QStringList &messages);
    void retranslateUi();

public slots:
    void importFromOpenFixtureLibrary();
    void browseLibraryPath();
    void validateAndRefresh();
    void updateModeCombo();
    void onSearchTextChanged(const QString &text);
    void onManufacturerFilterChanged(const QString &text);
    void onCategoryFilterChanged(const QString &text);
    void onMinChannelsChanged(int value);
    void onMaxChannelsChanged(int value);
    void onLibrarySelectionChanged();
    void onOpenFixtureEditor();
    void onCustomDefinitionSaved(const Orvalis::Light::FixtureDefinition &definition);
    void refreshLibraryTable();
    void refreshGroupList();
    void refreshPatchSheetLibrarySelectionInfo();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void buildLibraryPanel();
    void buildSearchPanel(QVBoxLayout *layout);
    void buildAddPanel();
    void buildPatchSheetPanel();
    void buildGroupsPanel();

    bool hasActiveLibraryFilter() const;
    void refreshDefinitionCombo();
    // "Tous" / "Toutes" then the library's manufacturers and categories; the
    // previous choices are kept while they still exist, else (and always
    // without keepChoice) the first entries are current. Callers block the
    // filters' signals.
    void refillLibraryFilters(bool keepChoice);
    void onLibraryChanged();
    void onDefinitionComboChanged(int index);
    void makeLibraryRowCurrent(int row);

    // Filled with the patch sheet and the groups tab.
    void refreshPatchSheet();
    void updatePatchSheetButtons();
    QStringList selectedPatchSheetFixtureUuids() const;
    bool replaceFixtureDefinition(const QString &fixtureUuid, const FixtureDefinition &definition, int modeIndex);

    FixtureEditorWindow *fixtureEditor();
    void clearEditContext();
    // Whether a patched fixture is of the type being saved: the edit
    // context's type when it is active, else the saved definition's.
    bool matchesSavedType(const FixtureInstance &fixture, const FixtureDefinition &saved) const;
    QStringList applyToAllOfType(const FixtureDefinition &definition);
    QStringList applyToEditedFixture(const FixtureDefinition &definition, bool localCopy);

    FixtureLibraryManager m_libraryManager;
    QList<FixtureDefinition> m_searchResults;
    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;

    bool m_sheetRefreshing = false;
    QString m_groupFilter;
    int m_sheetSortColumn = -1;
    int m_sheetSortOrder = 0;
    bool m_sheetSorted = false;
    bool m_selectionSyncing = false;

    // The patched fixture whose definition the editor was opened for.
    QString m_editFixtureUuid;
    QString m_editDefinitionId;
    QString m_editManufacturer;
    QString m_editModel;
    bool m_editContextActive = false;

    QPointer<FixtureEditorWindow> m_editor;

    QTabWidget *m_tabs = nullptr;
    QTextEdit *m_messages = nullptr;

    // Library tab.
    QVBoxLayout *m_searchLayout = nullptr;
    QLineEdit *m_searchField = nullptr;
    QComboBox *m_manufacturerFilter = nullptr;
    QComboBox *m_categoryFilter = nullptr;
    QSpinBox *m_minFootprint = nullptr;
    QSpinBox *m_maxFootprint = nullptr;
    QLabel *m_emptyLibraryLabel = nullptr;
    QTableView *m_libraryTable = nullptr;
    FixtureSearchModel *m_searchModel = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_browseButton = nullptr;
    QPushButton *m_editorButton = nullptr;

    // "Ajout" tab.
    QComboBox *m_definitionCombo = nullptr;
    QComboBox *m_modeCombo = nullptr;
    QLineEdit *m_instanceNameField = nullptr;
    QLineEdit *m_baseNameField = nullptr;
    QPushButton *m_addFixtureButton = nullptr;
    QPushButton *m_addDimmerButton = nullptr;
    QPushButton *m_removeFixtureButton = nullptr;
    QPushButton *m_addDeleteSelectedButton = nullptr;
    QPushButton *m_validateButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_applyButton = nullptr;

    // Patch sheet tab.
    QTableWidget *m_sheetTable = nullptr;
    QLabel *m_librarySummaryLabel = nullptr;
    QComboBox *m_libraryModeCombo = nullptr;
    QPushButton *m_editFixtureButton = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_sheetDeleteSelectedButton = nullptr;

    // Groups tab.
    QPushButton *m_createGroupButton = nullptr;
    QPushButton *m_deleteGroupButton = nullptr;
    QPushButton *m_addToGroupButton = nullptr;
    QPushButton *m_removeFromGroupButton = nullptr;
};

} // namespace Orvalis::Light
