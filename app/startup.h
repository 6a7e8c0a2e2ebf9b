#pragma once

// The start-up steps, each called once, in this order: _EarlyStartup (high resolution, dark
// appearance, _InitFileTypes, _NewAppInstance, _ApplicationAddMenuHandlers), then _LateStartup
// (_MakeDefaultView), then the event loop. Every step writes its name to the step trace.
namespace startup
{

// Before the runtime exists: what must be set before the Qt application object is made.
void prepareRuntime();

int _Main();
void _EarlyStartup();
void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
void _LateStartup();
void _MakeDefaultView();

} // namespace startup
