#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "capturerun.h"
#include "capturerunview.h"

class AllPagesCapture;
class CapturePanel;
class CurrentPageCapture;
class ListPaging;
class PaipaiCapture;
class QRadioButton;
class MarketplaceLogin;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QUrl;
class ScriptErrorDialog;
class MainWindow;
class ProgramSettings;
class OrderDataModule;
class WebBrowser;

// The main window's capture page ("订单自动采集"): the start page box, the login and capture
// buttons, the hidden current address and the two browsers, one for the marketplace pages and
// a pop-up browser for the windows those pages open. The page turns
// events into calls on the login and capture classes, which reach the page only through its
// run view. The browsers are made only when the page first shows, so that the program's start
// does not wait for the browser engine.
class CapturePage : public QWidget, public CaptureRunView {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the page's table.
    enum class Control {
        Address,
        ManualLogin,
        AutoLogin,
        Capture,
        AllPages,
        CurrentPageChoice,
        AllPagesChoice,
        Stop,
        BrowserTabs,
        BrowserTab,
        PopupTab,
        Browser,
        PopupBrowser,
        CaptureTimer
    };

    // Steps of later runs, pressed by the capture timer; each does nothing until it is set.
    struct Steps {
        std::function<void()> taobaoStep; // one step of a Taobao all-pages run
        std::function<void()> paipaiTick; // one tick of the PaiPai capture
    };

    CapturePage(MainWindow &frame, ProgramSettings &settings, OrderDataModule &dataModule,
                QComboBox *startPage, QWidget *parent = nullptr);
    ~CapturePage() override;

    // Lays the page out on the frame's capture tab around its start-page box and wires it to
    // the frame: the toolbar's login button, the page's entry, the browser version, the
    // watchdog on the frame's timer and the capture log page.
    static CapturePage *install(MainWindow &frame, ProgramSettings &settings,
                                OrderDataModule &dataModule);

    Steps &steps() { return m_steps; }

    // CaptureRunView.
    QString startPageText() const override;
    void focusStartPage() override;
    // The browsers are made when the page first shows or when one is first asked for.
    WebBrowser *browser() override;
    bool browsersMade() const override { return m_browser != nullptr; }
    QString currentAddress() const override;
    QString shop() const override;
    void setShop(const QString &shop) override;
    CaptureRunState &run() override { return m_run; }
    bool captureTimerActive() const override;
    void startCaptureTimer() override;
    void stopCaptureTimer() override;
    void holdRunButton(RunButton button, int msecs) override;
    void enableRunButtons(bool capture, bool allPages) override;
    void showRunMode(bool allPages, bool paipai) override;
    void showStopButton() override;
    void beginPanel() override;
    void showProgress(const QString &text) override;
    void endPanel() override;
    // The order list after a run: a tab made active by code does not run the tab-change
    // handling, so the numbering and the refresh are done here.
    void showOrderList() override;
    void showCaptureLog(const QStringList &lines) override;
    void showLogPage(const QStringList &lines) override;
    std::optional<qint32> askPageLimit() override;

    // Handlers.
    void applyStartPage();
    void loginManually();
    void loginAutomatically();
    void captureCurrentPage();
    void startAllPages();
    void stopCapture();
    void runTimerStep();
    void bringToFront(); // the toolbar's login button
    void enterPage();    // the user made this page active
    void showAddress(const QUrl &url);
    void showPopupTab();
    void showScriptError(const QString &message, int line, const QString &source);

    MainWindow &frame() const { return m_frame; }
    QComboBox *startPageBox() const { return m_startPage; }
    QLineEdit *addressBox() const { return m_address; }
    QPushButton *captureButton() const { return m_captureButton; }
    QPushButton *allPagesButton() const { return m_allPagesButton; }
    QRadioButton *allPagesChoice() const { return m_allPagesChoice; }
    QRadioButton *currentPageChoice() const { return m_currentPageChoice; }
    QPushButton *stopButton() const { return m_stopButton; }
    CapturePanel *panel() const { return m_panel; }
    QPushButton *manualLoginButton() const { return m_manualLogin; }
    QPushButton *autoLoginButton() const { return m_autoLogin; }
    QTabWidget *browserTabs() const { return m_browserTabs; }
    WebBrowser *popupBrowser();
    QTimer *captureTimer() const { return m_captureTimer; }
    ScriptErrorDialog *scriptErrorDialog() const; // the open one, if any
    CurrentPageCapture &capture() const { return *m_capture; }
    MarketplaceLogin &login() const { return *m_login; }
    AllPagesCapture &allPages() const { return *m_allPages; }
    PaipaiCapture &paipai() const { return *m_paipai; }
    ListPaging &paging() const { return *m_paging; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeBrowsers();

    MainWindow &m_frame;
    ProgramSettings &m_settings;
    Steps m_steps;
    CaptureRunState m_run;

    QComboBox *m_startPage;
    QLineEdit *m_address = nullptr;
    QPushButton *m_manualLogin = nullptr;
    QPushButton *m_autoLogin = nullptr;
    QPushButton *m_captureButton = nullptr;
    QPushButton *m_allPagesButton = nullptr;
    QRadioButton *m_allPagesChoice = nullptr;
    QRadioButton *m_currentPageChoice = nullptr;
    QPushButton *m_stopButton = nullptr;
    CapturePanel *m_panel = nullptr;
    ListPaging *m_paging = nullptr;
    QTabWidget *m_browserTabs = nullptr;
    QWidget *m_browserTab = nullptr;
    QWidget *m_popupTab = nullptr;
    WebBrowser *m_browser = nullptr;
    WebBrowser *m_popupBrowser = nullptr;
    QTimer *m_captureTimer = nullptr;
    QPointer<ScriptErrorDialog> m_scriptError;

    std::unique_ptr<CurrentPageCapture> m_capture;
    std::unique_ptr<MarketplaceLogin> m_login;
    std::unique_ptr<AllPagesCapture> m_allPages;
    std::unique_ptr<PaipaiCapture> m_paipai;
};
