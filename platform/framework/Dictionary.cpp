/*
 * Stores each entry as a plain value beside a nested dictionary; a setter fills one side and
 * resets the other. Reads differ in how they treat an absent key: value, and text through it,
 * throw, while the lookups return a fallback or null.
 */
#include "platform/framework/Dictionary.h"

#include "platform/framework/Errors.h"
#include "platform/framework/Text.h"

void Dictionary::setValue(const QString &key, const QVariant &value)
{
    m_entries.insert(key, Entry{value, nullptr});
}

void Dictionary::setDictionary(const QString &key, std::shared_ptr<Dictionary> dictionary)
{
    m_entries.insert(key, Entry{QVariant(), std::move(dictionary)});
}

QVariant Dictionary::value(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        throw KeyNotFoundException("Key not found: " + key.toStdString());
    }
    return it->value;
}

QVariant Dictionary::lookup(const QString &key, const QVariant &fallback) const
{
    const auto it = m_entries.constFind(key);
    // Presence of the key decides, not the value: a stored invalid QVariant is returned as it is,
    // not replaced by the fallback.
    return it == m_entries.constEnd() ? fallback : it->value;
}

QString Dictionary::text(const QString &key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    // Only floating-point values need the framework's number format; integers and the rest use
    // QVariant's own conversion.
    case QMetaType::Double:
    case QMetaType::Float:
        return text::fromDouble(v.toDouble());
    default:
        return v.toString();
    }
}

std::shared_ptr<Dictionary> Dictionary::lookupDictionary(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : it->dictionary;
}
