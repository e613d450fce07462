#pragma once
// What korvid puts right about the process it was started as, first thing in main,
// before anything opens a descriptor or starts a thread. Launchers leave odd states
// behind, and each one breaks something later:
//   - standard streams closed (`korvid <&- >&- 2>&-`): the next descriptors opened
//     would get the numbers 0, 1 and 2, and a warning printed to standard error
//     would go into whatever took number 2 (the display connection);
//   - SIGCHLD ignored: the kernel then reaps every child at once, and no shell's
//     exit status could be learnt.

namespace korvid {

// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is not open.
void fill_closed_standard_streams();

// Sets SIGCHLD back to its default handling.
void restore_child_signal();

}  // namespace korvid
