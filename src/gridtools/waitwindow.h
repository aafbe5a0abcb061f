#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class Job;
class QLabel;
class QPushButton;
class QTimer;

// The small wait window "请稍候...": no border, always on top, centred on the screen the user
// works on, with a looping search animation at its left and the current text beside it. One
// window serves the whole run; ShowWait below shows and hides it. While it waits for a job that
// can stop, a button "停止" under the text asks the job to stop.
class WaitWindow : public QWidget {
public:
    WaitWindow();

    void setText(const QString &text);
    QString text() const;
    // The job "停止" stops; null for none, which hides the button.
    void setJob(Job *job);
    QPushButton *stopButton() const { return m_stop; }
    // Which picture of the loop the animation shows; it moves on while the window is shown.
    int animationFrame() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class SearchAnimation;
    void showStop(bool shown);

    SearchAnimation *m_animation;
    QLabel *m_label;
    QPushButton *m_stop;
    QPointer<Job> m_job;
};

// A non-empty text shows the wait window with that text, painted at once; an empty text hides
// it and forgets its job. A text alone leaves the job the window waits for as it was.
void ShowWait(const QString &text);
// The same while a job runs: when the job can stop, "停止" is offered.
void ShowWaitFor(Job *job, const QString &text);
// The wait window while shown, for tests; nullptr when hidden or never made.
WaitWindow *visibleWaitWindow();
