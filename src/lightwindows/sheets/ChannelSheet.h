#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

namespace Orvalis::Light {
class ChannelSheetWindow;
class LightPatch;
class LightRenderEngine;
class LightSelectionManager;
} // namespace Orvalis::Light

// Places one channel sheet window in the show layout, bound to the
// process-wide light controller and render engine. A language change
// replaces the window by a new one. The operator's grouping, filter and
// column choices are properties, so the show keeps them.
class ChannelSheet : public OrvWidget
{
    Q_OBJECT
    Q_PROPERTY(int sheetGrouping READ sheetGrouping WRITE setSheetGrouping)
    Q_PROPERTY(int sheetFilter READ sheetFilter WRITE setSheetFilter)
    Q_PROPERTY(bool sheetShowDimmer READ sheetShowDimmer WRITE setSheetShowDimmer)
    Q_PROPERTY(bool sheetShowColor READ sheetShowColor WRITE setSheetShowColor)
    Q_PROPERTY(bool sheetShowPosition READ sheetShowPosition WRITE setSheetShowPosition)
    Q_PROPERTY(bool sheetShowBeam READ sheetShowBeam WRITE setSheetShowBeam)
public:
    explicit ChannelSheet(QWidget *parent = nullptr);
    ~ChannelSheet() override;

    // Deletes the hosted window at once and places a new, bound one.
    void rebuildWindow();
    void retranslateUi() override;
    // Null while the window is being replaced.
    Orvalis::Light::ChannelSheetWindow *channelSheetWindow() const;

    void setRenderEngine(Orvalis::Light::LightRenderEngine *engine);
    void setPatch(Orvalis::Light::LightPatch *patch);
    void setSelectionManager(Orvalis::Light::LightSelectionManager *selectionManager);

    // The window's grouping and filter combo indexes (0..2) and column boxes.
    int sheetGrouping() const;
    void setSheetGrouping(int index);
    int sheetFilter() const;
    void setSheetFilter(int index);
    bool sheetShowDimmer() const;
    void setSheetShowDimmer(bool show);
    bool sheetShowColor() const;
    void setSheetShowColor(bool show);
    bool sheetShowPosition() const;
    void setSheetShowPosition(bool show);
    bool sheetShowBeam() const;
    void setSheetShowBeam(bool show);

public slots:
    // Reads the sheet's choices; a choice of the wrong type or out of range
    // is reported and leaves the one shown.
    QString load(const QJsonObject &object) override;

private:
    QPointer<Orvalis::Light::ChannelSheetWindow> m_window;
};
