#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QHash>
#include <QRect>
#include <QStringList>

#include "consignpagescript.h"

class AutoShipper;
class DataGrid;
class DataSet;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TGlobal;
class Tdbhouse;
class WebBrowser;

// The auto-shipping window "自动发货": the shipping list qzzfh in an editable grid, the
// shipping browser in which the runs open each order's shipping page, the logins, the row
// marks, the queries and the runs. One instance lives for the whole run of the program, so
// its log, mode and edits keep their contents between showings.
//
// A run or a page wait makes the window busy: its commands, mode buttons and grid edits are
// off until it ends. "返回" and the title bar's close stay usable: they end the run before
// its next order and the window closes once the run has ended.
class TFormzzfh : public QDialog {
    Q_OBJECT
public:
    // What other subsystems lend the window; each does nothing until set.
    struct Hooks {
        // The value pick list under the grid's cell editor over an open data set: the values
        // of the named fields of the row the user confirmed, or nothing.
        std::function<std::optional<QStringList>(const QRect &editor, DataSet &source,
                                                 const QStringList &fields)>
            pickValue;
        // The record search dialog on a grid.
        std::function<void(DataGrid *grid)> findInGrid;
        // Shows the order-status list window without waiting.
        std::function<void()> showStatusList;
    };

    TFormzzfh(Tdbhouse &dbhouse, TGlobal &settings, QWidget *parent = nullptr);
    ~TFormzzfh() override;

    Hooks &hooks() { return m_hooks; }

    // Showing and closing steps (run by show and hide).
    void FormShow();
    void FormClose();

    // Handlers.
    void spSkinButton7Click();  // "自动登录淘宝"
    void spSkinButton8Click();  // "手动登录淘宝"
    void spSkinButton9Click();  // "未发货订单查询"
    void Button65Click();       // "标为屯货"
    void spSkinButton1Click();  // "标为没有发货"
    void spSkinButton2Click();  // "标为已经发货"
    void spSkinButton3Click();  // "全选/取消"
    void spSkinButton16Click(); // "保存数据"
    void spSkinButton18Click(); // "任意查询"
    void spSkinButton4Click();  // "查询发货信息"
    void spSkinButton6Click();  // "返回"
    void DBGridEh6EditButtonClick(const QString &field);
    void DBGridEh6MouseDown();
    void MyAdd2();
    void EmbeddedWB1NavigateComplete2(const QUrl &url);
    void EmbeddedWB1NewWindow2();
    void EmbeddedWB2ProgressChange(int progress, int progressMax);

    // The runs and the ranking (hidden buttons pressed by other handlers).
    void spSkinButton11Click(); // "批量发货"
    void BitBtn11Click();       // general run
    void spSkinButton10Click(); // "一条记录发货"
    void BitBtn10Click();       // pre-scanned-number run
    void spSkinButton5Click();  // "查询发货": presses BitBtn10
    void BitBtn1Click();        // courier ranking, browser version above 6
    void BitBtn12Click();       // courier ranking, browser version 6 or less

    // The waybill-number lists.
    void editkddhKeyPress();         // Enter in the scan edit
    void N1Click();                  // "删除一条快递单号"
    void MenuItem7Click();           // "清空快递单号列表"
    void N6Click();                  // "将列表中快递单号设置为屯货"
    void DBGrid1CellClick();         // loads the rows of the clicked number
    void spSkinButton12Click();      // "从当前单号往下递增"
    void dateButtonClick(int index); // BitBtn3..BitBtn6, for editrq1..editrq4
    void BitBtn7Click();             // the query by waybill number
    void spSkinButton13Click();      // presses BitBtn7
    void spSkinButton14Click();      // "此序号淘宝发货": presses BitBtn11
    void spSkinButton17Click();      // the query of unnumbered rows
    void editkddh2KeyPress();        // Enter: scan and ship

    // The barcode check.
    void edit11KeyPress();  // Enter: load the merge group
    void edit22KeyPress();  // Enter: check one item row
    void edit33KeyPress();  // Enter: number the checked rows and ship
    void DBGrid2DblClick(); // check the current row by hand
    void DBGrid3DblClick(); // uncheck the current row

    // Runs a command of the window unless another one is running: commands, mode buttons and
    // grid edits are off meanwhile. Returns false when refused. Errors pass on.
    bool runExclusive(const std::function<void()> &command);
    bool busy() const { return m_busy; }
    // Set by a close during a run: the run ends before its next order.
    bool stopRequested() const { return m_stopRequested; }

    // Opens an address in the shipping browser and waits, bounded by Intervals::pageWaitPolls.
    // A close during the wait drops the page. False when the page did not complete.
    bool openPage(WebBrowser *browser, const QString &address);
    // Shows in lsend that a page did not open in time.
    void reportPageTimeout();

    ShippingMode mode() const;
    // The gauge of the second browser's progress: hidden (nullopt) below 1 or for a maximum of
    // 1 or less, else the percentage.
    static std::optional<int> progressGauge(int progress, int progressMax);

    // Controls.
    DataGrid *DBGridEh6() const { return m_dbGridEh6; }
    DataGrid *DBGrid1() const { return m_dbGrid1; }
    DataGrid *DBGrid2() const { return m_dbGrid2; }
    DataGrid *DBGrid3() const { return m_dbGrid3; }
    WebBrowser *EmbeddedWB1() const { return m_embeddedWB1; }
    WebBrowser *EmbeddedWB2() const { return m_embeddedWB2; }
    QTabWidget *PageControl1() const { return m_pageControl1; }
    QWidget *TabSheet1() const { return m_tabSheet1; }
    QWidget *TabSheet2() const { return m_tabSheet2; }
    QTabWidget *pagecontrol2() const { return m_pagecontrol2; }
    QWidget *tabs1() const { return m_tabs1; }
    QWidget *tabs2() const { return m_tabs2; }
    QWidget *tabs3() const { return m_tabs3; }
    QTabWidget *spSkinPageControl1() const { return m_spSkinPageControl1; }
    QPlainTextEdit *Memo3() const { return m_memo3; }
    QPlainTextEdit *Memo2() const { return m_memo2; }
    QLineEdit *Edit3() const { return m_edit3; }
    QLineEdit *editiid() const { return m_editiid; }
    QLabel *lsend() const { return m_lsend; }
    QLabel *lp() const { return m_lp; }
    QProgressBar *ProgressBar1() const { return m_progressBar1; }
    QComboBox *cbmcdp() const { return m_cbmcdp; }
    QCheckBox *cbb1() const { return m_cbb1; }
    QCheckBox *cbb2() const { return m_cbb2; }
    QRadioButton *rbb1() const { return m_rbb[0]; }
    QRadioButton *rbb2() const { return m_rbb[1]; }
    QRadioButton *rbb3() const { return m_rbb[2]; }
    QRadioButton *rbb4() const { return m_rbb[3]; }
    QLineEdit *editkddh() const { return m_editkddh; }
    QLineEdit *editksddh() const { return m_editksddh; }
    QLineEdit *editrq1() const { return m_editrq[0]; }
    QLineEdit *editrq2() const { return m_editrq[1]; }
    QLineEdit *editrq3() const { return m_editrq[2]; }
    QLineEdit *editrq4() const { return m_editrq[3]; }
    QPushButton *BitBtn3() const { return m_dateButtons[0]; }
    QPushButton *BitBtn4() const { return m_dateButtons[1]; }
    QPushButton *BitBtn5() const { return m_dateButtons[2]; }
    QPushButton *BitBtn6() const { return m_dateButtons[3]; }
    QLineEdit *edithbxh1() const { return m_edithbxh1; }
    QLineEdit *editddh1() const { return m_editddh1; }
    QLineEdit *edithbxh2() const { return m_edithbxh2; }
    QLineEdit *editkddh2() const { return m_editkddh2; }
    QLineEdit *edit11() const { return m_edit11; }
    QLineEdit *edit22() const { return m_edit22; }
    QLineEdit *edit33() const { return m_edit33; }
    QToolButton *spSkinMenuButton1() const { return m_spSkinMenuButton1; }
    QMenu *spSkinPopupMenu3() const { return m_spSkinPopupMenu3; }
    // Buttons by object name ("spSkinButton5", "Button65", ...).
    QPushButton *button(const QString &name) const;

    // "正在处理数据，请稍等..." with a moving gauge over the browser while a long step runs
    // (the courier ranking waits for a whole shipping page); gone with the object.
    class BusyLine {
    public:
        explicit BusyLine(TFormzzfh &window);
        ~BusyLine();
        BusyLine(const BusyLine &) = delete;
        BusyLine &operator=(const BusyLine &) = delete;

    private:
        TFormzzfh &m_window;
    };

    // Every showing opens the window maximised.
    void setVisible(bool visible) override;

    Tdbhouse &dbhouse() const { return m_dbhouse; }
    TGlobal &settings() const { return m_settings; }
    AutoShipper &shipper() const { return *m_shipper; }

Q_SIGNALS:
    // A run showed a progress text in lsend.
    void progressShown(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLeftPanel();
    QWidget *buildShippingTab();
    QWidget *buildBrowserPanel();
    QWidget *buildBarcodeTab();
    QWidget *buildLowerTabs();
    QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent);
    void setCommandsEnabled(bool on);
    void openLogisticsList();
    // Sets one field of the current row of the shipping list and tells "设置成功！".
    void markRow(const QString &field, const QVariant &value);
    void wireScanLists();
    // Adds a scanned number to the pre-scanned list unless it is there; shown last.
    void listNumber(const QString &number);
    // The merge number of an edit; 0 for an empty edit or 0 itself ("not numbered").
    static qint64 mergeNumber(const QLineEdit *edit);
    // Shows the notice, puts the focus into the edit and ends the handler silently.
    [[noreturn]] void refuse(QLineEdit *edit, const QString &text);
    // The query by waybill number; with a scan box its refusals show beside the box.
    void queryNumbered(QLineEdit *scanBox);
    // The merge number in source for a scan into scanEdit; an empty, 0 or unreadable number
    // refuses the scan.
    qint64 scannedMergeNumber(const QLineEdit *source, QLineEdit *scanEdit);
    // A scan box's red line, made beside the box; hidden until a refusal.
    QLabel *refusalLine(QLineEdit *scanEdit, QWidget *parent);
    // A refused scan takes no keyboard: the red line beside the box and the beep, the focus
    // stays and the next scan goes into the box.
    void showScanRefusal(QObject *scanEdit, const QString &text);
    // The same, then the handler ends silently.
    [[noreturn]] void refuseScan(QLineEdit *scanEdit, const QString &text);
    // A scan the box recorded takes its red line away.
    void clearScanRefusal(QLineEdit *scanEdit);
    static QDate dateOf(const QLineEdit *edit);

    Tdbhouse &m_dbhouse;
    TGlobal &m_settings;
    Hooks m_hooks;
    std::unique_ptr<AutoShipper> m_shipper;
    bool m_busy = false;
    bool m_stopRequested = false;
    bool m_closePending = false;
    bool m_inPageWait = false;
    WebBrowser *m_waitingBrowser = nullptr;

    DataGrid *m_dbGridEh6 = nullptr;
    DataGrid *m_dbGrid1 = nullptr;
    DataGrid *m_dbGrid2 = nullptr;
    DataGrid *m_dbGrid3 = nullptr;
    WebBrowser *m_embeddedWB1 = nullptr;
    WebBrowser *m_embeddedWB2 = nullptr;
    QTabWidget *m_pageControl1 = nullptr;
    QWidget *m_tabSheet1 = nullptr;
    QWidget *m_tabSheet2 = nullptr;
    QTabWidget *m_pagecontrol2 = nullptr;
    QWidget *m_tabs1 = nullptr;
    QWidget *m_tabs2 = nullptr;
    QWidget *m_tabs3 = nullptr;
    QTabWidget *m_spSkinPageControl1 = nullptr;
    QPlainTextEdit *m_memo3 = nullptr;
    QPlainTextEdit *m_memo2 = nullptr;
    QLineEdit *m_edit3 = nullptr;
    QLineEdit *m_editiid = nullptr;
    QLabel *m_lsend = nullptr;
    QLabel *m_lp = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QComboBox *m_cbmcdp = nullptr;
    QCheckBox *m_cbb1 = nullptr;
    QCheckBox *m_cbb2 = nullptr;
    QRadioButton *m_rbb[4] = {};
    QLineEdit *m_editkddh = nullptr;
    QLineEdit *m_editksddh = nullptr;
    QLineEdit *m_editrq[4] = {};
    QPushButton *m_dateButtons[4] = {};
    QLineEdit *m_edithbxh1 = nullptr;
    QLineEdit *m_editddh1 = nullptr;
    QLineEdit *m_edithbxh2 = nullptr;
    QLineEdit *m_editkddh2 = nullptr;
    QLineEdit *m_edit11 = nullptr;
    QLineEdit *m_edit22 = nullptr;
    QLineEdit *m_edit33 = nullptr;
    QToolButton *m_spSkinMenuButton1 = nullptr;
    QMenu *m_spSkinPopupMenu3 = nullptr;
    QList<QPushButton *> m_buttons;
    // Scan edits whose keys are dropped up to the next Enter because a scan began during a run.
    QList<QObject *> m_droppingScans;
    // The red line of each scan box; keys into these boxes are scans.
    QHash<QObject *, QLabel *> m_refusalLines;
};
