/*
 * Builds the encoder window and keeps it in step with the light model. The constructor takes the
 * patch, programmer and selection manager from the light controller, and the page bank receives
 * them while the widgets are built. A selection or patch change takes the direct path: the pages
 * are rebuilt from the selection's parameters, then page, fixture list and buttons are refreshed.
 * Programmer and render signals take a throttled path that redraws only the current page and the
 * selection caption. Clicks act on the page bank, the current page, the programmer or the
 * selection manager, or leave as a signal for others to handle.
 */
#include "lightwindows/programmer/ChannelWindow.h"
#include "lightwindows/common/LightWindowText.h"

#include "base/Logging.h"
#include "light/model/FixtureInstance.h"
#include "light/model/LightPatch.h"
#include "light/output/LogThrottle.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/ChannelPageBank.h"
#include "lightwindows/programmer/EncoderParameters.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// Only the presence of the variable counts, so an empty value or "0" also turns the extra logging
// on. The environment is read on every call.
bool channelWindowDebug()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_CHANNEL_WINDOW");
}

} // namespace

void connectLightControllerToRenderEngine()
{
    if (channelWindowDebug())
        qCDebug(lcUi) << "ChannelWindow: connecting light controller to render engine";
    LightController::instance()->connectRenderEngine();
}

// The order matters: the model pointers are fetched before buildUi(), which passes them on, and
// the signals are connected after it, so the slots find their widgets in place. The closing
// rebuild and refresh show a selection that already existed before the window did.
ChannelWindow::ChannelWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChannelWindow"));
    LightController *controller = LightController::instance();
    m_patch = controller->patch();
    m_programmer = controller->programmer();
    m_selectionManager = controller->selectionManager();
    if (channelWindowDebug()) {
        qCDebug(lcUi) << "[ChannelWindow] constructor"
                      << "programmer=" << m_programmer << "patch=" << m_patch << "selectionManager=" << m_selectionManager;
        qCDebug(lcUi) << "[PTR] ChannelWindow programmer =" << m_programmer;
    }

    buildUi();
    if (channelWindowDebug())
        qCDebug(lcUi) << "[ChannelWindow] created";

    connectLightControllerToRenderEngine();

    // Each model object may be null; the window then simply doesn't follow that source, and the
    // methods below check the pointers again before use.
    if (m_selectionManager)
        connect(m_selectionManager, &LightSelectionManager::selectionChanged, this, &ChannelWindow::onSelectionChanged,
                Qt::UniqueConnection);
    if (m_programmer) {
        connect(m_programmer, &LightProgrammer::programmerChanged, this, &ChannelWindow::onValueChanged,
                Qt::UniqueConnection);
        connect(m_programmer, &LightProgrammer::entryChanged, this, &ChannelWindow::onProgrammerEntryChanged,
                Qt::UniqueConnection);
    }
    // A finished render counts as a value change, so the shown values also follow changes that
    // don't come from the programmer. Since renders can come in quick succession, this relies on
    // the throttle in onValueChanged().
    if (LightRenderEngine *engine = LightRenderEngine::instance())
        connect(engine, &LightRenderEngine::renderFinished, this, &ChannelWindow::onValueChanged, Qt::UniqueConnection);

    // Pages first, since refreshSelection() redraws the current page and derives labels and
    // buttons from it.
    rebuildPages();
    refreshSelection();
}

// The widgets and the refresh timer are Qt children and are deleted with the window. The patch,
// programmer and selection manager are only borrowed, so nothing is released here.
ChannelWindow::~ChannelWindow() = default;

// Creates every widget once and connects the buttons. Apart from the timer, the widget pointers
// used elsewhere without a null check, such as the labels and buttons, depend on this having run
// first.
void ChannelWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    m_pageBank = new ChannelPageBank(this);
    m_pageBank->setPatch(m_patch);
    m_pageBank->setProgrammer(m_programmer);
    m_pageBank->setRenderEngine(LightRenderEngine::instance());
    m_pageBank->setSelectionManager(m_selectionManager);
    // The encoders and the DMX table take the spare height.
    layout->addWidget(m_pageBank, 1);
    // Any page change reported by the bank refreshes labels and buttons here, so the page buttons
    // only need to set the index.
    connect(m_pageBank, &ChannelPageBank::pageChanged, this, &ChannelWindow::onPageShown);

    // The object name given here is also what logClick() prints, so renaming a button changes the
    // log as well.
    auto makeButton = [this](const QString &text, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };

    auto *navigation = new QHBoxLayout();
    m_prevPageButton = makeButton(tr("< Page"), "btnChannelPrevPage");
    m_pageLabel = new QLabel(tr("Page: --"), this);
    m_pageLabel->setObjectName(QStringLiteral("channelPageLabel"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    // Wide enough for the longest page name: the buttons beside it stay put.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Page: Intensity")) + 24);
    m_nextPageButton = makeButton(tr("Page >"), "btnChannelNextPage");
    m_prevBankButton = makeButton(tr("< Bank"), "btnChannelPrevBank");
    m_bankLabel = new QLabel(tr("Bank: -"), this);
    m_bankLabel->setObjectName(QStringLiteral("channelBankLabel"));
    m_bankLabel->setAlignment(Qt::AlignCenter);
    m_bankLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    // Sized for two-digit bank numbers, so the buttons keep their place when the text grows from
    // "Bank: 1/2" to "Bank: 10/10".
    m_bankLabel->setMinimumWidth(m_bankLabel->fontMetrics().horizontalAdvance(QStringLiteral("Bank: 10/10")) + 24);
    m_nextBankButton = makeButton(tr("Bank >"), "btnChannelNextBank");
    navigation->addWidget(m_prevPageButton);
    navigation->addWidget(m_pageLabel);
    navigation->addWidget(m_nextPageButton);
    navigation->addSpacing(20);
    navigation->addWidget(m_prevBankButton);
    navigation->addWidget(m_bankLabel);
    navigation->addWidget(m_nextBankButton);
    navigation->addStretch();
    layout->addLayout(navigation);

    auto *actions = new QHBoxLayout();
    m_clearPageButton = makeButton(tr("Clear Page"), "btnChannelClearPage");
    m_clearSelectionButton = makeButton(tr("Clear Selection"), "btnChannelClearSelection");
    m_clearAllButton = makeButton(tr("Clear All"), "btnChannelClearAll");
    m_storePaletteButton = makeButton(tr("Store Palette"), "btnChannelStorePalette");
    m_recordCueButton = makeButton(tr("Record Cue"), "btnChannelRecordCue");
    actions->addWidget(m_clearPageButton);
    actions->addWidget(m_clearSelectionButton);
    actions->addWidget(m_clearAllButton);
    actions->addStretch();
    actions->addWidget(m_storePaletteButton);
    actions->addWidget(m_recordCueButton);
    layout->addLayout(actions);

    auto *selectionBox = new QGroupBox(tr("Selection"), this);
    auto *selectionLayout = new QVBoxLayout(selectionBox);
    m_selectionCaption = new QLabel(tr("Aucune fixture selectionnee"), selectionBox);
    m_selectionCaption->setObjectName(QStringLiteral("channelSelectionCaption"));
    m_selectionCaption->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_selectionList = new QListWidget(selectionBox);
    // The list only displays the selection; fixtures can't be picked in it.
    m_selectionList->setSelectionMode(QAbstractItemView::NoSelection);
    m_selectionList->setMaximumHeight(120);
    // With a Maximum vertical policy the box never grows beyond its size hint, which leaves the
    // extra height to the page bank and its stretch of 1.
    selectionBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    selectionLayout->addWidget(m_selectionCaption);
    selectionLayout->addWidget(m_selectionList);
    layout->addWidget(selectionBox);

    connect(m_prevPageButton, &QPushButton::clicked, this, &ChannelWindow::onPrevPageClicked);
    connect(m_nextPageButton, &QPushButton::clicked, this, &ChannelWindow::onNextPageClicked);
    connect(m_prevBankButton, &QPushButton::clicked, this, &ChannelWindow::onPrevBankClicked);
    connect(m_nextBankButton, &QPushButton::clicked, this, &ChannelWindow::onNextBankClicked);
    connect(m_clearPageButton, &QPushButton::clicked, this, &ChannelWindow::onClearPageClicked);
    connect(m_clearSelectionButton, &QPushButton::clicked, this, &ChannelWindow::onClearSelectionClicked);
    connect(m_clearAllButton, &QPushButton::clicked, this, &ChannelWindow::onClearAllClicked);
    connect(m_storePaletteButton, &QPushButton::clicked, this, &ChannelWindow::onStorePaletteClicked);
    connect(m_recordCueButton, &QPushButton::clicked, this, &ChannelWindow::onRecordCueClicked);

    if (m_patch) {
        // A patch edit can change which parameters the selected fixtures offer, so the pages are
        // rebuilt and not just redrawn. Passing this as context ends the connection when the
        // window is destroyed.
        connect(m_patch, &LightPatch::patchChanged, this, [this] {
            rebuildPages();
            refreshSelection();
        });
    }

    // These calls write to labels and buttons, so they must stay after all of them have been
    // created. The navigation buttons get their first state later, from refreshSelection() in the
    // constructor.
    updatePageLabel();
    updateBankLabel();
    updateSelectionCaption();
    refreshSelectionDebug();
}

QString ChannelWindow::currentPageName() const
{
    if (!m_pageBank)
        return {};
    if (ChannelPage *page = m_pageBank->currentPage())
        return page->name();
    return {};
}

int ChannelWindow::currentBank() const
{
    // The fallback of -1 can't be mistaken for a real bank, because banks count from 0.
    ChannelPage *page = m_pageBank ? m_pageBank->currentPage() : nullptr;
    return page ? page->currentBank() : -1;
}

// An unknown name leaves page and bank as they were. If several pages had the same name, the first
// would be taken.
void ChannelWindow::showPage(const QString &name, int bank)
{
    const QList<ChannelPage *> pages = m_pageBank->pages();
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i)->name() != name)
            continue;
        m_pageBank->setCurrentPage(i);
        pages.at(i)->setCurrentBank(bank);
        // Called directly because the bank is set after the page: an update made during
        // setCurrentPage() would still show the earlier bank.
        onPageShown();
        return;
    }
}

// Maps the page name, ignoring case and outer spaces, to a palette type. For example, the
// "Intensity" page gives Dimmer and "Shutter" gives Strobe. Names without a match, such as
// "Prism", "Control" or "Custom", give All, and so does the empty name returned when there is no
// page.
LightPaletteType ChannelWindow::currentPaletteType() const
{
    const QString page = currentPageName().trimmed().toLower();
    if (page == QLatin1String("dimmer") || page == QLatin1String("intensity"))
        return LightPaletteType::Dimmer;
    if (page == QLatin1String("strobe") || page == QLatin1String("shutter"))
        return LightPaletteType::Strobe;
    if (page == QLatin1String("color"))
        return LightPaletteType::Color;
    if (page == QLatin1String("beam") || page == QLatin1String("focus"))
        return LightPaletteType::Beam;
    if (page == QLatin1String("position"))
        return LightPaletteType::Position;
    if (page == QLatin1String("gobo"))
        return LightPaletteType::Gobo;
    return LightPaletteType::All;
}

void ChannelWindow::shutdown()
{
    // The timer is created on the first value change, so it may not exist yet.
    if (m_refreshTimer)
        m_refreshTimer->stop();
    disconnect(this, nullptr, this, nullptr);
    if (m_selectionManager)
        disconnect(m_selectionManager, nullptr, this, nullptr);
    // While this link stood, a later programmer signal would run onValueChanged(), which could
    // start the stopped timer again.
    if (m_programmer)
        disconnect(m_programmer, nullptr, this, nullptr);
    if (LightRenderEngine *engine = LightRenderEngine::instance())
        disconnect(engine, nullptr, this, nullptr);
}

// Replaces all pages with those of the present selection and tries to stay on the page of the same
// name. It doesn't redraw the encoders or set the navigation buttons; callers follow it with
// refreshSelection() for that.
void ChannelWindow::rebuildPages()
{
    if (!m_patch || !m_selectionManager)
        return;
    // With nothing selected there are no parameters to offer, so the bank is emptied and the
    // lookup of the previous page is skipped.
    if (m_selectionManager->selectedFixtureUuids().isEmpty()) {
        m_pageBank->setPages({});
        updatePageLabel();
        updateBankLabel();
        return;
    }
    const QList<EncoderParameter> parameters = collectSelectionParameters(m_patch, m_selectionManager);
    const QStringList names = uniqueTrimmedStrings(parameters);
    // Must be read before setPages() replaces the pages, or the name of the page being shown would
    // be lost.
    const QString current = currentPageName();
    m_pageBank->setPages(buildChannelPageDefinitions(names));
    if (!current.isEmpty()) {
        const QList<ChannelPage *> pages = m_pageBank->pages();
        // The page is found again by name because its index can shift: if Intensity drops out of
        // the selection, a Color page at index 2 moves to index 1. When the name is gone, the page
        // chosen by the bank stays.
        for (int i = 0; i < pages.size(); ++i) {
            if (pages.at(i)->name() == current) {
                m_pageBank->setCurrentPage(i);
                break;
            }
        }
    }
    updatePageLabel();
    updateBankLabel();
}

// The full refresh, used after the pages were rebuilt: current page, fixture list, labels, caption
// and all button states. displayRefresh() is the lighter form for value changes.
void ChannelWindow::refreshSelection()
{
    if (m_pageBank)
        m_pageBank->refreshCurrentPage();

    if (m_selectionList && m_patch && m_selectionManager) {
        // The previous blocking state is kept and put back afterwards, so a block set by someone
        // else isn't lifted here.
        const bool wasBlocked = m_selectionList->blockSignals(true);
        m_selectionList->clear();
        QList<FixtureInstance> fixtures;
        const QStringList uuids = m_selectionManager->selectedFixtureUuids();
        fixtures.reserve(uuids.size());
        for (const QString &uuid : uuids)
            fixtures.append(m_patch->fixture(uuid));
        // The list is ordered by user number, not by the order of selection. std::sort isn't
        // stable, so fixtures with equal numbers may appear in either order.
        std::sort(fixtures.begin(), fixtures.end(), [](const FixtureInstance &a, const FixtureInstance &b) {
            return a.userNumber < b.userNumber;
        });
        for (const FixtureInstance &fixture : std::as_const(fixtures)) {
            auto *item = new QListWidgetItem(fixture.displayName(), m_selectionList);
            // The uuid travels with the item, so a reader of selectionList() can identify the
            // fixture without relying on its display name.
            item->setData(Qt::UserRole, fixture.uuid);
        }
        m_selectionList->blockSignals(wasBlocked);
    }

    updateBankLabel();
    updatePageLabel();
    updateSelectionCaption();
    refreshSelectionDebug();

    updateNavigationButtons();
    // Clearing everything depends only on the programmer, not on a selection, so this button stays
    // usable when no fixture is selected.
    m_clearAllButton->setEnabled(m_programmer != nullptr);
}

// Each button is enabled only when its step stays in range. On page 0 of 3, previous is off and
// next is on, as 0 < 2; on bank 1 of 2, previous is on and next is off, as 1 < 1 fails. Without a
// page all five buttons are off.
void ChannelWindow::updateNavigationButtons()
{
    ChannelPage *page = m_pageBank ? m_pageBank->currentPage() : nullptr;
    if (page) {
        const int index = m_pageBank->currentIndex();
        const int count = static_cast<int>(m_pageBank->pages().size());
        m_prevPageButton->setEnabled(index > 0);
        m_nextPageButton->setEnabled(index < count - 1);
        m_prevBankButton->setEnabled(page->currentBank() > 0);
        m_nextBankButton->setEnabled(page->currentBank() < page->bankCount() - 1);
        m_clearPageButton->setEnabled(true);
    } else {
        m_prevPageButton->setEnabled(false);
        m_nextPageButton->setEnabled(false);
        m_prevBankButton->setEnabled(false);
        m_nextBankButton->setEnabled(false);
        m_clearPageButton->setEnabled(false);
    }
}

// Runs on the bank's pageChanged signal and directly from showPage(). It leaves the encoder values
// alone.
void ChannelWindow::onPageShown()
{
    updatePageLabel();
    updateBankLabel();
    updateNavigationButtons();
}

void ChannelWindow::updatePageLabel()
{
    if (!m_pageBank || m_pageBank->pages().isEmpty() || m_pageBank->currentIndex() < 0)
        return;
    if (ChannelPage *page = m_pageBank->currentPage())
        m_pageLabel->setText(QStringLiteral("Page: %1").arg(page->name()));
}

void ChannelWindow::updateBankLabel()
{
    ChannelPage *page = m_pageBank ? m_pageBank->currentPage() : nullptr;
    // Banks are counted from 0 inside and from 1 on screen: bank 0 of 3 reads "Bank: 1/3".
    if (page)
        m_bankLabel->setText(QStringLiteral("Bank: %1/%2").arg(page->currentBank() + 1).arg(page->bankCount()));
    else
        m_bankLabel->setText(tr("Bank: -"));
}

// Besides the caption, this decides whether the buttons that need a selection are enabled, so both
// always follow the same count. Without a selection manager the buttons go off and the caption
// keeps its text.
void ChannelWindow::updateSelectionCaption()
{
    if (!m_selectionManager) {
        m_clearSelectionButton->setEnabled(false);
        m_storePaletteButton->setEnabled(false);
        m_recordCueButton->setEnabled(false);
        return;
    }
    const int count = static_cast<int>(m_selectionManager->selectedFixtureUuids().size());
    m_selectionCaption->setText(count < 1 ? tr("Aucune fixture ou groupe selectionne")
                                          : tr("%1 fixtures selectionnees").arg(count));
    m_clearSelectionButton->setEnabled(count > 0);
    m_storePaletteButton->setEnabled(count > 0);
    m_recordCueButton->setEnabled(count > 0);
}

// A null button is accepted and logged with an empty name.
void ChannelWindow::logClick(const QPushButton *button) const
{
    qCDebug(lcUi) << "[LightUI] Button clicked:" << (button ? button->objectName() : QString());
}

void ChannelWindow::onPrevPageClicked()
{
    logClick(m_prevPageButton);
    if (!m_pageBank) {
        qWarning() << "[ChannelWindow] prev page ignored: pageBank is null";
        return;
    }
    const int index = m_pageBank->currentIndex();
    // The range is checked here too, so the step stays valid even if the button's enabled state is
    // out of date.
    if (index > 0)
        m_pageBank->setCurrentPage(index - 1); // labels and buttons follow pageChanged
}

void ChannelWindow::onNextPageClicked()
{
    logClick(m_nextPageButton);
    if (!m_pageBank) {
        qWarning() << "[ChannelWindow] next page ignored: pageBank is null";
        return;
    }
    const int index = m_pageBank->currentIndex();
    // size() is signed, so an empty bank gives 0 - 1 = -1 and no index from -1 up passes the test.
    // With 3 pages, index 1 moves to 2 and index 2 stays.
    if (index < m_pageBank->pages().size() - 1)
        m_pageBank->setCurrentPage(index + 1); // labels and buttons follow pageChanged
}

void ChannelWindow::onPrevBankClicked()
{
    logClick(m_prevBankButton);
    ChannelPage *page = m_pageBank ? m_pageBank->currentPage() : nullptr;
    if (!page) {
        qWarning() << "[ChannelWindow] prev bank ignored: no current page";
        return;
    }
    const int bank = page->currentBank();
    if (bank >= 1) {
        page->setCurrentBank(bank - 1);
        // Unlike a page change, a bank change has no signal connected in this window, so label and
        // buttons are updated by hand.
        updateBankLabel();
        updateNavigationButtons();
    }
}

void ChannelWindow::onNextBankClicked()
{
    logClick(m_nextBankButton);
    ChannelPage *page = m_pageBank ? m_pageBank->currentPage() : nullptr;
    if (!page) {
        qWarning() << "[ChannelWindow] next bank ignored: no current page";
        return;
    }
    const int bank = page->currentBank();
    // The last bank has index bankCount() - 1, and a page with no banks or just one never gets
    // past this test from bank 0.
    if (bank < page->bankCount() - 1) {
        page->setCurrentBank(bank + 1);
        updateBankLabel();
        updateNavigationButtons();
    }
}

void ChannelWindow::onClearPageClicked()
{
    logClick(m_clearPageButton);
    if (ChannelPage *page = m_pageBank ? m_pageBank->currentPage() : nullptr)
        page->clearCurrentBank();
    else
        qWarning() << "[ChannelWindow] clear page ignored: no current page";
}

// Removes the programmer entries of the selected fixtures, one fixture at a time. The fixtures
// stay selected, and entries of other fixtures aren't touched.
void ChannelWindow::onClearSelectionClicked()
{
    logClick(m_clearSelectionButton);
    if (!m_programmer || !m_selectionManager) {
        qWarning() << "[ChannelWindow] clear selection ignored: missing programmer or selectionManager";
        return;
    }
    // A local copy, so the loop isn't disturbed if a slot reacting to a removal changes the
    // selection.
    const QStringList uuids = m_selectionManager->selectedFixtureUuids();
    for (const QString &uuid : uuids)
        m_programmer->removeFixtureEntries(uuid);
}

// Unlike onClearSelectionClicked(), this covers the whole programmer and also drops the selection.
// The two parts are independent: a missing programmer is logged, but the selection is still
// cleared.
void ChannelWindow::onClearAllClicked()
{
    logClick(m_clearAllButton);
    if (m_programmer)
        m_programmer->clearImmediately();
    else
        qWarning() << "[ChannelWindow] clear all ignored: programmer is null";
    if (m_selectionManager)
        m_selectionManager->clear();
}

void ChannelWindow::onStorePaletteClicked()
{
    logClick(m_storePaletteButton);
    qCDebug(lcUi) << "ChannelWindow: store palette requested";
    // The window does no storing itself; without a connected listener the click only leaves log
    // lines.
    emit storePaletteRequested();
}

void ChannelWindow::onRecordCueClicked()
{
    logClick(m_recordCueButton);
    qCDebug(lcUi) << "ChannelWindow: record cue requested";
    emit recordCueRequested();
}

// Not throttled, since another selection can need other pages, and value refreshes would otherwise
// redraw pages of the earlier one.
void ChannelWindow::onSelectionChanged()
{
    if (channelWindowDebug())
        qCDebug(lcUi) << "[ChannelWindow] selection changed, count ="
                      << (m_selectionManager ? m_selectionManager->selectedFixtureUuids().size() : 0);
    rebuildPages();
    refreshSelection();
}

// Limits redraws to about one per interval without losing the last change. Taking 40 ms as the
// interval, a change 10 ms after a refresh starts the timer, which fires at about 50 ms; changes
// in between, even one at 45 ms, find the timer active and add nothing. A change after a quiet
// period of 40 ms or more is drawn at once.
void ChannelWindow::onValueChanged()
{
    // Tested before the timer exists, so with the variable set, value signals cost next to
    // nothing. Selection and patch changes still refresh the window.
    if (qEnvironmentVariableIsSet("ORVALIS_LIGHT_DISABLE_UI_REFRESH"))
        return;
    if (channelWindowDebug())
        qCDebug(lcUi) << "[ChannelWindow] value changed, scheduling display refresh";
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        // Single shot: each firing serves one burst of changes, and the next change has to start
        // it again.
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(lightWindowRefreshMs());
        connect(m_refreshTimer, &QTimer::timeout, this, [this] {
            displayRefresh();
            if (channelWindowDebug() && logThrottleAllows(QStringLiteral("channel_window_values_refresh"), 2000))
                qCDebug(lcUi) << "[ChannelWindow] throttled values refresh";
            // The next interval is measured from this redraw; otherwise the following change would
            // be drawn immediately.
            m_refreshClock.restart();
        });
    }
    // On the very first change the clock starts at about 0, so that change normally waits for the
    // timer.
    if (!m_refreshClock.isValid())
        m_refreshClock.start();
    const int threshold = lightWindowRefreshMs();
    if (m_refreshClock.elapsed() >= threshold) {
        // An active timer already has a redraw pending, so drawing here as well would do the work
        // twice.
        if (!m_refreshTimer->isActive()) {
            displayRefresh();
            m_refreshClock.restart();
        }
    } else if (!m_refreshTimer->isActive()) {
        m_refreshTimer->start();
    }
}

// The entry isn't needed, because the refresh redraws the whole current page whichever value
// changed.
void ChannelWindow::onProgrammerEntryChanged(const ProgrammerEntry &entry)
{
    Q_UNUSED(entry);
    onValueChanged();
}

// The redraw behind the throttle. It leaves out the fixture list and the navigation buttons, which
// don't depend on values, and counts itself for displayRefreshCount().
void ChannelWindow::displayRefresh()
{
    ++m_displayRefreshCount;
    if (m_pageBank)
        m_pageBank->refreshCurrentPage();
    updateSelectionCaption();
    refreshSelectionDebug();
}

void ChannelWindow::refreshSelectionDebug()
{
    // The debug test comes first, so the throttle isn't consulted while the extra logging is off.
    if (!channelWindowDebug() || !logThrottleAllows(QStringLiteral("channel_window_selection_debug"), 2000))
        return;
    qCDebug(lcUi) << "[ChannelWindow] selection debug:"
                  << (m_selectionManager ? m_selectionManager->selectedFixtureUuids().size() : 0) << "fixtures selected";
}

} // namespace Orvalis::Light
