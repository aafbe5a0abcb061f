#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

struct UConverter;

// Conversion between Unicode and GBK (Windows code page 936), the encoding of marketplace page
// text, page dumps and files written by the old Windows programs.
namespace Gbk {

// Unicode to GBK; a character that GBK lacks becomes "?", as the Windows conversion writes it.
// Throws std::runtime_error when ICU's converter is missing.
QByteArray encode(const QString &text);

// GBK to Unicode; a byte sequence that is not GBK becomes the replacement character. When ok
// is given it tells whether every byte was GBK. Throws std::runtime_error when ICU's converter
// is missing.
QString decode(const QByteArray &bytes, bool *ok = nullptr);

} // namespace Gbk

// Decodes a text handed over a piece at a time, a character cut between two pieces included,
// with ICU's converter of the named encoding ("UTF-8", "GB18030", "windows-936"): for files
// too large to decode whole.
class TextStreamDecoder {
public:
    // Throws std::runtime_error when ICU has no converter of that name.
    explicit TextStreamDecoder(const char *encoding);
    ~TextStreamDecoder();
    TextStreamDecoder(const TextStreamDecoder &) = delete;
    TextStreamDecoder &operator=(const TextStreamDecoder &) = delete;

    // Appends the decoded piece to text; the last piece also gives out what a cut character
    // left pending. False when the converter failed (the text is then as it was).
    bool decode(const char *data, qint64 size, bool last, QString &text);

    struct Closer {
        void operator()(UConverter *converter) const;
    };

private:
    std::unique_ptr<UConverter, Closer> m_converter;
};
