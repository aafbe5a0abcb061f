/*
 * Turns a text into pinyin initials by walking it one code point at a time. Han characters go to
 * one shared ICU transliterator ("Han-Latin; Latin-ASCII"), whose first ASCII letter, upper-cased,
 * stands for the character. Results are cached per character behind a mutex. Characters without a
 * reading are kept, other printable characters are copied, and non-printable ones are dropped.
 */
#include "pinyin.h"

#include <memory>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Owns the transliterator and a cache of the initials found so far; one mutex guards both, so
// concurrent callers share them.
class Initials {
public:
    Initials()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        // If creation fails, the transliterator is dropped: every character then yields 0 and is
        // kept unchanged by PinyinInitials.
        if (U_FAILURE(status))
            m_transliterator.reset();
    }

    // The initial of one Chinese character, or 0 when it has no reading.
    char16_t initial(char32_t character)
    {
        QMutexLocker locker(&m_mutex);
        const auto cached = m_cache.constFind(character);
        if (cached != m_cache.constEnd())
            return *cached;
        char16_t result = 0;
        if (m_transliterator) {
            // A one-character string is transliterated, and the scan takes its first ASCII letter;
            // Latin-ASCII turns accented letters into plain ones, so a toned vowel still counts.
            icu::UnicodeString text(static_cast<UChar32>(character));
            m_transliterator->transliterate(text);
            for (int32_t i = 0; i < text.length(); ++i) {
                const char16_t c = text.charAt(i);
                if (c < 0x80 && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
                    result = c >= u'a' ? char16_t(c - u'a' + u'A') : c;
                    break;
                }
            }
        }
        // A 0 result is cached as well, so a character without a reading is not transliterated
        // again.
        m_cache.insert(character, result);
        return result;
    }

private:
    QMutex m_mutex;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<char32_t, char16_t> m_cache;
};

Initials &initials()
{
    // Building the transliterator takes long, so it is built once.
    static Initials instance;
    return instance;
}

bool isChinese(char32_t character)
{
    UErrorCode status = U_ZERO_ERROR;
    // A failed script lookup counts as not Chinese.
    return uscript_getScript(static_cast<UChar32>(character), &status) == USCRIPT_HAN &&
           U_SUCCESS(status);
}

} // namespace

QString PinyinInitials(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        // The number of UTF-16 units this character takes: 2 for a valid surrogate pair, so both
        // halves are copied together; a lone surrogate counts as one unit.
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (isChinese(character)) {
            const char16_t initial = initials().initial(character);
            if (initial != 0)
                result.append(QChar(initial));
            else
                result.append(text.mid(i, length));
        } else if (QChar::isPrint(character)) {
            result.append(text.mid(i, length));
        }
        // Skips the second half of a pair; the loop's ++i supplies the other step.
        i += length - 1;
    }
    return result;
}
