/*
 * Hosts one patch window in a layout and replaces it when the texts must change language. A
 * language change only queues the rebuild; the library folder is carried from the old window to
 * the new one.
 */
#include "light/LightPatchHost.h"

#include "light/LightPatchWindow.h"

#include <QVBoxLayout>

LightPatch::LightPatch(QWidget *parent)
    : OrvWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuildWindow();
}

LightPatch::~LightPatch() = default;

void LightPatch::rebuildWindow()
{
    // The new window reads the library folder the old one had chosen.
    const QString libraryPath = m_window ? m_window->libraryManager().libraryPath() : QString();
    if (m_window) {
        m_layout->removeWidget(m_window);
        delete m_window;
        m_window = nullptr;
    }
    m_window = new Orvalis::Light::LightPatchWindow(this);
    m_layout->addWidget(m_window);
    // Both windows often share a folder, and then nothing needs setting.
    if (!libraryPath.isEmpty() && libraryPath != m_window->libraryManager().libraryPath())
        m_window->setLibraryPath(libraryPath);
}

void LightPatch::retranslateUi()
{
    OrvWidget::retranslateUi();
    // A language switch sends one change per catalogue: rebuild once.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued, so the window is deleted after the current event, not during it. With this as
    // context, the call is dropped if the host dies first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a change arriving during the rebuild can queue another.
            m_rebuildPending = false;
            rebuildWindow();
        },
        Qt::QueuedConnection);
}
