/*
 * Builds the paging controls on the capture page and moves the browser through the logistics list
 * by calling the page's own gotoPageP script with the page number kept in the run state. Previous
 * and next change run.currentPage by one, and Go sets it from the typed box; every press first
 * passes the login and start-page checks. goToPage waits a bounded number of polls for the load
 * and stops the browser when it does not complete. showLoadProgress drives the gauge and busy
 * label, and the event filter keeps the page box to digits.
 */
#include "listpaging.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "capturepage.h"
#include "capturerun.h"
#include "controltable.h"
#include "handlerguard.h"
#include "helpers.h"
#include "intervals.h"
#include "programtitles.h"
#include "prompter.h"
#include "startpage.h"
#include "webbrowser.h"

namespace {

// Every notice of the paging appears under the main program's title.
void tell(const QString &text)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), text);
}

using Control = ListPaging::Control;
// Each row pairs a control with its object name and, where given, its caption and the member its
// click calls; the constructor and pagingButton look rows up by control.
const ControlInfo<ListPaging, Control> controls[] = {
    {Control::Previous, "spSkinButton4", "<<-上一页", &ListPaging::previousPage},
    {Control::Next, "btnnext", "下一页->>", &ListPaging::nextPage},
    {Control::PageNumber, "edittz"},
    {Control::Go, "spSkinButton24", "Go", &ListPaging::goToTypedPage},
    {Control::Gauge, "ProgressBar1"},
    {Control::Busy, "lp", "正在处理数据..."},
};

// The paging's buttons sit on the capture page; their clicks go to the paging.
QPushButton *pagingButton(Control control, ListPaging *paging, QWidget *parent)
{
    auto *button = makeCaptioned<QPushButton>(controls, control, parent);
    // The clicked signal calls the row's handler on the paging through connectGuarded.
    connectGuarded(button, &QPushButton::clicked, paging, controlInfo(controls, control).handler);
    return button;
}

} // namespace

ListPaging::ListPaging(CapturePage &page, QWidget *parent) : QObject(parent), m_page(page)
{
    m_previous = pagingButton(Control::Previous, this, parent);
    m_next = pagingButton(Control::Next, this, parent);
    m_pageBox = named(controls, Control::PageNumber, new QLineEdit(parent));
    m_pageBox->setMaximumWidth(60);
    // Key presses on the box pass through this object's eventFilter first.
    m_pageBox->installEventFilter(this);
    m_go = pagingButton(Control::Go, this, parent);
    m_gauge = named(controls, Control::Gauge, new QProgressBar(parent));
    // With the range 0 to 100 and the "%p%" format, the gauge shows the percentage that
    // showLoadProgress computes.
    m_gauge->setRange(0, 100);
    m_gauge->setFormat(QStringLiteral("%p%"));
    m_gauge->setMaximumWidth(160);
    m_gauge->setVisible(false);
    m_busyLabel = makeCaptioned<QLabel>(controls, Control::Busy, parent);
    m_busyLabel->setVisible(false);
}

bool ListPaging::checkStart(bool taobaoOnly)
{
    // An empty address box counts as not logged in.
    if (m_page.addressBox()->text().isEmpty()) {
        tell(QStringLiteral("您还没有登录,请先登录！"));
        return false;
    }
    const StartPage start = startPageOf(m_page.startPageBox()->currentText());
    if (start == StartPage::PaipaiHome) {
        tell(QStringLiteral("拍拍网不支持此功能！"));
        return false;
    }
    // With taobaoOnly set, a start page other than the two Taobao entries (None or Other) ends the
    // press without a notice.
    return !taobaoOnly || isTaobao(start);
}

void ListPaging::goToPage(int n)
{
    // The page's own script changes the page; a page without it stays as it is.
    WebBrowser *browser = m_page.browser();
    QString error;
    // Any script error lands in error and is not read, so a page without gotoPageP stays as it is.
    browser->runScriptWithArgs(QStringLiteral("function (n) { gotoPageP(n); }"), {n}, &error);
    if (!browser->waitUntilComplete(Intervals::current().pageWaitPolls))
        browser->stop();
}

void ListPaging::nextPage()
{
    if (!checkStart(true))
        return;
    // The typed page number is cleared because the button decides the page.
    m_pageBox->clear();
    // The last page is recognised by the missing "下一页" text, and then the counter is not raised.
    if (!m_page.browser()->pageText().contains(QStringLiteral("下一页"))) {
        tell(QStringLiteral("已是最后一页"));
        return;
    }
    CaptureRunState &run = m_page.run();
    // The counter rises before the load, so it stays raised even when the load does not complete.
    ++run.currentPage;
    goToPage(run.currentPage);
}

void ListPaging::previousPage()
{
    if (!checkStart(true))
        return;
    m_pageBox->clear();
    CaptureRunState &run = m_page.run();
    --run.currentPage;
    // Example: on page 1 the counter drops to 0, is set back to 1 and the notice shows; nothing is
    // loaded.
    if (run.currentPage < 1) {
        run.currentPage = 1;
        tell(QStringLiteral("已经是第一页了！"));
        return;
    }
    goToPage(run.currentPage);
}

// Runs its checks inline in this order: login, empty box, then PaiPai. Unlike the arrows, an Other
// start page passes.
void ListPaging::goToTypedPage()
{
    if (m_page.addressBox()->text().isEmpty()) {
        tell(QStringLiteral("您还没有登录,请先登录！"));
        return;
    }
    if (m_pageBox->text().isEmpty()) {
        tell(QStringLiteral("请输入要跳转的网页！"));
        m_pageBox->setFocus();
        return;
    }
    if (startPageOf(m_page.startPageBox()->currentText()) == StartPage::PaipaiHome) {
        tell(QStringLiteral("拍拍网不支持此功能！"));
        return;
    }
    bool ok = false;
    // Example: "12" gives 12; text outside the int range leaves ok false.
    const int n = m_pageBox->text().toInt(&ok);
    if (!ok) {
        // Pasted text that is not a whole number: the page number keeps its value.
        tell(QStringLiteral("“%1”不是有效的页码，请输入整数！").arg(m_pageBox->text()));
        m_pageBox->setFocus();
        return;
    }
    // The counter takes the typed number before the load.
    m_page.run().currentPage = n;
    goToPage(n);
}

void ListPaging::showLoadProgress(int progress, int progressMax)
{
    // Example: a progress of 0, or a progressMax of 0 or 1, hides both widgets, so the division
    // below never sees a zero maximum.
    if (progress < 1 || progressMax <= 1) {
        m_gauge->setValue(1);
        m_busyLabel->hide();
        m_gauge->hide();
        return;
    }
    // The product is formed in qint64 so that progress times 100 cannot overflow int; for example,
    // 30 of 120 gives 25.
    m_gauge->setValue(int(qint64(progress) * 100 / progressMax));
    m_gauge->show();
    m_busyLabel->show();
}

bool ListPaging::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the page box are filtered; other events go on to QObject.
    if (watched != m_pageBox || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // A true result from DropsNonDigitKey keeps the key from reaching the box.
    return DropsNonDigitKey(static_cast<QKeyEvent *>(event), EnterKey::Dropped);
}
