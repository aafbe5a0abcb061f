#include "handlerguard.h"

#include <cstdio>

#include <QString>

#include "explainederror.h"
#include "inputerror.h"
#include "prompter.h"

namespace {

// What the box shows and what standard error gets for an error.
struct Failure {
    bool silent = false;
    bool notice = false; // a check of what the user typed: a notice, not a failure
    QString text;        // in the user's words
    QString detail;      // behind the box's details button
    QString log;         // everything, for standard error
};

Failure failureOf(const std::exception_ptr &error, const QString &notDone)
{
    Failure failure;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        failure.silent = true;
    } catch (const InputError &e) {
        failure.notice = true;
        failure.text = e.text();
    } catch (const ExplainedError &e) {
        // The statement and the database's English stay out of the box's text.
        QString text = e.userText();
        if (text.isEmpty())
            text = notDone.isEmpty() ? QStringLiteral("数据读写出错，操作没有完成。") : notDone;
        failure.text = e.withReason(text);
        failure.detail = e.detail();
        failure.log = failure.text + QLatin1Char('\n') + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        failure.text = QString::fromUtf8(e.what());
        if (failure.text.isEmpty())
            failure.text = QStringLiteral("未知错误");
        if (!notDone.isEmpty())
            failure.text = notDone + QLatin1Char('\n') + failure.text;
    } catch (...) {
        failure.text = notDone.isEmpty() ? QStringLiteral("未知错误") : notDone;
    }
    if (failure.log.isEmpty())
        failure.log = failure.text;
    return failure;
}

} // namespace

bool guarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
}

void reportFailure(const std::exception_ptr &error, const QString &notDone)
{
    if (!error)
        return;
    const Failure failure = failureOf(error, notDone);
    if (failure.silent)
        return;
    if (failure.notice) {
        try {
            Prompter::instance().notice(InputError::noticeTitle(), failure.text);
        } catch (...) {
            std::fprintf(stderr, "%s\n", failure.text.toUtf8().constData());
        }
        return;
    }
    std::fprintf(stderr, "%s\n", failure.log.toUtf8().constData());
    std::fflush(stderr);
    // The guard is the outermost frame of a handler: nothing may escape it.
    try {
        if (failure.detail.isEmpty())
            Prompter::instance().failure(failure.text);
        else
            Prompter::instance().failureWithDetail(failure.text, failure.detail);
    } catch (...) {
        std::fprintf(stderr, "The failure box could not be shown.\n");
    }
}
