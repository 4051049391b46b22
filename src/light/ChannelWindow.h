#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTabBar;
class QTimer;

namespace Orvalis::Light {

class LightProgrammer;
class LightRenderEngine;
class LightSelectionManager;

// The encoder window: one page per parameter family, and the number of
// selected fixtures, refreshed by a 100 ms timer while the sources are
// connected.
class ChannelWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshIntervalMs = 100;

    explicit ChannelWindow(QWidget *parent = nullptr);
    ~ChannelWindow() override;

    // Palette type of an encoder page, the name compared ignoring case:
    // dimmer 5, strobe 6, color 1, beam 3, focus 3, position 2, gobo 4,
    // anything else 0.
    static int paletteTypeForPage(const QString &pageName);

    // The untranslated name of the page shown; empty when none.
    QString currentPageName() const;
    // Shows the page of that name (ignoring case); an unknown name changes
    // nothing.
    void setCurrentPage(const QString &name);
    int currentPaletteType() const;

    // Follows the objects' changes and starts the refresh timer; replaces
    // any sources connected before.
    void connectSources(LightSelectionManager *selection, LightProgrammer *programmer, LightRenderEngine *engine);
    // Stops the refresh timer and drops the connections; safe to repeat.
    void shutdown();
    bool isShutdown() const { return m_shutdown; }
    bool isRefreshTimerActive() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    int selectedFixtureCount() const;
    void disconnectSources();
    void markDirty() { m_dirty = true; }
    void refresh();

    QTabBar *m_pages = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QPointer<LightSelectionManager> m_selection;
    QPointer<LightProgrammer> m_programmer;
    QPointer<LightRenderEngine> m_engine;
    bool m_dirty = false;
    bool m_shutdown = false;
};

} // namespace Orvalis::Light
