/*
 * Keeps one command running at a time. run marks the guard busy and turns the commands off. A
 * scope object then clears the flag and turns the commands on again, and calls closeLater if
 * deferClose was asked for meanwhile. openPage records the browser it waits on, so that deferClose
 * can abort that wait.
 */
#include "commandguard.h"

#include <QString>

#include "intervals.h"
#include "webbrowser.h"

bool CommandGuard::run(const std::function<void()> &command)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_stopRequested = false;
    if (setCommandsEnabled)
        setCommandsEnabled(false);
    // The destructor runs both when command() returns and when it throws, so an error from the
    // command never leaves the guard busy or the commands off.
    struct Release {
        CommandGuard *guard;
        ~Release()
        {
            guard->m_busy = false;
            if (guard->setCommandsEnabled)
                guard->setCommandsEnabled(true);
            if (guard->m_closePending) {
                guard->m_closePending = false;
                if (guard->closeLater)
                    guard->closeLater();
            }
        }
    } release{this};
    command();
    return true;
}

bool CommandGuard::deferClose()
{
    if (!m_busy)
        return false;
    m_closePending = true;
    m_stopRequested = true;
    if (m_waitingBrowser)
        m_waitingBrowser->abortWait();
    return true;
}

bool CommandGuard::openPage(WebBrowser &browser, const QString &address)
{
    if (m_stopRequested)
        return false;
    browser.navigate(address);
    m_waitingBrowser = &browser;
    const bool complete = browser.waitUntilComplete(Intervals::current().pageWaitPolls);
    m_waitingBrowser = nullptr;
    if (!complete)
        browser.stop();
    return complete;
}
