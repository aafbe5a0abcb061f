#pragma once

#include <QDialog>

#include "importfile.h"
#include "importmapping.h"
#include "jobservice.h"
#include "spreadsheet.h"

class DataGrid;
class DataSet;
class DataSetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class OrderDataModule;

// The import window of one marketplace's order export: TFormdddy "淘宝订单导入" or
// TFormtbdy "拍拍订单导入", one design. Reading a file stages its rows in tb_ddexcelb (shared
// by both windows and kept when they close) and logs the rows that needed a default; "开始导入"
// copies the staged rows into the orders.
class OrderImportWindow : public QDialog {
    Q_OBJECT
public:
    OrderImportWindow(Marketplace marketplace, OrderDataModule &dataModule,
                      const QString &currentShop, QWidget *parent = nullptr);
    ~OrderImportWindow() override;

    // Creates the window, shows it modally and frees it.
    static void open(Marketplace marketplace, OrderDataModule &dataModule,
                     const QString &currentShop, QWidget *parent);

    Marketplace marketplace() const { return m_marketplace; }

    // Handlers, as the design names them.
    void prepareOnFirstShow();
    void chooseAndReadFile(); // choose and read a file
    void startImport();     // "开始导入": the copy runs off the window's thread, as a read does
    void clearStaged();     // "清除"
    void exportLogText();   // "导出文本文件"
    void clearLog();        // "清除日志"
    void reloadOrderList(); // reload the main order list
    // The new rows' merge numbers are given inside the copy's transaction (ImportStore).

    // Reads one file into the staging table; the window's read button after the dialog. A
    // file of another kind or past the bounds is refused with a notice and stages nothing.
    // The file is read on a thread of its own while the window paints, and the call returns
    // at once; the staged rows and the log show once it is read. A second read or copy
    // meanwhile is refused with a notice.
    void readFile(const QString &path);
    // The bounds files are read within (tests make them small).
    void setSpreadsheetLimits(const SpreadsheetLimits &limits) { m_limits = limits; }

    QComboBox *shopBox() const { return m_shop; }
    QLineEdit *fileBox() const { return m_file; }
    QPlainTextEdit *messageBox() const { return m_memo; }
    QTabWidget *pages() const { return m_pages; }
    DataGrid *grid() const { return m_grid; }
    DataSet *stagedRows() const { return m_stagedRows; } // the staged rows, tb_ddexcelb
    QString countText() const;                           // the second panel of sb1
    // Whether a file is being read or the staged rows copied, off the window's thread.
    // Reading a file and copying the staged rows are one kind of job of the program
    // (JobService): one at a time, and closing the window waits for it.
    bool jobRunning() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showStaged(JobResult<ImportFileResult> &read);
    void showCopied();
    void showCount();

    Marketplace m_marketplace;
    OrderDataModule &m_dataModule;
    DataSet *m_stagedRows;
    DataSetModel *m_stagedRowsSource;
    QString m_currentShop;
    bool m_shown = false;
    SpreadsheetLimits m_limits;

    QTabWidget *m_pages;
    QLineEdit *m_file;
    QComboBox *m_shop;
    DataGrid *m_grid;
    QLabel *m_countLabel;
    QLabel *m_count;
    QPlainTextEdit *m_memo;
};
