/*
 * Builds a top-level window that stays on top and moves its factory to the window's parent.
 */
#include "core/OrvWindow.h"

#include "core/Factory.h"

OrvWindow::OrvWindow(QWidget *parent)
    : OrvWidget(parent)
{
    // With a null parent the factory is left without an owner, so the destructor has to delete it.
    if (m_factory)
        m_factory->setParent(parent);
    if (accessibleName().isEmpty() && !windowTitle().isEmpty())
        setAccessibleName(windowTitle());
    if (windowTitle().isEmpty() && !accessibleName().isEmpty())
        setWindowTitle(accessibleName());
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
}

OrvWindow::~OrvWindow()
{
    // Without a parent nobody else owns the factory.
    if (m_factory && !m_factory->parent())
        delete m_factory.data();
}
