#pragma once

#include <QString>

#include "connection.h"

class CaptureRunView;
class ProgramSettings;

// The current-page capture ("采集当前页订单"): stores the Taobao orders of the logistics
// list that the browser shows, shows the orders it skipped as already stored, numbers the new
// merge groups and refreshes the order list. With the PaiPai home page as start page the same
// button starts the timer-driven PaiPai capture instead.
class CurrentPageCapture {
public:
    CurrentPageCapture(CaptureRunView &view, ProgramSettings &settings, const Connection &db);

    void capture();
    // True while a run drives the browser; a click meanwhile is ignored.
    bool running() const { return m_running; }

private:
    void startPaipai();
    void captureTaobao();
    CaptureRunView &m_view;
    ProgramSettings &m_settings;
    Connection m_db;
    bool m_running = false;
};
