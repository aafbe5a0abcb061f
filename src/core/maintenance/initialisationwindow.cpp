#include "initialisationwindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "dataset.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "initialisation.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

using Control = InitialisationWindow::Control;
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
    QSizePolicy policy = m_progress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(policy);

    auto *start = makeButton(controls, Control::Start, this);
    auto *back = makeButton(controls, Control::Back, this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(warning);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(340, sizeHint().height());
}

void InitialisationWindow::initialise()
{
    if (!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("您确定要进行初始化吗？")))
        return;
    m_progress->setValue(1);
    m_progress->show();
    try {
        // The run changes nothing unless it completes.
        explainFailure(QStringLiteral("系统初始化没有完成，数据没有改动。"), [this] {
            Initialisation(m_dataModule.database())
                .run(ProgramSettings::defaultShopName(), [this](int position) {
                    m_progress->setValue(position);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
        });
    } catch (...) {
        m_progress->hide();
        throw;
    }
    m_progress->hide();
    Prompter::instance().notice(ProgramTitle::mainProgram(), QStringLiteral("初始化成功！"));
    DataSet *orders = m_dataModule.orderList();
    if (orders->isOpen())
        orders->reopen();
    accept();
}

void InitialisationWindow::back()
{
    reject();
}
