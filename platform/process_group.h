// A child process that ends with the program: what it runs, and every process that starts in
// turn, stay no longer than the program that waits for them.
#pragma once
#include <functional>

namespace plat {

// Runs the body in a child process, in a process group of its own with whatever it starts,
// and waits for it: the body's result as the child's exit status (0 to 255), or -1 when the
// child could not be started or was ended. A termination, an interrupt or a hang-up that
// reaches this process meanwhile ends the whole group (a stopped one is continued to take
// it; one still there two seconds later is killed), and the caller goes on as after the
// child's own end; should this process die, the child ends its group itself. The child
// writes to the program's terminal as the program does, also where the terminal stops the
// writes of groups in its background (stty tostop).
int runInOwnProcessGroup(const std::function<int()>& body);

} // namespace plat
