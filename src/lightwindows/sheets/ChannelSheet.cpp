/*
 * Wraps a ChannelSheetWindow that can be thrown away and rebuilt while the sheet itself stays. The
 * accessors pass straight through to the current window, which holds the grouping, filter and
 * column choices, so rebuildWindow has to carry them across. load reads the same choices from JSON
 * and returns its complaints as text, leaving a choice alone when its entry is missing or unfit.
 */
#include "lightwindows/sheets/ChannelSheet.h"

#include "base/SectionKeys.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/ChannelSheetWindow.h"

#include <QJsonValue>
#include <QVBoxLayout>

using Orvalis::Light::ChannelSheetWindow;
using Orvalis::Light::LightController;

ChannelSheet::ChannelSheet(QWidget *parent)
    : OrvWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Uses layout(), so the layout above must already be installed.
    rebuildWindow();
}

ChannelSheet::~ChannelSheet()
{
    // The window is a child and is deleted only later, by the base class; its sources are
    // disconnected while the sheet is still whole.
    if (m_window)
        m_window->disconnectSources();
}

void ChannelSheet::rebuildWindow()
{
    // A rebuilt window keeps the operator's choices: the show saves them.
    const bool had = m_window;
    // Read before the old window is deleted. On the first build the fallback values are never
    // applied, because the restore below also depends on had.
    const int grouping = had ? sheetGrouping() : 0;
    const int filter = had ? sheetFilter() : 0;
    const bool dimmer = had && sheetShowDimmer();
    const bool color = had && sheetShowColor();
    const bool position = had && sheetShowPosition();
    const bool beam = had && sheetShowBeam();
    if (m_window) {
        layout()->removeWidget(m_window);
        m_window->disconnectSources();
        delete m_window.data();
    }
    m_window = new ChannelSheetWindow(this);
    // Sources come from the controller and not from the old window; without a controller the new
    // window gets none here.
    if (LightController *controller = LightController::instance()) {
        m_window->setPatch(controller->patch());
        m_window->setSelectionManager(controller->selectionManager());
        m_window->setRenderEngine(Orvalis::Light::LightRenderEngine::instance());
    }
    layout()->addWidget(m_window);
    if (had) {
        setSheetGrouping(grouping);
        setSheetFilter(filter);
        setSheetShowDimmer(dimmer);
        setSheetShowColor(color);
        setSheetShowPosition(position);
        setSheetShowBeam(beam);
    }
}

void ChannelSheet::retranslateUi()
{
    // Building the window anew creates its texts in the current language.
    rebuildWindow();
}

// The pointer holds only until the next rebuildWindow, so callers should fetch it again after
// retranslateUi.
ChannelSheetWindow *ChannelSheet::channelSheetWindow() const
{
    return m_window.data();
}

void ChannelSheet::setRenderEngine(Orvalis::Light::LightRenderEngine *engine)
{
    if (m_window)
        m_window->setRenderEngine(engine);
}

void ChannelSheet::setPatch(Orvalis::Light::LightPatch *patch)
{
    if (m_window)
        m_window->setPatch(patch);
}

void ChannelSheet::setSelectionManager(Orvalis::Light::LightSelectionManager *selectionManager)
{
    if (m_window)
        m_window->setSelectionManager(selectionManager);
}

int ChannelSheet::sheetGrouping() const
{
    return m_window ? m_window->groupingChoice() : 1;
}

void ChannelSheet::setSheetGrouping(int index)
{
    // Indexes outside 0 to 2 are ignored and the current choice stays.
    if (m_window && index >= 0 && index <= 2)
        m_window->setGroupingChoice(index);
}

int ChannelSheet::sheetFilter() const
{
    return m_window ? m_window->filterChoice() : 0;
}

void ChannelSheet::setSheetFilter(int index)
{
    if (m_window && index >= 0 && index <= 2)
        m_window->setFilterChoice(index);
}

bool ChannelSheet::sheetShowDimmer() const
{
    // Families are numbered 0 dimmer, 1 color, 2 position and 3 beam, here and in the accessors
    // below. Without a window each counts as shown.
    return !m_window || m_window->showsColumnFamily(0);
}

void ChannelSheet::setSheetShowDimmer(bool show)
{
    if (m_window)
        m_window->setShowsColumnFamily(0, show);
}

bool ChannelSheet::sheetShowColor() const
{
    return !m_window || m_window->showsColumnFamily(1);
}

void ChannelSheet::setSheetShowColor(bool show)
{
    if (m_window)
        m_window->setShowsColumnFamily(1, show);
}

bool ChannelSheet::sheetShowPosition() const
{
    return !m_window || m_window->showsColumnFamily(2);
}

void ChannelSheet::setSheetShowPosition(bool show)
{
    if (m_window)
        m_window->setShowsColumnFamily(2, show);
}

bool ChannelSheet::sheetShowBeam() const
{
    return !m_window || m_window->showsColumnFamily(3);
}

void ChannelSheet::setSheetShowBeam(bool show)
{
    if (m_window)
        m_window->setShowsColumnFamily(3, show);
}

QString ChannelSheet::load(const QJsonObject &object)
{
    QString errors = OrvWidget::load(object);
    const QString path = objectName();
    auto line = [&errors, &path](const QString &text) { errors += text + QStringLiteral("\r\n"); };
    // Shows saved before the sheet kept its choices have none: the window's stay.
    for (const char *key : {"sheetGrouping", "sheetFilter"}) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = object.value(name);
        // Only a missing key is skipped; a JSON null is not undefined and is reported as a wrong
        // type.
        if (value.isUndefined())
            continue;
        const double index = value.toDouble(-1);
        if (!value.isDouble()) {
            line(SectionKeys::typeText(path + QLatin1Char('/') + name, SectionKeys::Number));
        } else if (index != 0 && index != 1 && index != 2) {
            // Compared as a double, so 1.5 is reported instead of being cut to 1. Both texts go
            // into one arg call, so a percent sign in the path is not taken for a placeholder.
            line(tr("%1: %2 is no choice of the channel sheet, not read")
                     .arg(path + QLatin1Char('/') + name, value.toVariant().toString()));
        } else {
            // The JSON key is also the property name, so one loop serves both choices.
            setProperty(key, int(index));
        }
    }
    for (const char *key : {"sheetShowDimmer", "sheetShowColor", "sheetShowPosition", "sheetShowBeam"}) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            continue;
        // Strictly a boolean: 0 or 1 is reported and leaves the column choice as it was.
        if (!value.isBool())
            line(SectionKeys::typeText(path + QLatin1Char('/') + name, SectionKeys::Bool));
        else
            setProperty(key, value.toBool());
    }
    return errors;
}
