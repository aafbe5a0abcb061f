#pragma once

// Marks the time an unattended run is going: a step of an all-pages or PaiPai capture run, the
// shipping of an order in a shipping run. Nobody watches the screen then, so the watchdog
// closes the failure boxes that would stop the run (and logs them); at any other time a
// failure box waits for the user. Runs nest; everything runs on the user-interface thread.
class UnattendedRun {
public:
    UnattendedRun();
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun &) = delete;
    UnattendedRun &operator=(const UnattendedRun &) = delete;

    static bool isGoing();
};
