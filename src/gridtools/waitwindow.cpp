/*
 * Shows and hides one shared wait window for the whole run. waitWindow() makes it on the first
 * non-empty text and never deletes it. ShowWait sets the text, centres the window on the active
 * screen each time it goes from hidden to shown, and paints it at once. ShowWaitFor also attaches
 * a job, whose "停止" button asks the job to stop. The search animation's timer runs only while the
 * window is shown and steps through frameCount pictures.
 */
#include "waitwindow.h"

#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "jobservice.h"

// A magnifying glass circling over a computer: the desktop's "searching" picture, drawn here
// since no system animation is at hand.
class WaitWindow::SearchAnimation : public QWidget {
public:
    // At 90 ms a frame, one loop of 16 frames takes 1.44 seconds.
    static constexpr int frameCount = 16;

    explicit SearchAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
    {
        setObjectName(QStringLiteral("searchAnimation"));
        setFixedSize(44, 44);
        m_timer->setInterval(90);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] {
            // After frame 15 the animation wraps to frame 0.
            m_frame = (m_frame + 1) % frameCount;
            update();
        });
    }

    void start() { m_timer->start(); }
    void stop() { m_timer->stop(); }
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The computer: a screen on a small stand.
        const QRectF screen(4, 6, 28, 20);
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        painter.setBrush(QColor(0x4a, 0x7e, 0xc8));
        painter.drawRoundedRect(screen, 2, 2);
        painter.setBrush(QColor(0x80, 0x80, 0x80));
        painter.drawRect(QRectF(15, 26, 6, 4));
        painter.drawRect(QRectF(10, 30, 16, 3));
        // The glass, moving round the screen once a loop.
        constexpr double pi = 3.14159265358979;
        // Frame 0 puts the glass at (31, 20) and frame 4, a quarter turn, at (22, 27); the path is
        // an ellipse 9 wide and 7 high about (22, 20).
        const double angle = 2 * pi * m_frame / frameCount;
        const QPointF centre(22 + 9 * std::cos(angle), 20 + 7 * std::sin(angle));
        painter.setPen(QPen(QColor(0x6b, 0x4a, 0x1c), 3.5, Qt::SolidLine, Qt::RoundCap));
        // The handle runs down and right from the lens, from 5 to 11 pixels off its centre on each
        // axis.
        painter.drawLine(centre + QPointF(5, 5), centre + QPointF(11, 11));
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
        painter.setBrush(QColor(0xdd, 0xee, 0xff, 0xb0));
        painter.drawEllipse(centre, 7, 7);
    }

private:
    QTimer *m_timer;
    int m_frame = 0;
};

WaitWindow::WaitWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_animation(new SearchAnimation(this)), m_label(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this))
{
    setObjectName(QStringLiteral("FrmWait"));
    setWindowTitle(QStringLiteral("请稍候..."));
    setFixedSize(231, 58);
    // The window is shown without taking activation from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#FrmWait { border: 1px solid gray; background: white; }"));
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(19);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: black;"));
    m_stop->setObjectName(QStringLiteral("btnStop"));
    m_stop->setFocusPolicy(Qt::NoFocus);
    auto *top = new QHBoxLayout;
    top->addWidget(m_animation);
    top->addWidget(m_label, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_stop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addLayout(bottom);
    // With no job, or once the job it held is gone (m_job is a QPointer), a click does nothing.
    // Otherwise the button disables itself and the text changes before the job is asked to stop,
    // so a second click cannot ask again.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (!m_job)
            return;
        m_stop->setEnabled(false);
        setText(QStringLiteral("正在停止，请稍候"));
        m_job->stop();
    });
    // The window starts without the button, at 58 pixels high.
    showStop(false);
}

void WaitWindow::showStop(bool shown)
{
    m_stop->setVisible(shown);
    m_stop->setEnabled(shown);
    // The button adds 34 pixels: 92 high with it, 58 without.
    setFixedSize(231, shown ? 92 : 58);
}

void WaitWindow::setJob(Job *job)
{
    m_job = job;
    // The button is offered only for a job that can stop and has not been asked to yet. Attaching
    // a job already asked to stop keeps the button hidden.
    showStop(job && job->canStop() && !job->stopAsked());
}

void WaitWindow::setText(const QString &text)
{
    // Only a changed text is set on the label.
    if (m_label->text() != text)
        m_label->setText(text);
}

QString WaitWindow::text() const
{
    return m_label->text();
}

int WaitWindow::animationFrame() const
{
    return m_animation->frame();
}

void WaitWindow::showEvent(QShowEvent *event)
{
    // The animation runs only while the window is shown and halts in hideEvent.
    m_animation->start();
    QWidget::showEvent(event);
}

void WaitWindow::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

namespace {

WaitWindow *waitWindow(bool create)
{
    // One window for the whole run; asking without create before it exists gives null.
    static WaitWindow *window = nullptr;
    if (!window && create)
        window = new WaitWindow; // kept for the whole run
    return window;
}

} // namespace

void ShowWait(const QString &text)
{
    // An empty text never creates the window: when none exists, there is nothing to hide.
    WaitWindow *window = waitWindow(!text.isEmpty());
    if (!window)
        return;
    window->setText(text);
    if (text.isEmpty()) {
        window->setJob(nullptr);
        window->hide();
        return;
    }
    // The window is centred only when it goes from hidden to shown; while it is already up, a new
    // text leaves it where it is.
    if (window->isHidden()) {
        // In the middle of the screen the user works on, wherever it was shown last.
        const QWidget *active = QApplication::activeWindow();
        if (const QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->geometry().center());
            window->move(frame.topLeft());
        }
        window->show();
    }
    // repaint() paints now rather than on a later turn of the event loop, so the text shows even
    // if the caller then blocks.
    window->repaint();
}

void ShowWaitFor(Job *job, const QString &text)
{
    // The job is attached only with a text; an empty text goes on to ShowWait, which forgets the
    // job and hides the window.
    if (!text.isEmpty())
        waitWindow(true)->setJob(job);
    ShowWait(text);
}

WaitWindow *visibleWaitWindow()
{
    WaitWindow *window = waitWindow(false);
    return window && window->isVisible() ? window : nullptr;
}
