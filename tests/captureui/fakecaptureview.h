/*
 * Stands in for the capture page's view so a test can run a capture and then read what the run
 * asked of it. Each override stores its arguments in a public field or bumps a counter. startPage,
 * shopName and pageLimit are set by the test beforehand and handed back as the view's answers.
 * run() returns a reference to the fake's own CaptureRunState, so the run's changes stay there for
 * the test to read. The only real widget is the WebBrowser, made on the first browser() call
 * inside m_window; each completed navigation copies its URL into address.
 */
#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "capturerunview.h"
#include "webbrowser.h"

// Records what a capture run shows, without the capture page. The browser is a bare one, made
// when a run first asks for it, inside a window that is never shown: a run's hide and show only
// mark it.
class FakeCaptureView : public CaptureRunView {
public:
    using RunButton = CaptureRunView::RunButton;

    QString startPageText() const override { return startPage; }
    void focusStartPage() override { ++startPageFocused; }

    WebBrowser *browser() override
    {
        // The browser and its connection are made once, so address follows every later navigation;
        // the browser as context object ends the connection with it, and m_window as parent
        // deletes it with the fake.
        if (!m_browser) {
            m_browser = new WebBrowser(&m_window);
            QObject::connect(m_browser, &WebBrowser::navigateComplete, m_browser,
                             [this](const QUrl &url) { address = url.toString(); });
        }
        return m_browser;
    }
    // Reports only whether browser() has been called; it never makes a browser itself.
    bool browsersMade() const override { return m_browser != nullptr; }
    QString currentAddress() const override { return address; }

    QString shop() const override { return shopName; }
    void setShop(const QString &shop) override { shopName = shop; }

    CaptureRunState &run() override { return state; }
    bool captureTimerActive() const override { return timerActive; }
    void startCaptureTimer() override
    {
        // timerStarts counts every start, even one while the timer is already active, so a test
        // can tell a restart from a single start.
        timerActive = true;
        ++timerStarts;
    }
    void stopCaptureTimer() override { timerActive = false; }

    // The int argument is dropped; only the order in which buttons were held is kept.
    void holdRunButton(RunButton button, int) override { held << button; }
    void enableRunButtons(bool capture, bool allPages) override
    {
        captureEnabled = capture;
        allPagesEnabled = allPages;
    }
    void showRunMode(bool allPages, bool paipai) override
    {
        allPagesMode = allPages;
        paipaiMode = paipai;
    }
    void showStopButton() override { stopShown = true; }

    void beginPanel() override { panelShown = true; }
    void showProgress(const QString &text) override { progress << text; }
    void endPanel() override { panelShown = false; }

    void showOrderList() override { ++orderListShown; }
    void showCaptureLog(const QStringList &lines) override
    {
        captureLog = lines;
        // False when no browser was ever made, so a run that shows its log without a browser reads
        // as "not hidden".
        browserHiddenAtLog = m_browser && m_browser->isHidden();
    }
    void showLogPage(const QStringList &lines) override { logPage = lines; }
    std::optional<qint32> askPageLimit() override
    {
        // Each question is counted, and the same pageLimit is returned every time; an empty
        // optional is passed back as it stands.
        ++pageLimitAsked;
        return pageLimit;
    }

    QString startPage;
    int startPageFocused = 0;
    QString address;
    QString shopName;
    CaptureRunState state;
    bool timerActive = false;
    int timerStarts = 0;
    QList<RunButton> held;
    // Both start true, so a test sees false only after the run turned a button off.
    bool captureEnabled = true;
    bool allPagesEnabled = true;
    bool allPagesMode = false;
    bool paipaiMode = false;
    bool stopShown = false;
    bool panelShown = false;
    QStringList progress;
    int orderListShown = 0;
    QStringList captureLog;
    bool browserHiddenAtLog = false;
    QStringList logPage;
    std::optional<qint32> pageLimit; // the answer to the page limit question
    int pageLimitAsked = 0;

private:
    // Owns the browser as its Qt parent; it is never shown, so nothing appears on screen.
    QWidget m_window;
    WebBrowser *m_browser = nullptr;
};
