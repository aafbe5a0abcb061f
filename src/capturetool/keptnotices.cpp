/*
 * Records each box the run would show as a Kept entry, in the order they come, and replays them
 * later through a real prompter in showThrough. A question is kept like a notice and answered
 * false at once. The file and folder dialogs return an empty string and keep nothing. A failure
 * keeps no title, because the prompter's failure calls take none.
 */
#include "keptnotices.h"

#include <utility>

bool KeptNotices::ask(const QString &title, const QString &text)
{
    m_kept.append({false, title, text, QString()});
    return false;
}

void KeptNotices::notice(const QString &title, const QString &text)
{
    m_kept.append({false, title, text, QString()});
}

void KeptNotices::failure(const QString &text)
{
    m_kept.append({true, QString(), text, QString()});
}

void KeptNotices::failureWithDetail(const QString &text, const QString &detail)
{
    m_kept.append({true, QString(), text, detail});
}

QString KeptNotices::openFileName(const QString &, const QString &, const QString &)
{
    return {};
}

QString KeptNotices::saveFileName(const QString &, const QString &, const QString &, QString *)
{
    return {};
}

QString KeptNotices::folderName(const QString &, const QString &)
{
    return {};
}

void KeptNotices::showThrough(Prompter &prompter)
{
    // std::exchange moves the list out first, so m_kept is already empty while the boxes are
    // shown, and stays empty if showing one of them throws.
    const QList<Kept> kept = std::exchange(m_kept, {});
    for (const Kept &box : kept) {
        // A failure with an empty detail is shown through plain failure, not failureWithDetail.
        if (box.failure && !box.detail.isEmpty())
            prompter.failureWithDetail(box.text, box.detail);
        else if (box.failure)
            prompter.failure(box.text);
        else
            prompter.notice(box.title, box.text);
    }
}
