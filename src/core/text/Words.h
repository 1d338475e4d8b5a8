#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <utility>

// The words of one language as an export or a window uses them: a string table handed over as a value, so
// that what a piece of text says depends on what it was given, not on what the process has installed. A key
// without an entry stands for itself.
class Words
{
public:
    // No table: every key stands for itself.
    Words() = default;
    explicit Words(QHash<QString, QString> table)
        : m_table(std::move(table))
    {
    }

    QString text(const QString &key) const
    {
        const auto it = m_table.constFind(key);
        return it == m_table.cend() ? key : *it;
    }
    QString text(QLatin1StringView key) const { return text(QString(key)); }

    const QHash<QString, QString> &table() const { return m_table; }

private:
    QHash<QString, QString> m_table;
};
