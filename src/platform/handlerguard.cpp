#include "handlerguard.h"

#include <cstdio>

#include <QString>

#include "prompter.h"

namespace {

// The text shown for an error; empty for a silent abort.
QString failureText(const std::exception_ptr &error, bool *silent)
{
    *silent = false;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        *silent = true;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("未知错误") : text;
    } catch (...) {
        return QStringLiteral("未知错误");
    }
    return {};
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

void reportFailure(const std::exception_ptr &error)
{
    if (!error)
        return;
    bool silent = false;
    const QString text = failureText(error, &silent);
    if (silent)
        return;
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    // The guard is the outermost frame of a handler: nothing may escape it.
    try {
        Prompter::instance().failure(text);
    } catch (...) {
        std::fprintf(stderr, "The failure box could not be shown.\n");
    }
}
