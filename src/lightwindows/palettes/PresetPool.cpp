/*
 * Fills the widget from an owned form object, whose complete type the defaulted destructor here
 * needs.
 */
#include "lightwindows/palettes/PresetPool.h"

#include "lightwindows/palettes/Ui_PresetPool.h"

PresetPool::PresetPool(QWidget *parent)
    : OrvWidget(parent)
    , m_ui(std::make_unique<Ui_PresetPool>())
{
    m_ui->setupUi(this);
}

PresetPool::~PresetPool() = default;

void PresetPool::retranslateUi()
{
    m_ui->retranslateUi(this);
}
