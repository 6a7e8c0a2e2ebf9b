#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// String-keyed values, where a value may itself be a dictionary (shared, like every framework
// object).
class Dictionary
{
  public:
    bool hasKey(const QString &key) const { return m_entries.contains(key); }
    qsizetype count() const { return m_entries.size(); }
    QStringList keys() const { return m_entries.keys(); }

    void setValue(const QString &key, const QVariant &value);
    void setDictionary(const QString &key, std::shared_ptr<Dictionary> dictionary);
    void remove(const QString &key) { m_entries.remove(key); }

    // The value under key; throws KeyNotFoundException when absent (also for a nested dictionary).
    QVariant value(const QString &key) const;
    // The value under key, or fallback when absent.
    QVariant lookup(const QString &key, const QVariant &fallback = {}) const;
    // The value under key as text: texts unchanged, numbers in the default text form of a
    // double. Throws KeyNotFoundException when absent.
    QString text(const QString &key) const;
    // The nested dictionary under key, or none when the key is absent or holds a plain value.
    std::shared_ptr<Dictionary> lookupDictionary(const QString &key) const;

  private:
    struct Entry {
        QVariant value;
        std::shared_ptr<Dictionary> dictionary;
    };
    QMap<QString, Entry> m_entries;
};
