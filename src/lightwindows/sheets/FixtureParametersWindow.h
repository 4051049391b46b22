#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class QLabel;
class QTableWidget;

namespace Orvalis::Light {

class LightPatch;
class LightSelectionManager;

// Read-only list of the logical parameters of the first selected fixture's
// mode: names, category, type, merge rule, DMX channels, resolution and
// absolute addresses.
// It refreshes on selection changes and on refresh() only; patch changes
// are not followed.
class FixtureParametersWindow : public OrvWidget
{
    Q_OBJECT
public:
    explicit FixtureParametersWindow(QWidget *parent = nullptr);

    // Not owned; binding refreshes nothing.
    void setPatch(LightPatch *patch);
    void setSelectionManager(LightSelectionManager *manager);

public slots:
    void refresh();
    void onSelectionChanged();
    void retranslateUi() override;

private:
    void buildUi();

    QLabel *m_intro = nullptr;
    QTableWidget *m_table = nullptr;
    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;
};

} // namespace Orvalis::Light
