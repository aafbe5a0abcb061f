/*
 * Builds the panel hidden, with a fixed notice, a progress label and a bar whose range serves as
 * the busy flag: 0 to 1 while idle and 0 to 0, Qt's running mode, between begin and end.
 */
#include "capturepanel.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "controltable.h"

namespace {

using Control = CapturePanel::Control;
const ControlInfo<CapturePanel, Control> controls[] = {
    {Control::Notice, "lcjts", "系统正在采集订单(建议暂停对电脑其它操作)，请稍等......"},
    {Control::Progress, "lcjts2", "系统正在采集订单，请稍等......"},
    {Control::BusyBar, "an1"},
};

QLabel *makeLabel(Control control, QWidget *parent)
{
    return makeCaptioned<QLabel>(controls, control, parent);
}

} // namespace

CapturePanel::CapturePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pcj"));
    setFrameShape(QFrame::StyledPanel);
    QLabel *notice = makeLabel(Control::Notice, this);
    m_progress = makeLabel(Control::Progress, this);
    m_busyBar = named(controls, Control::BusyBar, new QProgressBar(this));
    // busy reads a maximum of 0 as working, so the idle range must keep a maximum above 0.
    m_busyBar->setRange(0, 1);
    m_busyBar->setTextVisible(false);
    m_busyBar->setMaximumWidth(240);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(notice, 0, Qt::AlignHCenter);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addWidget(m_busyBar, 0, Qt::AlignHCenter);
    layout->addStretch();
    setVisible(false);
}

void CapturePanel::begin()
{
    m_progress->clear();
    m_busyBar->setRange(0, 0); // busy
    show();
    // Pending events are handled and the panel painted at once, so it shows before the caller's
    // step holds the thread.
    QApplication::processEvents();
    repaint();
}

void CapturePanel::end()
{
    m_busyBar->setRange(0, 1);
    hide();
}

void CapturePanel::setProgressText(const QString &text)
{
    m_progress->setText(text);
    // Painted at once, so the text changes during a step that does not return to the event loop.
    m_progress->repaint();
}

bool CapturePanel::busy() const
{
    // True from begin until end.
    return m_busyBar->maximum() == 0;
}
