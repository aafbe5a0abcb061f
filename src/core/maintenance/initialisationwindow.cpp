/*
 * Builds the initialisation dialog: a red warning, a progress bar that is hidden until a run
 * starts, and two buttons wired through the control table. initialise() asks for confirmation,
 * checks that no transaction is open on the program's connection, then hands the run to the job
 * service, which calls Initialisation::runOnFile on the job's thread and sends its progress back
 * through the Job's progress signal into the bar. The finishing callback releases the database
 * hold, restores the buttons, and on success reopens an open order list and accepts the dialog.
 * While the job runs, reject() does nothing, so neither Escape nor the back button closes the
 * window.
 */
#include "initialisationwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "controltable.h"
#include "dataset.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "initialisation.h"
#include "jobservice.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

// The job's type: a key and the caption the job service uses for this run.
const JobType initialisationJob{QStringLiteral("initialisation"), QStringLiteral("系统初始化")};
// Failure text used twice: for the transaction check and as the job's failure message.
const QString notDone = QStringLiteral("系统初始化没有完成，数据没有改动。");

using Control = InitialisationWindow::Control;
// Maps each Control to its object name, caption and handler; named() and makeButton() read this
// table. The progress bar has no caption and no handler.
const ControlInfo<InitialisationWindow, Control> controls[] = {
    {Control::Progress, "pg1"},
    {Control::Start, "spSkinButton12", "开始初始化", &InitialisationWindow::initialise},
    {Control::Back, "spSkinButton1", "返回", &InitialisationWindow::back},
};

} // namespace

InitialisationWindow::InitialisationWindow(OrderDataModule &dataModule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("Formxtcsh"));
    setWindowTitle(QStringLiteral("系统初始化"));

    auto *warning = new QVBoxLayout;
    auto *attention = new QLabel(QStringLiteral("注意："), this);
    QFont bold = attention->font();
    bold.setBold(true);
    attention->setFont(bold);
    warning->addWidget(attention);
    for (const QString &line : {QStringLiteral("系统如果被初始化，则原有的"),
                                QStringLiteral("数据将被清空，且不可恢复！")}) {
        auto *label = new QLabel(line, this);
        label->setStyleSheet(QStringLiteral("color: #c00000;"));
        label->setIndent(24);
        warning->addWidget(label);
    }

    m_progress = named(controls, Control::Progress, new QProgressBar(this));
    m_progress->setRange(0, 100);
    m_progress->hide();
    // Keeping the bar's size while hidden means the dialog's fixed height already counts it, so
    // showing the bar moves nothing.
    QSizePolicy policy = m_progress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(policy);

    auto *start = m_start = makeButton(controls, Control::Start, this);
    auto *back = m_back = makeButton(controls, Control::Back, this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(warning);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    // The width is fixed at 340 and the height taken from the layout's hint, which includes the
    // hidden bar because its size is retained.
    setFixedSize(340, sizeHint().height());
}

void InitialisationWindow::initialise()
{
    if (!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("您确定要进行初始化吗？")))
        return;
    // The check runs before any job exists, with notDone as the text for its failure.
    explainFailure(notDone,
                   [this] { Initialisation::requireNoTransaction(m_dataModule.database()); });
    // The deletes of a large database take seconds: on the job's thread and a connection of
    // its own, in one transaction, while this window paints the progress. Timers that would
    // write wait meanwhile.
    auto hold = std::make_shared<DatabaseHold>();
    // The finishing callback may run after the dialog is gone; the QPointer is then null and the
    // window is left alone.
    const QPointer<InitialisationWindow> window(this);
    // The callback reaches the data module through this pointer rather than through the window,
    // which may no longer exist.
    OrderDataModule *dataModule = &m_dataModule;
    // The window shows the progress in its own bar.
    const Job *job = JobService::instance().run<void>(
        initialisationJob, this,
        [path = m_dataModule.database().path(),
         keptShop = ProgramSettings::defaultShopName()](const JobContext &job) {
            // Positions are reported out of 100, matching the bar's range of 0 to 100.
            Initialisation::runOnFile(path, keptShop,
                                      [&job](int position) { job.progress()(position, 100); });
        },
        [window, dataModule, hold](JobResult<void> &result) mutable {
            // Released first, so the timers that wait on the hold can write again even when the
            // run failed.
            hold.reset();
            if (window)
                window->showRunning(false);
            // The run changes nothing unless it completes.
            if (!result.succeeded())
                return;
            Prompter::instance().notice(ProgramTitle::mainProgram(),
                                        QStringLiteral("初始化成功！"));
            // Only an open order list is reopened, so it shows the emptied data; a closed one
            // stays closed.
            DataSet *orders = dataModule->orderList();
            if (orders->isOpen())
                orders->reopen();
            if (window)
                window->accept();
        },
        {notDone});
    // No job was started, so the buttons stay enabled and the bar stays hidden.
    if (!job)
        return;
    // The bar is the connection's context, so the connection ends when the bar is destroyed.
    connect(job, &Job::progress, m_progress,
            [this](int position) { m_progress->setValue(position); });
    showRunning(true);
}

void InitialisationWindow::showRunning(bool running)
{
    m_start->setEnabled(!running);
    m_back->setEnabled(!running);
    // Starting at 1 rather than 0 shows a filled part at once, before the first report arrives.
    if (running)
        m_progress->setValue(1);
    m_progress->setVisible(running);
}

void InitialisationWindow::back()
{
    reject();
}

void InitialisationWindow::reject()
{
    // Escape and the back button both end here; while a job run for this window is going, the
    // close is ignored.
    if (!JobService::instance().runsFor(this))
        QDialog::reject();
}
