#pragma once
// What a run says when SIGINT, SIGTERM or SIGHUP ends it while nothing
// watches for them (a verb with no keyboard taken: no SignalWatch blocks
// them): the note's text on standard error, then the end the signal gives,
// with its exit status. A signal ignored when the note is made (as under
// nohup) stays ignored. One note lives at a time.

#include <signal.h>

#include <array>
#include <string>

namespace czlib {

class InterruptNote {
public:
    explicit InterruptNote(std::string text);
    ~InterruptNote();
    InterruptNote(const InterruptNote&) = delete;
    InterruptNote& operator=(const InterruptNote&) = delete;

    // What a signal from now on makes the run say (a whole line).
    void say(std::string text);

private:
    // Two texts in turn: the one a signal may be reading is never the one being replaced.
    std::array<std::string, 2> texts_;
    std::size_t current_ = 0;
    std::array<struct sigaction, 3> previous_{};
};

}  // namespace czlib
