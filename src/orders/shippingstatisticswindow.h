#pragma once

#include <QDialog>

class DataSet;
class DateBox;
class QLineEdit;
class QPushButton;
class Report;
class ReportDataRegistry;
class OrderDataModule;

// The shipping statistics "发货统计": sums the shipped rows of a capture-date range per
// product into tb_fhtjb and previews them through the template report/fhtj.rmf.
class ShippingStatisticsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ShippingStatisticsWindow(OrderDataModule &dataModule, QWidget *parent = nullptr);
    ~ShippingStatisticsWindow() override;

    static void open(OrderDataModule &dataModule, QWidget *parent);

    void runStatistics(); // "统计"

    QLineEdit *dateFromBox() const;
    QLineEdit *dateToBox() const;
    DateBox *fromBox() const { return m_from; }
    DateBox *toBox() const { return m_to; }
    // The statistics rows, tb_fhtjb, which the template reads as "qftjb_s".
    DataSet *statisticsRows() const { return m_statisticsRows; } // statistics rows, tb_fhtjb
    // The heading every statistics row carries.
    static QString heading(const QString &from, const QString &to);

protected:
    void showEvent(QShowEvent *event) override;

private:
    OrderDataModule &m_dataModule;
    DataSet *m_statisticsRows;
    DateBox *m_from;
    DateBox *m_to;
    ReportDataRegistry *m_registry;
    Report *m_report; // rm1
};
