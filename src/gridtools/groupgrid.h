#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "connection.h"
#include "sqlvalue.h"

class DataGrid;
class DataSet;
class DataSetModel;
class QListWidget;
class QPushButton;
struct JobType;

namespace GroupStatistics {

// One column the user may group by or add up: its field, its caption and the kind of its field.
struct Choice {
    QString field;
    QString caption;
    int width = 80;
    FieldKind kind = FieldKind::Text;
};

// The grouping statement over the scratch table "grp": the grouping fields and then the sums,
// named c0, c1, ... by position, so that no caption reaches the SQL.
QString statement(const QList<Choice> &groupBy, const QList<Choice> &sums);
// Sets the grouping statement on the result and declares each sum of the kind of the column
// it adds up: a sum of amounts is an amount.
void prepareResult(DataSet &result, const QList<Choice> &groupBy, const QList<Choice> &sums);

// The scratch database "tmpgrp.mdb" of the program folder (an SQLite file), made when missing.
// A file that is no database throws DatabaseError naming it.
Connection openScratch();
QString scratchPath();
// Empties the scratch file: it holds a copy of the rows only while the statistics run. The
// journal goes first (left beside the emptied file, SQLite would roll its pages back in), then
// the file is cut to nothing, which SQLite reads as an empty database. False when the files
// cannot be changed. No connection may have the file open; also at the program's start, for
// what statistics that were killed left.
bool emptyScratch();
// Closes the connection (every copy of it) and empties the file; where that fails, drops the
// copy's table through SQLite instead, as a run that failed leaves it for the next.
void discardScratch(Connection &scratch);

} // namespace GroupStatistics

// The result window "分组统计后结果".
class GroupResultWindow : public QDialog {
    Q_OBJECT
public:
    GroupResultWindow(DataSet &result, const QStringList &captions, const QList<int> &widths,
                      QWidget *parent = nullptr);
    ~GroupResultWindow() override;

    DataGrid *grid() const { return m_grid; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *filterButton() const { return m_filter; }
    QPushButton *chartButton() const { return m_chart; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataSetModel *m_model;
    DataGrid *m_grid;
    QPushButton *m_close;
    QPushButton *m_print;
    QPushButton *m_find;
    QPushButton *m_filter;
    QPushButton *m_chart;
    bool m_setUp = false;
};

// The choice dialog "分组统计".
class GroupStatisticsDialog : public QDialog {
    Q_OBJECT
public:
    explicit GroupStatisticsDialog(DataGrid &grid, QWidget *parent = nullptr);
    ~GroupStatisticsDialog() override;

    QListWidget *groupChoices() const { return m_groupList; } // "分类选择"
    QListWidget *sumChoices() const { return m_sumList; }     // "汇总选择"
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *tickAllButton() const { return m_all; }
    QPushButton *untickAllButton() const { return m_none; }

    void tickAll(bool on);
    // "确定(&O)": copies the rows, groups them and shows the result window; once it has
    // closed, drops the copy and closes; on a failure shows it and stays open. The copy and
    // the grouping are a job of the program (JobService), and so is the drop: they run on a
    // thread of their own while the window paints, a paged list's rows read there on a
    // connection of their own, and the call returns at once. A second start meanwhile is
    // refused with a notice and closing waits for the job. The gauge's (and then the wait
    // window's) "停止" stops the copy or the grouping: nothing is shown, the copy is dropped
    // and the user is told so. Both windows are children of this dialog, so its modal run
    // does not block their clicks.
    void run();
    // From "确定" until the copy is dropped again (or a failure has been shown).
    bool running() const;
    static const JobType &jobType();

    // Shows the result window over the result, without waiting for it to close; tests replace
    // it to look at the result. The statistics end when the window has closed, at once when
    // it is not shown.
    std::function<void(GroupResultWindow &)> showResult;

private:
    struct Run;
    void showGroups(const std::shared_ptr<Run> &run, std::unique_ptr<DataSet> result);
    void closeResult(bool shown);
    void finish();
    void fail(const std::exception_ptr &error);
    QList<GroupStatistics::Choice> ticked(const QListWidget *list,
                                          const QList<GroupStatistics::Choice> &choices) const;

    DataGrid &m_grid;
    QList<GroupStatistics::Choice> m_groupChoices; // by list position
    QList<GroupStatistics::Choice> m_sumChoices;
    QListWidget *m_groupList;
    QListWidget *m_sumList;
    QPushButton *m_all;
    QPushButton *m_none;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    // The statistics under way: the list whose views wait, the scratch database, the result
    // and its window.
    bool m_running = false;
    QPointer<DataSet> m_source;
    Connection m_scratch;
    std::unique_ptr<DataSet> m_result;
    QPointer<GroupResultWindow> m_resultWindow;
    bool m_resultClosed = false;
};

// Opens the choice dialog for the grid; nothing on a missing grid or a closed or empty data set.
void GroupGrid(DataGrid *grid);
