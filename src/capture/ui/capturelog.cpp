#include "capturelog.h"

#include "capturestore.h"
#include "dbhouse.h"
#include "handlerguard.h"
#include "logpage.h"
#include "mainwindow.h"

namespace CaptureLog {

void install(MainWindow &frame, Tdbhouse &dbhouse)
{
    LogPage *page = frame.logPage();
    connectGuarded(&frame, &MainWindow::logPageEntered, page, [page, &dbhouse] {
        page->showLines(CaptureStore(dbhouse.database()).logLines());
    });
}

} // namespace CaptureLog
