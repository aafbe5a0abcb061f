#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "capturerun.h"

class WebBrowser;

// What a capture run or login sees of the capture page: the start page chosen, the marketplace
// browser and the address it arrived at, the current shop, the capture timer, the buttons a run
// switches, the panel over the browser and the places a run ends on. The capture page
// implements it; a test can implement it without the window.
class CaptureRunView {
public:
    virtual ~CaptureRunView() = default;

    // The start page as its box shows it.
    virtual QString startPageText() const = 0;
    // The start page box takes the focus, after a message that asks to choose or log in.
    virtual void focusStartPage() = 0;

    // The marketplace browser, made when first asked for.
    virtual WebBrowser *browser() = 0;
    virtual bool browsersMade() const = 0;
    // The address the marketplace browser last arrived at; empty before its first page.
    virtual QString currentAddress() const = 0;

    // The shop chosen on the order list, which names the rows a run stores.
    virtual QString shop() const = 0;
    virtual void setShop(const QString &shop) = 0;

    // The state of the timer-driven runs.
    virtual CaptureRunState &run() = 0;
    // The capture timer, whose ticks drive the all-pages and PaiPai runs.
    virtual bool captureTimerActive() const = 0;
    virtual void startCaptureTimer() = 0;
    virtual void stopCaptureTimer() = 0;

    // The buttons that start a run.
    enum class RunButton { Capture, AllPages };
    // The button goes off now and on again after msecs, so that a run is not started twice.
    virtual void holdRunButton(RunButton button, int msecs) = 0;
    virtual void enableRunButtons(bool capture, bool allPages) = 0;
    // The buttons of the current-page or the all-pages mode; with PaiPai the current-page
    // button starts the capture of every page.
    virtual void showRunMode(bool allPages, bool paipai) = 0;
    virtual void showStopButton() = 0;

    // The panel that covers the browser while a step works: shown with an empty progress
    // text, the progress text, hidden.
    virtual void beginPanel() = 0;
    virtual void showProgress(const QString &text) = 0;
    virtual void endPanel() = 0;

    // Where a run ends: the refreshed order list, the window of the orders a capture skipped,
    // or the log page with the run's log.
    virtual void showOrderList() = 0;
    virtual void showCaptureLog(const QStringList &lines) = 0;
    virtual void showLogPage(const QStringList &lines) = 0;

    // The page limit of an all-pages run, asked before it starts; none when the user cancels.
    virtual std::optional<qint32> askPageLimit() = 0;
};
