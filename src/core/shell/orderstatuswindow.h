#pragma once

#include <QWidget>

class DataGrid;
class DataSet;
class DataSetModel;
class Connection;

// The order-status list "供应商档案维护": the status texts of tb_ddztb, read the first time the
// window is shown and not again while the program runs.
class OrderStatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit OrderStatusWindow(const Connection &db, QWidget *parent = nullptr);

    DataSet *query() const { return m_query; }
    DataGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataSet *m_query;
    DataSetModel *m_model;
    DataGrid *m_grid;
};
