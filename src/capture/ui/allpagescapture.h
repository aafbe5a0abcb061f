#pragma once

#include <QString>

#include "connection.h"

class CapturePage;
class TGlobal;

// The unattended capture of every page of the Taobao logistics list: the mode buttons
// rb1/rb2, the start btncj2, one step per tick of tcj (BitBtn1), the page-on-screen capture
// that takes the last page (BitBtn11) and the stop button bitzc. Nothing modal happens between
// the start and the end of a run; a notice that ends a run comes after the timer stopped and
// the panel went away.
class AllPagesCapture {
public:
    AllPagesCapture(CapturePage &page, TGlobal &settings, const Connection &db);

    void rb1Click(); // all pages
    void rb2Click(); // current page
    void btncj2Click();
    void BitBtn1Click();
    void bitzcClick();

    // The page-on-screen capture. Returns false, with the message to tell, when the run must end.
    bool BitBtn11Click(QString &message);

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

    CapturePage &m_page;
    TGlobal &m_settings;
    Connection m_db;
    bool m_inStep = false;
};
