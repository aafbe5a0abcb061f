#pragma once

#include <stdexcept>

#include <QString>

// A database statement or connection failed. Carries the statement for the failure box.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, const QString &statement = {});
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};
