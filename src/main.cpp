#include "core/AppIdentity.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    applyApplicationIdentity();
    QApplication app(argc, argv);

    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/Orvalis/ORVALIS.svg")));

    MainWindow window;
    window.show();
    const int result = QApplication::exec();
    return result;
}
