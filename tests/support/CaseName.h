#pragma once

#include <string>

// The test name of a row in a table of cases, made from its readable description: GoogleTest takes
// letters, digits and underscores only, so everything else becomes an underscore.
inline std::string caseName(const char *description)
{
    std::string name = description;
    for (char &c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            c = '_';
        }
    }
    return name;
}
