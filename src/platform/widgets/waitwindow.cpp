/*
 * Builds the frameless, always-on-top wait and progress windows, together with the one wait window
 * kept for ShowWait and the JobWindows presenter. Each WaitWindow setter changes its labels, bar
 * or stop button. Any change in which parts are shown goes through fit(), which resizes the window
 * and re-centres it if shown. JobWindows::present makes one window per job and records it in
 * jobWindows. The window is then driven by the job's lookChanged, progress and workEnded signals,
 * and shown at once or after jobLookDelayMs when the look is delayed. visibleWaitWindow checks the
 * job windows first, then the kept one.
 */
#include "waitwindow.h"

#include <cmath>
#include <memory>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// A magnifying glass circling over a computer: the desktop's "searching" picture, drawn here
// since no system animation is at hand.
class WaitWindow::SearchAnimation : public QWidget {
public:
    // At the 90 ms interval set below, the 16 frames make one loop in 1.44 s.
    static constexpr int frameCount = 16;

    explicit SearchAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
    {
        setObjectName(QStringLiteral("searchAnimation"));
        setFixedSize(44, 44);
        m_timer->setInterval(90);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] {
            // Wraps from 15 back to 0.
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
        const double angle = 2 * pi * m_frame / frameCount;
        // The glass centre runs on an ellipse with radii 9 and 7 around (22, 20). Frame 0 puts it
        // at (31, 20), and frame 4, a quarter turn on, at (22, 27).
        const QPointF centre(22 + 9 * std::cos(angle), 20 + 7 * std::sin(angle));
        painter.setPen(QPen(QColor(0x6b, 0x4a, 0x1c), 3.5, Qt::SolidLine, Qt::RoundCap));
        // The handle starts at offset (5, 5), about 7.07 from the centre, just outside the lens's
        // radius of 7. It runs down-right to (11, 11).
        painter.drawLine(centre + QPointF(5, 5), centre + QPointF(11, 11));
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
        painter.setBrush(QColor(0xdd, 0xee, 0xff, 0xb0));
        painter.drawEllipse(centre, 7, 7);
    }

private:
    QTimer *m_timer;
    int m_frame = 0;
};

WaitWindow::WaitWindow(JobLook::Window shape, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_shape(shape), m_animation(new SearchAnimation(this)), m_label(new QLabel(this)),
      m_doing(new QLabel(this)), m_bar(new QProgressBar(this)), m_rows(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this))
{
    // Showing the window does not take activation from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(19);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: black;"));
    m_doing->setObjectName(QStringLiteral("lblDoing"));
    m_doing->setStyleSheet(QStringLiteral("color: black;"));
    m_doing->hide();
    m_bar->setObjectName(QStringLiteral("Gauge"));
    m_bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; } QProgressBar { "
                                        "border: 1px solid black; text-align: center; }"));
    m_bar->setFixedSize(300, 20);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_rows->setObjectName(QStringLiteral("lblRows"));
    m_rows->setStyleSheet(QStringLiteral("color: black;"));
    m_rows->hide();
    m_stop->setObjectName(QStringLiteral("btnStop"));
    m_stop->setFocusPolicy(Qt::NoFocus);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_label);
    texts->addWidget(m_doing);
    auto *top = new QHBoxLayout;
    top->addWidget(m_animation, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_rows, 1);
    bottom->addWidget(m_stop, 0, Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_bar);
    layout->addLayout(bottom);
    // The job is held by a QPointer, so a deleted job makes the click do nothing. Disabling the
    // button first keeps a second click from asking the job again.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (!m_job)
            return;
        m_stop->setEnabled(false);
        setDoing(QStringLiteral("正在停止…"));
        m_job->stop();
    });
    m_stop->hide();
    // Called last, because setShape ends in fit(), which needs the layout built above.
    setShape(shape);
}

void WaitWindow::setShape(JobLook::Window shape)
{
    m_shape = shape;
    const bool gauge = shape == JobLook::Window::Gauge;
    setObjectName(gauge ? QStringLiteral("Frmgauge") : QStringLiteral("FrmWait"));
    setWindowTitle(gauge ? QStringLiteral("请稍候") : QStringLiteral("请稍候..."));
    setStyleSheet(
        QStringLiteral("#%1 { border: 1px solid gray; background: white; }").arg(objectName()));
    m_animation->setVisible(!gauge);
    m_bar->setVisible(gauge);
    if (gauge)
        m_bar->setValue(0);
    // Every change of shape drops any rows text left over from the previous shape.
    m_rows->clear();
    m_rows->hide();
    fit();
}

void WaitWindow::fit()
{
    // The plain wait window is 231 by 58; what it shows beyond its caption makes it larger,
    // never cutting "停止".
    const bool plain = !m_doing->isVisibleTo(this) && !m_bar->isVisibleTo(this) &&
                       !m_rows->isVisibleTo(this) && !m_stop->isVisibleTo(this) &&
                       m_shape == JobLook::Window::Wait;
    if (plain) {
        setFixedSize(231, 58);
    } else {
        // The earlier fixed size is lifted so the window can be measured anew. activate() brings
        // the layout's hints up to date for parts just shown or hidden.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->activate();
        const QSize hint = sizeHint().expandedTo(layout()->minimumSize());
        // Example: a hint of 210 by 90 gives 231 by 90, while a hint of 300 wide keeps 300.
        setFixedSize(qMax(hint.width(), 231), hint.height());
    }
    // A hidden window is not moved here; the callers centre it right before showing it.
    if (isVisible())
        centre();
}

void WaitWindow::setJob(Job *job)
{
    m_job = job;
    // The button is offered only for a job that can stop and has not been asked to yet. A window
    // kept after a stop request therefore does not offer it again.
    const bool stop = job && job->canStop() && !job->stopAsked();
    m_stop->setVisible(stop);
    m_stop->setEnabled(stop);
    fit();
}

void WaitWindow::setText(const QString &text)
{
    if (m_label->text() != text)
        m_label->setText(text);
}

QString WaitWindow::text() const
{
    return m_label->text();
}

void WaitWindow::setDoing(const QString &text)
{
    // Returns early when both the text and the visibility it implies already match. Repeated look
    // updates then cost no re-fit.
    if (m_doing->text() == text && m_doing->isVisibleTo(this) == !text.isEmpty())
        return;
    m_doing->setText(text);
    m_doing->setVisible(!text.isEmpty());
    fit();
}

QString WaitWindow::doing() const
{
    return m_doing->text();
}

void WaitWindow::setProgress(int done, int total, bool rows)
{
    // True only when the bar is shown and the rows label's visibility already matches rows.
    // Otherwise the parts are shown below and the window is re-fitted once.
    const bool wasShown = m_bar->isVisibleTo(this) && m_rows->isVisibleTo(this) == rows;
    if (total > 0) {
        m_bar->setRange(0, 100);
        m_bar->setValue(OffThread::percent(done, total));
    } else {
        m_bar->setRange(0, 0); // moving, while the total is not known
    }
    if (rows) {
        // The Chinese locale groups digits: done 12345 of total 20000 shows "12,345 / 20,000 行".
        const QLocale locale(QLocale::Chinese, QLocale::China);
        m_rows->setText(
            total > 0
                ? QStringLiteral("%1 / %2 行").arg(locale.toString(done), locale.toString(total))
                : QStringLiteral("已处理 %1 行").arg(locale.toString(done)));
    }
    if (!wasShown) {
        m_bar->setVisible(true);
        m_rows->setVisible(rows);
        fit();
    }
    if (isVisible())
        repaint();
}

QString WaitWindow::progressText() const
{
    // Empty whenever the rows label is hidden, even if it still holds earlier text.
    return m_rows->isVisibleTo(this) ? m_rows->text() : QString();
}

int WaitWindow::animationFrame() const
{
    return m_animation->frame();
}

void WaitWindow::centre()
{
    QRect frame = frameGeometry();
    // With a parent, the parent's top-level window is used; without one, the active window, which
    // may be this window itself.
    const QWidget *over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // Centres over the chosen window only when it is another window and is shown. Otherwise the
    // window goes to the middle of that window's screen, or of the primary screen when there is no
    // window. With no screen at all, it stays where it is.
    if (over && over != this && over->isVisible()) {
        frame.moveCenter(over->frameGeometry().center());
    } else if (const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->geometry().center());
    }
    move(frame.topLeft());
}

void WaitWindow::showEvent(QShowEvent *event)
{
    // Only the wait shape animates; the gauge shape shows its bar instead.
    if (m_shape == JobLook::Window::Wait)
        m_animation->start();
    QWidget::showEvent(event);
}

void WaitWindow::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

namespace {

WaitWindow *keptWaitWindow(bool create)
{
    // A QPointer, so a kept window that was deleted is made anew on the next non-empty text. It is
    // created without a parent.
    static QPointer<WaitWindow> window;
    if (!window && create)
        window = new WaitWindow; // kept for the whole run
    return window;
}

// The windows of the jobs running now.
QList<QPointer<WaitWindow>> &jobWindows()
{
    static QList<QPointer<WaitWindow>> windows;
    return windows;
}

} // namespace

void ShowWait(const QString &text)
{
    // An empty text never creates the window; it only hides one that exists.
    WaitWindow *window = keptWaitWindow(!text.isEmpty());
    if (!window)
        return;
    window->setText(text);
    if (text.isEmpty()) {
        window->hide();
        return;
    }
    // Centred only when it is first shown, so a window already up stays where it is while its text
    // changes.
    if (window->isHidden()) {
        // Over the window the user works in, wherever it was shown last.
        window->centre();
        window->show();
    }
    window->repaint();
}

WaitWindow *visibleWaitWindow()
{
    // Job windows come first, in the order the jobs started, and the first shown one is returned.
    for (const QPointer<WaitWindow> &window : std::as_const(jobWindows())) {
        if (window && window->isVisible())
            return window;
    }
    WaitWindow *window = keptWaitWindow(false);
    return window && window->isVisible() ? window : nullptr;
}

void JobWindows::install()
{
    // A function-local static, so the presenter whose address the service keeps lives until the
    // program ends.
    static JobWindows presenter;
    JobService::instance().setPresenter(&presenter);
}

void JobWindows::present(Job &job)
{
    // A child of the window that started the job: a modal dialog blocks every window but its
    // own, so the one up now is the parent when there is one.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent) {
        if (auto *owner = qobject_cast<QWidget *>(job.owner()))
            parent = owner->window();
    }
    if (!parent)
        parent = QApplication::activeWindow();
    const QPointer<WaitWindow> window = new WaitWindow(job.look().window, parent);
    // Closing the window deletes it, and its QPointer entries then read null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Entries of windows already destroyed are removed before the new one is added, so the list
    // does not grow from job to job.
    jobWindows().removeAll(QPointer<WaitWindow>());
    jobWindows().append(window);
    // Shared by showLook's copies and the delay timer. For a delayed look it stays false until the
    // delay passes, so earlier lookChanged signals do nothing.
    auto shown = std::make_shared<bool>(!job.look().delayed());
    // Connected with window as the context object, so the connection ends when either the job or
    // the window is destroyed.
    const auto showLook = [window, running = &job, shown] {
        if (!window || !*shown)
            return;
        const JobLook &look = running->look();
        // A look of None hides the window but keeps it, so a later look can show it again.
        if (look.window == JobLook::Window::None) {
            window->hide();
            return;
        }
        window->setShape(look.window);
        window->setText(look.caption);
        window->setDoing(look.text);
        window->setJob(running);
        if (look.showsRows())
            window->setProgress(running->done(), running->total(), true);
        if (window->isHidden()) {
            window->centre();
            window->show();
        }
        window->repaint();
    };
    QObject::connect(&job, &Job::lookChanged, window, showLook);
    QObject::connect(&job, &Job::progress, window, [window, running = &job](int done, int total) {
        const JobLook &look = running->look();
        // Progress is shown only by the gauge shape or by looks that count rows. A plain wait
        // window ignores the signal.
        if (look.window == JobLook::Window::Gauge || look.showsRows())
            window->setProgress(done, total, look.showsRows());
    });
    QObject::connect(&job, &Job::workEnded, window, [window] {
        window->hide();
        // Hidden at once and deleted once control returns to the event loop.
        window->deleteLater();
    });
    if (*shown) {
        showLook();
        return;
    }
    // With window as context, the timer does not fire if the window is destroyed before the delay
    // ends.
    QTimer::singleShot(jobLookDelayMs, window, [showLook, shown] {
        *shown = true;
        showLook();
    });
}

void JobWindows::showWait(const QString &text)
{
    ShowWait(text);
}
