#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "systempagesallocator.h"

struct UCollator;

// Sort keys for text as the data sets sort it: Chinese in pinyin order, without regard to
// case, and Latin before Chinese as in the Chinese sort order of Windows (ICU's own Chinese
// order puts Han first). Two texts sort as their keys compare bytewise (memcmp, then length).
class TextCollation {
public:
    TextCollation();
    ~TextCollation();
    // A copy shares nothing with its original, so each thread can have its own; copying is
    // much cheaper than building the rules again.
    TextCollation(const TextCollation &other);
    TextCollation &operator=(const TextCollation &) = delete;

    // One built once for the process, to copy from.
    static const TextCollation &prototype();

    QByteArray key(const QString &text) const;
    // The same key, appended to out.
    void appendKey(QStringView text, SystemPagesBytes &out) const;

    // <0, 0 or >0 as a sorts before, with or after b.
    static int compareKeys(const QByteArray &a, const QByteArray &b);

private:
    UCollator *m_collator = nullptr;
};
