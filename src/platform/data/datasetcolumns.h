#pragma once

#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "sqlvalue.h"

class SqlStatement;

// The texts of one field. Most text columns of the order table repeat a few hundred values
// (status, province, courier, shop, flags): such a column keeps a 4-byte code per row into a
// pool of its distinct texts. A column with many distinct values (order numbers, addresses)
// turns into one QString per row.
class TextColumn {
public:
    const QString &at(int raw) const { return m_pooled ? m_values[m_codes[raw]] : m_texts[raw]; }

    // Appends a text read from SQLite (UTF-8, n bytes).
    void appendUtf8(const char *p, int n)
    {
        if (n == 0) {
            append(QString());
        } else if (m_pooled) {
            const auto it = m_index.constFind(QByteArray::fromRawData(p, n));
            if (it != m_index.constEnd()) {
                m_codes.push_back(it.value());
            } else if (m_values.size() < MaxDistinct) {
                const auto code = quint32(m_values.size());
                m_index.insert(QByteArray(p, n), code);
                m_codes.push_back(code);
                m_values.push_back(QString::fromUtf8(p, n));
                if (!m_textIndex.isEmpty())
                    m_textIndex.insert(m_values.back(), code);
            } else {
                unpool();
                m_texts.push_back(QString::fromUtf8(p, n));
            }
        } else {
            m_texts.push_back(QString::fromUtf8(p, n));
        }
    }

    void append(const QString &text)
    {
        if (m_pooled && text.isEmpty())
            m_codes.push_back(0);
        else
            appendText(text);
    }
    // A text that the pool already holds takes its code; only a new one is added.
    void set(int raw, const QString &text);
    void remove(int raw);
    void reserve(qsizetype rows) { m_codes.reserve(size_t(rows)); }
    // The lookup of UTF-8 texts is needed only while rows are read.
    void finishLoading() { m_index = {}; }

    qsizetype size() const { return m_pooled ? qsizetype(m_codes.size()) : m_texts.size(); }
    bool isPooled() const { return m_pooled; }
    // Texts the pool holds, the empty text included; 0 once the column holds one text a row.
    qsizetype pooledTexts() const { return m_pooled ? m_values.size() : 0; }

    static constexpr qsizetype MaxDistinct = 4096;

private:
    void appendText(const QString &text);
    // The pool's code of a text, added when new; -1 when the pool is full.
    qint64 codeOf(const QString &text);
    void unpool();

    bool m_pooled = true;
    std::vector<quint32> m_codes;
    QList<QString> m_values{QString()};  // code 0 is the empty text
    QHash<QByteArray, quint32> m_index;  // while loading: UTF-8 text -> code
    QHash<QString, quint32> m_textIndex; // made at the first change after loading
    QList<QString> m_texts;              // QList grows by moving memory: QString is relocatable
};

// One field of a data set, its values in one typed vector. Values come in and go out in the
// forms DataSet documents: get() as the data set gives them, stored() and set() in the stored
// form of SqlValue.
struct DataColumn {
    enum Storage { Strings, Reals, Ints, Dates, Variants };

    QString name;
    FieldKind kind = FieldKind::Text;
    Storage storage = Strings;
    QString origin; // the update table's column it reads; empty otherwise
    bool fromExpression = false;
    bool writable = false;

    TextColumn texts;
    std::vector<double> reals;
    std::vector<qint64> ints; // Ints, and Dates packed by StoredDate
    std::vector<QVariant> variants;
    std::vector<bool> nulls; // Reals, Ints and Dates

    static Storage storageOf(FieldKind kind);

    bool isNull(int raw) const
    {
        switch (storage) {
        case Strings:
            return false;
        case Variants:
            return variants[raw].isNull();
        default:
            return nulls[raw];
        }
    }

    QVariant get(int raw) const;
    QVariant stored(int raw) const;
    void set(int raw, const QVariant &value); // value in stored form
    void reserve(qsizetype rows);
    void appendEmpty();
    // Appends the value of a column of the statement's current row, read as this field holds it.
    void appendFrom(const SqlStatement &statement, int column);
    void remove(int raw);
    // What the column is, without its values.
    DataColumn withoutValues() const;
    // Drops every value and keeps what the column is: a paged data set refills it.
    void clearValues();
    // True when the cell equals a value given in stored form (text without regard to case).
    bool matches(int raw, const QVariant &value) const;
    // The kind of an expression field that none was declared for, from all of its values:
    // Integer when every value is whole, Double when one is a fraction (the whole ones then
    // become doubles too), Text when one is text or all are null.
    void settleExpressionKind();
};
