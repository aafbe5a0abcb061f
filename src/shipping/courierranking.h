#pragma once

#include <QList>
#include <QString>

// Which page layout the ranking reads: the code on a courier's confirm line ends before
// `class="` in the newer layout (browser version above 6) and before ">确认" in the older.
enum class RankingLayout { Modern, Old };

// The select and confirm button ordinals of one courier block of the shipping page.
struct CourierButtons {
    QString kdmc;
    int select = 0;  // ibuttonxz
    int confirm = 0; // ibuttonqr

    bool operator==(const CourierButtons &) const = default;
};

struct CourierRanking {
    bool timeLimited = false;   // the page offers time-limited logistics
    QList<CourierButtons> rows; // one per recognised confirm line, in page order
    QString lastPiece;          // the last piece examined
};

// Reads the courier blocks of a shipping page's HTML. The page is cut at every "在线下单";
// piece i (from 2) is the block of one courier, whose buttons are 2i and 2i+1 (2i+2 and 2i+3
// when the page offers "限时物流", which adds two buttons before the blocks). A line of a
// piece holding "确认" and "onlineConfirm" names the courier by the code after its first
// "id=". Only the first sixteen pieces have ordinals of their own; a courier found beyond them
// is not stored, so that no run clicks another courier's buttons.
CourierRanking rankCourierButtons(const QString &html, RankingLayout layout);

// The courier code of one qualifying line as the ranking reads it: from after the first "id="
// up to the layout's end marker, trimmed of characters up to the blank, without one pair of
// quotes (Chromium writes id=YUNDA as id="YUNDA"), ASCII letters upper-cased.
QString rankingCode(const QString &line, RankingLayout layout);
