// SIGINT and SIGTERM in the tool modes that write files. The handlers only
// record the signal; the modes' loops poll interrupt_signal() and stop cleanly
// (temporary output removed, one line said), so that nothing half-written is
// left behind. A call that waits (a FIFO's open, a full pipe) fails with EINTR
// at the signal: a failure is an interrupt when interrupt_signal() says so.
// Main thread only, except the handler itself.
#pragma once

#include <string>

// What a writer returns when it stopped for a signal: it said nothing and left
// nothing; the mode says which output was not written.
constexpr int INTERRUPTED = -1;

// Installs the handlers (again is harmless).
void catch_interrupts();
// The signal caught (SIGINT or SIGTERM), or 0.
int interrupt_signal();
// "interrupted; nothing written to TARGET" on stderr; returns what shells
// expect after the signal: 130 for SIGINT, 143 for SIGTERM.
int report_interrupted(const std::string& target);
