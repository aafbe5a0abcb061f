#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class WebBrowser;

// Navigates and waits for the page, at most Intervals::pageWaitPolls polls; a page that
// takes longer is stopped where it is. Returns false then.
bool loadAndWait(WebBrowser *browser, const QString &address);

// Runs window events for a while (a pause that keeps the window and its buttons alive).
void pumpEvents(int msecs);

// Hides a browser while a run drives it and shows it again however the run ends.
class BrowserHidden {
public:
    explicit BrowserHidden(QWidget *browser);
    ~BrowserHidden();
    BrowserHidden(const BrowserHidden &) = delete;
    BrowserHidden &operator=(const BrowserHidden &) = delete;

private:
    QPointer<QWidget> m_browser;
};
