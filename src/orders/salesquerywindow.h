#pragma once

#include <functional>

#include <QDialog>

#include "productpicker.h"

class DataGrid;
class DataSet;
class DataSetModel;
class DateBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class OrderDataModule;

// The grid tools' group statistics on a grid; empty while no grid tools are installed.
using GroupStatisticsHook = std::function<void(DataGrid *grid)>;

// The sales query "销售查询统计": order rows of a capture-date range, optionally of one status
// and one product, in a read-only grid handed to the group statistics.
class SalesQueryWindow : public QDialog {
    Q_OBJECT
public:
    SalesQueryWindow(OrderDataModule &dataModule, ProductPicker pickProduct,
                     GroupStatisticsHook groupGrid, QWidget *parent = nullptr);
    ~SalesQueryWindow() override;

    static void open(OrderDataModule &dataModule, const ProductPicker &pickProduct,
                     const GroupStatisticsHook &groupGrid, QWidget *parent);

    void runQuery();           // "先查询"
    void runGroupStatistics(); // "统计分析"
    void pickProduct();        // product picker

    QLineEdit *dateFromBox() const;
    QLineEdit *dateToBox() const;
    QComboBox *statusBox() const { return m_status; }
    QLineEdit *productBox() const { return m_product; }
    DataGrid *grid() const { return m_grid; }
    DateBox *fromBox() const { return m_from; }
    DateBox *toBox() const { return m_to; }
    DataSet *salesRows() const { return m_salesRows; } // the query's rows

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    OrderDataModule &m_dataModule;
    DataSet *m_salesRows;
    DataSetModel *m_salesRowsSource;
    ProductPicker m_pickProduct;
    GroupStatisticsHook m_groupGrid;
    DateBox *m_from;
    DateBox *m_to;
    QComboBox *m_status;
    QLineEdit *m_product;
    DataGrid *m_grid;
};
