#pragma once

#include "platform/framework/Shell.h"
#include "tests/support/CaseName.h"

#include <QString>

#include <utility>
#include <vector>

// Records every command line run while it lives; the programs still run.
class ShellRecorder
{
  public:
    ShellRecorder()
    {
        Shell::setObserver([this](const QString &line, Shell::Mode mode) { runs.emplace_back(line, mode); });
    }
    ~ShellRecorder() { Shell::setObserver({}); }
    ShellRecorder(const ShellRecorder &) = delete;
    ShellRecorder &operator=(const ShellRecorder &) = delete;

    std::vector<std::pair<QString, Shell::Mode>> runs;
};
