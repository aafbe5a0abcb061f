#pragma once

#include <cstddef>

// The pinyin initials of the Han characters of GBK, made from ICU when the program is built.
namespace PinyinTable {

extern const std::size_t size;
// Sorted ascending.
extern const char16_t characters[];
// For each character 'A'-'Z', or '_' for one without a reading.
extern const char initials[];

} // namespace PinyinTable
