/*
 * Builds the main window over the fifteen EditingRows orders for tests. The constructor opens the
 * database, writes the rows, makes the window, fixes the clock, shows the window, fills the date
 * boxes and refreshes the list, in that order. The accessors hand out parts of the shared
 * MainWindowFixture, and the helpers select a row, switch the list view, read the listed and
 * stored iids, and press a row with the mouse.
 */
#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "editingrows.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "orderdatamodule.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "scriptedprompter.h"

// The main window over the fifteen editing rows, the clock at 2011-05-28 14:30:05, the list
// of 05-21 to 05-28 on "全部" in the detail view.
class EditingWindow {
public:
    EditingWindow() : fixture(EditingRows::T)
    {
        fixture.openDatabase();
        EditingRows::write(fixture.db());
        // The run stops with qFatal if the window cannot be made.
        if (!fixture.makeWindow())
            qFatal("the main window was not made");
        Clock::setFixed(EditingRows::now);
        fixture.window()->show();
        // setRange only fills the date boxes; the list takes the range on the requery that
        // follows.
        setRange(EditingRows::T.addDays(-7), EditingRows::T);
        requery();
    }

    MainWindowFixture fixture;

    Connection db() const { return fixture.db(); }
    MainWindow *window() const { return fixture.window(); }
    OrderListPage *page() const { return fixture.orderList()->page(); }
    OrderEditing *editing() const { return fixture.orderEditing(); }
    DataSet *orders() const { return fixture.dataModule()->orderList(); }
    DataSet *items() const { return fixture.dataModule()->mergeGroupRows(); }
    ScriptedPrompter *prompter() const { return fixture.prompter(); }

    void setRange(const QDate &from, const QDate &to)
    {
        page()->dateFromBox()->setText(EditingRows::day(from));
        page()->dateToBox()->setText(EditingRows::day(to));
    }
    void requery() { window()->refreshOrders(); }
    void setView(bool merge)
    {
        // The button is clicked only when the current view differs, so calling setView twice with
        // the same value leaves the view unchanged.
        if (page()->mergeView() != merge)
            page()->modeButton()->click();
    }
    void current(qint64 iid)
    {
        // The run stops if the row is not in the list, for example iid 6, whose day falls outside
        // the 05-21 to 05-28 range.
        if (!orders()->locate(QStringLiteral("iid"), iid))
            qFatal("row %lld is not listed", iid);
    }
    QList<qint64> listed() const
    {
        QList<qint64> iids;
        // Yields an empty list when the data set is not open.
        for (int row = 0; orders()->isOpen() && row < orders()->rowCount(); ++row)
            iids << orders()->value(row, QStringLiteral("iid")).toLongLong();
        return iids;
    }
    QVariant column(qint64 iid, const char *field) const
    {
        // Reads one column of one row straight from tb_ddb, not from the list, so it shows what a
        // command actually stored.
        return OrderRows::scalar(db(), QStringLiteral("select %1 from tb_ddb where iid= %2")
                                           .arg(QLatin1String(field))
                                           .arg(iid));
    }
    QList<qint64> stored() const
    {
        QList<qint64> iids;
        Query q(db());
        q.setSql(QStringLiteral("select iid from tb_ddb order by iid"));
        q.exec();
        while (q.next())
            iids << q.value(0).toLongLong();
        return iids;
    }
    // A press on a list row the way the user makes it.
    void pressRow(DataGrid *grid, int row)
    {
        QCoreApplication::processEvents();
        QTableView *view = grid->view();
        // The row is scrolled into view before its rectangle is taken, so the press lands on a
        // visible cell in column 3.
        const QModelIndex index = view->model()->index(row, 3);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
};
