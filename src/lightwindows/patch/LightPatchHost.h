#pragma once

#include "core/OrvWidget.h"

#include <memory>

class Ui_LightPatch;

namespace Orvalis::Light {
class LightPatchWindow;
}

// Dock content of the light patch (not the patch model
// Orvalis::Light::LightPatch): hosts one light patch window, rebuilt in the
// new language at every language change. The form's trees and "+" button
// stay hidden.
class LightPatch : public OrvWidget
{
    Q_OBJECT
public:
    explicit LightPatch(QWidget *parent = nullptr);
    ~LightPatch() override;

    Ui_LightPatch *form() const { return m_ui.get(); }
    Orvalis::Light::LightPatchWindow *patchWindow() const { return m_window; }
    // Deletes the hosted window at once, then places a new one.
    void rebuildWindow();
    // Texts again at once; the window is rebuilt once the language change
    // is through.
    void retranslateUi() override;

private:
    void hideForm();

    std::unique_ptr<Ui_LightPatch> m_ui;
    Orvalis::Light::LightPatchWindow *m_window = nullptr;
    bool m_rebuildPending = false;
};
