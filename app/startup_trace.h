#pragma once

// A per-step breakdown of one start, for measuring where start-up time goes. Off unless a tool
// turns it on (the harness's --trace): then every mark prints, on standard error, the time since
// tracing began, the time since the previous mark and the step's name.

namespace startup_trace {

void enable();
bool enabled();
void mark(const char *step);

} // namespace startup_trace
