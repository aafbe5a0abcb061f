#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include <QString>

// A failure of the data or the system underneath that can be told to the user in the user's
// words: what could not be done ("订单 … 没有保存。"), with the technical detail (the
// database's own message) that the failure box keeps behind its details button. what() holds
// everything, the statement included, for standard error; the user never sees it.
class ExplainedError : public std::runtime_error {
public:
    ExplainedError(const std::string &what, const QString &detail, const QString &userText = {});

    // Empty until a caller that knows what was being done says it.
    QString userText() const { return m_userText; }
    QString detail() const { return m_detail; }
    void setUserText(const QString &text) { m_userText = text; }
    // Why, in the user's words, when the cause is a known one (a locked database, a full
    // disk); shown under the user text. Empty when the detail is all there is.
    QString reason() const { return m_reason; }
    void setReason(const QString &reason) { m_reason = reason; }
    // A text for the user followed by the reason on a line of its own, when there is one.
    QString withReason(const QString &text) const;

private:
    QString m_detail;
    QString m_userText;
    QString m_reason;
};

// Runs work and returns its result. An ExplainedError from it that does not say yet what could
// not be done goes on saying userText: the closest caller knows best which order or file it was.
template <typename Work> decltype(auto) explainFailure(const QString &userText, Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (ExplainedError &error) {
        if (error.userText().isEmpty())
            error.setUserText(userText);
        throw;
    }
}
