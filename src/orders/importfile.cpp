#include "importfile.h"

#include "importstore.h"

namespace ImportFile {

ImportFileResult read(const Connection &db, const QString &path, Marketplace marketplace,
                      const QString &shop, const QDate &today, const SpreadsheetLimits &limits,
                      const OffThread::Progress &progress)
{
    ImportFileResult result;
    const std::unique_ptr<SheetReader> reader = SheetReader::open(path, limits);
    SheetRow sheetRow;
    if (!reader->next(sheetRow))
        return result; // an empty sheet holds nothing to stage
    // Row 1 is the header; a sheet whose first row is empty has none and is refused. A PaiPai
    // file is also refused by its first deal row, before anything of it is committed.
    ImportMapping::checkHeader(sheetRow.number == 1 ? sheetRow.cells : QStringList(), marketplace,
                               path);

    StagingBatch batch(db, marketplace);
    ImportMapping::RowMapper mapper(marketplace, shop, today, path);
    ImportRow row;
    const auto take = [&] {
        switch (mapper.map(sheetRow.number, sheetRow.cells, row)) {
        case ImportMapping::RowMapper::Outcome::Staged:
            if (batch.add(row)) {
                ++result.staged;
                if (row.error)
                    result.log << row.logLine();
            } else {
                row.error = true;
                row.extraReason = QStringLiteral("保存失败：没有导入");
                result.log << row.logLine();
            }
            break;
        case ImportMapping::RowMapper::Outcome::Refused:
            result.log << row.logLine();
            break;
        case ImportMapping::RowMapper::Outcome::Skipped:
            break;
        }
    };
    while (reader->next(sheetRow)) {
        take();
        if (progress)
            progress(sheetRow.number - 1, 0); // the rows under the header
    }
    batch.commit();
    return result;
}

} // namespace ImportFile
