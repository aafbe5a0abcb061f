#pragma once

#include <QTabWidget>

// A tab widget that tells the tab changes the user makes (a click, a key or the wheel) from
// those made by code: only the first kind runs the change handling, as a page made active from
// code runs none. A change that a handler of a user change makes is a change by code.
class UserTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit UserTabWidget(QWidget *parent = nullptr);

    // Counts a user input event on the tab strip or the widget while it is being handled.
    class UserInput {
    public:
        explicit UserInput(UserTabWidget *tabs);
        ~UserInput();
        UserInput(const UserInput &) = delete;
        UserInput &operator=(const UserInput &) = delete;

    private:
        UserTabWidget *m_tabs;
        bool m_outerPending;
    };

Q_SIGNALS:
    void userInput();            // a mouse button, key or wheel event reached the tabs
    void tabPressed();           // a mouse button went down on the tab strip
    void userChanged(int index); // the user made another tab current

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void changed(int index);

    int m_userInput = 0;    // user input events now being handled
    bool m_pending = false; // the event being handled has not changed the tab yet
};
