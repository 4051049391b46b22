// The "Ajout" tab: single fixtures, series and generic dimmers.

#include "light/LightPatchWindow.h"

#include "core/Logging.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightSelectionManager.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Orvalis::Light {

// Builds the tab page with its definition and mode pickers side by side. m_tabs must already
// exist, as it is the page's parent and receives the tab. Both pickers are left empty here.
void LightPatchWindow::buildAddPanel()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(tr("Parametres de patch"), page);
    auto *grid = new QGridLayout(box);
    m_definitionCombo = new QComboBox(box);
    m_definitionCombo->setObjectName(QStringLiteral("lightPatchDefinitionCombo"));
    m_modeCombo = new QComboBox(box);
    m_modeCombo->setObjectName(QStringLiteral("lightPatchModeCombo"));
    grid->addWidget(new QLabel(tr("Projecteur"), box), 0, 0);
    grid->addWidget(m_definitionCombo, 0, 1);
    grid->addWidget(new QLabel(tr("Mode"), box), 0, 2);
    grid->addWidget(m_modeCombo, 0, 3);
    // Only the picker columns stretch, so the labels keep their width when the window grows.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(box);
    // Takes up the spare height and keeps the box at the top of the page.
    layout->addStretch();
    m_tabs->addTab(page, tr("Ajout"));

    // Choosing another definition, or refilling the picker with signals unblocked, reaches the
    // handler through this connection.
    connect(m_definitionCombo, &QComboBox::currentIndexChanged, this, &LightPatchWindow::onDefinitionComboChanged);
}

void LightPatchWindow::addFixture()
{
}

void LightPatchWindow::addDimmer()
{
}

// The quantity is ignored, and no state changes.
void LightPatchWindow::onQuantityChanged(int)
{
}

void LightPatchWindow::onPreviewClicked()
{
}

void LightPatchWindow::onApplyClicked()
{
}

} // namespace Orvalis::Light
