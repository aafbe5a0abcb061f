#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The page "采集所有订单日志提示": the log of the orders a capture run skipped as already
// stored, which the capture fills (also when the user enters the page), with its export and
// clear buttons.
class LogPage : public QWidget {
    Q_OBJECT
public:
    explicit LogPage(QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }
    // The memo's lines; a line break at the very end adds no line.
    QStringList lines() const;
    // Replaces the memo's text by the lines, one each, followed by the appended lines; no lines
    // keep the text there was.
    void showLines(const QStringList &lines);
    // Adds a line at the end that stays when the capture's lines are shown again, until the
    // log is cleared: a failure box closed while nobody was at the screen.
    void appendLine(const QString &line);

    // Writes the memo's lines to a text file the user names.
    void exportToText();
    void clearLog();

private:
    QStringList m_appended;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_clear = nullptr;
};
