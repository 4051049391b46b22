/*
 * Embeds one patch window in a form and swaps it for a fresh one when the language changes. The
 * library folder is the one setting carried across, so it is read before the old window is
 * deleted.
 */
#include "lightwindows/patch/LightPatchHost.h"

#include "lightwindows/patch/LightPatchWindow.h"
#include "lightwindows/patch/Ui_LightPatch.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

LightPatch::LightPatch(QWidget *parent)
    : OrvWidget(parent)
    , m_ui(std::make_unique<Ui_LightPatch>())
{
    m_ui->setupUi(this);
    hideForm();
    rebuildWindow();
}

LightPatch::~LightPatch() = default;

void LightPatch::hideForm()
{
    m_ui->tabWidget->hide();
    m_ui->addButton->hide();
}

void LightPatch::rebuildWindow()
{
    // The new window reads the library folder the old one had chosen.
    const QString libraryPath = m_window ? m_window->libraryManager().libraryPath() : QString();
    if (m_window) {
        m_ui->verticalLayout_2->removeWidget(m_window);
        delete m_window;
        m_window = nullptr;
    }
    m_window = new Orvalis::Light::LightPatchWindow(this);
    m_ui->verticalLayout_2->addWidget(m_window);
    if (!libraryPath.isEmpty() && libraryPath != m_window->libraryManager().libraryPath())
        m_window->setLibraryPath(libraryPath);
}

void LightPatch::retranslateUi()
{
    m_ui->retranslateUi(this);
    hideForm();
    // A language switch sends one change per catalogue: rebuild once.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued, so it runs from the event loop after the current change events. With this as
    // context, the call is dropped if the host is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the rebuild, so that a change arriving during it can queue another.
            m_rebuildPending = false;
            rebuildWindow();
        },
        Qt::QueuedConnection);
}
