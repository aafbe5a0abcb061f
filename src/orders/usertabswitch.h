#pragma once

#include <QObject>

class QTabWidget;

// Tells apart the tab changes of a tab widget that the user makes (a click, a key or the wheel)
// from those made by code: a page made active from code runs no tab-change handling.
class UserTabSwitch : public QObject {
    Q_OBJECT
public:
    explicit UserTabSwitch(QTabWidget *tabs);

Q_SIGNALS:
    void pressed();          // a mouse button went down on the tab strip
    void changed(int index); // the user made another tab current

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *m_tabs;
    int m_userInput = 0; // user input events now being handled
};
