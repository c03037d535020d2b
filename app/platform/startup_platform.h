#pragma once

// The two things start-up needs from the platform before Qt's application object exists. Plain
// C++ without Qt, so that the Windows implementation builds on its own.

#include <string>

namespace startup_platform {

// The folder of the running program's executable (UTF-8), or empty when it cannot be told.
std::string program_dir(const char *argv0);

// Ends the process at once with `status`, running no exit handlers or destructors of any kind:
// what other threads still hold (a name lookup inside the system's resolver, a worker waiting on
// a server) is left as it is. On Windows that also means no DLL detach handlers, where Qt's own
// lookup manager would wait for its stuck lookups. The caller flushes what must be flushed.
[[noreturn]] void end_process_now(int status);

// Tells the user why the start stopped: on Windows, a GUI program without a console, in a
// native message box; elsewhere the line on standard error is enough, and this does nothing.
void show_startup_failure(const std::string &title, const std::string &line);

} // namespace startup_platform
