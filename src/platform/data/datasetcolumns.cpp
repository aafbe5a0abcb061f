/*
 * Stores one data-set field's values column by column. TextColumn keeps its texts as 32-bit codes
 * into a pool of distinct texts, or as one QString per row once the pool would pass MaxDistinct.
 * DataColumn keeps each FieldKind in one typed vector, with a parallel nulls vector for reals,
 * integers and packed dates. During loading, appendFrom reads SQLite values straight into the
 * typed vector. After that, get, stored, set and matches convert between those vectors and
 * QVariant forms, each taking a raw index that must already lie within the column.
 */
#include "datasetcolumns.h"

#include <cmath>

#include <sqlite3.h>

#include <QDateTime>

#include "sqlstatement.h"
#include "storeddate.h"

// While pooled, a row is added as a code. If the pool is full, the whole column is first converted
// to plain texts, so the new row follows the old ones in the same form.
void TextColumn::appendText(const QString &text)
{
    if (!m_pooled) {
        m_texts.push_back(text);
        return;
    }
    const qint64 code = codeOf(text);
    if (code >= 0) {
        m_codes.push_back(quint32(code));
    } else {
        // unpool copies every existing row into m_texts in order, so pushing afterwards keeps the
        // row order.
        unpool();
        m_texts.push_back(text);
    }
}

// The row must already exist. Because unpool puts each row at the same index in m_texts, the
// overwrite after unpooling hits the right row.
void TextColumn::set(int raw, const QString &text)
{
    if (!m_pooled) {
        m_texts[raw] = text;
        return;
    }
    const qint64 code = codeOf(text);
    if (code >= 0) {
        m_codes[raw] = quint32(code);
    } else {
        unpool();
        m_texts[raw] = text;
    }
}

// Erasing shifts later rows down by one. A pooled text left with no row keeps its code in the
// pool.
void TextColumn::remove(int raw)
{
    if (m_pooled)
        m_codes.erase(m_codes.begin() + raw);
    else
        m_texts.remove(raw);
}

qint64 TextColumn::codeOf(const QString &text)
{
    // The empty text is always code 0, the entry m_values starts with.
    if (text.isEmpty())
        return 0;
    // m_textIndex is built from the pool on the first lookup, because loading fills only the UTF-8
    // index m_index. Code 0 is skipped since the empty text has already returned.
    if (m_textIndex.isEmpty()) {
        m_textIndex.reserve(m_values.size());
        for (qsizetype code = m_values.size() - 1; code > 0; --code)
            m_textIndex.insert(m_values.at(code), quint32(code));
    }
    const auto it = m_textIndex.constFind(text);
    if (it != m_textIndex.constEnd())
        return it.value();
    // With MaxDistinct 4096, a pool already holding codes 0 to 4095 has none left. The -1 makes
    // the caller unpool.
    if (m_values.size() >= MaxDistinct)
        return -1;
    // The next code is the pool size: a pool of 3 texts gives the new text code 3.
    const auto code = quint32(m_values.size());
    m_values.push_back(text);
    m_textIndex.insert(text, code);
    return code;
}

// Resolves every code to its text in row order, then drops the pool and both lookups.
void TextColumn::unpool()
{
    // Reserves as many slots as the code vector had, so the rows copied below do not force
    // repeated growth.
    m_texts.reserve(qsizetype(m_codes.capacity()));
    for (quint32 code : m_codes)
        m_texts.push_back(m_values[code]);
    m_pooled = false;
    m_codes = {};
    m_values = {};
    m_index = {};
    m_textIndex = {};
}

// Currency and Double share the double vector, while Bool, Integer and Counter share the 64-bit
// integer vector. A kind not listed here falls through to QVariant storage.
DataColumn::Storage DataColumn::storageOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return Strings;
    case FieldKind::Currency:
    case FieldKind::Double:
        return Reals;
    case FieldKind::Date:
        return Dates;
    case FieldKind::Bool:
    case FieldKind::Integer:
    case FieldKind::Counter:
        return Ints;
    }
    return Variants;
}

// A Bool comes out of the integer vector as a real bool, and a date is unpacked by StoredDate. A
// null cell in a storage that tracks nulls gives an invalid QVariant. Text cells are never null,
// so a missing text reads as an empty string.
QVariant DataColumn::get(int raw) const
{
    switch (storage) {
    case Strings:
        return QVariant(texts.at(raw));
    case Reals:
        return nulls[raw] ? QVariant() : QVariant(reals[raw]);
    case Ints:
        if (nulls[raw])
            return QVariant();
        return kind == FieldKind::Bool ? QVariant(ints[raw] != 0) : QVariant(ints[raw]);
    case Dates:
        return nulls[raw] ? QVariant() : QVariant(StoredDate::unpack(ints[raw]));
    case Variants:
        return variants[raw];
    }
    return {};
}

// Unlike get, a Bool stays an integer here. Texts and dates pass through SqlValue's helpers.
QVariant DataColumn::stored(int raw) const
{
    switch (storage) {
    case Strings:
        return SqlValue::text(texts.at(raw));
    case Reals:
        return nulls[raw] ? QVariant() : QVariant(reals[raw]);
    case Ints:
        return nulls[raw] ? QVariant() : QVariant(ints[raw]);
    case Dates:
        return nulls[raw] ? QVariant() : SqlValue::dateTime(StoredDate::unpack(ints[raw]));
    case Variants:
        return variants[raw];
    }
    return {};
}

// Strings, Dates and Variants return early, because they either set their own null state or have
// no nulls entry. Reals and Ints break to the shared nulls update at the end.
void DataColumn::set(int raw, const QVariant &value)
{
    const bool null = value.isNull();
    switch (storage) {
    case Strings:
        // A null value becomes the empty text, which is code 0 while pooled.
        texts.set(raw, null ? QString() : value.toString());
        return;
    case Reals:
        reals[raw] = null ? 0.0 : value.toDouble();
        break;
    case Ints:
        ints[raw] = null ? 0 : value.toLongLong();
        break;
    // A date's null flag follows whether SqlValue::toDateTime yields a valid moment, not
    // value.isNull(). A value that does not convert is stored as null with packed 0.
    case Dates: {
        const QDateTime moment = SqlValue::toDateTime(value);
        ints[raw] = moment.isValid() ? StoredDate::pack(moment) : 0;
        nulls[raw] = !moment.isValid();
        return;
    }
    case Variants:
        variants[raw] = value;
        return;
    }
    nulls[raw] = null;
}

// Dates share the integer vector with Ints. Only the typed numeric and date storages also need
// room in nulls.
void DataColumn::reserve(qsizetype rows)
{
    switch (storage) {
    case Strings:
        texts.reserve(rows);
        return;
    case Reals:
        reals.reserve(size_t(rows));
        break;
    case Ints:
    case Dates:
        ints.reserve(size_t(rows));
        break;
    case Variants:
        variants.reserve(size_t(rows));
        return;
    }
    nulls.reserve(size_t(rows));
}

// A new row starts empty: 0 with nulls set to true, the empty text, or an invalid QVariant.
// Keeping each typed vector the same length as nulls lets one raw index address both.
void DataColumn::appendEmpty()
{
    switch (storage) {
    case Strings:
        texts.append(QString());
        return;
    case Reals:
        reals.push_back(0);
        break;
    case Ints:
    case Dates:
        ints.push_back(0);
        break;
    case Variants:
        variants.emplace_back();
        return;
    }
    nulls.push_back(true);
}

// Copies only the describing members. The value vectors stay empty, and texts starts as a fresh
// pool.
DataColumn DataColumn::withoutValues() const
{
    DataColumn column;
    column.name = name;
    column.kind = kind;
    column.storage = storage;
    column.origin = origin;
    column.fromExpression = fromExpression;
    column.writable = writable;
    return column;
}

// Assigning a new TextColumn also returns an unpooled column to a pool that holds only the empty
// text.
void DataColumn::clearValues()
{
    texts = TextColumn();
    reals.clear();
    ints.clear();
    variants.clear();
    nulls.clear();
}

// Erases from the typed vector and from nulls alike, so the two stay the same length.
void DataColumn::remove(int raw)
{
    switch (storage) {
    case Strings:
        texts.remove(raw);
        return;
    case Reals:
        reals.erase(reals.begin() + raw);
        break;
    case Ints:
    case Dates:
        ints.erase(ints.begin() + raw);
        break;
    case Variants:
        variants.erase(variants.begin() + raw);
        return;
    }
    nulls.erase(nulls.begin() + raw);
}

bool DataColumn::matches(int raw, const QVariant &value) const
{
    // A null search value matches a null cell. For Strings, whose cells are never null, it matches
    // an empty text.
    if (value.isNull())
        return isNull(raw) || (storage == Strings && texts.at(raw).isEmpty());
    switch (storage) {
    case Strings:
        return texts.at(raw).compare(value.toString(), Qt::CaseInsensitive) == 0;
    case Reals:
        // The search value is converted before comparing. For example, the text "12" matches an
        // Ints cell holding 12.
        return !nulls[raw] && reals[raw] == value.toDouble();
    case Ints:
        return !nulls[raw] && ints[raw] == value.toLongLong();
    case Dates: {
        const QDateTime moment = SqlValue::toDateTime(value);
        // Dates compare as packed integers, so two moments match only when StoredDate packs them
        // alike.
        return !nulls[raw] && moment.isValid() && ints[raw] == StoredDate::pack(moment);
    }
    case Variants: {
        const QVariant &cell = variants[raw];
        // Text held as a variant compares without regard to case, as Strings does. Other types use
        // QVariant::compare, where unrelated types are never Equivalent.
        if (cell.metaType().id() == QMetaType::QString)
            return cell.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        return QVariant::compare(cell, value) == QPartialOrdering::Equivalent;
    }
    }
    return false;
}

void DataColumn::settleExpressionKind()
{
    // One look at every value: a column of sums whose first group adds up to a whole number
    // still holds fractions further down.
    bool seen = false;
    bool fractions = false;
    // The first value that is neither a 64-bit integer nor a double makes the kind Text and leaves
    // every value as it is.
    for (const QVariant &value : variants) {
        if (value.isNull())
            continue;
        seen = true;
        switch (value.metaType().id()) {
        case QMetaType::LongLong:
            break;
        case QMetaType::Double:
            fractions = true;
            break;
        default:
            kind = FieldKind::Text;
            return;
        }
    }
    // With no non-null value there is no number to judge by.
    if (!seen) {
        kind = FieldKind::Text;
        return;
    }
    kind = fractions ? FieldKind::Double : FieldKind::Integer;
    // For the values 3 and 2.5 the kind becomes Double and 3 turns into 3.0, so every non-null
    // value has the same type.
    if (fractions) {
        for (QVariant &value : variants) {
            if (value.metaType().id() == QMetaType::LongLong)
                value = QVariant(double(value.toLongLong()));
        }
    }
}

void DataColumn::appendFrom(const SqlStatement &statement, int column)
{
    // One call per cell finds the value; the value calls then read it in place.
    sqlite3_value *value = sqlite3_column_value(statement.handle(), column);
    const int type = sqlite3_value_type(value);
    switch (storage) {
    case Strings:
        if (type == SQLITE_NULL) {
            texts.append(QString());
        } else {
            // The byte count is read after sqlite3_value_text, so it measures the UTF-8 form just
            // produced.
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            texts.appendUtf8(text, sqlite3_value_bytes(value));
        }
        break;
    case Reals:
        reals.push_back(type == SQLITE_NULL ? 0.0 : sqlite3_value_double(value));
        nulls.push_back(type == SQLITE_NULL);
        break;
    case Ints:
        // A real in an integer field is rounded to the nearest integer, halves away from zero: 2.5
        // gives 3 and -2.5 gives -3.
        ints.push_back(type == SQLITE_NULL    ? 0
                       : type == SQLITE_FLOAT ? std::llround(sqlite3_value_double(value))
                                              : sqlite3_value_int64(value));
        nulls.push_back(type == SQLITE_NULL);
        break;
    case Dates: {
        qint64 packed = 0;
        bool valid = false;
        // Only TEXT values are parsed as dates. A number, a blob or a text that StoredDate::parse
        // rejects is appended as null with packed 0.
        if (type == SQLITE_TEXT) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            valid = StoredDate::parse(text, sqlite3_value_bytes(value), &packed);
        }
        ints.push_back(packed);
        nulls.push_back(!valid);
        break;
    }
    case Variants:
        // Variant fields take the statement's own conversion instead of the raw sqlite3_value.
        variants.push_back(statement.columnValue(column));
        break;
    }
}
