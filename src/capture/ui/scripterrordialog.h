#pragma once

#include <QDialog>

class QLabel;

// The browser's script-error window: a script of the page failed and goes on. It is shown
// without blocking the window; Enter (the watchdog's answer too) closes it.
class ScriptErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScriptErrorDialog(QWidget *parent = nullptr);

    // Shows the error, or the latest one when the window is already open.
    void showError(const QString &message, int line, const QString &source);
    QString text() const;

private:
    QLabel *m_text = nullptr;
};
