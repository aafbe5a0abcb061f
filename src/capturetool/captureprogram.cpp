#include "captureprogram.h"

#include <cstdio>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "browserversion.h"
#include "clock.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "dumpcapture.h"
#include "dumpfile.h"
#include "formmain.h"
#include "global.h"
#include "gridsetup.h"
#include "handlerguard.h"
#include "intervals.h"
#include "orderlistpanel.h"
#include "prompter.h"
#include "settingspage.h"
#include "shell.h"

namespace {

constexpr int offScreenTop = -3000;

template <typename T> T *control(const QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (!widget)
        throw std::logic_error(std::string("the main window has no control ") + name);
    return widget;
}

} // namespace

CaptureProgram::CaptureProgram(TFormmain &window, Tdbhouse &dbhouse, TGlobal &settings,
                               QObject *parent)
    : QObject(parent), m_window(window), m_dbhouse(dbhouse), m_settings(settings)
{
    m_tzzcj = new QTimer(&m_window);
    m_tzzcj->setObjectName(QStringLiteral("tzzcj"));
    m_tzzcj->setSingleShot(true);
    m_tzzcj->setInterval(Intervals::current().captureStart);
    connect(m_tzzcj, &QTimer::timeout, this, [this] { tzzcjTimer(); });

    m_window.hooks().firstShowing = [this] {
        FormShow();
    };
}

QString CaptureProgram::caption()
{
    return QStringLiteral("淘宝订单自动采集");
}

void CaptureProgram::FormCreate()
{
    // Shown as usual, so that the first showing runs, but never drawn on any screen.
    m_window.setAttribute(Qt::WA_DontShowOnScreen);
    m_window.setWindowState(Qt::WindowNoState);
    m_window.move(m_window.x(), offScreenTop);
}

void CaptureProgram::start()
{
    QTimer::singleShot(0, &m_window, [this] { m_window.show(); });
}

void CaptureProgram::FormShow()
{
    // 1. The order database of the main program's folder.
    try {
        m_dbhouse.open(m_settings.str_exepath);
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    QStringLiteral("data error"));
        endProgram(1);
        return;
    }
    // A program that cannot finish its showing would stay on invisibly and turn every later
    // capture away as a second copy: after the error box it ends.
    if (!guarded([this] { showSettingsAndLists(); }))
        endProgram(1);
}

void CaptureProgram::showSettingsAndLists()
{
    // 2.
    DataSet *orders = m_dbhouse.qalldd();
    orders->close();
    orders->setSql(QStringLiteral("select * from tb_ddb order by  tbyhm,iid"));
    orders->open();
    // 3.
    dbware().ieVersion = BrowserVersionNumber(ReadIEVersion());
    // 4.
    dbware().mainWindowShown = true;
    // 5., 6., 8., 9.
    control<QTabWidget>(m_window, "PageControl1")->setCurrentIndex(0);
    if (OrderListPanel *list = m_window.orderListPanel())
        list->prepareFirstShowing(Clock::today());
    // 7.
    SettingsPage *settings = m_window.settingsPage();
    settings->cbkdgs()->setCurrentText(m_settings.str_mykd);
    settings->cbfhd()->setCurrentText(m_settings.str_myfhd);
    settings->cbdylx()->setChecked(m_settings.noteAfterWaybill());
    // 10. to 12.
    m_window.loadNavigatorLists();
    // 13.
    control<QCheckBox>(m_window, "cbdpxz")->setChecked(m_settings.senderByOrderShop());
    settings->cbcs2()->setChecked(m_settings.stableCapture());
    // 14. The watchdog has nothing to close here: this program's boxes wait for the user.
    m_window.Timer2()->start(Intervals::current().watchdog);
    // 15., 16.
    m_window.setWindowTitle(caption());
    m_tzzcj->start();
}

void CaptureProgram::tzzcjTimer()
{
    m_tzzcj->stop();
    BitBtn18Click();
}

void CaptureProgram::BitBtn18Click()
{
    // After an error the rows stored so far stay, but nothing is numbered and the main program
    // is not started; the program ends rather than lingering unseen.
    if (!guarded([this] { runCapture(); }))
        endProgram(1);
}

void CaptureProgram::runCapture()
{
    // 2. to 4.
    DumpCapture capture(DumpFile::read(DumpFile::path()));
    switch (capture.check()) {
    case DumpCapture::Outcome::TooFewParts:
        endProgram(0);
        return;
    case DumpCapture::Outcome::NotLogisticsList:
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    DumpCapture::wrongPageMessage());
        endProgram(0);
        return;
    default:
        break;
    }
    // 7. The rows of this run take the shop of the captured page, even when it has none.
    const QString nick = capture.shopNick();
    auto *shopBox = control<QComboBox>(m_window, "cbmcdp");
    shopBox->setCurrentText(nick);
    m_settings.str_dcdp = nick;
    // 8. to 11.
    if (capture.store(m_dbhouse.database(), shopBox->currentText(), dbware().ieVersion) ==
        DumpCapture::Outcome::NoOrderLabel) {
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    DumpCapture::wrongPageMessage());
        endProgram(0);
        return;
    }
    // 12.
    control<QTabWidget>(m_window, "PageControl1")->setCurrentIndex(0);
    m_window.AssignMergeNumbers();
    m_window.BitBtn12Click();
    // 13. to 15.
    m_dbhouse.close();
    ShellOpen(QDir(m_settings.str_exepath).filePath(QStringLiteral("Kestrow")));
    endProgram(0);
}

void CaptureProgram::endProgram(int exitCode)
{
    m_tzzcj->stop();
    m_window.Timer2()->stop();
    m_dbhouse.close();
    QCoreApplication::exit(exitCode);
}
