#pragma once

#include <memory>

#include <QDialog>

#include "commandguard.h"
#include "controlbuttons.h"
#include "packingstation.h"
#include "scanboxes.h"
#include "shippingcontrols.h"
#include "shippinglistcontroller.h"
#include "shippingrunview.h"

class BarcodeCheckController;
class BarcodeCheckPanel;
class QPlainTextEdit;
class QTabWidget;
class ScanListController;
class ScanListPanel;
class ShippingListPanel;
class ProgramSettings;
class ShippingData;

// The auto-shipping window "自动发货". It composes three panels, each with its controller:
// the shipping list with its browser and runs, the waybill-number lists, and the barcode check;
// and the log page. One instance lives for the whole run of the program, so its log, mode and
// edits keep their contents between showings.
//
// A run or a page wait makes the window busy: its commands, mode buttons and grid edits are
// off until it ends. "返回" and the title bar's close stay usable: they end the run before
// its next order and the window closes once the run has ended.
class ShippingWindow : public QDialog, public ShippingRunView {
    Q_OBJECT
public:
    using Hooks = ShippingListController::Hooks;

    ShippingWindow(ShippingData &data, ProgramSettings &settings, QWidget *parent = nullptr);
    ~ShippingWindow() override;

    Hooks &hooks() { return m_list->hooks(); }
    ShippingData &data() const { return m_data; }

    ShippingListPanel &listPanel() const { return *m_listPanel; }
    ScanListPanel &scanPanel() const { return *m_scanPanel; }
    BarcodeCheckPanel &checkPanel() const { return *m_checkPanel; }
    ShippingListController &list() const { return *m_list; }
    ScanListController &scanList() const { return *m_scanList; }
    BarcodeCheckController &barcodeCheck() const { return *m_barcodeCheck; }
    CommandGuard &guard() { return m_guard; }
    PackingStation &station() { return m_station; }
    bool busy() const { return m_guard.busy(); }

    QTabWidget *pages() const { return m_pages; }
    QWidget *logPage() const { return m_logPage; }
    QPlainTextEdit *log() const { return m_log; }
    QPushButton *button(ShippingControl control) const { return m_buttons.button(control); }
    QAction *action(ShippingControl control) const { return m_buttons.action(control); }

    // Every showing opens the window maximised.
    void setVisible(bool visible) override;

    // ShippingRunView.
    ShippingMode mode() const override;
    QString shop() const override;
    WebBrowser &browser() override;
    bool openPage(const QString &address) override;
    QString lastAddress() const override { return m_lastAddress; }
    void forgetAddress() override { m_lastAddress.clear(); }
    void showBrowser() override;
    void showProgress(const QString &text) override;
    void showBusy(bool busy) override;
    void clearLog() override;
    void logLine(const QString &line) override;
    bool logEmpty() const override;
    void showLogTab() override;
    void clearBarcodeCheck() override;
    void refuseKeyDuringQuestion(const QKeyEvent *key) override;
    void questionEnded() override;
    bool stopRequested() const override { return m_guard.stopRequested(); }

Q_SIGNALS:
    // A run showed a progress text.
    void progressShown(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void compose();
    void wireControls();
    void setCommandsEnabled(bool on);
    // Showing and closing steps (run by show and hide).
    void prepareShowing();
    void closing();

    // How often a showing may still ask the window manager for the maximised state. First,
    // since the members made after it send the window events.
    int m_maximiseRequests = 0;
    ShippingData &m_data;
    CommandGuard m_guard;
    ScanBoxes m_scanBoxes{m_guard};
    PackingStation m_station{*this, m_guard, m_scanBoxes};
    ControlButtons m_buttons;
    BarcodeCheckPanel *m_checkPanel = nullptr;
    ScanListPanel *m_scanPanel = nullptr;
    ShippingListPanel *m_listPanel = nullptr;
    std::unique_ptr<ShippingListController> m_list;
    std::unique_ptr<ScanListController> m_scanList;
    std::unique_ptr<BarcodeCheckController> m_barcodeCheck;
    QTabWidget *m_pages = nullptr;
    QWidget *m_logPage = nullptr;
    QPlainTextEdit *m_log = nullptr;
    // The address the shipping browser last arrived at.
    QString m_lastAddress;
};
