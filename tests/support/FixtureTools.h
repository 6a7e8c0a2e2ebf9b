#pragma once

#include <QString>
#include <QStringList>

// What the fixture makers share among themselves: failing with a reason, running a tool, and
// encoding a picture into a HEIC. Not for the tests themselves.
namespace fixturetools
{

// Puts why into *error when asked for, and gives false.
bool fail(QString *error, const QString &why);

// Runs a program with an argument list (no shell) and puts its output into *output; false when it
// cannot start, does not finish in time or ends in failure.
bool runTool(const QString &program, const QStringList &arguments, QString *output);

// Encodes a picture file into a HEIC of quality 80 with heif-enc; false with heif-enc's output
// when it fails.
bool encodeHeic(const QString &picture, const QString &heic, QString *error);

} // namespace fixturetools
