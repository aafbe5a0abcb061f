#include "gridtoolcommands.h"

#include <QAction>
#include <QPushButton>

#include "commands.h"
#include "conditionfilter.h"
#include "findingrid.h"
#include "formmain.h"
#include "gridexport.h"
#include "groupgrid.h"
#include "orderlistpage.h"

namespace GridToolCommands {

void install(TFormmain &frame, OrderListPage &page)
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
    frame.setCommand(Command::N95, find);
    frame.setCommand(Command::s_qkbj, find);
    frame.setCommand(Command::N2, filter);
    frame.setCommand(Command::N96, [activeGrid] { GroupGrid(activeGrid()); });
    frame.setCommand(Command::Excel1, exportGrid);
    frame.setCommand(Command::Excel2, exportGrid);
    // The button presses the menu's command, so it runs guarded like the menu item.
    QAction *filterCommand = frame.command(Command::N2);
    QObject::connect(page.spSkinButton25(), &QPushButton::clicked, filterCommand,
                     &QAction::trigger);
}

} // namespace GridToolCommands
