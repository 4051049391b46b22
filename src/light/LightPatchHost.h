#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class QLabel;

namespace Orvalis::Light {
class LightPatch;
}

// Dock content of the light patch (the window around the patch model
// Orvalis::Light::LightPatch): for now the number of fixtures patched in the
// light controller's patch.
class LightPatch : public OrvWidget
{
    Q_OBJECT
public:
    explicit LightPatch(QWidget *parent = nullptr);
    ~LightPatch() override;

    void retranslateUi() override;

private:
    void refresh();

    QPointer<Orvalis::Light::LightPatch> m_patch;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_countLabel = nullptr;
};
