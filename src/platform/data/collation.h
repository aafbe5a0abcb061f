#pragma once

#include <QByteArray>
#include <QString>

struct UCollator;

// Sort keys for text as the data sets sort it: Chinese in pinyin order, without regard to
// case, and Latin before Chinese as in the Chinese sort order of Windows (ICU's own Chinese
// order puts Han first). Two texts sort as their keys compare bytewise (memcmp, then length).
class TextCollation {
public:
    TextCollation();
    ~TextCollation();
    TextCollation(const TextCollation &) = delete;
    TextCollation &operator=(const TextCollation &) = delete;

    QByteArray key(const QString &text) const;

    // <0, 0 or >0 as a sorts before, with or after b.
    static int compareKeys(const QByteArray &a, const QByteArray &b);

private:
    UCollator *m_collator = nullptr;
};
