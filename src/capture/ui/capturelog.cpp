#include "capturelog.h"

#include "capturestore.h"
#include "dbhouse.h"
#include "formmain.h"
#include "handlerguard.h"
#include "logpage.h"

namespace CaptureLog {

void install(TFormmain &frame, Tdbhouse &dbhouse)
{
    LogPage *page = frame.logPage();
    connectGuarded(&frame, &TFormmain::logPageEntered, page, [page, &dbhouse] {
        page->showLines(CaptureStore(dbhouse.database()).logLines());
    });
}

} // namespace CaptureLog
