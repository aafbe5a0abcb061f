#pragma once

class OrderListPage;
class MainWindow;

// The list's grid tools: find, filter, group statistics and export on the grid of the active status
// tab, from the list's pop-up menu, the main menu and the query tab's "高级筛选".
namespace GridToolCommands {
void install(MainWindow &frame, OrderListPage &page);
}
