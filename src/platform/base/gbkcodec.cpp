#include "gbkcodec.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace {

using Converter = std::unique_ptr<UConverter, TextStreamDecoder::Closer>;

Converter openConverter(const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(encoding, &status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU has no converter ") + encoding);
    return converter;
}

Converter openGbk()
{
    Converter gbk = openConverter("windows-936");
    UErrorCode status = U_ZERO_ERROR;
    // The Windows conversion writes "?" for a character that the code page lacks.
    ucnv_setSubstChars(gbk.get(), "?", 1, &status);
    return gbk;
}

// Converters keep state and are not shared between threads: one of each kind per thread, the
// second stopping at the first byte that is not GBK.
UConverter *converter(bool strict)
{
    thread_local Converter lenient;
    thread_local Converter stopping;
    Converter &gbk = strict ? stopping : lenient;
    if (!gbk) {
        gbk = openGbk();
        if (strict) {
            UErrorCode status = U_ZERO_ERROR;
            ucnv_setToUCallBack(gbk.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                &status);
        }
    }
    ucnv_reset(gbk.get());
    return gbk.get();
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

// Decodes with the given converter; false when it stopped at a byte that is not GBK.
bool toUnicode(UConverter *gbk, const QByteArray &bytes, QString &out)
{
    // GBK never gives more UTF-16 units than bytes.
    out.resize(bytes.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(gbk, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
    if (status == U_ILLEGAL_CHAR_FOUND || status == U_INVALID_CHAR_FOUND ||
        status == U_TRUNCATED_CHAR_FOUND)
        return false;
    if (U_FAILURE(status))
        throw std::runtime_error("text could not be converted from GBK");
    out.truncate(length);
    return true;
}

} // namespace

namespace Gbk {

QByteArray encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    UConverter *gbk = converter(false);
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = int32_t(text.size());
    // At most two bytes for a UTF-16 unit.
    QByteArray out(text.size() * 2 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written =
        ucnv_fromUChars(gbk, out.data(), int32_t(out.size()), source, length, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("text could not be converted to GBK");
    out.truncate(written);
    return out;
}

QString decode(const QByteArray &bytes, bool *ok)
{
    if (ok)
        *ok = true;
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    // ASCII is the same in GBK; numbers and order numbers mostly are.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString out;
    if (ok) {
        if (toUnicode(converter(true), bytes, out))
            return out;
        *ok = false;
    }
    if (!toUnicode(converter(false), bytes, out))
        throw std::runtime_error("text could not be converted from GBK");
    return out;
}

} // namespace Gbk

void TextStreamDecoder::Closer::operator()(UConverter *converter) const
{
    ucnv_close(converter);
}

TextStreamDecoder::TextStreamDecoder(const char *encoding) : m_converter(openConverter(encoding)) {}

TextStreamDecoder::~TextStreamDecoder() = default;

bool TextStreamDecoder::decode(const char *data, qint64 size, bool last, QString &text)
{
    const qsizetype start = text.size();
    // No byte gives more than one UTF-16 unit; a character completed from the last piece's
    // pending bytes may give a few more.
    text.resize(start + size + 16);
    auto *target = reinterpret_cast<UChar *>(text.data() + start);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(m_converter.get(), &target, reinterpret_cast<UChar *>(text.data()) + text.size(),
                   &data, data + size, nullptr, last, &status);
    if (U_FAILURE(status)) {
        text.truncate(start);
        return false;
    }
    text.truncate(target - reinterpret_cast<const UChar *>(text.constData()));
    return true;
}
