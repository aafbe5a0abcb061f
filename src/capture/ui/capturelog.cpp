/*
 * Connects the main window's log-page signal through the handler guard, so that each time the page
 * is entered it reloads the capture log lines from the data module's database.
 */
#include "capturelog.h"

#include "capturestore.h"
#include "handlerguard.h"
#include "logpage.h"
#include "mainwindow.h"
#include "orderdatamodule.h"

namespace CaptureLog {

void install(MainWindow &frame, OrderDataModule &dataModule)
{
    LogPage *page = frame.logPage();
    connectGuarded(&frame, &MainWindow::logPageEntered, page, [page, &dataModule] {
        page->showLines(CaptureStore(dataModule.database()).logLines());
    });
}

} // namespace CaptureLog
