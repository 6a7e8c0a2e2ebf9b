#pragma once

#include <QString>

// The pieces of the update check that need no window: reading the bundle's Info.plist, cutting
// and comparing versions, and fetching the server's version text.
namespace updatecheck
{

// What getplistinfo gives when the value cannot be had.
inline const QString kNotFound = QStringLiteral("Not Found");

// The string value of key in an Info.plist written one element per line: the line after the
// first line that reads <key>key</key> (trimmed, ignoring case), without its <string> tags.
QString readplistvalue(const QString &plistPath, const QString &key);

// The characters before the third "." (all of it when there are fewer).
QString cutversion(const QString &version);

// Whether the server's text sorts after the local version, character by character, ignoring case.
bool isnewer(const QString &serverText, const QString &localVersion);

// Longest text that can be a version.
constexpr qsizetype kMaxVersionLength = 32;

// Whether a text, trimmed, can be a version: at most kMaxVersionLength characters, digits in
// parts joined by single dots ("2.1.3", "3"), no empty part. Anything else that a server answers
// with (a login page, an error text) is no version.
bool isversiontext(const QString &text);

// The trimmed body of the version file, or an empty text when the server cannot be reached: a
// transport error, a status other than 2xx, a body over the client's cap, one that is not UTF-8
// or one that is no version text.
QString fetchversiontext(const QString &url);

// The maker's server addresses, all under one base.
QString versionfileurl();
QString installerurl();
QString siblingproducturl();

} // namespace updatecheck
