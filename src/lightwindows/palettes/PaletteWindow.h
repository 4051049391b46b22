#pragma once

#include "core/OrvWidget.h"
#include "light/programmer/LightPalette.h"
#include "lightwindows/palettes/PaletteBrowsing.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace Orvalis::Light {

class LightPaletteManager;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
class PaletteEditorWindow;
class PaletteTileWidget;
struct PaletteTiming;

// The operator's browser of light palettes: type tabs, a search, a timing
// field and a grid of palette tiles, three to a row. A click selects, a
// double click applies the palette to the selected fixtures with the typed
// timing, a drag carries it to the cue table; editing happens in the
// palette editor this window owns.
class PaletteWindow : public OrvWidget
{
    Q_OBJECT
public:
    explicit PaletteWindow(QWidget *parent = nullptr);
    ~PaletteWindow() override;

    // Not owned; each but the selection manager's refreshes the window.
    void setPaletteManager(LightPaletteManager *manager);
    void setPatch(LightPatch *patch);
    void setProgrammer(LightProgrammer *programmer);
    void setSelectionManager(LightSelectionManager *manager);

    // A LightPaletteType value; 0 (All) shows every palette.
    int typeFilter() const { return m_typeFilter; }
    void setTypeFilter(int type);

    void refresh();
    void rebuildTiles();
    void updateTileSelection();
    void selectPalette(const QString &uuid, Qt::KeyboardModifiers modifiers);

    // Opens the palette editor on the palette.
    void editPalette(const QString &uuid);
    void openPaletteEditor(const QString &uuid);
    // Stores the programmer's active values that the type accepts as a new
    // palette and opens it; an empty programmer stores nothing.
    void createPaletteFromProgrammer(int type, const QString &name);
    void duplicatePalette(const QString &uuid);
    void renamePalette(const QString &uuid);
    // A palette that cues link to is deleted only when the operator says
    // yes to the question naming how many cues use it.
    void deletePalette(const QString &uuid);
    // Counts the cues linked to a palette (the main window installs it);
    // none installed counts none.
    using CueCounter = std::function<int(const QString &paletteUuid)>;
    void setLinkedCueCounter(CueCounter counter) { m_linkedCueCounter = std::move(counter); }
    LightPalette currentPalette() const;

    // With the programmer's fade time (in and out), at once when that is 0.
    void applyPalette(const QString &uuid);
    // Sets the palette's values in the programmer for the selected fixtures
    // with that timing; on success the palette becomes the current one.
    // Every refusal is a warning and leaves everything as it was.
    void applyPaletteWithTiming(const QString &uuid, const PaletteTiming &timing);
    // A tile's double click: applies with the timing field's text.
    void applyPaletteFromTimingField(const QString &uuid);

    int usageCount(const LightPalette &palette) const;

    QList<PaletteTileWidget *> tiles() const { return m_tiles; }
    QSet<QString> selectedPalettes() const { return m_selection.selected; }
    QString currentPaletteUuid() const { return m_selection.current; }
    PaletteEditorWindow *paletteEditor() const { return m_paletteEditor; }

public slots:
    void retranslateUi() override;

private:
    void buildUi();
    void connectPaletteManager();
    void onNewClicked();
    void onEditClicked();
    void showWarningBox(const QString &text);
    // The reason a palette was not applied, under the timing field; empty
    // hides it.
    void showRefusal(const QString &reason);
    PaletteTileWidget *newTile(const LightPalette &palette);
    void dropTile(PaletteTileWidget *tile);

    QPointer<LightPaletteManager> m_paletteManager;
    QPointer<LightPatch> m_patch;
    QPointer<LightProgrammer> m_programmer;
    QPointer<LightSelectionManager> m_selectionManager;
    PaletteEditorWindow *m_paletteEditor = nullptr;
    QPointer<LightPaletteManager> m_connectedManager;
    QTabWidget *m_typeTabs = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_duplicateButton = nullptr;
    QPushButton *m_renameButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QLabel *m_timingLabel = nullptr;
    QLineEdit *m_timingEdit = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_tileContainer = nullptr;
    QGridLayout *m_grid = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QList<PaletteTileWidget *> m_tiles;
    PaletteSelection m_selection;
    CueCounter m_linkedCueCounter;
    int m_typeFilter = 0;
    int m_spareRow = 0;
};

} // namespace Orvalis::Light
