#pragma once

#include <stdexcept>

#include <QString>

// What the user typed or chose cannot be used: a box that holds no number or no date, a filter
// line that does not read, a file that is no spreadsheet. Nothing failed underneath, so the
// handler guard tells it as a notice titled "提示" and never in the failure box.
class InputError : public std::runtime_error {
public:
    explicit InputError(const QString &text);

    QString text() const { return m_text; }
    // The title of the notice: "提示".
    static QString noticeTitle();

private:
    QString m_text;
};
