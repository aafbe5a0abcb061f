#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DataSetModel;
class QMenu;
class QTableView;

// A data grid over a DataSetModel: titles that sort (several columns), footer rows with
// counts or sums, an optional filter row, an indicator drop-down menu in the top-left cell and
// a column layout that can be restored from Grid.ini. Several grids may share one model and
// so one current row.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString field;  // field of the data set
        QString title;  // column title
        int width = 80; // pixels
        bool visible = true;
    };

    // Footer value kinds, numbered as callers pass them.
    enum class FooterKind { None = 0, Sum = 1, Average = 2, Count = 3, FieldValue = 4, Text = 5 };

    explicit DataGrid(QWidget *parent = nullptr);

    void setModel(DataSetModel *model); // the view shares the model's selection model
    DataSetModel *model() const;
    QTableView *view() const;

    // Design layout: the columns shown, in order.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const; // in shown order, with current widths and visibility
    int columnCount() const;

    // The name of the window class that owns the grid, for its Grid.ini section; defaults to
    // the class name of the top-level window.
    void setOwnerClassName(const QString &name);
    QString ownerClassName() const;

    // An ellipsis button in the cells of a column; editButtonClicked tells which field.
    void setEditButton(const QString &field, bool on);

Q_SIGNALS:
    void editButtonClicked(const QString &field);
    void indicatorMenuAboutToShow(QMenu *menu); // the owner adds its items

private:
    struct Private;
    Private *d;
};
