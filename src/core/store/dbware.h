#pragma once

// Program-wide state that subsystems share. One instance, reached through dbware(). What one
// subsystem alone keeps is a member of its own classes.
struct DbWare {
    // Browser version: read at the main window's first showing and set by the browser
    // settings; the capture chooses its multi-item parser by it and shipping its courier
    // ranking.
    double ieVersion = 8.0;

    // Back to the start values (tests).
    void reset() { *this = DbWare(); }
};

DbWare &dbware();
