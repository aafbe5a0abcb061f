/*
 * Turns text into byte sort keys through an ICU collator opened for Chinese, with Latin reordered
 * before Han. When no collator can be opened, lowercased UTF-8 is used instead. Copies clone the
 * collator of prototype(), which is built once, and keys from either method compare with
 * compareKeys.
 */
#include "collation.h"

#include <cstring>

#include <unicode/ucol.h>
#include <unicode/uscript.h>

TextCollation::TextCollation()
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU needs a zero status before each call, so it is reset before the second try.
    m_collator = ucol_open("zh", &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    if (!m_collator)
        return;
    status = U_ZERO_ERROR;
    const int32_t order[] = {USCRIPT_LATIN, USCRIPT_HAN};
    ucol_setReorderCodes(m_collator, order, 2, &status);
    // Secondary strength counts base letters and accents but not case, so "Abc" and "abc" give
    // equal keys.
    ucol_setStrength(m_collator, UCOL_SECONDARY);
}

TextCollation::TextCollation(const TextCollation &other)
{
    if (!other.m_collator)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // A clone is independent of its original, so each thread can own one.
    m_collator = ucol_clone(other.m_collator, &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        m_collator = nullptr;
    }
}

const TextCollation &TextCollation::prototype()
{
    static const TextCollation built;
    return built;
}

TextCollation::~TextCollation()
{
    ucol_close(m_collator);
}

QByteArray TextCollation::key(const QString &text) const
{
    // Fallback order is by code point of the lowercased text, not by pinyin.
    if (!m_collator)
        return text.toLower().toUtf8();
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    // The buffer starts at 4 bytes per UTF-16 unit, at least 16. ucol_getSortKey returns the full
    // length it needs, so a second call runs at that exact size. For example, a 2-unit text starts
    // with 16 bytes; if its key needs 20, the buffer is resized to 20 and filled again.
    QByteArray key(qMax<qsizetype>(16, text.size() * 4), Qt::Uninitialized);
    int32_t length = ucol_getSortKey(m_collator, chars, int32_t(text.size()),
                                     reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = ucol_getSortKey(m_collator, chars, int32_t(text.size()),
                                 reinterpret_cast<uint8_t *>(key.data()), length);
    }
    key.resize(qMax(0, length - 1)); // without the terminating zero
    return key;
}

void TextCollation::appendKey(QStringView text, SystemPagesBytes &out) const
{
    if (!m_collator) {
        const QByteArray lower = text.toString().toLower().toUtf8();
        out.append(lower.constData(), size_t(lower.size()));
        return;
    }
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    const size_t at = out.size();
    // The key is written after the bytes already in out, which stay untouched.
    out.resize(at + size_t(qMax<qsizetype>(16, text.size() * 4)));
    int32_t length =
        ucol_getSortKey(m_collator, chars, int32_t(text.size()),
                        reinterpret_cast<uint8_t *>(out.data() + at), int32_t(out.size() - at));
    if (size_t(length) > out.size() - at) {
        out.resize(at + size_t(length));
        length = ucol_getSortKey(m_collator, chars, int32_t(text.size()),
                                 reinterpret_cast<uint8_t *>(out.data() + at), length);
    }
    out.resize(at + size_t(qMax(0, length - 1))); // without the terminating zero
}

int TextCollation::compareKeys(const QByteArray &a, const QByteArray &b)
{
    // A key that is a prefix of another sorts first, because the shorter size then gives a
    // negative result.
    const int common = std::memcmp(a.constData(), b.constData(), size_t(qMin(a.size(), b.size())));
    return common != 0 ? common : int(a.size() - b.size());
}
