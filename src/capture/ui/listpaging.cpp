#include "listpaging.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "capturepage.h"
#include "capturerun.h"
#include "handlerguard.h"
#include "intervals.h"
#include "programtitles.h"
#include "prompter.h"
#include "startpage.h"
#include "webbrowser.h"

namespace {

void tell(const QString &text)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), text);
}

} // namespace

ListPaging::ListPaging(CapturePage &page, QWidget *parent) : QObject(parent), m_page(page)
{
    m_previous = new QPushButton(QStringLiteral("<<-上一页"), parent);
    m_previous->setObjectName(QStringLiteral("spSkinButton4"));
    m_btnnext = new QPushButton(QStringLiteral("下一页->>"), parent);
    m_btnnext->setObjectName(QStringLiteral("btnnext"));
    m_edittz = new QLineEdit(parent);
    m_edittz->setObjectName(QStringLiteral("edittz"));
    m_edittz->setMaximumWidth(60);
    m_edittz->installEventFilter(this);
    m_go = new QPushButton(QStringLiteral("Go"), parent);
    m_go->setObjectName(QStringLiteral("spSkinButton24"));
    m_gauge = new QProgressBar(parent);
    m_gauge->setObjectName(QStringLiteral("ProgressBar1"));
    m_gauge->setRange(0, 100);
    m_gauge->setFormat(QStringLiteral("%p%"));
    m_gauge->setMaximumWidth(160);
    m_gauge->setVisible(false);
    m_lp = new QLabel(QStringLiteral("正在处理数据..."), parent);
    m_lp->setObjectName(QStringLiteral("lp"));
    m_lp->setVisible(false);

    connectGuarded(m_btnnext, &QPushButton::clicked, this, [this] { btnnextClick(); });
    connectGuarded(m_previous, &QPushButton::clicked, this, [this] { spSkinButton4Click(); });
    connectGuarded(m_go, &QPushButton::clicked, this, [this] { spSkinButton24Click(); });
}

bool ListPaging::checkStart(bool taobaoOnly)
{
    if (m_page.Edit3()->text().isEmpty()) {
        tell(QStringLiteral("您还没有登录,请先登录！"));
        return false;
    }
    const StartPage start = startPageOf(m_page.ComboBox4()->currentText());
    if (start == StartPage::PaipaiHome) {
        tell(QStringLiteral("拍拍网不支持此功能！"));
        return false;
    }
    return !taobaoOnly || isTaobao(start);
}

void ListPaging::goToPage(int n)
{
    // The page's own script changes the page; a page without it stays as it is.
    WebBrowser *browser = m_page.EmbeddedWB1();
    QString error;
    browser->runScriptWithArgs(QStringLiteral("function (n) { gotoPageP(n); }"), {n}, &error);
    if (!browser->waitUntilComplete(Intervals::current().pageWaitPolls))
        browser->stop();
}

void ListPaging::btnnextClick()
{
    if (!checkStart(true))
        return;
    m_edittz->clear();
    if (!m_page.EmbeddedWB1()->pageText().contains(QStringLiteral("下一页"))) {
        tell(QStringLiteral("已是最后一页"));
        return;
    }
    CaptureRunState &run = m_page.run();
    ++run.currentPage;
    goToPage(run.currentPage);
}

void ListPaging::spSkinButton4Click()
{
    if (!checkStart(true))
        return;
    m_edittz->clear();
    CaptureRunState &run = m_page.run();
    --run.currentPage;
    if (run.currentPage < 1) {
        run.currentPage = 1;
        tell(QStringLiteral("已经是第一页了！"));
        return;
    }
    goToPage(run.currentPage);
}

void ListPaging::spSkinButton24Click()
{
    if (m_page.Edit3()->text().isEmpty()) {
        tell(QStringLiteral("您还没有登录,请先登录！"));
        return;
    }
    if (m_edittz->text().isEmpty()) {
        tell(QStringLiteral("请输入要跳转的网页！"));
        m_edittz->setFocus();
        return;
    }
    if (startPageOf(m_page.ComboBox4()->currentText()) == StartPage::PaipaiHome) {
        tell(QStringLiteral("拍拍网不支持此功能！"));
        return;
    }
    bool ok = false;
    const int n = m_edittz->text().toInt(&ok);
    if (!ok) {
        // Pasted text that is not a whole number: the page number keeps its value.
        tell(QStringLiteral("“%1”不是有效的页码，请输入整数！").arg(m_edittz->text()));
        m_edittz->setFocus();
        return;
    }
    m_page.run().currentPage = n;
    goToPage(n);
}

void ListPaging::EmbeddedWB1ProgressChange(int progress, int progressMax)
{
    if (progress < 1 || progressMax <= 1) {
        m_gauge->setValue(1);
        m_lp->hide();
        m_gauge->hide();
        return;
    }
    m_gauge->setValue(int(qint64(progress) * 100 / progressMax));
    m_gauge->show();
    m_lp->show();
}

bool ListPaging::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edittz || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Typed characters: digits and backspace only. Keys without text (arrows, Delete) pass.
    const QString text = static_cast<QKeyEvent *>(event)->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8))
        return false;
    QApplication::beep();
    return true;
}
