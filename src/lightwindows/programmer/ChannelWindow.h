#pragma once

#include "light/programmer/LightPaletteType.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace Orvalis::Light {

class ChannelPageBank;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
struct ProgrammerEntry;

// Asks the light controller to hand its model to the render engine.
void connectLightControllerToRenderEngine();

// The programmer's encoder window: the encoder pages of the selection's
// parameter families, page and bank navigation, programmer clears and the
// list of selected fixtures. It follows the light controller's model;
// value changes reach it through a throttle. Storing a palette and
// recording a cue are only asked for.
class ChannelWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelWindow(QWidget *parent = nullptr);
    ~ChannelWindow() override;

    LightPatch *patch() const { return m_patch; }
    LightProgrammer *programmer() const { return m_programmer; }
    LightSelectionManager *selectionManager() const { return m_selectionManager; }
    ChannelPageBank *pageBank() const { return m_pageBank; }
    QListWidget *selectionList() const { return m_selectionList; }

    // The current page's name; empty when there is none.
    QString currentPageName() const;
    // The palette type the current page stores.
    LightPaletteType currentPaletteType() const;
    // The current page's bank; -1 without a page.
    int currentBank() const;
    // Shows the page of that name (exact) at that bank, when it has them.
    void showPage(const QString &name, int bank);

    // Detaches the window from itself, the selection, the programmer and
    // the render engine, and stops its refresh timer; before deletion.
    void shutdown();

    // Display refreshes made by the throttle so far.
    int displayRefreshCount() const { return m_displayRefreshCount; }

signals:
    void storePaletteRequested();
    void recordCueRequested();

private slots:
    void onPrevBankClicked();
    void onNextBankClicked();
    void onClearPageClicked();
    void onClearSelectionClicked();
    void onClearAllClicked();
    void onStorePaletteClicked();
    void onRecordCueClicked();
    void onPrevPageClicked();
    void onNextPageClicked();
    void onSelectionChanged();
    void onValueChanged();
    void onProgrammerEntryChanged(const Orvalis::Light::ProgrammerEntry &entry);
    void refreshSelectionDebug();

private:
    void buildUi();
    void rebuildPages();
    void refreshSelection();
    void updatePageLabel();
    void updateBankLabel();
    void updateSelectionCaption();
    void updateNavigationButtons();
    void onPageShown();
    void displayRefresh();
    void logClick(const QPushButton *button) const;

    LightPatch *m_patch = nullptr;
    LightProgrammer *m_programmer = nullptr;
    LightSelectionManager *m_selectionManager = nullptr;
    ChannelPageBank *m_pageBank = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_bankLabel = nullptr;
    QLabel *m_selectionCaption = nullptr;
    QPushButton *m_prevPageButton = nullptr;
    QPushButton *m_nextPageButton = nullptr;
    QPushButton *m_prevBankButton = nullptr;
    QPushButton *m_nextBankButton = nullptr;
    QPushButton *m_clearPageButton = nullptr;
    QPushButton *m_clearSelectionButton = nullptr;
    QPushButton *m_clearAllButton = nullptr;
    QPushButton *m_storePaletteButton = nullptr;
    QPushButton *m_recordCueButton = nullptr;
    QListWidget *m_selectionList = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QElapsedTimer m_refreshClock;
    int m_displayRefreshCount = 0;
};

} // namespace Orvalis::Light
