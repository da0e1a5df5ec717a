// A hook between the program and its file opening: the process entry uses it
// to confine the program once it holds the one file it reads.
#pragma once

// Runs `action` once, right after the next CreateFileW, whether the file
// opened or not.
void run_after_next_file_open(void (*action)());
