#pragma once

class MainWindow;
class Tdbhouse;

// The main window's log page "采集所有订单日志提示" as the capture's log: entering the page
// loads the capture log tb_rzb into it; an empty log keeps the page's text.
namespace CaptureLog {
void install(MainWindow &frame, Tdbhouse &dbhouse);
} // namespace CaptureLog
