#include "gbkcodec.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace {

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using ConverterPointer = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPointer openConverter()
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPointer converter(ucnv_open("windows-936", &status));
    if (U_FAILURE(status))
        throw std::runtime_error("the GBK converter of ICU is not available");
    // As Windows does, a character the code page lacks is written as "?".
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

// One converter per thread and use: ICU converters keep state and are not shared between
// threads, and the strict one stops at the first bad sequence instead of substituting.
UConverter *converter(bool strict)
{
    thread_local ConverterPointer lenient;
    thread_local ConverterPointer stopping;
    ConverterPointer &slot = strict ? stopping : lenient;
    if (!slot) {
        slot = openConverter();
        if (strict) {
            UErrorCode status = U_ZERO_ERROR;
            ucnv_setToUCallBack(slot.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                &status);
            if (U_FAILURE(status))
                throw std::runtime_error("the GBK converter of ICU cannot be set up");
        }
    }
    ucnv_reset(slot.get());
    return slot.get();
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

// Decodes with the converter; false when ICU reports an error (only the strict one does for
// bad input).
bool toUnicode(const QByteArray &bytes, bool strict, QString *out)
{
    if (isAscii(bytes)) {
        *out = QString::fromLatin1(bytes);
        return true;
    }
    UConverter *gbk = converter(strict);
    // A GBK byte never gives more than one UTF-16 unit.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(gbk, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return false;
    text.truncate(length);
    *out = text;
    return true;
}

} // namespace

namespace GbkCodec {

QByteArray encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    UConverter *gbk = converter(false);
    // Two bytes at most for each UTF-16 unit; a surrogate pair becomes one "?".
    QByteArray out(text.size() * 2 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(gbk, out.data(), int32_t(out.size()),
                                           reinterpret_cast<const UChar *>(text.utf16()),
                                           int32_t(text.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("text could not be converted to GBK");
    out.truncate(length);
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString text;
    if (!toUnicode(bytes, false, &text))
        throw std::runtime_error("text could not be converted from GBK");
    return text;
}

std::optional<QString> decodeStrict(const QByteArray &bytes)
{
    QString text;
    if (!toUnicode(bytes, true, &text))
        return std::nullopt;
    return text;
}

} // namespace GbkCodec
