#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The small wait window "请稍候...": no border, always on top, centred on the screen the user
// works on, with a looping search animation at its left and the current text beside it. One
// window serves the whole run; ShowWait below shows and hides it.
class WaitWindow : public QWidget {
public:
    WaitWindow();

    void setText(const QString &text);
    QString text() const;
    // Which picture of the loop the animation shows; it moves on while the window is shown.
    int animationFrame() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class SearchAnimation;
    SearchAnimation *m_animation;
    QLabel *m_label;
};

// A non-empty text shows the wait window with that text, painted at once; an empty text hides
// it.
void ShowWait(const QString &text);
// The wait window while shown, for tests; nullptr when hidden or never made.
WaitWindow *visibleWaitWindow();
