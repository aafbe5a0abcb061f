#pragma once

#include <QString>

#include "connection.h"

class CaptureRunView;
class ProgramSettings;

// The unattended capture of every page of the Taobao logistics list: the mode choices, the
// start, one step per tick of the capture timer, the capture of the page on screen that takes
// the last page, and the stop button. Nothing modal happens between the start and the end of
// a run; a notice that ends a run comes after the timer stopped and the panel went away.
class AllPagesCapture {
public:
    AllPagesCapture(CaptureRunView &view, ProgramSettings &settings, const Connection &db);

    void chooseAllPages();
    void chooseCurrentPage();
    void start();
    void runStep(); // one tick of the capture timer
    void stop();

    // The page-on-screen capture. Returns false, with the message to tell, when the run must end.
    bool captureShownPage(QString &message);

    static QString timedOut(); // "淘宝已超时或网络断线退出，或您还没有登录！"
    static QString notLoggedIn(); // "您还没有登录,请先登录！"

private:
    void chooseMode(bool allPages);
    bool step(QString &message);
    void lastPage(QString &message);
    void endOfRun();
    // Asks the list page for page n and waits for it. False, with the message, when the load
    // failed or did not complete; the stop button ends the run without a message.
    bool goToPage(int n, QString &message, bool scriptErrorEndsRun);
    bool pause(int msecs);

    CaptureRunView &m_view;
    ProgramSettings &m_settings;
    Connection m_db;
    bool m_inStep = false;
};
