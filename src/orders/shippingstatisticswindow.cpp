/*
 * Runs the shipping statistics dialog. runStatistics checks both date boxes and has
 * OrderStatisticsStore refill tb_fhtjb for the range, passing a heading built from the dates as
 * typed. It then reopens the statistics data set and previews the template report/fhtj.rmf. The
 * constructor registers the data set in the report's data registry under "qftjb_s", which is how
 * the loaded template reaches the rows. The window owns the registry and the report and deletes
 * both itself; open runs the dialog modally on the stack.
 */
#include "shippingstatisticswindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dataset.h"
#include "datebox.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderdatamodule.h"
#include "orderlistquery.h"
#include "orderstatisticsstore.h"
#include "paths.h"
#include "programtitles.h"
#include "prompter.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportpreview.h"

namespace {
const QString title = ProgramTitle::mainProgram();
}

// m_registry is built before m_report, which receives it; this matches the header's declaration
// order.
ShippingStatisticsWindow::ShippingStatisticsWindow(OrderDataModule &dataModule, QWidget *parent)
    : QDialog(parent), m_dataModule(dataModule),
      m_statisticsRows(dataModule.makeAttached(QStringLiteral("qfhls"),
                                               QStringLiteral("发货统计列表"), this,
                                               QStringLiteral("select * from tb_fhtjb"))),
      m_registry(new ReportDataRegistry), m_report(new Report(m_registry))
{
    setObjectName(QStringLiteral("TFormfhtj"));
    setWindowTitle(QStringLiteral("发货统计"));

    const DateRangeBoxes range = DateRangeBoxes::make();
    m_from = range.from;
    m_to = range.to;
    auto *run = new QPushButton(QStringLiteral("统计"));
    run->setObjectName(QStringLiteral("spSkinButton1"));
    auto *back = new QPushButton(QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("spSkinButton2"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("统计日期从")), 0, 0);
    grid->addWidget(m_from->box(), 0, 1);
    grid->addWidget(m_from->button(), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("到")), 1, 0);
    grid->addWidget(m_to->box(), 1, 1);
    grid->addWidget(m_to->button(), 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(run);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The report reads tb_fhtjb by this name.
    m_registry->add(QStringLiteral("qftjb_s"), m_statisticsRows);

    connectGuarded(run, &QPushButton::clicked, this, &ShippingStatisticsWindow::runStatistics);
    connect(back, &QPushButton::clicked, this, &QDialog::close);
}

// The report is deleted first, before the registry it was built with.
ShippingStatisticsWindow::~ShippingStatisticsWindow()
{
    delete m_report;
    delete m_registry;
}

void ShippingStatisticsWindow::open(OrderDataModule &dataModule, QWidget *parent)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    ShippingStatisticsWindow window(dataModule, parent);
    window.exec();
}

QLineEdit *ShippingStatisticsWindow::dateFromBox() const
{
    return m_from->box();
}

QLineEdit *ShippingStatisticsWindow::dateToBox() const
{
    return m_to->box();
}

void ShippingStatisticsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        dateFromBox()->setFocus();
}

// The texts are joined exactly as typed, with no spaces or reformatting: from "A" and "B" the
// heading is "日期从:A到:B发货统计报表".
QString ShippingStatisticsWindow::heading(const QString &from, const QString &to)
{
    return QStringLiteral("日期从:") + from + QStringLiteral("到:") + to +
           QStringLiteral("发货统计报表");
}

void ShippingStatisticsWindow::runStatistics()
{
    Prompter &prompter = Prompter::instance();
    // The boxes are checked from-date first; the first empty one gets the notice and the focus, so
    // only non-empty text reaches parseDateText.
    for (QLineEdit *box : {dateFromBox(), dateToBox()}) {
        if (box->text().isEmpty()) {
            prompter.notice(title, QStringLiteral("日期不能为空！"));
            box->setFocus();
            return;
        }
    }
    const QDateTime from = OrderListQuery::parseDateText(dateFromBox()->text());
    const QDateTime to = OrderListQuery::parseDateText(dateToBox()->text());
    // The refill returns the number of rows it wrote, and that count decides whether a report is
    // shown at all.
    const int rows = explainFailure(QStringLiteral("发货统计没有做完，统计表没有改动。"), [&] {
        return OrderStatisticsStore(m_dataModule.database())
            .refillShippingStatistics(from, to,
                                      heading(dateFromBox()->text(), dateToBox()->text()));
    });
    // A count of 0 ends the run with a notice before the data set or the report is touched.
    if (rows == 0) {
        prompter.notice(title, QStringLiteral("没有您需要的数据！"));
        return;
    }
    // The report reads the new rows.
    DataSet *statistics = m_statisticsRows;
    statistics->close();
    OrderStatisticsStore::openShippingStatistics(*statistics);

    // The template path is taken from the program folder, not from the working directory.
    const QString templatePath =
        QDir(Paths::programFolder()).filePath(QStringLiteral("report/fhtj.rmf"));
    // A missing or unreadable template is reported with its path in native separators, and no
    // preview opens.
    if (!m_report->load(templatePath)) {
        prompter.notice(title, QStringLiteral("报表模板“%1”没有找到或无法读取。")
                                   .arg(QDir::toNativeSeparators(templatePath)));
        return;
    }
    ReportPreview::showReport(m_report, {}, this);
}
