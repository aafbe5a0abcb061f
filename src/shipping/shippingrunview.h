#pragma once

#include <QString>

#include "consignpagescript.h"

class QKeyEvent;
class WebBrowser;

// What a shipping run sees of its window: the mode and shop chosen, the shipping browser, the
// progress text, the log and whether the user asked it to stop. The auto-shipping window
// implements it; a test can implement it without the window.
class ShippingRunView {
public:
    virtual ~ShippingRunView() = default;

    virtual ShippingMode mode() const = 0;
    // The shop a pre-scanned run ships for.
    virtual QString shop() const = 0;

    // The browser the runs open each order's shipping page in.
    virtual WebBrowser &browser() = 0;
    // Opens an address in the browser and waits, bounded; false when the page did not complete
    // or the user asked to stop meanwhile.
    virtual bool openPage(const QString &address) = 0;
    // The address the browser last arrived at; forgotten before a shipment, so that only an
    // address that came after it counts.
    virtual QString lastAddress() const = 0;
    virtual void forgetAddress() = 0;
    // The browser in front, over the other tabs of its area.
    virtual void showBrowser() = 0;

    // The progress text of a run; an empty text hides it.
    virtual void showProgress(const QString &text) = 0;
    // The moving gauge while a long step runs (the ranking waits for a whole page).
    virtual void showBusy(bool busy) = 0;

    // The log: one line per order that did not ship, shown in its tab.
    virtual void clearLog() = 0;
    virtual void logLine(const QString &line) = 0;
    virtual bool logEmpty() const = 0;
    virtual void showLogTab() = 0;

    // A shipment through the barcode check emptied the check: its boxes empty too.
    virtual void clearBarcodeCheck() = 0;

    // A key that came while a run's question was up, which only a click answers: a scan
    // meant for the box that had the focus, refused there as during a run.
    virtual void refuseKeyDuringQuestion(const QKeyEvent *key) = 0;
    // The question was answered, whichever way: the scans it refused are over, and so are
    // their red lines.
    virtual void questionEnded() = 0;

    // Set when the user closed the window during a run: the run ends before its next order.
    virtual bool stopRequested() const = 0;
};
