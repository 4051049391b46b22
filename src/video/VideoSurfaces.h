#pragma once

#include "core/OrvWidget.h"
#include "cues/VideoTransform.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class OrvDockWidget;
class OscParameterRegistry;
class QColor;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScreen;
class QShortcut;
class QSlider;
class QSpinBox;
class QToolButton;
class QVideoFrame;
class Ui_VideoSurfaces;
class VideoSurface;
class VideoSurfaceWindow;

// Registry of the show's video surfaces, render windows and render docks,
// hosted in the video-surface dock, and the panel that edits them. Players
// and tracks address surfaces by index through the static entry points,
// which do nothing without an instance; a missing surface is created on
// demand.
class VideoSurfaces : public OrvWidget
{
    Q_OBJECT
public:
    // Highest surface index accepted; larger ones are ignored with a warning.
    static constexpr int maxSurfaceIndex = 255;
    // Most mapping points a surface keeps from a show file, and most render
    // windows read from one; the rest is dropped with one warning.
    static constexpr int maxMappingPoints = 256;
    static constexpr int maxRenderWindows = 16;

    explicit VideoSurfaces(QWidget *parent = nullptr);
    ~VideoSurfaces() override;

    // The instance last constructed; null once it is destroyed.
    static QPointer<VideoSurfaces> instance();

    // Entry points; each does nothing without an instance, for a negative
    // index, an index above maxSurfaceIndex or a dead entry.
    static bool ensureSurface(int index);
    static VideoSurface *surfaceAt(int index);
    static void pushFrame(int index, const QVideoFrame &frame);
    static void pushFrame(int index, const QVideoFrame &frame, const VideoTransform &transform);
    static void pushSourceFrame(int index, const QString &sourceName, const QVideoFrame &frame, int layer);
    static void pushSourceFrame(int index, const QString &sourceName, const QVideoFrame &frame, int layer,
                                const VideoTransform &transform);
    static void pushImage(int index, const QImage &image);
    static void pushImage(int index, const QImage &image, const VideoTransform &transform);
    static void pushSourceImage(int index, const QString &sourceName, const QImage &image, int layer);
    static void pushSourceImage(int index, const QString &sourceName, const QImage &image, int layer,
                                const VideoTransform &transform);
    static void setSurfaceAlpha(int index, double alpha);
    static void setSourceOpacity(int index, const QString &sourceName, double opacity, int layer);
    // These three never create the surface they address.
    static void clearSurface(int index);
    static void clearSourceImage(int index, const QString &sourceName);
    static void removeSource(int index, const QString &sourceName);
    // Whether frames for these surfaces can be seen; true without instance.
    static bool hasVisibleTarget(const QList<int> &indices);
    // A list of surface indices once surface `removed` is gone: its entries
    // dropped, later ones moved down by one, order kept.
    static QList<int> indicesAfterRemoval(const QList<int> &indices, int removed);
    static QStringList surfaceNames();
    static int surfaceCount();

    // The surface at the index after creating the missing ones; null for a
    // negative index, one above maxSurfaceIndex or a dead entry.
    VideoSurface *ensureSurfaceAt(int index);
    QString defaultSurfaceName(int index) const;
    QString surfaceDisplayName(int index) const;
    int indexOfSurfaceId(const QString &id) const;
    int indexOfRenderWindowId(const QString &id) const;
    // A surface that no render window or dock shows counts as visible.
    bool isAnyTargetVisible(const QList<int> &indices) const;

    // Registers the surfaces' OSC entries; a null registry is tolerated.
    void registerOscParameters(OscParameterRegistry *registry);

    // --- Render windows and docks ---
    int renderWindowCount() const { return int(m_renderWindows.size()); }
    // The window at the position, or null (dead entry, out of range).
    VideoSurfaceWindow *renderWindowAt(int index) const;
    // The live dock of the window, or null.
    OrvDockWidget *renderDockAt(int index) const;
    static QString renderDockObjectName(int index);
    // Creates the missing windows up to the index (hidden); null for a
    // negative index or a dead entry.
    VideoSurfaceWindow *ensureRenderWindowAt(int index);
    void deleteRenderWindow(int index);
    OrvDockWidget *dockRenderWindow(int index);
    void undockRenderWindow(int index);
    void syncRenderDock(int index);
    void syncAllRenderDocks();
    void applyCurveHandleVisibility();
    int screenIndexOf(VideoSurfaceWindow *window) const;
    bool curveHandlesVisible() const { return m_curveHandlesVisible; }

    // --- Selection and editing ---
    QString selectedSurfaceId() const { return m_selectedSurfaceId; }
    QString selectedRenderWindowId() const { return m_selectedRenderWindowId; }
    void selectSurfaceById(const QString &id, bool synchroniseWindow);
    void selectRenderWindowById(const QString &id, bool synchroniseSurface);
    void focusSurfaceInRenderers(VideoSurface *surface);
    void deleteSurface(int row);

    // --- Panel ---
    void rebuildSurfaceList();
    void rebuildRenderWindowList();
    void highlightCurrentRow(QListWidget *list);
    void showColorSwatch(QLabel *label, const QColor &color);
    QStringList screenItemTexts() const;
    void retranslateUi() override;

    // Test seam: replaces the colour dialog (initial colour, parent, title);
    // an invalid answer is a cancel. Empty restores the real dialog.
    using ColorDialogHook = std::function<QColor(const QColor &, QWidget *, const QString &)>;
    static void setColorDialogHook(ColorDialogHook hook);

    // --- Show file ---
    QString save(QJsonObject &object) override;
    QString load(const QJsonObject &object) override;
    static QJsonArray pointsToJson(const QList<QPointF> &points);
    static QList<QPointF> pointsFromJson(const QJsonArray &array);

signals:
    void surfaceListChanged(const QStringList &names);
    void surfaceRemoved(int index);

public slots:
    void refreshSurfaces();
    void updateSurfaceSelectionState();
    void updateRenderSelectionState();

    // Surfaces and selection.
    void onSurfaceListCurrentRowChanged(int row);
    void onRenderWindowListCurrentRowChanged(int row);
    void onRendererSurfaceActivated(const QString &rendererId, VideoSurface *surface);
    void createSurface();
    void renameSelectedSurface();
    void onSurfaceAlphaSliderChanged(int value);
    void onSurfaceAlphaSpinChanged(double value);
    void onSurfaceTransformChanged();
    void resetSelectedSurfaceTransform();
    void chooseSelectedSurfaceBackgroundColor();
    void resetSelectedSurfaceBackgroundColor();
    void onSurfaceLayerOrderChanged(int value);
    void moveSelectedSurfaceForward();
    void moveSelectedSurfaceBackward();
    void moveSelectedSurfaceToFront();
    void moveSelectedSurfaceToBack();
    void updateSelectedSurfaceTargets(QListWidgetItem *item);

    // Render windows.
    void createRenderWindow();
    void showSelectedRenderWindow();
    void hideSelectedRenderWindow();
    void setSelectedRenderWindowFullscreen(bool enabled);
    void toggleSelectedRenderWindowFullscreen();
    void setSelectedRenderWindowWarp(bool enabled);
    void setSelectedRenderWindowScreen(int index);
    void renameSelectedRenderWindow();
    void updateSelectedRenderWindowSurfaces(QListWidgetItem *item);
    void setSelectedRenderDocked(bool docked);
    void setCurveHandlesVisible(bool visible);

private:
    // The live surface at the index, never creating one.
    static VideoSurface *existingSurface(int index, const char *caller);
    // Surfaces ordered by layer order, then by index.
    static QList<VideoSurface *> sortedByLayer(QList<VideoSurface *> surfaces);
    // The row to select after removing row k: c the current row before
    // (-1 none), m the new number of rows.
    static int rowAfterRemoval(int current, int removed, int rows);
    // The surface at the surface list's current row, or null.
    VideoSurface *surfaceAtCurrentRow() const;
    // The window at the render window list's current row, or null.
    VideoSurfaceWindow *renderWindowAtCurrentRow() const;
    void buildPanel();
    void connectPanel();
    // One row of either list: its text, position and callbacks.
    struct ListRow
    {
        QString text;
        int row = 0;
        std::function<void(int)> activate;
        std::function<void(int)> remove;
    };
    // Clears the list and inserts the rows, all with the tooltip.
    void fillRows(QListWidget *list, const QList<ListRow> &rows, const QString &tooltip);
    // Gives the window its surfaces by index: names, surfaces, active one.
    void assignWindowSurfaces(VideoSurfaceWindow *window, const QList<int> &indices);
    void tearDownOutput();

    // Panel (object names in brackets, for tests and style sheets).
    std::unique_ptr<Ui_VideoSurfaces> m_ui;
    QListWidget *m_surfaceList = nullptr;            // "surfaceList"
    QLineEdit *m_surfaceNameEdit = nullptr;          // "surfaceNameEdit"
    QListWidget *m_renderTargetsList = nullptr;      // "renderTargetsList"
    QDoubleSpinBox *m_sizeSpins[3] = {};             // "sizeXSpin", "sizeYSpin", "sizeZSpin"
    QDoubleSpinBox *m_translationSpins[3] = {};      // "translationXSpin" ...
    QDoubleSpinBox *m_rotationSpins[3] = {};         // "rotationXSpin" ...
    QSlider *m_alphaSlider = nullptr;                // "alphaSlider"
    QDoubleSpinBox *m_alphaSpin = nullptr;           // "alphaSpin"
    QSpinBox *m_layerSpin = nullptr;                 // "layerSpin"
    QPushButton *m_backgroundColorButton = nullptr;  // "backgroundColorButton"
    QLabel *m_colorSwatch = nullptr;                 // "colorSwatch"
    QPushButton *m_backgroundResetButton = nullptr;  // "backgroundResetButton"
    QToolButton *m_curveButton = nullptr;            // "curveButton"
    QPushButton *m_transformResetButton = nullptr;   // "transformResetButton"
    QPushButton *m_moveUpButton = nullptr;           // "moveUpButton"
    QPushButton *m_moveDownButton = nullptr;         // "moveDownButton"
    QPushButton *m_bringToFrontButton = nullptr;     // "bringToFrontButton"
    QPushButton *m_sendToBackButton = nullptr;       // "sendToBackButton"
    QPushButton *m_addRenderWindowButton = nullptr;  // "addRenderWindowButton"
    QListWidget *m_renderWindowList = nullptr;       // "renderWindowList"
    QPushButton *m_showButton = nullptr;             // "showButton"
    QPushButton *m_hideButton = nullptr;             // "hideButton"
    QPushButton *m_fullscreenButton = nullptr;       // "fullscreenButton"
    QPushButton *m_warpButton = nullptr;             // "warpButton"
    QPushButton *m_dockButton = nullptr;             // "dockButton"
    QLineEdit *m_renderNameEdit = nullptr;           // "renderNameEdit"
    QComboBox *m_screenCombo = nullptr;              // "screenCombo"
    QListWidget *m_windowSurfacesList = nullptr;     // "windowSurfacesList"
    QFormLayout *m_surfaceForm = nullptr;
    QFormLayout *m_renderForm = nullptr;
    QShortcut *m_fullscreenShortcut = nullptr;
    QShortcut *m_fullscreenKeyShortcut = nullptr;

    QStringList m_surfaceNames;
    QList<QPointer<VideoSurface>> m_surfaces;
    QList<QPointer<VideoSurfaceWindow>> m_renderWindows;
    QHash<int, QPointer<OrvDockWidget>> m_renderDocks;
    bool m_updatingUi = false;
    bool m_curveHandlesVisible = false;
    QString m_selectedSurfaceId;
    QString m_selectedRenderWindowId;

    static QPointer<VideoSurfaces> s_instance;
};
