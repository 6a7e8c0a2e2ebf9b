#pragma once

#include <QProcessEnvironment>

// Some settings are read by libraries from the environment only (the sound server, for one). A
// test never writes its own environment, because library and Qt threads read it at any time; it
// runs the part that needs such a setting in a child instead: this test program again, running
// just the current test, with an environment of its own.
//
//     if (!inChildRun()) {
//         runCurrentTestInChild(environment);
//         return;
//     }
//     ... the part that needs the environment
//
// The child's failures become the current test's, with its output.

// True in the child that runCurrentTestInChild() started for the current test.
bool inChildRun();

// Runs the current test in a child with that environment, handling events while it runs, and
// tells whether the child passed. Records a failure when it failed, crashed or outlived timeoutMs.
bool runCurrentTestInChild(const QProcessEnvironment &environment, int timeoutMs = 60000);
