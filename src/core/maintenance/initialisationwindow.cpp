#include "formxtcsh.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dataset.h"
#include "dbhouse.h"
#include "explainederror.h"
#include "global.h"
#include "handlerguard.h"
#include "initialisation.h"
#include "programtitles.h"
#include "prompter.h"

TFormxtcsh::TFormxtcsh(Tdbhouse &dbhouse, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dbhouse(dbhouse)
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

    m_pg1 = new QProgressBar(this);
    m_pg1->setObjectName(QStringLiteral("pg1"));
    m_pg1->setRange(0, 100);
    m_pg1->hide();
    QSizePolicy policy = m_pg1->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_pg1->setSizePolicy(policy);

    auto *start = new QPushButton(QStringLiteral("开始初始化"), this);
    start->setObjectName(QStringLiteral("spSkinButton12"));
    start->setAutoDefault(false);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("spSkinButton1"));
    back->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(warning);
    layout->addWidget(m_pg1);
    layout->addLayout(buttons);
    setFixedSize(340, sizeHint().height());

    connectGuarded(start, &QPushButton::clicked, this, &TFormxtcsh::spSkinButton12Click);
    connectGuarded(back, &QPushButton::clicked, this, &TFormxtcsh::spSkinButton1Click);
}

void TFormxtcsh::spSkinButton12Click()
{
    if (!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("您确定要进行初始化吗？")))
        return;
    m_pg1->setValue(1);
    m_pg1->show();
    try {
        // The run changes nothing unless it completes.
        explainFailure(QStringLiteral("系统初始化没有完成，数据没有改动。"), [this] {
            Initialisation(m_dbhouse.database())
                .run(TGlobal::defaultShopName(), [this](int position) {
                    m_pg1->setValue(position);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
        });
    } catch (...) {
        m_pg1->hide();
        throw;
    }
    m_pg1->hide();
    Prompter::instance().notice(ProgramTitle::mainProgram(), QStringLiteral("初始化成功！"));
    DataSet *orders = m_dbhouse.qalldd();
    if (orders->isOpen())
        orders->reopen();
    accept();
}

void TFormxtcsh::spSkinButton1Click()
{
    reject();
}
