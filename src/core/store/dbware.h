#pragma once

// Program-wide state that subsystems share. One instance, reached through dbware(). What one
// subsystem alone keeps is a member of its own classes.
struct DbWare {
    // Set for good when the input first reaches the main page control or the status tabs;
    // the tab-change handling of both waits for it.
    bool listTabsEntered = false;
    // The main window's first showing ran; the backup offer at close waits for it.
    bool mainWindowShown = false;

    // Browser version; chooses the multi-item parser and the shipping page's courier ranking.
    double ieVersion = 8.0;
    // The shipping page of the last courier ranking offered time-limited logistics.
    bool timeLimitedLogistics = false;

    // Back to the start values (tests).
    void reset() { *this = DbWare(); }
};

DbWare &dbware();
