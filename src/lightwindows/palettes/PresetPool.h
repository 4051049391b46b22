#pragma once

#include "core/OrvWidget.h"

#include <memory>

class Ui_PresetPool;

// Dock content of the preset pool: seven empty preset lists on tabs, one
// for all palettes and one per parameter family.
class PresetPool : public OrvWidget
{
    Q_OBJECT
public:
    explicit PresetPool(QWidget *parent = nullptr);
    ~PresetPool() override;

    Ui_PresetPool *form() const { return m_ui.get(); }

    void retranslateUi() override;

private:
    std::unique_ptr<Ui_PresetPool> m_ui;
};
