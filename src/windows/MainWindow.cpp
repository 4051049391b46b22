#include "windows/MainWindow.h"

#include <QIcon>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Orvalis"));
    resize(1280, 800);
}

MainWindow::~MainWindow() = default;
