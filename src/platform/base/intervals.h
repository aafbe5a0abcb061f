#pragma once

// Timer intervals and waits in milliseconds, in one place so that tests can shorten them.
struct Intervals {
    int watchdog = 60;            // closes failure boxes
    int startupOneShot = 3000;    // after the first showing
    int captureTimer = 3900;      // one list page per tick
    int pagePoll = 5;             // ready-state polls while a page loads
    int pagePollLimit = 3001;     // polls of a deal page in stable mode
    int browserStop = 1000;       // one-shot stop after a skipped page
    int pageWaitPolls = 12000;    // polls of a marketplace page before its wait gives up
    int captureStartPause = 4500; // a capture start button stays off after a start
    int instanceLock = 10000;     // wait for another start's single-instance check
    int detailTests = 40;         // looks for the order detail page after a shipment
    int detailPause = 300;        // pause between two of those looks
    int batchCopyPause = 1000;    // after a batch copy into the scratch database
    int databaseBusy = 5000;      // a statement waits this long for another's write lock
    int listSlice = 20;           // reading a long list's rest, per turn of the event loop
    int listFirstPage = 50;       // its first screen at most, when its rows lie far apart
    int treesRetry = 200;         // the navigator's trees wait for a backup to end
    int scanKeyGap = 40;          // keys closer than this are a barcode scanner's, not a person's
    int scanHold = 120;           // a key held back this long without a scanner's next is typing

    static Intervals &current();
    static void restoreDefaults();
};
