// The "Patch Sheet" tab: one row per patched fixture.

#include "light/LightPatchWindow.h"

#include "core/Logging.h"
#include "light/LightController.h"
#include "light/LightPatch.h"
#include "light/LightSelectionManager.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Orvalis::Light {

// Needs m_tabs to exist. Widgets get the page or the box as parent, so deleting the page deletes
// them too, and the member pointers set here are valid only as long as the page lives.
void LightPatchWindow::buildPatchSheetPanel()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(tr("Projecteur bibliotheque selectionne"), page);
    auto *boxLayout = new QVBoxLayout(box);
    m_librarySummaryLabel = new QLabel(box);
    // Object names are fixed identifiers for findChild or style sheets. They stay outside tr() so
    // that they do not change with the language as the visible texts do.
    m_librarySummaryLabel->setObjectName(QStringLiteral("lightPatchLibrarySummary"));
    m_librarySummaryLabel->setWordWrap(true);
    boxLayout->addWidget(m_librarySummaryLabel);
    // Made without a parent because addLayout below puts it under boxLayout, which then owns it.
    auto *modeRow = new QHBoxLayout;
    m_libraryModeCombo = new QComboBox(box);
    m_libraryModeCombo->setObjectName(QStringLiteral("lightPatchLibraryModeCombo"));
    modeRow->addWidget(new QLabel(tr("Mode"), box));
    // Stretch 1 gives the combo box the spare width, while the label keeps the width it needs.
    modeRow->addWidget(m_libraryModeCombo, 1);
    boxLayout->addLayout(modeRow);
    layout->addWidget(box);

    auto *buttons = new QHBoxLayout;
    m_replaceButton = new QPushButton(tr("Remplacer"), page);
    m_replaceButton->setObjectName(QStringLiteral("btnPatchSheetReplaceSelection"));
    buttons->addWidget(m_replaceButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The stretch takes up the spare height, so the box and the button row stay at the top of the
    // page.
    layout->addStretch();
    m_tabs->addTab(page, tr("Patch Sheet"));

    connect(m_libraryModeCombo, &QComboBox::currentIndexChanged, this,
            [this] { refreshPatchSheetLibrarySelectionInfo(); });
    // Both calls come after the label, combo box and button have been assigned, so they can rely
    // on those members. The refresh is called by hand because the connection above fires only on a
    // later index change.
    updatePatchSheetButtons();
    refreshPatchSheetLibrarySelectionInfo();
}

void LightPatchWindow::refreshPatchSheet()
{
}

void LightPatchWindow::setPatchSheetCell(const SheetRow &, int, const QString &, const QVariant &, bool, bool)
{
}

QList<FixtureInstance> LightPatchWindow::patchSheetFixtures() const
{
    return {};
}

QString LightPatchWindow::patchSheetConflictText(const FixtureInstance &) const
{
    return {};
}

QStringList LightPatchWindow::selectedPatchSheetFixtureUuids() const
{
    return {};
}

QString LightPatchWindow::currentPatchSheetFixtureUuid() const
{
    return {};
}

void LightPatchWindow::applyGlobalSelectionToPatchSheet()
{
}

void LightPatchWindow::updatePatchSheetButtons()
{
}

void LightPatchWindow::sortPatchSheet(int, int)
{
}

void LightPatchWindow::onPatchSheetHeaderDoubleClicked(int)
{
}

void LightPatchWindow::onPatchSelectionChanged()
{
}

void LightPatchWindow::onGlobalSelectionChanged()
{
}

void LightPatchWindow::onGroupSelectionChanged(const QString &)
{
}

} // namespace Orvalis::Light
