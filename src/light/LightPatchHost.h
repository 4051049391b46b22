#pragma once

#include "core/OrvWidget.h"

class QVBoxLayout;

namespace Orvalis::Light {
class LightPatchWindow;
}

// Dock content of the light patch (not the patch model
// Orvalis::Light::LightPatch): hosts one light patch window, rebuilt in the
// new language at every language change.
class LightPatch : public OrvWidget
{
    Q_OBJECT
public:
    explicit LightPatch(QWidget *parent = nullptr);
    ~LightPatch() override;

    Orvalis::Light::LightPatchWindow *patchWindow() const { return m_window; }
    // Deletes the hosted window at once, then places a new one.
    void rebuildWindow();
    // Rebuilds the window once the language change is through.
    void retranslateUi() override;

private:
    QVBoxLayout *m_layout = nullptr;
    Orvalis::Light::LightPatchWindow *m_window = nullptr;
    bool m_rebuildPending = false;
};
