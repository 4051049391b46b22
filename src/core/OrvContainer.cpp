/*
 * Passes the parent on to OrvWidget and adds no behaviour.
 */
#include "core/OrvContainer.h"

OrvContainer::OrvContainer(QWidget *parent)
    : OrvWidget(parent)
{
}

OrvContainer::~OrvContainer() = default;
