#pragma once

#include "formxstjcx.h"
#include "productpicker.h"

class TFormmain;

// The import, statistics and query windows' commands on the main window: "淘宝订单导入",
// "拍拍订单导入", "发货统计", "销售统计" and "综合查询".
namespace OrderToolCommands {
void install(TFormmain &frame, const ProductPicker &pickProduct,
             const GroupStatisticsHook &groupGrid = {});
} // namespace OrderToolCommands
