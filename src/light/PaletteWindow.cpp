#include "light/PaletteWindow.h"

#include "core/Logging.h"
#include "light/LightPalette.h"
#include "light/LightPaletteManager.h"
#include "light/LightPatch.h"
#include "light/LightProgrammer.h"
#include "light/LightSelectionManager.h"

#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <iterator>

namespace Orvalis::Light {

namespace {

constexpr int UuidRole = Qt::UserRole;

struct FilterType
{
    LightPaletteType type;
    const char *text;
};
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
    m_typeCombo->addItem(QString(), AllTypes);
    for (const FilterType &filter : kFilterTypes)
        m_typeCombo->addItem(QString(), int(filter.type));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("paletteList"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_typeCombo);
    layout->addWidget(m_list);

    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, &PaletteWindow::refreshList);
    retranslateUi();
}

PaletteWindow::~PaletteWindow() = default;

void PaletteWindow::changeEvent(QEvent *event)
{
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
    if (m_paletteManager == manager) {
        refreshList();
        return;
    }
    if (m_paletteManager)
        disconnect(m_paletteManager, nullptr, this, nullptr);
    m_paletteManager = manager;
    if (manager)
        connect(manager, &LightPaletteManager::palettesChanged, this, &PaletteWindow::refreshList);
    refreshList();
}

int PaletteWindow::typeFilter() const
{
    return m_typeCombo->currentData().toInt();
}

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
    if (!m_paletteManager->addPalette(palette)) {
        qCWarning(lcLight) << "[PaletteWindow] the palette manager refused the palette" << palette.name;
        return false;
    }
    refreshList();
    editPalette(palette.uuid);
    return true;
}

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
    if (!m_paletteManager || !m_programmer) {
        qCWarning(lcLight) << "[PaletteWindow] cannot apply palette" << uuid
                           << ": palette manager or programmer missing";
        return;
    }
    if (!m_paletteManager->contains(uuid)) {
        qCWarning(lcLight) << "[PaletteWindow] no palette to apply with id" << uuid;
        return;
    }
    const LightPalette palette = m_paletteManager->palette(uuid);
    for (const LightPaletteEntry &entry : palette.activeEntries()) {
        // Values without a fixture have no programmer entry to go to.
        if (entry.fixtureUuid.trimmed().isEmpty())
            continue;
        m_programmer->setParameter(entry.fixtureUuid, entry.parameterName, entry.normalizedValue,
                                   QStringLiteral("Palette"));
    }
}

void PaletteWindow::refreshList()
{
    const QString current = m_list->currentItem() ? m_list->currentItem()->data(UuidRole).toString() : QString();
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    if (!m_paletteManager)
        return;
    const int filter = typeFilter();
    for (const LightPalette &palette : m_paletteManager->palettes()) {
        if (filter != AllTypes && int(palette.type) != filter)
            continue;
        auto *item = new QListWidgetItem(palette.name, m_list);
        item->setData(UuidRole, palette.uuid);
    }
    selectPalette(current);
}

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
