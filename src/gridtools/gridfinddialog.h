#pragma once

#include <QDialog>
#include <QString>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace GridFind {

// Upper-cases Latin letters a-z only; full-width letters and Chinese stay as they are.
QString upperLatin(const QString &text);
// Whether a cell text matches the text sought: equal with wholeValue, else containing it.
bool matches(const QString &value, const QString &sought, bool wholeValue, bool caseSensitive);
// Moves the grid's current row to the next matching row of the field, starting at the row
// after the current one (fromNext) or at the first. Views are suspended while it looks. On a
// miss the current row stays and "数据没找到，请重新输入条件" is shown; returns whether found.
bool search(DataGrid &grid, const QString &field, const QString &sought, bool fromNext,
            bool wholeValue, bool caseSensitive);

} // namespace GridFind

// The record search dialog "记录查找".
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control {
        Column,
        Field,
        Direction,
        WholeValue,
        CaseSensitive,
        Text,
        Find,
        FindNext,
        Cancel
    };

    explicit GridFindDialog(DataGrid &grid, QWidget *parent = nullptr);

    QComboBox *columnBox() const { return m_caption; }
    QComboBox *fieldBox() const { return m_field; } // hidden
    QComboBox *directionBox() const { return m_direction; }
    QCheckBox *wholeValueBox() const { return m_whole; }
    QCheckBox *caseSensitiveBox() const { return m_case; }
    QLineEdit *textBox() const { return m_text; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *findNextButton() const { return m_findDown; }
    QPushButton *cancelButton() const { return m_cancel; }

    void find();
    void findNext();

private:
    bool searchFrom(bool fromNext);

    DataGrid &m_grid;
    QComboBox *m_caption;
    QComboBox *m_field;
    QComboBox *m_direction;
    QCheckBox *m_whole;
    QCheckBox *m_case;
    QLineEdit *m_text;
    QPushButton *m_find;
    QPushButton *m_findDown;
    QPushButton *m_cancel;
};

// Opens the search dialog over the grid's visible columns; nothing on a missing grid or a
// closed or empty data set.
void FindInGrid(DataGrid *grid);
