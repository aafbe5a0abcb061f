#pragma once

#include <QString>

// The pinyin initials of a text: each Chinese character gives the first letter of its pinyin in
// upper case, other printable characters are kept as they are, control characters are dropped.
// "2013新款T恤" gives "2013XKTX". A Chinese character without a known reading is kept.
QString PinyinInitials(const QString &text);
