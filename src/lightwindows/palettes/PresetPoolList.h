#pragma once

#include "core/OrvWidget.h"

#include <memory>

class Ui_PresetPoolList;

// One page of the preset pool: an empty 8 x 8 table.
class PresetPoolList : public OrvWidget
{
    Q_OBJECT
public:
    explicit PresetPoolList(QWidget *parent = nullptr);
    ~PresetPoolList() override;

    Ui_PresetPoolList *form() const { return m_ui.get(); }

    void retranslateUi() override;

private:
    std::unique_ptr<Ui_PresetPoolList> m_ui;
};
