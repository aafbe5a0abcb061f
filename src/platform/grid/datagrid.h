#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

class DataSet;
class DataSetModel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

// A data grid over a DataSetModel: titles that sort (several columns), footer rows with
// counts or sums, an optional filter row, an indicator drop-down menu in the top-left cell and
// a column layout that can be restored from Grid.ini. Several grids may share one model and
// so one current row.
//
// A new grid behaves like a bare grid of the old grid pack: titles are not buttons, nothing
// sorts, there are no footers and no filter row. The owner switches on what its design needs;
// SetupGrid (gridsetup.h) switches on the standard behaviour.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    // Footer value kinds, numbered as callers pass them.
    enum class FooterKind { None = 0, Sum = 1, Average = 2, Count = 3, FieldValue = 4, Text = 5 };

    // One footer cell of a column. Sums, averages and field values are taken from `field`, or
    // from the column's own field when it is empty; `text` is shown by the kind Text.
    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
        QString field;
    };

    struct Column {
        QString field;  // field of the data set
        QString title;  // column title; "|" splits it into levels when multi-level titles are on
        int width = 80; // pixels
        bool visible = true;
        QColor titleColour;      // title text; invalid: the header's own colour
        bool editButton = false; // an ellipsis button in the current cell
        int dropDownRows = 7;    // rows and width of a drop-down list opened from the column
        int dropDownWidth = 0;   // 0: as wide as the column
        QList<Footer> footers;   // footer row i shows footers[i]
        // The longest value the column must show whole: it is at least as wide as that value
        // needs in the grid's font of the moment, whatever its width says.
        QString widest;

        // The usual design entry: field, title, width and visibility; the rest as default.
        static Column of(const QString &field, const QString &title, int width,
                         bool visible = true);
        // The same from UTF-8 literals, as the design tables write them.
        static Column of(const char *field, const char *title, int width, bool visible = true)
        {
            return of(QString::fromUtf8(field), QString::fromUtf8(title), width, visible);
        }
    };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setModel(DataSetModel *model); // the view shares the model's selection model
    DataSetModel *model() const;
    DataSet *dataSet() const; // the model's data set, or nullptr
    QTableView *view() const;

    // Design layout: the columns shown, in order. Without columns the grid shows every field of
    // the data set under the model's titles.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const; // in shown order, with current widths and visibility
    int columnCount() const;
    Column column(int index) const;
    int columnIndex(const QString &field) const; // first column of the field (any case), or -1
    void setColumnWidth(int index, int width);
    void setColumnVisible(int index, bool visible);
    void setColumnTitle(int index, const QString &title);

    // The name of the window class that owns the grid, for its Grid.ini section; defaults to
    // the class name of the top-level window. Windows set their stable design name.
    void setOwnerClassName(const QString &name);
    QString ownerClassName() const;

    // Titles and sorting.
    void setTitleButtons(bool on); // a title click is a button click (titleClicked)
    bool titleButtons() const;
    void setAutoSortMarking(bool on); // a title click marks the column as the sort column
    bool autoSortMarking() const;
    void setMultiSortMarking(bool on); // Ctrl+click adds the column to the sort columns
    bool multiSortMarking() const;
    void setSortLocal(bool on); // the marks sort the grid's own data set in memory
    bool sortLocal() const;
    void setMultiTitle(bool on); // "|" in a title puts the parts on lines of their own
    bool multiTitle() const;

    // Sort marks, most significant first. With local sorting they are the data set's sort
    // fields; setting them sorts the data set (at once when it is open, else when it opens).
    QList<QPair<QString, Qt::SortOrder>> sortMarkers() const;
    void setSortMarkers(const QList<QPair<QString, Qt::SortOrder>> &markers);
    // What a click on the title of a column does; Ctrl adds the column to the sort columns.
    void clickTitle(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Rows. A row height or row lines of 0 is the grid's default height (about 22 pixels);
    // otherwise a row is rowHeight pixels plus rowLines lines of text high.
    void setRowHeight(int pixels);
    int rowHeight() const;
    void setRowLines(int lines);
    int rowLines() const;
    int effectiveRowHeight() const;
    void setRowNumbers(bool on); // the indicator column numbers the rows
    bool rowNumbers() const;
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setMultiSelect(bool on); // several rows may be selected
    bool multiSelect() const;

    // Current cell.
    int currentColumn() const; // column index of the current cell, or -1
    void setCurrentColumn(int index);
    QString currentField() const;
    QRect currentCellRect() const; // on the screen, for lists dropped down under the cell

    // Filter row under the titles: one edit per column. Local: the grid's data set is filtered
    // in memory to the rows whose value holds every edit's text, ignoring case.
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const;
    void setFilterLocal(bool on);
    bool filterLocal() const;
    QLineEdit *filterEdit(const QString &field) const; // nullptr while the row is hidden
    void setFilterText(const QString &field, const QString &text);
    QString filterText(const QString &field) const;
    void applyFilter(); // what Enter in a filter edit does

    // Indicator cell (the top-left corner).
    void setIndicatorDropDownSign(bool on);
    bool indicatorDropDownSign() const;
    void setIndicatorTitleButton(bool on);
    bool indicatorTitleButton() const;
    QToolButton *indicatorButton() const;
    QMenu *indicatorMenu() const;
    void clickIndicator(); // asks the owner for the menu's items and opens it when it has any

    // An ellipsis button in the current cell of a column; editButtonClicked tells which field.
    void setEditButton(const QString &field, bool on);
    bool hasEditButton(const QString &field) const;
    void clickEditButton(); // what a click on the button of the current cell does
    void setDropDownSize(const QString &field, int rows, int width);

    // Footer rows. The values are computed over the visible rows of the data set while the sum
    // list is active, and again after every change of its rows.
    void setSumListActive(bool on);
    bool sumListActive() const;
    void setFooterRowCount(int rows);
    int footerRowCount() const;
    QList<Footer> footers(int index) const;
    void setFooters(int index, const QList<Footer> &footers);
    // True while the sums of a data set read by page are not read yet: the footer paints
    // without them, and they are read once the rows have been painted.
    bool totalsPending() const;
    QString footerText(int footerRow, int index) const;
    QString footerText(int footerRow, const QString &field) const;

    // Helpers for the grid's parts: the grid column of a model column and back.
    int columnOfSection(int modelColumn) const;
    int sectionOfColumn(int index) const;
    bool isCheckColumn(int index) const; // a yes/no field, drawn as a check box
    // A shown section too narrow for a number it shows widens to `width` once the paint in
    // hand is over; the section keeps its width when it is wide enough already.
    void widenSection(int modelColumn, int width);
    // The columns with a widest value widen to show it in the view's font (after a font or
    // style change).
    void fitWidestValues();

Q_SIGNALS:
    void editButtonClicked(const QString &field);
    void indicatorMenuAboutToShow(QMenu *menu); // the owner adds its items
    void titleClicked(const QString &field);
    void sortMarkingChanged();
    void filterApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    Private *d;
};
