#pragma once

#include "productpicker.h"
#include "salesquerywindow.h"

class MainWindow;

// The import, statistics and query windows' commands on the main window: "淘宝订单导入",
// "拍拍订单导入", "发货统计", "销售统计" and "综合查询".
namespace OrderToolCommands {
void install(MainWindow &frame, const ProductPicker &pickProduct,
             const GroupStatisticsHook &groupGrid = {});
} // namespace OrderToolCommands
