// Writes the pinyin initials of every Han character that GBK holds as a C++ table, from ICU's
// Han-Latin transliterator: building that transliterator takes longer than a whole capture
// run, so the program looks these characters up instead.
//
// Usage: pinyintablegenerator <output .cpp>

#include <cstdio>
#include <map>
#include <memory>

#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>

#include "pinyinletter.h"

namespace {

// Every Han character of GBK: the two-byte codes, lead 0x81-0xFE, trail 0x40-0xFE but 0x7F.
std::map<char16_t, char16_t> gbkHanCharacters(bool *ok)
{
    // The map keeps the code units sorted ascending with no duplicates, as the program's binary
    // search needs; each value is the initial, filled in by main.
    std::map<char16_t, char16_t> characters;
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("windows-936", &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU has no windows-936 converter: %s\n", u_errorName(status));
        *ok = false;
        return characters;
    }
    // A code GBK does not define is an error here, never a substitute character.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            UChar text[4] = {};
            status = U_ZERO_ERROR;
            // Codes that convert to anything but one UTF-16 unit are skipped, so every key fits
            // the table's char16_t.
            const int32_t length = ucnv_toUChars(converter, text, 4, bytes, 2, &status);
            if (U_FAILURE(status) || length != 1)
                continue;
            UErrorCode scriptStatus = U_ZERO_ERROR;
            // Only Han-script characters are kept; GBK's symbols, kana and letters are left out.
            if (uscript_getScript(text[0], &scriptStatus) == USCRIPT_HAN && U_SUCCESS(scriptStatus))
                characters.emplace(text[0], 0);
        }
    }
    ucnv_close(converter);
    *ok = !characters.empty();
    return characters;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .cpp>\n", argv[0]);
        // Exit code 2 is for wrong usage; 1 is for every failure below.
        return 2;
    }
    bool ok = false;
    std::map<char16_t, char16_t> characters = gbkHanCharacters(&ok);
    if (!ok)
        return 1;
    {
        UErrorCode status = U_ZERO_ERROR;
        // This is the same transliterator ID and PinyinLetterOf as the program's fallback, so
        // table and fallback give the same letters.
        std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !transliterator) {
            std::fprintf(stderr, "ICU has no Han-Latin transliterator: %s\n", u_errorName(status));
            return 1;
        }
        for (auto &[character, initial] : characters) {
            icu::UnicodeString text(static_cast<UChar32>(character));
            transliterator->transliterate(text);
            initial = PinyinLetterOf(text);
        }
    }
    // The block has already destroyed the transliterator, so no ICU object outlives u_cleanup.
    u_cleanup();

    FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made when the program is built by pinyintablegenerator, from ICU.\n"
                 "#include \"pinyintable.h\"\n\nnamespace PinyinTable {\n\n"
                 "const std::size_t size = %zu;\n\nconst char16_t characters[] = {",
                 characters.size());
    int column = 0;
    for (const auto &entry : characters) {
        // Twelve codes per line: entries 0, 12, 24 and so on start a new indented line.
        std::fprintf(out, "%s0x%04X,", column++ % 12 == 0 ? "\n    " : " ", unsigned(entry.first));
    }
    std::fprintf(out, "\n};\n\nconst char initials[] =");
    column = 0;
    for (const auto &entry : characters) {
        // Initials are written as string literals of 72 letters each, and adjacent literals join
        // into one array. With 100 entries, the first literal closes at column 72 and the second
        // at column 100.
        if (column++ % 72 == 0)
            std::fprintf(out, "\n    \"");
        // An initial of 0 is written as '_', which tableInitial turns back into 0.
        std::fputc(entry.second == 0 ? '_' : char(entry.second), out);
        if (column % 72 == 0 || column == int(characters.size()))
            std::fputc('"', out);
    }
    std::fprintf(out, ";\n\n} // namespace PinyinTable\n");
    // Buffered writes can fail only at close, so a failed fclose is also reported as a failure.
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
