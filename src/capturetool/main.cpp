#include <QApplication>

#include "core/global.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TGlobal global(TGlobal::Program::Capture);
    TGlobal::setInstance(&global);
    QApplication::setApplicationName(QStringLiteral("nvzzcj"));
    return 0;
}
