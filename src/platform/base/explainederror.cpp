/*
 * withReason puts the reason under the text on a line of its own, or returns the text unchanged
 * when no reason is set.
 */
#include "explainederror.h"

ExplainedError::ExplainedError(const std::string &what, const QString &detail,
                               const QString &userText)
    : std::runtime_error(what), m_detail(detail), m_userText(userText)
{
}

QString ExplainedError::withReason(const QString &text) const
{
    if (m_reason.isEmpty())
        return text;
    return text + QLatin1Char('\n') + m_reason;
}
