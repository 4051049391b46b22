/*
 * Lists the DMX channels of the first selected fixture's mode, one table row per channel. A
 * selection change runs through onSelectionChanged to refresh, where FixtureListFrame empties the
 * table, checks patch, fixture and mode, then calls channelRows for the texts. Row texts and
 * headers are matched by position alone, so channelRows and retranslateUi must keep the same
 * column order.
 */
#include "lightwindows/sheets/DmxChannelsWindow.h"

#include "core/Factory.h"
#include "lightwindows/sheets/FixtureListFrame.h"

namespace Orvalis::Light {

namespace {

// Addresses count rows from the fixture's start address.
QList<QStringList> channelRows(const FixtureInstance &fixture, const FixtureMode &mode)
{
    QList<QStringList> rows;
    rows.reserve(mode.channels.size());
    for (int row = 0; row < mode.channels.size(); ++row) {
        const FixtureChannel &channel = mode.channels.at(row);
        const int relative = row + 1;
        const QString linked = channel.effectiveParameterName();
        // The address follows the row's position, not channel.index: with universe 2 and start
        // address 101, the third row reads "U2:103 (rel.3)". A negative highlight value shows as
        // "-", while 0 shows as a number.
        rows.append({
            QString::number(channel.index),
            channel.name,
            QStringLiteral("U%1:%2 (rel.%3)").arg(fixture.universe).arg(fixture.dmxAddress + row).arg(relative),
            channel.fineChannel < 1 ? QStringLiteral("C:%1").arg(relative)
                                    : QStringLiteral("C:%1 F:%2").arg(relative).arg(channel.fineChannel),
            FixtureListFrame::resolutionText(channel.resolution),
            QString::number(channel.defaultValue),
            channel.highlightValue < 0 ? QStringLiteral("-") : QString::number(channel.highlightValue),
            QString::number(channel.blackoutValue),
            channel.type,
            linked.trimmed().isEmpty() ? QStringLiteral("-") : linked,
        });
    }
    return rows;
}

} // namespace

DmxChannelsWindow::DmxChannelsWindow(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("DmxChannelsWindow"));
    // Must come before retranslateUi, which writes into the label and table made here.
    buildUi();
    retranslateUi();
    if (Factory *own = factory())
        own->connectChild();
}

void DmxChannelsWindow::buildUi()
{
    FixtureListFrame::build(this, m_intro, m_table);
}

void DmxChannelsWindow::setPatch(LightPatch *patch)
{
    m_patch = patch;
}

void DmxChannelsWindow::setSelectionManager(LightSelectionManager *manager)
{
    // The pointer goes in by reference, so the helper can disconnect the old manager before
    // storing the new one; null only unbinds.
    FixtureListFrame::bindSelection(this, m_selectionManager, manager);
}

void DmxChannelsWindow::refresh()
{
    FixtureListFrame::refresh(m_table, m_patch, m_selectionManager, channelRows);
}

void DmxChannelsWindow::onSelectionChanged()
{
    refresh();
}

void DmxChannelsWindow::retranslateUi()
{
    // Changes the intro and headers only; listed rows keep their texts until the next refresh.
    FixtureListFrame::setTexts(m_intro, m_table,
                               {tr("Canaux DMX physiques du projecteur sélectionné."),
                                tr("Chaque canal correspond à une adresse DMX réelle.")},
                               {tr("Index"), tr("Nom OFL"), tr("Adresse relative"), tr("Coarse/Fine"),
                                tr("Résolution"), tr("Défaut"), tr("Highlight"), tr("Home"), tr("Type"),
                                tr("Paramètre lié")});
}

} // namespace Orvalis::Light
