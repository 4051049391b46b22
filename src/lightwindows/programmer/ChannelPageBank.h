#pragma once

#include "lightwindows/programmer/EncoderParameters.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Orvalis::Light {

class ChannelPage;
class LightPatch;
class LightProgrammer;
class LightRenderEngine;
class LightSelectionManager;

// The encoder window's pages: one per definition, a row of buttons named
// after them, one page shown at a time. Hands the light services to every
// page.
class ChannelPageBank : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelPageBank(QWidget *parent = nullptr);
    ~ChannelPageBank() override;

    // Replaces every page; the first becomes current, without pageChanged.
    void setPages(const QList<ChannelPageDefinition> &definitions);
    QList<ChannelPage *> pages() const { return m_pages; }
    QList<QPushButton *> pageButtons() const { return m_pageButtons; }
    int currentIndex() const { return m_currentIndex; }
    // Null when there is no page or it was destroyed.
    ChannelPage *currentPage() const;
    void setCurrentPage(int index);
    // A value refresh of the current page.
    void refreshCurrentPage();

    void setProgrammer(LightProgrammer *programmer);
    void setRenderEngine(LightRenderEngine *engine);
    void setSelectionManager(LightSelectionManager *selectionManager);
    void setPatch(LightPatch *patch);

signals:
    void pageChanged(int index);

private:
    void ensureLayout();
    void rebuildUi();

    QList<ChannelPageDefinition> m_definitions;
    QList<ChannelPage *> m_pages;
    int m_currentIndex = 0;
    QList<QPushButton *> m_pageButtons;
    QPointer<ChannelPage> m_currentPage;
    QVBoxLayout *m_layout = nullptr;
    LightProgrammer *m_programmer = nullptr;
    LightRenderEngine *m_renderEngine = nullptr;
    LightSelectionManager *m_selectionManager = nullptr;
    LightPatch *m_patch = nullptr;
};

} // namespace Orvalis::Light
