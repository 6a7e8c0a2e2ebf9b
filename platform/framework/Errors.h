/*
 * Gives the framework's errors one common base, so a caller can catch a single kind, or all of
 * them as RuntimeException.
 */
#pragma once

#include <stdexcept>
#include <string>

// The framework's error kinds. The system's catch-alls catch std::exception.
class RuntimeException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class NilObjectException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// Dictionary throws this when a key that must exist is absent.
class KeyNotFoundException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

class IOException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};
