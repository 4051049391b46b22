/*
 * Keeps the pages, their buttons and the current index in step by list position. setPages creates
 * the pages and calls rebuildUi, which empties the layout and fills it again; a button click comes
 * back through setCurrentPage, which switches visibility and checks and emits pageChanged. The
 * services are stored as well as passed on, so they also reach pages created after they were set.
 */
#include "lightwindows/programmer/ChannelPageBank.h"

#include "lightwindows/programmer/ChannelPage.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// Takes every item out of the layout; nested layouts go the same way,
// widgets are detached and deleted later.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout()) {
            clearLayout(nested);
            // A QLayout is itself a QLayoutItem, so nested and item are one object; the continue
            // below keeps it from being deleted twice.
            delete nested; // the item is the layout
            continue;
        }
        if (QWidget *widget = item->widget()) {
            // Without a parent the widget leaves the bank at once, while deleteLater waits for the
            // event loop, so a widget whose signal is still being handled stays valid.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

ChannelPageBank::ChannelPageBank(QWidget *parent)
    : QWidget(parent)
{
    ensureLayout();
}

ChannelPageBank::~ChannelPageBank() = default;

void ChannelPageBank::ensureLayout()
{
    if (m_layout)
        return;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    rebuildUi();
}

ChannelPage *ChannelPageBank::currentPage() const
{
    return m_currentPage.data();
}

void ChannelPageBank::setPages(const QList<ChannelPageDefinition> &definitions)
{
    m_definitions = definitions;
    for (ChannelPage *page : std::as_const(m_pages))
        page->deleteLater();
    m_pages.clear();
    for (const ChannelPageDefinition &definition : definitions)
        m_pages.append(new ChannelPage(definition, this));
    if (m_pages.isEmpty()) {
        m_currentIndex = -1;
        m_currentPage = nullptr;
    } else {
        m_currentIndex = 0;
        m_currentPage = m_pages.first();
    }
    rebuildUi();
    for (int i = 0; i < m_pageButtons.size(); ++i)
        m_pageButtons.at(i)->setChecked(i == m_currentIndex);
}

void ChannelPageBank::rebuildUi()
{
    if (!m_layout)
        return;
    // This deletes the pages it finds in the layout, so m_pages must not hold one that is already
    // laid out: setPages swaps in new pages first, and ensureLayout runs before there are any.
    clearLayout(m_layout);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(4);
    m_layout->addLayout(buttons);
    m_pageButtons.clear();
    for (const ChannelPageDefinition &definition : std::as_const(m_definitions)) {
        auto *button = new QPushButton(definition.name, this);
        button->setCheckable(true);
        buttons->addWidget(button);
        m_pageButtons.append(button);
    }
    buttons->addStretch();

    for (int i = 0; i < m_pages.size(); ++i) {
        ChannelPage *page = m_pages.at(i);
        page->setPatch(m_patch);
        page->setProgrammer(m_programmer);
        page->setRenderEngine(m_renderEngine);
        page->setSelectionManager(m_selectionManager);
        // The bank is already the page's parent, so showing it before it joins the layout opens no
        // separate window.
        page->setVisible(i == m_currentIndex);
        m_layout->addWidget(page);
    }

    for (int i = 0; i < m_pageButtons.size(); ++i) {
        QPushButton *button = m_pageButtons.at(i);
        // The captured index stays right because the buttons are made anew with the pages. A click
        // on the current button unchecks it; setCurrentPage checks it again.
        connect(button, &QPushButton::clicked, this, [this, i] { setCurrentPage(i); });
        button->setChecked(i == m_currentIndex);
    }
}

void ChannelPageBank::setCurrentPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_currentIndex = index;
    m_currentPage = m_pages.at(index);
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i == index);
    for (int i = 0; i < m_pageButtons.size(); ++i)
        m_pageButtons.at(i)->setChecked(i == index);
    // Also emitted when index was already the current one.
    emit pageChanged(index);
}

void ChannelPageBank::refreshCurrentPage()
{
    if (ChannelPage *page = currentPage())
        page->requestRefresh(false);
}

void ChannelPageBank::setProgrammer(LightProgrammer *programmer)
{
    m_programmer = programmer;
    for (ChannelPage *page : std::as_const(m_pages))
        page->setProgrammer(programmer);
}

void ChannelPageBank::setRenderEngine(LightRenderEngine *engine)
{
    m_renderEngine = engine;
    for (ChannelPage *page : std::as_const(m_pages))
        page->setRenderEngine(engine);
}

void ChannelPageBank::setSelectionManager(LightSelectionManager *selectionManager)
{
    m_selectionManager = selectionManager;
    for (ChannelPage *page : std::as_const(m_pages))
        page->setSelectionManager(selectionManager);
}

void ChannelPageBank::setPatch(LightPatch *patch)
{
    m_patch = patch;
    for (ChannelPage *page : std::as_const(m_pages))
        page->setPatch(patch);
}

} // namespace Orvalis::Light
