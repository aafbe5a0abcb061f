/*
 * Provides page loads that wait a bounded time, event-pumping pauses, and a guard that hides a
 * browser while the guard exists.
 */
#include "browserhidden.h"

#include <QEventLoop>
#include <QTimer>

#include "intervals.h"
#include "webbrowser.h"

bool loadAndWait(WebBrowser *browser, const QString &address)
{
    browser->navigate(address);
    if (browser->waitUntilComplete(Intervals::current().pageWaitPolls))
        return true;
    browser->stop();
    return false;
}

void pumpEvents(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

BrowserHidden::BrowserHidden(QWidget *browser) : m_browser(browser)
{
    m_browser->hide();
}

BrowserHidden::~BrowserHidden()
{
    // QPointer turns null when the widget is destroyed, so a browser that is already gone is not
    // shown.
    if (m_browser)
        m_browser->show();
}
