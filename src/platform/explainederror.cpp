/*
 * Builds an exception holding a technical detail and a separate text for the user.
 */
#include "explainederror.h"

ExplainedError::ExplainedError(const std::string &what, const QString &detail,
                               const QString &userText)
    : std::runtime_error(what), m_detail(detail), m_userText(userText)
{
}
