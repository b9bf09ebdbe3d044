#pragma once
// What stands in for the DOS machine: its console and its MIDI interface.
// Commands and the link layer reach the outside world only through these.

namespace czlib {

class Console;
class MpuPort;

struct Machine {
    Console& console;
    MpuPort& port;
};

}  // namespace czlib
