#include <QApplication>
#include <QFile>
#include <QScreen>

#include "datagrid.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "paths.h"
#include "programmodules.h"
#include "programsettings.h"
#include "programtitles.h"
#include "singleinstance.h"
#include "startupreport.h"
#include "translations.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QApplication::setApplicationName(ProgramTitle::mainProgram());
    MessageBoxPrompter::installAsDefault();
    Translations::loadChinese(app);

    // A second start brings the running copy to the front and ends at once, before it
    // reads the settings (it would write stale ones back over the running copy's saves),
    // touches the database or shows a window of its own.
    SingleInstance instance(QApplication::applicationName(), Paths::programFolder());
    if (!instance.claim())
        return instance.failed() ? 1 : 0;

    // Lives for the whole run; its destructor writes the settings file.
    ProgramSettings global(ProgramSettings::Program::Main);

    QFile skin(QStringLiteral(":/skin.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));

    OrderDataModule dataModule;
    MainWindow formmain(dataModule, global);
    ProgramModules modules(formmain, global, dataModule);
    StartupReport::watchIfAsked(modules.orderList().page()->grid(StatusTab::All),
                                dataModule.orderList());
    if (!formmain.openDatabaseAndList())
        return 1;
    modules.install();
    QObject::connect(&instance, &SingleInstance::restoreRequested, &formmain,
                     [&formmain] { formmain.restoreWindow(); });

    // Without a window manager a maximised window keeps its own size: fill the screen first.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        formmain.setGeometry(screen->availableGeometry());
    formmain.showMaximized();
    return app.exec();
}
