#include <QApplication>
#include <QFile>
#include <QMainWindow>

#include "core/global.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    TGlobal global(TGlobal::Program::Main);
    TGlobal::setInstance(&global);
    QApplication::setApplicationName(QStringLiteral("nvprint"));

    QFile skin(QStringLiteral(":/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Norvane淘宝网店快递发货单打印自动发货系统"));
    window.showMaximized();
    return app.exec();
}
