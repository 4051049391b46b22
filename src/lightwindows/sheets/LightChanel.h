#pragma once

#include "core/OrvContainer.h"

#include <memory>

class Ui_LightChanel;

// One channel cell of the DMX sheet: the channel number above its value,
// the value text coloured by the caller's colour kind.
class LightChanel : public OrvContainer
{
    Q_OBJECT
public:
    explicit LightChanel(QWidget *parent = nullptr);
    ~LightChanel() override;

    void setNumber(int n);
    int number() const { return m_number; }
    // The value as a fraction of full: value / 255 above 1, else the value.
    double level() const { return m_level; }
    bool isPourcent() const { return m_pourcent; }

    Ui_LightChanel *form() const { return m_ui.get(); }

public slots:
    // Shows the value rounded half away from zero; colour kind 0 red,
    // 1 green, 2 blue, 3 yellow, any other red. The same value and kind
    // again leave the cell untouched.
    void setValue(double value, int colourKind);
    void setValue(double value);
    void setPourcent(bool pourcent);
    void retranslateUi() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitValueLabel();

    std::unique_ptr<Ui_LightChanel> m_ui;
    int m_number = 1;
    double m_level = 0.0;
    bool m_pourcent = true;
    // What the value label shows; no kind until the first setValue.
    double m_value = 0.0;
    int m_colourKind = -1;
};
