#include "gridtoolcommands.h"

#include <functional>

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "commands.h"
#include "conditionfilter.h"
#include "datagrid.h"
#include "gridexport.h"
#include "gridfinddialog.h"
#include "groupgrid.h"
#include "mainwindow.h"
#include "orderlistpage.h"

namespace GridToolCommands {

void install(MainWindow &frame, OrderListPage &page)
{
    // Every status tab hands its grid over, "已打印" included.
    auto activeGrid = [&page] {
        return page.grid(page.activeTab());
    };
    const auto find = [activeGrid] {
        FindInGrid(activeGrid());
    };
    const auto filter = [activeGrid] {
        FilterGrid(activeGrid());
    };
    const auto exportGrid = [activeGrid] {
        ExportGrid(activeGrid(), true);
    };
    // Each asks whether the list has rows: it waits for them from the event loop.
    const auto onListRows = [&frame](std::function<void()> command) {
        return [&frame, command] {
            frame.runOnListRows(command);
        };
    };
    frame.setCommand(Command::FindInList, onListRows(find));
    frame.setCommand(Command::FindInListFromMenuBar, onListRows(find));
    frame.setCommand(Command::FilterOrders, onListRows(filter));
    frame.setCommand(Command::GroupStatistics,
                     onListRows([activeGrid] { GroupGrid(activeGrid()); }));
    frame.setCommand(Command::ExportToExcel, onListRows(exportGrid));
    frame.setCommand(Command::ExportToExcelFromMenuBar, onListRows(exportGrid));
    // The indicator drop-down of the first grid lists its columns, ticked to show or hide.
    DataGrid *first = page.grid(StatusTab::All);
    QObject::connect(first, &DataGrid::indicatorMenuAboutToShow, first, [first](QMenu *menu) {
        for (int c = 0; c < first->columnCount(); ++c) {
            const DataGrid::Column column = first->column(c);
            QString title = column.title;
            QAction *action = menu->addAction(title.replace(QLatin1Char('|'), QLatin1Char(' ')));
            action->setCheckable(true);
            action->setChecked(column.visible);
            QObject::connect(action, &QAction::toggled, first,
                             [first, c](bool on) { first->setColumnVisible(c, on); });
        }
    });
    // The button presses the menu's command, so it runs guarded like the menu item.
    QAction *filterCommand = frame.command(Command::FilterOrders);
    QObject::connect(page.filterButton(), &QPushButton::clicked, filterCommand, &QAction::trigger);
}

} // namespace GridToolCommands
