#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScreen;
class QVBoxLayout;
class VideoSurface;
class VideoSurfaceRenderer;

// True while the application's focus widget takes typed text (line and text
// edits, spin boxes): full-screen keys and screen choices are ignored then.
bool videoTextInputHasFocus();

// A top-level output window showing one or more surfaces through one
// renderer, placed on its screen, windowed or full screen. The registry
// creates and deletes it; closing it only hides it.
class VideoSurfaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurfaceWindow(int index, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    int index() const { return m_index; }
    QString name() const { return m_name; }
    QStringList surfaceNames() const { return m_surfaceNames; }
    QList<int> surfaceIndices() const { return m_surfaceIndices; }
    void setSurfaceIndices(const QList<int> &indices) { m_surfaceIndices = indices; }
    QScreen *assignedScreen() const;
    VideoSurfaceRenderer *renderer() const { return m_renderer; }
    bool fullscreen() const { return m_fullscreen; }
    bool warpVisible() const { return m_warpVisible; }
    QRect storedGeometry() const { return m_storedGeometry; }
    bool hasStoredGeometry() const { return m_hasStoredGeometry; }

    // The name when it is not blank, else "Render n - surfaces".
    QString displayTitle() const;
    void setWindowName(const QString &name);
    void setWindowIndex(int index);
    void setSurfaceNames(const QStringList &names);
    void setScreen(QScreen *screen);
    void setSurfaces(const QList<VideoSurface *> &surfaces);
    void setWarpVisible(bool visible);
    void setActiveSurface(VideoSurface *surface);
    VideoSurface *activeSurface() const;

    // Places the window on its screen: the available area when full
    // screen, else the stored rectangle fitted into it.
    void applyGeometry();
    // Shows the window in its mode, raised, active and focused.
    void presentWindow();
    void setFullscreen(bool enabled);
    void toggleFullscreen();

signals:
    void fullscreenChanged(bool enabled);
    void surfaceActivated(const QString &rendererId, VideoSurface *surface);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retitle();

    QString m_id;
    int m_index = 0;
    QString m_name;
    QStringList m_surfaceNames;
    QList<int> m_surfaceIndices;
    QPointer<QScreen> m_screen;
    VideoSurfaceRenderer *m_renderer = nullptr;
    QVBoxLayout *m_layout = nullptr;
    bool m_fullscreen = false;
    bool m_warpVisible = true;
    QRect m_storedGeometry;
    bool m_hasStoredGeometry = false;
};
