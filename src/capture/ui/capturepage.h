#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "capturerun.h"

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
class TFormmain;
class TGlobal;
class Tdbhouse;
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

// The main window's capture page ("订单自动采集", tabs3): the start page ComboBox4, the login
// and capture buttons, the hidden current address Edit3 and the two browsers, EmbeddedWB1 for
// the marketplace pages and EmbeddedWB2 for the windows those pages open. The page turns
// events into calls on the login and capture classes. The browsers are made only when the
// page first shows, so that the program's start does not wait for the browser engine.
class CapturePage : public QWidget {
    Q_OBJECT
public:
    // Steps of later runs, pressed by the capture timer; each does nothing until it is set.
    struct Steps {
        std::function<void()> BitBtn1Click;  // one step of a Taobao all-pages run
        std::function<void()> BitBtn13Click; // one tick of the PaiPai capture
    };

    CapturePage(TFormmain &frame, TGlobal &settings, Tdbhouse &dbhouse, QComboBox *startPage,
                QWidget *parent = nullptr);
    ~CapturePage() override;

    // Lays the page out on the frame's tabs3 around its start-page box and wires it to the
    // frame: the toolbar's login button ("spSkinButton17"), the page's entry, the browser
    // version, the watchdog on Timer2 and the capture log page.
    static CapturePage *install(TFormmain &frame, TGlobal &settings, Tdbhouse &dbhouse);

    Steps &steps() { return m_steps; }
    CaptureRunState &run() { return m_run; }

    // The order list after a run: a tab made active by code does not run the tab-change
    // handling, so the numbering and the refresh are done here.
    void showOrderList();

    // Handlers.
    void ComboBox4Change();
    void spSkinButton1Click();  // "手动登录"
    void ViodButtonstatClick(); // "自动登录"
    void btncjClick();
    void tcjTimer();
    void spSkinButton17Click(); // "淘宝登录" on the toolbar: brings this page to the front
    void enterPage();           // the user made this page active
    void EmbeddedWB1NavigateComplete2(const QUrl &url);
    void EmbeddedWB1NewWindow2();
    void EmbeddedWB1ScriptError(const QString &message, int line, const QString &source);

    TFormmain &frame() const { return m_frame; }
    QComboBox *ComboBox4() const { return m_comboBox4; }
    QLineEdit *Edit3() const { return m_edit3; }
    QPushButton *btncj() const { return m_btncj; }
    QPushButton *btncj2() const { return m_btncj2; }
    QRadioButton *rb1() const { return m_rb1; } // all pages
    QRadioButton *rb2() const { return m_rb2; } // current page
    QPushButton *bitzc() const { return m_bitzc; }
    CapturePanel *pcj() const { return m_pcj; }
    QPushButton *spSkinButton1() const { return m_spSkinButton1; }
    QPushButton *ViodButtonstat() const { return m_viodButtonstat; }
    QTabWidget *pagecontrol3() const { return m_pagecontrol3; }
    // The browsers are made when the page first shows or when one is first asked for.
    WebBrowser *EmbeddedWB1();
    WebBrowser *EmbeddedWB2();
    bool browsersMade() const { return m_browser1 != nullptr; }
    QTimer *tcj() const { return m_tcj; }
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
    QPushButton *addButton(const char *name, const QString &caption,
                           const std::function<void()> &handler);

    TFormmain &m_frame;
    TGlobal &m_settings;
    Steps m_steps;
    CaptureRunState m_run;

    QComboBox *m_comboBox4;
    QLineEdit *m_edit3 = nullptr;
    QPushButton *m_spSkinButton1 = nullptr;
    QPushButton *m_viodButtonstat = nullptr;
    QPushButton *m_btncj = nullptr;
    QPushButton *m_btncj2 = nullptr;
    QRadioButton *m_rb1 = nullptr;
    QRadioButton *m_rb2 = nullptr;
    QPushButton *m_bitzc = nullptr;
    CapturePanel *m_pcj = nullptr;
    ListPaging *m_paging = nullptr;
    QTabWidget *m_pagecontrol3 = nullptr;
    QWidget *m_tabzx = nullptr;
    QWidget *m_tabqt = nullptr;
    WebBrowser *m_browser1 = nullptr;
    WebBrowser *m_browser2 = nullptr;
    QTimer *m_tcj = nullptr;
    QPointer<ScriptErrorDialog> m_scriptError;

    std::unique_ptr<CurrentPageCapture> m_capture;
    std::unique_ptr<MarketplaceLogin> m_login;
    std::unique_ptr<AllPagesCapture> m_allPages;
    std::unique_ptr<PaipaiCapture> m_paipai;
};
