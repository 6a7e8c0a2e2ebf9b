#pragma once

#include "platform/framework/Shell.h"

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

inline std::string caseName(const char *description)
{
    std::string name = description;
    for (char &c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            c = '_';
        }
    }
    return name;
}
