/*
 * Has an owned form object build the table page; the destructor is defaulted here, where that type
 * is complete.
 */
#include "lightwindows/palettes/PresetPoolList.h"

#include "lightwindows/palettes/Ui_PresetPoolList.h"

PresetPoolList::PresetPoolList(QWidget *parent)
    : OrvWidget(parent)
    , m_ui(std::make_unique<Ui_PresetPoolList>())
{
    m_ui->setupUi(this);
}

PresetPoolList::~PresetPoolList() = default;

void PresetPoolList::retranslateUi()
{
    m_ui->retranslateUi(this);
}
