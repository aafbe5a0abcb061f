#pragma once

#include <unicode/ucnv.h>

#include <QByteArray>
#include <QString>

// Text in GBK as a Windows program writes it, made with ICU directly, so that tests of our
// GBK reading do not depend on the code under test.
inline QByteArray gbkBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out(utf8.size() * 2 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert("windows-936", "UTF-8", out.data(), int32_t(out.size()),
                                        utf8.constData(), int32_t(utf8.size()), &status);
    if (U_FAILURE(status))
        qFatal("ICU cannot write GBK: %s", u_errorName(status));
    out.truncate(length);
    return out;
}
