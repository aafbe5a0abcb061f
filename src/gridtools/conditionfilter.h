#pragma once

#include <stdexcept>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "inputerror.h"
#include "sqlfilter.h"

class DataGrid;
class DataSet;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// Condition lines of the filter dialog, such as
//   ddh like '%12%'
//   and tbyhm = 'abc'
// parsed here into a where-fragment with bound values: nothing typed reaches SQL as text.
namespace ConditionFilter {

// A line that does not parse, or names a field the data set lacks.
class Error : public InputError {
public:
    using InputError::InputError;
};

// The comparison words of the dialog in its order, and their operators.
QStringList comparisonWords();
QString operatorOf(const QString &comparisonWord); // empty for an unknown word
QString joinOf(const QString &joinWord);           // "并且" and, "或者" or; else empty

// A quoted literal: single quotes, a quote inside doubled.
QString quoted(const QString &value);
// The condition "field op literal"; like and not like wrap the value in "%".
QString condition(const QString &field, const QString &comparisonWord, const QString &value);

// Parses the lines (blank lines skipped) against the data set's fields into a filter for
// SqlFilter::apply; no lines give an empty one. Each further line starts with "and" or "or" and
// joins the result of all lines above it. Numbers and amounts compare as numbers, dates as
// dates, other values as the cells show them, Latin letters without regard to case; in like
// and not like "%" matches any run of characters, anything else itself. Throws Error naming
// the first line that fails.
SqlFilter::Filter parse(const DataSet &set, const QStringList &lines);

} // namespace ConditionFilter

// The condition filter dialog "记录筛选".
class ConditionFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConditionFilterDialog(DataGrid &grid, QWidget *parent = nullptr);

    QComboBox *columnBox() const { return m_column; }
    QComboBox *comparisonBox() const { return m_comparison; }
    QComboBox *joinBox() const { return m_join; }
    QComboBox *valueBox() const { return m_value; }
    QPlainTextEdit *conditionLines() const { return m_lines; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Ten values of the chosen column into the value list; on a list still arriving once its
    // first row is in.
    void fillSamples();
    void addCondition(); // "添加条件(&A)"
    void clearLines();   // "清空条件(&D)"
    void apply();        // "确定(&O)"

private:
    QString chosenField() const;
    void fillSamplesFromRows();
    QStringList lines() const;

    DataGrid &m_grid;
    QStringList m_fields; // per visible column, by caption position
    QStringList m_titles;
    QComboBox *m_join;
    QComboBox *m_column;
    QComboBox *m_comparison;
    QComboBox *m_value;
    QPlainTextEdit *m_lines;
    QPushButton *m_add;
    QPushButton *m_clear;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_samplesWaiting = false;
};

// Switches the data set's filter off and opens the filter dialog, once the rows read anew are
// known; nothing on a missing grid or a closed or empty data set, nor while the data set
// waits for its rows for another command.
void FilterGrid(DataGrid *grid);
