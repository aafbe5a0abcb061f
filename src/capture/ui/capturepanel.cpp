#include "capturepanel.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CapturePanel::CapturePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pcj"));
    setFrameShape(QFrame::StyledPanel);
    auto *notice =
        new QLabel(QStringLiteral("系统正在采集订单(建议暂停对电脑其它操作)，请稍等......"), this);
    notice->setObjectName(QStringLiteral("lcjts"));
    m_lcjts2 = new QLabel(QStringLiteral("系统正在采集订单，请稍等......"), this);
    m_lcjts2->setObjectName(QStringLiteral("lcjts2"));
    m_an1 = new QProgressBar(this);
    m_an1->setObjectName(QStringLiteral("an1"));
    m_an1->setRange(0, 1);
    m_an1->setTextVisible(false);
    m_an1->setMaximumWidth(240);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(notice, 0, Qt::AlignHCenter);
    layout->addWidget(m_lcjts2, 0, Qt::AlignHCenter);
    layout->addWidget(m_an1, 0, Qt::AlignHCenter);
    layout->addStretch();
    setVisible(false);
}

void CapturePanel::begin()
{
    m_lcjts2->clear();
    m_an1->setRange(0, 0); // busy
    show();
    QApplication::processEvents();
    repaint();
}

void CapturePanel::end()
{
    m_an1->setRange(0, 1);
    hide();
}

void CapturePanel::setProgressText(const QString &text)
{
    m_lcjts2->setText(text);
    m_lcjts2->repaint();
}

bool CapturePanel::busy() const
{
    return m_an1->maximum() == 0;
}
