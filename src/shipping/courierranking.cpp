/*
 * Reads the courier blocks out of a shipping page's HTML text. rankCourierButtons splits the page
 * at the online-order marker and searches each block's lines for a confirm line. It uses
 * rankingCode to pull the code from that line and looks the code up in recognisedCouriers. The
 * courier name stored for the code goes into a result row together with the block's two button
 * ordinals.
 */
#include "courierranking.h"

#include <QStringList>

#include "couriercodes.h"

namespace {

// Trims characters up to the blank at both ends (control characters and blanks, nothing else).
QString trimBlank(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QStringList linesOf(const QString &text)
{
    QString copy = text;
    copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    copy.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return copy.split(QLatin1Char('\n'));
}

const QString pieceMarker = QStringLiteral("在线下单");
const QString timeLimitedMarker = QStringLiteral("限时物流");
constexpr int lastPieceWithOrdinals = 16;

} // namespace

QString rankingCode(const QString &line, RankingLayout layout)
{
    const QString endMarker =
        layout == RankingLayout::Modern ? QStringLiteral("class=\"") : QStringLiteral(">确认");
    // Positions counted from 1, 0 when missing, as the page rules give them.
    const qsizetype p = line.indexOf(QLatin1String("id=")) + 1;
    const qsizetype m = line.indexOf(endMarker) + 1;
    const qsizetype start = p + 3;
    QString code = m > start ? line.mid(start - 1, m - start) : QString();
    code = trimBlank(code);
    if (code.size() >= 2 &&
        (code.front() == QLatin1Char('"') || code.front() == QLatin1Char('\'')) &&
        code.back() == code.front())
        code = code.mid(1, code.size() - 2);
    return asciiUpper(code);
}

CourierRanking rankCourierButtons(const QString &html, RankingLayout layout)
{
    CourierRanking ranking;
    ranking.timeLimited = html.contains(timeLimitedMarker);
    ranking.lastPiece = html;
    const QStringList pieces = html.split(pieceMarker);
    if (pieces.size() < 3)
        return ranking;
    // Piece 2 gets buttons 4 and 5, or 6 and 7 when the page offers time-limited logistics. Pieces
    // past 16 still update lastPiece but add no rows.
    const int shift = ranking.timeLimited ? 2 : 0;
    for (qsizetype i = 2; i < pieces.size(); ++i) {
        ranking.lastPiece = pieces.at(i);
        if (i > lastPieceWithOrdinals)
            continue;
        for (const QString &rawLine : linesOf(pieces.at(i))) {
            const QString line = trimBlank(rawLine);
            if (!line.contains(QStringLiteral("确认")) ||
                !line.contains(QLatin1String("onlineConfirm")))
                continue;
            const QString code = rankingCode(line, layout);
            for (const RecognisedCourier &courier : recognisedCouriers()) {
                if (courier.code == code) {
                    ranking.rows.append({courier.kdmc, int(2 * i + shift), int(2 * i + 1 + shift)});
                    break;
                }
            }
        }
    }
    return ranking;
}
