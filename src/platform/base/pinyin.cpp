/*
 * PinyinInitials walks the text by code point. It looks each non-ASCII character up in the built
 * table by binary search and falls back to ICU's transliterator for Han characters the table
 * lacks. It then appends the letter, the character itself, or nothing for an unprintable one. The
 * transliterator is made on first need and shared behind a mutex, and every answer is cached per
 * character, zero included.
 */
#include "pinyin.h"

#include <algorithm>
#include <memory>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include "pinyinletter.h"
#include "pinyintable.h"

namespace {

// The transliterator for characters outside the table, made when the first one comes: making
// it takes longer than a whole capture run.
class Transliterated {
public:
    char16_t initial(char32_t character)
    {
        QMutexLocker locker(&m_mutex);
        const auto cached = m_cache.constFind(character);
        if (cached != m_cache.constEnd())
            return *cached;
        // The flag is set before creation, so a failed creation is not tried again; every later
        // uncached character then gets 0 and is kept as itself.
        if (!m_made) {
            m_made = true;
            UErrorCode status = U_ZERO_ERROR;
            m_transliterator.reset(icu::Transliterator::createInstance(
                icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                m_transliterator.reset();
        }
        char16_t result = 0;
        if (m_transliterator) {
            icu::UnicodeString text(static_cast<UChar32>(character));
            m_transliterator->transliterate(text);
            result = PinyinLetterOf(text);
        }
        // A 0 is cached too, so a character without a reading is transliterated only once.
        m_cache.insert(character, result);
        return result;
    }

private:
    QMutex m_mutex;
    bool m_made = false;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<char32_t, char16_t> m_cache;
};

Transliterated &transliterated()
{
    static Transliterated instance;
    return instance;
}

bool isChinese(char32_t character)
{
    UErrorCode status = U_ZERO_ERROR;
    // The script only counts when the lookup succeeded.
    return uscript_getScript(static_cast<UChar32>(character), &status) == USCRIPT_HAN &&
           U_SUCCESS(status);
}

} // namespace

namespace Pinyin {

std::optional<char16_t> tableInitial(char32_t character)
{
    // The table holds 16-bit units, so a character above the BMP cannot be in it; the char16_t
    // cast below would also truncate it.
    if (character > 0xFFFF)
        return std::nullopt;
    const char16_t *const end = PinyinTable::characters + PinyinTable::size;
    const char16_t *const found =
        std::lower_bound(PinyinTable::characters, end, char16_t(character));
    if (found == end || *found != character)
        return std::nullopt;
    const char initial = PinyinTable::initials[found - PinyinTable::characters];
    // A '_' entry becomes 0, which PinyinInitials reads as "keep the character".
    return initial == '_' ? char16_t(0) : char16_t(initial);
}

char16_t transliteratedInitial(char32_t character)
{
    return transliterated().initial(character);
}

} // namespace Pinyin

QString PinyinInitials(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        std::optional<char16_t> initial;
        // ASCII skips both lookups: it is kept when printable and dropped when it is a control
        // character.
        if (character >= 0x80) {
            initial = Pinyin::tableInitial(character);
            // A non-Han character the table lacks gets no initial and falls through to the
            // printable check.
            if (!initial && isChinese(character))
                initial = Pinyin::transliteratedInitial(character);
        }
        if (initial) {
            if (*initial != 0)
                result.append(QChar(*initial));
            else
                result.append(text.mid(i, length));
        } else if (QChar::isPrint(character)) {
            result.append(text.mid(i, length));
        }
        // Steps over the low surrogate of a pair that was read as one character.
        i += length - 1;
    }
    return result;
}
