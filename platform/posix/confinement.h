// The program's confinement: once it holds its display connection and its
// recording, it needs nothing new from outside.
#pragma once

// Asks the kernel to refuse, from now on, opening or creating any file,
// executing, networking and debugging other processes: Landlock at the
// highest ABI the kernel offers and a seccomp filter that answers EPERM,
// after no_new_privs. Best effort and silent: whatever the kernel does not
// offer is left out, and the program goes on.
void confine_process();
