#include "video/VideoSurfaceWindow.h"

#include <QUuid>

VideoSurfaceWindow::VideoSurfaceWindow(int index, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_index(index)
{
}
