#pragma once

#include "light/library/FixtureLibraryManager.h"
#include "light/model/FixtureDefinition.h"
#include "lightwindows/common/LightTableBatchEdit.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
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
struct SeriesForm;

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
    // Groups made or changed anywhere (the Groups dock too): the list now,
    // the sheet's Group column once the changes are in.
    void onGroupsChanged();
    void refreshPatchSheetLibrarySelectionInfo();

    // Patch sheet.
    void onPatchSheetHeaderDoubleClicked(int section);
    void onPatchSelectionChanged();
    void onGlobalSelectionChanged();
    void onGroupSelectionChanged(const QString &groupUuid);

    // Patch sheet editing.
    void handleTableCellChanged(int row, int column);
    void handleTableCellDoubleClicked(int row, int column);
    void onDeleteSelectedClicked();
    void removeSelectedFixture();
    void onPatchSheetContextMenuRequested(const QPoint &position);
    void onPatchSheetEditFixtureClicked();

    // Groups.
    void onCreateGroup();
    void onDeleteGroup();
    void onAddSelectedToGroup();
    void onRemoveSelectedFromGroup();
    void onManageGroupFixtures();

    // Patch creation.
    void addFixture();
    void addDimmer();
    void onQuantityChanged(int value);
    void onPreviewClicked();
    void onApplyClicked();

    // Fixture replacement.
    void onPatchSheetReplaceFixtureClicked();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    // While held, validateAndRefresh only notes that it is due; the last
    // release runs it once (a series refills the sheet once, not per fixture).
    void holdRefresh();
    void releaseRefresh();
    void buildLibraryPanel();
    void buildSearchPanel(QVBoxLayout *layout);
    void buildAddPanel();
    void buildPatchSheetPanel();
    void buildGroupsPanel();
    // The series box's values, with that mode.
    SeriesForm seriesFormFromTab(int modeIndex) const;

    bool hasActiveLibraryFilter() const;
    void refreshDefinitionCombo();
    // "Tous" / "Toutes" then the library's manufacturers and categories; the
    // previous choices are kept while they still exist, else (and always
    // without keepChoice) the first entries are current. Callers block the
    // filters' signals.
    void refillLibraryFilters(bool keepChoice);
    void onLibraryChanged();
    // After a scan or load: the patch checked again (its fixtures may find
    // their definitions now), and what the scan could not read named.
    void onLibraryRead();
    void onDefinitionComboChanged(int index);
    void makeLibraryRowCurrent(int row);

    // Patch sheet.
    struct SheetRow
    {
        const FixtureInstance &fixture;
        bool conflict = false;
        int row = 0;
    };
    void refreshPatchSheet();
    void setPatchSheetCell(const SheetRow &context, int column, const QString &text, const QVariant &sortValue,
                           bool numeric, bool editable);
    QList<FixtureInstance> patchSheetFixtures() const;
    QString patchSheetConflictText(const FixtureInstance &fixture) const;
    QStringList selectedPatchSheetFixtureUuids() const;
    QString currentPatchSheetFixtureUuid() const;
    void applyGlobalSelectionToPatchSheet();
    void updatePatchSheetButtons();
    void sortPatchSheet(int column, int order);

    // Patch sheet editing.
    void applyPatchCellEdit(int row, int column, const QString &text);
    bool applyPatchBatchEdit(int column, const QString &value, const QList<int> &rows);
    QList<PatchBatchEditRow> collectPatchBatchEditRows(const QList<int> &rows, int column) const;
    void syncGroupMembershipAfterBatchEdit(const QList<FixtureInstance> &before, const QList<FixtureInstance> &after);
    QString groupUuidForName(const QString &text) const;
    void openGroupCellChooser(int row, int column);
    void openModeCellChooser(int row, int column);
    void applyGroupCellChoice(const QString &fixtureUuid, QComboBox *chooser);
    void applyModeCellChoice(const QString &fixtureUuid, QComboBox *chooser);
    void editPatchedFixtureDefinition(const QString &fixtureUuid);
    // The group or mode chooser still open goes away (the rows it was
    // opened over may have moved).
    void closeCellChooser();

    // Fixture replacement.
    bool replaceFixturesWithLibraryDefinition(const QStringList &fixtureUuids);
    bool replaceFixtureDefinition(const QString &fixtureUuid, const FixtureDefinition &definition, int modeIndex);

    FixtureEditorWindow *fixtureEditor();
    void clearEditContext();
    // Whether a patched fixture is of the type being saved: the edit
    // context's type when it is active, else the saved definition's.
    bool matchesSavedType(const FixtureInstance &fixture, const FixtureDefinition &saved) const;
    QStringList applyToAllOfType(const FixtureDefinition &definition);
    QStringList applyToEditedFixture(const FixtureDefinition &definition, bool localCopy);
    // Adds a definition the user imported or edited to the library and
    // writes it to the user library, so that it is there at the next start.
    // The result lists what could not be written; added, when given, tells
    // whether the library took the definition.
    QStringList addUserDefinition(const FixtureDefinition &definition, bool *added = nullptr);

    FixtureLibraryManager m_libraryManager;
    QList<FixtureDefinition> m_searchResults;
    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;

    int m_refreshHold = 0;
    bool m_refreshPending = false;
    bool m_sheetRefreshing = false;
    bool m_groupsSheetPending = false;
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
    QSpinBox *m_universeBox = nullptr;
    QSpinBox *m_addressBox = nullptr;
    QLineEdit *m_instanceNameField = nullptr;
    QComboBox *m_groupCombo = nullptr;
    QSpinBox *m_startUserNumberBox = nullptr;
    QSpinBox *m_quantityBox = nullptr;
    QSpinBox *m_startUniverseBox = nullptr;
    QSpinBox *m_startAddressBox = nullptr;
    QSpinBox *m_spacingBox = nullptr;
    QCheckBox *m_autoSpacingBox = nullptr;
    QLineEdit *m_baseNameField = nullptr;
    QComboBox *m_seriesGroupCombo = nullptr;
    QTableWidget *m_previewTable = nullptr;
    QTextEdit *m_previewText = nullptr;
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
    QListWidget *m_groupList = nullptr;
    QPushButton *m_createGroupButton = nullptr;
    QPushButton *m_deleteGroupButton = nullptr;
    QPushButton *m_addToGroupButton = nullptr;
    QPushButton *m_removeFromGroupButton = nullptr;
    QPushButton *m_manageGroupButton = nullptr;
};

} // namespace Orvalis::Light
