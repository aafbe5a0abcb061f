#pragma once

#include <QtGlobal>

// The state of the timer-driven capture runs that outlives one step.
struct CaptureRunState {
    qint32 pageLimit = 30;      // the page limit of an all-pages run; 0: none
    qint32 pageCounter = 0;     // the list page an all-pages run asked for last
    bool nextPageSeen = false;  // a page of the run showed "下一页"
    bool morePageLinks = false; // the mode button saw "显示更多页码"
    bool stopRequested = false; // "停止采集" was pressed; cleared by the next start
    bool lastRunFailed = false; // the last Taobao run ended on a failure, its page on screen
    qint32 paipaiPage = 0;      // the PaiPai deal-list page of the next tick
    int failedTicks = 0;        // PaiPai ticks in a row that ended by an error
    qint32 currentPage = 1;     // manual paging: counts the presses, not the page on screen

    // A PaiPai run starts on the list's first page.
    void startPaipaiRun()
    {
        stopRequested = false;
        paipaiPage = 1;
        failedTicks = 0;
        nextPageSeen = false;
    }
};
