#pragma once

#include <unicode/unistr.h>

// The pinyin initial in a transliterated character: its first ASCII letter in upper case, or 0
// when the transliteration has none. Shared by the program and the generator of its table, so
// the two cannot disagree.
inline char16_t PinyinLetterOf(const icu::UnicodeString &latin)
{
    for (int32_t i = 0; i < latin.length(); ++i) {
        const char16_t c = latin.charAt(i);
        if (c >= u'a' && c <= u'z')
            return char16_t(c - u'a' + u'A');
        if (c >= u'A' && c <= u'Z')
            return c;
    }
    return 0;
}
