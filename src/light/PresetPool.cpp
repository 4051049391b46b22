/*
 * Puts a translated title above a stretch, which keeps the label at the top.
 */
#include "light/PresetPool.h"

#include <QLabel>
#include <QVBoxLayout>

PresetPool::PresetPool(QWidget *parent)
    : OrvWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Palettes"), this));
    layout->addStretch();
}

PresetPool::~PresetPool() = default;
