#include <memory>

#include <QApplication>

#include "captureprogram.h"
#include "dbhouse.h"
#include "formmain.h"
#include "global.h"
#include "orderlistcontroller.h"
#include "paths.h"
#include "prompter.h"
#include "singleinstance.h"
#include "translations.h"
#include "unattendedprompter.h"

namespace {

int run(QApplication &app)
{
    // A second start ends before it reads the settings, so it never writes stale ones back
    // over those of the copy that runs.
    SingleInstance instance(QApplication::applicationName(), Paths::programFolder());
    if (!instance.claim())
        return 0;

    // Written back when it goes, after the message loop (the shop nick of the run included).
    TGlobal global(TGlobal::Program::Capture);
    TGlobal::setInstance(&global);
    Tdbhouse dbhouse;
    TFormmain formmain(dbhouse, global);
    OrderListController orderList(formmain, dbhouse);
    CaptureProgram program(formmain, dbhouse, global);
    program.FormCreate();
    program.start();
    const int result = app.exec();
    TGlobal::setInstance(nullptr);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvzzcj"));
    Translations::loadChinese(app);
    // The program ends by asking the application to end; its window is never closed.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<UnattendedPrompter> unattended = UnattendedPrompter::fromEnvironment();
    if (unattended)
        Prompter::install(unattended.get());
    const int result = run(app);
    Prompter::install(nullptr);
    return result;
}
