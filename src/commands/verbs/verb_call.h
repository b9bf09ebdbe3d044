#pragma once
// The verbs, each with its own options and its operands. Each returns the
// exit status and raises UsageError for arguments it cannot take.

#include <string>
#include <string_view>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/errors.h"

namespace czlib::verbs {

using Arguments = std::vector<std::string>;

int import_verb(const ImportOptions& options, const Arguments& files, VerbSurroundings& surroundings);
int export_verb(const ExportOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int duplicates_verb(const Arguments& operands, VerbSurroundings& surroundings);
int list_verb(const ListOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int pull_verb(const PullOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int send_verb(const SendOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int get_verb(const Arguments& operands, VerbSurroundings& surroundings);
int browse_verb(const BrowseOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int set_verb(const SetOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int names_verb(const Arguments& operands, VerbSurroundings& surroundings);
int show_verb(const ShowOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int listen_verb(const Arguments& operands, VerbSurroundings& surroundings);
int backup_verb(const Arguments& operands, VerbSurroundings& surroundings);
int restore_verb(const RestoreOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int diff_verb(const Arguments& operands, VerbSurroundings& surroundings);
int edit_verb(const EditOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int render_verb(const RenderOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int play_verb(const PlayOptions& options, const Arguments& operands, VerbSurroundings& surroundings);
int identify_verb(const Arguments& operands, VerbSurroundings& surroundings);

// The model --model names; UsageError for one it does not.
ExportModel export_model(std::string_view name);

// render's option `option` (without "--") given as `value`; UsageError for a value it cannot take.
void take_render_option(RenderOptions& options, std::string_view option, std::string_view value);
// play's, browse's and edit's --audio=DEVICE; UsageError for an empty name.
std::string audio_device(std::string_view device);
// browse's and edit's --audition=here|instrument|both; UsageError for another word.
AuditionWhere audition_where(std::string_view word);

}  // namespace czlib::verbs
