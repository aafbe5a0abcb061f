#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "jobservice.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The small windows a job shows while it runs (jobservice.h), with no border, on top:
// - the wait window "请稍候..." (FrmWait): a looping search animation at its left and beside it
//   the caption ("请稍候") with, under it, what runs; a bar with rows done of rows when the
//   job counts them;
// - the progress window "请稍候" (Frmgauge): a blue gauge of 300 by 20 with what runs above it.
// While it waits for a job that can stop, "停止" under them asks the job to stop. A job's
// window is a child of the window that started the job, so that a modal dialog that started it
// does not block its clicks, and it is centred over that window; sized to what it shows.
class WaitWindow : public QWidget {
public:
    explicit WaitWindow(JobLook::Window shape = JobLook::Window::Wait, QWidget *parent = nullptr);

    JobLook::Window shape() const { return m_shape; }
    void setShape(JobLook::Window shape);
    // The caption line ("请稍候").
    void setText(const QString &text);
    QString text() const;
    // What runs, under the caption; empty hides it.
    void setDoing(const QString &text);
    QString doing() const;
    // Rows done of rows (a total of 0 while unknown), with the bar; or the percentage alone.
    void setProgress(int done, int total, bool rows);
    QString progressText() const;
    QProgressBar *bar() const { return m_bar; }
    // The job "停止" stops; null for none, which hides the button.
    void setJob(Job *job);
    QPushButton *stopButton() const { return m_stop; }
    // Which picture of the loop the animation shows; it moves on while the window is shown.
    int animationFrame() const;
    // Over its parent window, or over the active window, or in the middle of the screen.
    void centre();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class SearchAnimation;
    void fit();

    JobLook::Window m_shape;
    SearchAnimation *m_animation;
    QLabel *m_label;
    QLabel *m_doing;
    QProgressBar *m_bar;
    QLabel *m_rows;
    QPushButton *m_stop;
    QPointer<Job> m_job;
};

// A non-empty text shows the program's one kept wait window with that text, painted at once;
// an empty text hides it. For a close held while a job ends.
void ShowWait(const QString &text);
// The wait window or progress window shown, for tests: a job's, else the kept one; nullptr
// when none is shown.
WaitWindow *visibleWaitWindow();

// Renders the jobs' looks with these windows; the programs install it at their start.
class JobWindows : public JobPresenter {
public:
    // Makes it the job service's presenter for the rest of the run.
    static void install();

    void present(Job &job) override;
    void showWait(const QString &text) override;
};
