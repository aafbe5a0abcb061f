#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The capture panel that covers the browser while a step of a run works: a fixed notice, the
// progress text and the busy bar.
class CapturePanel : public QFrame {
    Q_OBJECT
public:
    // The controls; their object names and captions are in the panel's table.
    enum class Control { Notice, Progress, BusyBar };

    explicit CapturePanel(QWidget *parent = nullptr);

    // Shows the panel with an empty progress text and a running busy bar.
    void begin();
    // Hides it and stops the busy bar.
    void end();
    void setProgressText(const QString &text);

    QLabel *progressLabel() const { return m_progress; }
    QProgressBar *busyBar() const { return m_busyBar; }
    bool busy() const;

private:
    QLabel *m_progress = nullptr;
    QProgressBar *m_busyBar = nullptr;
};
