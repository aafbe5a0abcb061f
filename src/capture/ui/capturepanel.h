#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The capture panel pcj that covers the browser while a step of a run works: a fixed notice,
// the progress text lcjts2 and the busy bar an1.
class CapturePanel : public QFrame {
    Q_OBJECT
public:
    explicit CapturePanel(QWidget *parent = nullptr);

    // Shows the panel with an empty progress text and a running an1.
    void begin();
    // Hides it and stops an1.
    void end();
    void setProgressText(const QString &text);

    QLabel *lcjts2() const { return m_lcjts2; }
    QProgressBar *an1() const { return m_an1; }
    bool busy() const;

private:
    QLabel *m_lcjts2 = nullptr;
    QProgressBar *m_an1 = nullptr;
};
