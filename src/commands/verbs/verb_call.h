#pragma once
// What follows a verb's word, and the verbs that take it.

#include <map>
#include <string>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/errors.h"

namespace czlib::verbs {

using Arguments = std::vector<std::string>;

// What follows a verb's word: its operands in order, and the options it was
// given (name without "--" to value; "" for an option without one).
struct Call {
    Arguments operands;
    std::map<std::string, std::string> options;
    bool has(const std::string& name) const { return options.contains(name); }
};

// The verbs, each with what follows its word; they return the exit status
// and raise UsageError for arguments they cannot take.
int import_verb(const Call& call, VerbSurroundings& surroundings);
int export_verb(const Call& call, VerbSurroundings& surroundings);
int list_verb(const Call& call, VerbSurroundings& surroundings);
int pull_verb(const Call& call, VerbSurroundings& surroundings);
int send_verb(const Call& call, VerbSurroundings& surroundings);
int get_verb(const Call& call, VerbSurroundings& surroundings);
int browse_verb(const Call& call, VerbSurroundings& surroundings);
int set_verb(const Call& call, VerbSurroundings& surroundings);
int names_verb(const Call& call, VerbSurroundings& surroundings);
int show_verb(const Call& call, VerbSurroundings& surroundings);
int listen_verb(const Call& call, VerbSurroundings& surroundings);
int backup_verb(const Call& call, VerbSurroundings& surroundings);
int restore_verb(const Call& call, VerbSurroundings& surroundings);
int diff_verb(const Call& call, VerbSurroundings& surroundings);
int edit_verb(const Call& call, VerbSurroundings& surroundings);

}  // namespace czlib::verbs
