#pragma once

#include <functional>

class QString;
class WebBrowser;

// One command of the auto-shipping window at a time: a run or a page wait makes the window
// busy, and a close meanwhile stops the run before its next order and drops a page still
// loading. The window closes once the command has returned.
class CommandGuard {
public:
    // Turns the window's commands, mode buttons and grid edits off and on again.
    std::function<void(bool on)> setCommandsEnabled;
    // Closes the window once a command that a close interrupted has returned.
    std::function<void()> closeLater;

    // Runs a command unless another one is running. Returns false when refused. Errors pass on.
    bool run(const std::function<void()> &command);
    bool busy() const { return m_busy; }
    // Set by a close during a command: a run ends before its next order.
    bool stopRequested() const { return m_stopRequested; }
    // A close while a command runs: true when the close waits for the command to return.
    bool deferClose();

    // Opens an address in a browser and waits, bounded by Intervals::pageWaitPolls. A close
    // during the wait drops the page. False when the page did not complete.
    bool openPage(WebBrowser &browser, const QString &address);

private:
    bool m_busy = false;
    bool m_stopRequested = false;
    bool m_closePending = false;
    WebBrowser *m_waitingBrowser = nullptr;
};
