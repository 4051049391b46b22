/*
 * Shows the manager's palettes in a list narrowed by a type combo, and moves values between
 * palettes and the programmer. Setters, filter changes and the manager's palettesChanged signal
 * all lead to refreshList, which rebuilds the list and restores the current row by uuid. Storing
 * runs from the programmer through the manager to the list; applying runs from the stored palette
 * and the selected fixtures into the programmer. The collaborators are held in QPointers, so each
 * action checks those it cannot do without before using them.
 */
#include "light/PaletteWindow.h"

#include "core/Logging.h"
#include "light/LightPalette.h"
#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightSelectionManager.h"
#include "light/PaletteApplication.h"
#include "light/PaletteTiming.h"

#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <iterator>

namespace Orvalis::Light {

namespace {

// Each list item carries its palette's uuid under this role, so rows are matched by uuid and
// palettes may share a name.
constexpr int UuidRole = Qt::UserRole;

struct FilterType
{
    LightPaletteType type;
    const char *text;
};
// Row i is combo item i + 1, because All takes item 0; Beam, at row 2, is item 3.
// QT_TRANSLATE_NOOP only marks the texts for translation, and retranslateUi looks them up with
// tr(), so they follow a language change. There is no row for LightPaletteType::All.
const FilterType kFilterTypes[] = {
    {LightPaletteType::Color, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Color")},
    {LightPaletteType::Position, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Position")},
    {LightPaletteType::Beam, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Beam")},
    {LightPaletteType::Gobo, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Gobo")},
    {LightPaletteType::Dimmer, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Dimmer")},
    {LightPaletteType::Strobe, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Strobe")},
    {LightPaletteType::Custom, QT_TRANSLATE_NOOP("Orvalis::Light::PaletteWindow", "Custom")},
};

} // namespace

PaletteWindow::PaletteWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaletteWindow"));

    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QStringLiteral("typeFilterCombo"));
    // Items start without text but with their type as data; retranslateUi fills in the texts by
    // index.
    m_typeCombo->addItem(QString(), AllTypes);
    for (const FilterType &filter : kFilterTypes)
        m_typeCombo->addItem(QString(), int(filter.type));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("paletteList"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_typeCombo);
    layout->addWidget(m_list);

    // Connected only after the combo is filled and m_list exists: adding the first item changes
    // the current index, and refreshList would then use a null list.
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, &PaletteWindow::refreshList);
    retranslateUi();
}

PaletteWindow::~PaletteWindow() = default;

void PaletteWindow::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed or removed; the base class still
    // receives every event.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// The type filter's items: All, then one per type in the table's order.
void PaletteWindow::retranslateUi()
{
    m_typeCombo->setItemText(0, tr("All"));
    for (int i = 0; i < int(std::size(kFilterTypes)); ++i)
        m_typeCombo->setItemText(i + 1, tr(kFilterTypes[i].text));
}

void PaletteWindow::setPatch(LightPatch *patch)
{
    m_patch = patch;
    refreshList();
}

void PaletteWindow::setProgrammer(LightProgrammer *programmer)
{
    m_programmer = programmer;
    refreshList();
}

void PaletteWindow::setSelectionManager(LightSelectionManager *manager)
{
    m_selectionManager = manager;
    refreshList();
}

void PaletteWindow::setPaletteManager(LightPaletteManager *manager)
{
    // Setting the same manager again must not connect a second time, or each palettesChanged would
    // rebuild the list twice.
    if (m_paletteManager == manager) {
        refreshList();
        return;
    }
    // Cuts the old manager's signals, so that its later changes no longer rebuild this list.
    if (m_paletteManager)
        disconnect(m_paletteManager, nullptr, this, nullptr);
    m_paletteManager = manager;
    if (manager)
        connect(manager, &LightPaletteManager::palettesChanged, this, &PaletteWindow::refreshList);
    refreshList();
}

// Reads the item's data rather than its index or text, so the result does not depend on the
// language.
int PaletteWindow::typeFilter() const
{
    return m_typeCombo->currentData().toInt();
}

// Checks everything before building the palette, so a refusal up to that point leaves the manager
// untouched. The new palette is listed first and selected afterwards, since selectPalette can only
// find rows that exist.
bool PaletteWindow::createPaletteFromProgrammer(int type, const QString &name)
{
    if (!m_paletteManager) {
        qCWarning(lcLight) << "[PaletteWindow] cannot store a palette: no palette manager";
        return false;
    }
    if (!m_programmer) {
        qCWarning(lcLight) << "[PaletteWindow] cannot store a palette: no programmer";
        return false;
    }
    // The browser's "All" filter stands for a palette of every type.
    if (type == AllTypes)
        type = int(LightPaletteType::All);
    // Relies on All being the lowest and Custom the highest enum value. AllTypes has been mapped
    // to All by now, so it passes.
    if (type < int(LightPaletteType::All) || type > int(LightPaletteType::Custom)) {
        qCWarning(lcLight) << "[PaletteWindow] cannot store a palette: unknown palette type" << type;
        return false;
    }
    if (!m_programmer->hasActiveEntries()) {
        qCWarning(lcLight) << "[PaletteWindow] cannot store a palette: the programmer is empty";
        return false;
    }

    // All takes every active entry; the palette then gets the wanted type.
    LightPalette palette = m_paletteManager->createFromProgrammer(name, LightPaletteType::All, m_programmer);
    palette.type = LightPaletteType(type);
    // The manager can still refuse the palette; the list and the edited id then stay as they are.
    if (!m_paletteManager->addPalette(palette)) {
        qCWarning(lcLight) << "[PaletteWindow] the palette manager refused the palette" << palette.name;
        return false;
    }
    refreshList();
    editPalette(palette.uuid);
    return true;
}

// Checks the id before changing anything, so a refused one leaves both the current row and the
// recorded id alone. If the type filter hides the palette, the id is recorded but the row does not
// move.
void PaletteWindow::editPalette(const QString &id)
{
    if (!m_paletteManager || !m_paletteManager->contains(id)) {
        qCWarning(lcLight) << "[PaletteWindow] no palette to edit with id" << id;
        return;
    }
    selectPalette(id);
    m_editedPaletteId = id;
}

void PaletteWindow::applyPalette(const QString &uuid)
{
    PaletteTiming timing;
    // A fade of 2000 ms gives 2000 in and 2000 out; at 0, or without a programmer, the default
    // timing is passed on. The missing programmer is reported by applyPaletteWithTiming.
    if (m_programmer && m_programmer->fadeMs() > 0) {
        timing.fadeInMs = m_programmer->fadeMs();
        timing.fadeOutMs = m_programmer->fadeMs();
    }
    applyPaletteWithTiming(uuid, timing);
}

// Runs its checks from cheap to costly: collaborators, timing, uuid, palette, targets, then
// values. writePaletteValues is the only step that changes the programmer, so an early return
// leaves it unchanged.
void PaletteWindow::applyPaletteWithTiming(const QString &uuid, const PaletteTiming &timing)
{
    qCDebug(lcLight) << "[PaletteWindow] Apply palette clicked" << uuid;
    qCDebug(lcLight) << "[PaletteWindow] paletteManager =" << m_paletteManager.data();
    qCDebug(lcLight) << "[PaletteWindow] patch =" << m_patch.data();
    qCDebug(lcLight) << "[PaletteWindow] programmer =" << m_programmer.data();
    qCDebug(lcLight) << "[PaletteWindow] selectionManager =" << m_selectionManager.data();

    if (!m_paletteManager) {
        qWarning() << "[PaletteWindow] Cannot apply palette: paletteManager is null";
        return;
    }
    if (!m_programmer) {
        qWarning() << "[PaletteWindow] Cannot apply palette: programmer is null";
        return;
    }
    if (!m_patch) {
        qWarning() << "[PaletteWindow] Cannot apply palette: patch is null";
        return;
    }
    if (!timing.valid) {
        qWarning() << "[PaletteWindow] Timing palette invalide:" << timing.error;
        return;
    }
    const QString id = uuid.trimmed();
    if (id.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: paletteUuid is empty";
        return;
    }
    const LightPalette palette = m_paletteManager->palette(id);
    // An empty uuid in the returned palette is how a failed lookup shows.
    if (palette.uuid.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: palette not found" << uuid;
        return;
    }

    // The selection manager is optional: without one an empty selection goes to paletteTargets,
    // and its result decides whether to go on.
    const QStringList targets =
        paletteTargets(m_selectionManager ? m_selectionManager->selectedFixtureUuids() : QStringList());
    if (targets.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: no fixtures selected" << palette.uuid;
        return;
    }
    const QMap<QString, LightPaletteEntry> values = paletteValues(palette);
    if (values.isEmpty()) {
        qWarning() << "[PaletteWindow] Cannot apply palette: palette has no active entries" << palette.uuid;
        return;
    }

    const int written = writePaletteValues(palette.uuid, values, targets, *m_patch, *m_programmer, timing);
    // A count of zero is treated as a refusal, so the current row stays where it was.
    if (written == 0) {
        qWarning() << "[PaletteWindow] palette applied no values" << palette.uuid << palette.name;
        return;
    }
    // Selected before the rebuild, because refreshList restores whichever row is current when it
    // starts.
    selectPalette(palette.uuid);
    qCDebug(lcLight) << "[PaletteWindow] palette applied to Programmer" << palette.uuid << palette.name
                     << "entries =" << written << "fadeIn" << timing.fadeInMs << "fadeOut" << timing.fadeOutMs
                     << "delayIn" << timing.delayInMs << "delayOut" << timing.delayOutMs;
    refreshList();
}

void PaletteWindow::refreshList()
{
    // Taken before clear(), which deletes the items, and copied as a string so it outlives them.
    const QString current = m_list->currentItem() ? m_list->currentItem()->data(UuidRole).toString() : QString();
    // Keeps the list from signalling the passing states of the rebuild, such as the loss of its
    // current row.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    if (!m_paletteManager)
        return;
    const int filter = typeFilter();
    for (const LightPalette &palette : m_paletteManager->palettes()) {
        // A palette of type All appears only under the AllTypes filter, as the combo offers no
        // item for that type.
        if (filter != AllTypes && int(palette.type) != filter)
            continue;
        auto *item = new QListWidgetItem(palette.name, m_list);
        item->setData(UuidRole, palette.uuid);
    }
    selectPalette(current);
}

// Makes the first row with that uuid current. Without a match the current row is left alone, so
// after a rebuild that dropped the palette nothing is selected.
void PaletteWindow::selectPalette(const QString &uuid)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(UuidRole).toString() == uuid) {
            m_list->setCurrentRow(i);
            return;
        }
    }
}

} // namespace Orvalis::Light
