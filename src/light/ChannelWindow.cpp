/*
 * Shows a tab bar of parameter pages and the number of selected fixtures. Changes in the
 * selection, programmer or render engine only mark the window dirty, and a timer started by
 * connectSources() redraws the label on its next tick. shutdown() stops the timer and drops the
 * sources, and a later connectSources() brings the window back to life. Pages are identified by
 * their untranslated names, so lookups work in any language.
 */
#include "light/ChannelWindow.h"

#include "light/LightPaletteType.h"
#include "light/LightProgrammer.h"
#include "light/LightRenderEngine.h"
#include "light/LightSelectionManager.h"

#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Orvalis::Light {

namespace {

// Untranslated page names, kept as tab data; the tabs show the translation.
const char *const kPages[] = {
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Dimmer"),
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Color"),
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Position"),
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Beam"),
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Focus"),
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Gobo"),
    QT_TRANSLATE_NOOP("Orvalis::Light::ChannelWindow", "Strobe"),
};

} // namespace

ChannelWindow::ChannelWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChannelWindow"));

    m_pages = new QTabBar(this);
    for (const char *page : kPages) {
        const int index = m_pages->addTab(QString());
        // Tabs are added in kPages order, so tab index i and kPages[i] name the same page;
        // retranslateUi() relies on this.
        m_pages->setTabData(index, QString::fromLatin1(page));
    }
    m_selectionLabel = new QLabel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_selectionLabel);
    layout->addStretch();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    // Several signals within one interval lead to a single refresh, and an idle tick costs only
    // the flag check.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_dirty)
            refresh();
    });
    retranslateUi();
}

ChannelWindow::~ChannelWindow() = default;

void ChannelWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ChannelWindow::retranslateUi()
{
    // Only the visible text changes here. The tab data keeps the untranslated name, so
    // currentPageName() gives the same result before and after a language change.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->setTabText(i, tr(kPages[i]));
    // The selection label holds translated text too, so it has to be set again.
    refresh();
}

// Expects the untranslated name, as kept in the tab data. Spaces around it are dropped: " Focus "
// becomes "focus" and gives Beam, the type shared by the beam and focus pages. An empty or unknown
// name keeps the initial All.
int ChannelWindow::paletteTypeForPage(const QString &pageName)
{
    const QString page = pageName.trimmed().toLower();
    LightPaletteType type = LightPaletteType::All;
    if (page == QLatin1String("dimmer"))
        type = LightPaletteType::Dimmer;
    else if (page == QLatin1String("strobe"))
        type = LightPaletteType::Strobe;
    else if (page == QLatin1String("color"))
        type = LightPaletteType::Color;
    else if (page == QLatin1String("beam") || page == QLatin1String("focus"))
        type = LightPaletteType::Beam;
    else if (page == QLatin1String("position"))
        type = LightPaletteType::Position;
    else if (page == QLatin1String("gobo"))
        type = LightPaletteType::Gobo;
    return int(type);
}

QString ChannelWindow::currentPageName() const
{
    const int index = m_pages->currentIndex();
    return index < 0 ? QString() : m_pages->tabData(index).toString();
}

void ChannelWindow::setCurrentPage(const QString &name)
{
    for (int i = 0; i < m_pages->count(); ++i) {
        // Compares with the tab data, not the tab text, so callers pass the untranslated name in
        // any letter case.
        if (m_pages->tabData(i).toString().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            m_pages->setCurrentIndex(i);
            return;
        }
    }
}

int ChannelWindow::currentPaletteType() const
{
    return paletteTypeForPage(currentPageName());
}

void ChannelWindow::connectSources(LightSelectionManager *selection, LightProgrammer *programmer,
                                   LightRenderEngine *engine)
{
    // Must come before the members are overwritten, as it needs the old pointers to cut their
    // connections. Each of the three new sources may be null and is then left out.
    disconnectSources();
    m_selection = selection;
    m_programmer = programmer;
    m_engine = engine;
    if (selection)
        connect(selection, &LightSelectionManager::selectionChanged, this, &ChannelWindow::markDirty);
    if (programmer)
        connect(programmer, &LightProgrammer::programmerChanged, this, &ChannelWindow::markDirty);
    if (engine)
        connect(engine, &LightRenderEngine::outputChanged, this, &ChannelWindow::markDirty);
    m_shutdown = false;
    m_refreshTimer->start();
    // Shows the new selection's count at once instead of waiting for the first change.
    refresh();
}

void ChannelWindow::shutdown()
{
    m_refreshTimer->stop();
    disconnectSources();
    m_shutdown = true;
}

bool ChannelWindow::isRefreshTimerActive() const
{
    return m_refreshTimer->isActive();
}

int ChannelWindow::selectedFixtureCount() const
{
    // Gives 0 both when no selection manager is connected and when the connected one has been
    // destroyed.
    return m_selection ? int(m_selection->selectedFixtureUuids().size()) : 0;
}

void ChannelWindow::disconnectSources()
{
    // Null for signal and slot cuts every connection from that source to this window, while other
    // receivers of the source keep theirs.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    if (m_programmer)
        disconnect(m_programmer, nullptr, this, nullptr);
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_selection = nullptr;
    m_programmer = nullptr;
    m_engine = nullptr;
}

void ChannelWindow::refresh()
{
    m_dirty = false;
    m_selectionLabel->setText(tr("%n fixture(s) selected", nullptr, selectedFixtureCount()));
}

} // namespace Orvalis::Light
