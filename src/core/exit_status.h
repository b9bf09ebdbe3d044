#pragma once
// The exit statuses of czlib, the menu and the verbs alike.

namespace czlib::exit_status {

inline constexpr int done = 0;
inline constexpr int failed = 1;
inline constexpr int usage_error = 2;

// diff's statuses, as diff(1) has them.
inline constexpr int same = 0;
inline constexpr int different = 1;
inline constexpr int trouble = 2;  // a record that could not be read

// The status after termination signal `signal_number`, as shells report it.
constexpr int after_signal(int signal_number) { return 128 + signal_number; }

}  // namespace czlib::exit_status
