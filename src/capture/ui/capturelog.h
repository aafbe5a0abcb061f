#pragma once

class MainWindow;
class OrderDataModule;

// The main window's log page "采集所有订单日志提示" as the capture's log: entering the page
// loads the capture log tb_rzb into it; an empty log keeps the page's text.
namespace CaptureLog {
void install(MainWindow &frame, OrderDataModule &dataModule);
} // namespace CaptureLog
