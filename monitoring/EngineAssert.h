#pragma once

// Checks of the engine's rules of use: a failed check is a programming error
// of the caller (for example StopMonitoring called while the calling thread
// holds an EntityReadLock). The engine reports it to the installed handler
// and then refuses the operation; it never aborts on its own.
//
// The default handler writes one line to standard error. Tests install a
// handler that fails the running test.
using EngineAssertionHandler = void (*)(const char* file, int line, const char* condition, const char* message);

// Installs a handler (null restores the default) and returns the previous one.
EngineAssertionHandler SetEngineAssertionHandler(EngineAssertionHandler handler);
void EngineAssertionFailed(const char* file, int line, const char* condition, const char* message);

// Evaluates to the condition; reports it when false.
#define ENGINE_CHECK(condition, message) \
  ((condition) ? true : (EngineAssertionFailed(__FILE__, __LINE__, #condition, message), false))
