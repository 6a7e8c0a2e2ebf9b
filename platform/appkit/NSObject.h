#pragma once

// The common base of the AppKit stand-ins, so that one array can hold items and their views.
class NSObject
{
  public:
    virtual ~NSObject() = default;
};
