#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "connection.h"

class DataGrid;
class DataSet;
class DataSetModel;

// A SQLite file of order rows with Chinese texts, a quote, item rows "…_2", amounts, counts and
// dates, shown in a grid with a hidden column, in the order of ddh.
class GridFixture {
public:
    GridFixture();
    ~GridFixture();

    DataSet *set() const { return m_set; }
    DataGrid *grid() const { return m_grid; }
    Connection &db() { return m_db; }
    QString folder() const { return m_dir.path(); }
    // Visible fields of the grid in shown order.
    static QStringList visibleFields();
    // Replaces the rows by count generated rows (for long lists).
    void fillRows(int count);

private:
    QTemporaryDir m_dir;
    Connection m_db;
    DataSet *m_set = nullptr;
    DataSetModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};
