#pragma once

// Placeholder of the framework's window class; the framework layer replaces it.
class Window
{
public:
    virtual ~Window() = default;
};
