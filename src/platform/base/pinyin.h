#pragma once

#include <optional>

#include <QString>

// The pinyin initials of a text: each Chinese character gives the first letter of its pinyin in
// upper case, other printable characters are kept as they are, control characters are dropped.
// "2013新款T恤" gives "2013XKTX". A Chinese character without a known reading is kept.
QString PinyinInitials(const QString &text);

namespace Pinyin {

// The initial of a Han character of GBK from the table made when the program was built: 'A'-'Z',
// or 0 for one without a reading; nothing for a character the table lacks.
std::optional<char16_t> tableInitial(char32_t character);
// The initial from ICU's transliterator (made on first use), or 0 without a reading.
char16_t transliteratedInitial(char32_t character);

} // namespace Pinyin
