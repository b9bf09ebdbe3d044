#include "store/model_file.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/shown_name.h"
#include "platform/files/files.h"

namespace czlib {

namespace {
// Far more than the longest name and its line end: what is read of the file.
constexpr std::size_t longest_line = 32;
}  // namespace

std::optional<cz::Model> read_model() {
    if (!file_length(model_file)) return std::nullopt;
    const std::vector<std::uint8_t> bytes = read_at(model_file, 0, longest_line + 1);
    std::string line(bytes.begin(), bytes.end());
    // One line: its end may be a DOS one, as an editor on another system writes it.
    if (line.ends_with('\n')) line.pop_back();
    if (line.ends_with('\r')) line.pop_back();
    if (std::optional<cz::Model> model = cz::model_named(line)) return model;
    const std::string held = bytes.empty()            ? "nothing"
                             : bytes.size() > longest_line ? "more than a model's name"
                                                           : "'" + shown_name(line) + "'";
    throw FileError(model_file, "holds " + held + ", which names no model of the CZ family (" + cz::model_script_names() +
                                    "); put one of them in it, or remove it for the CZ-1");
}

void write_model(const CollectionWriter& writer, cz::Model model) {
    const std::string line = std::string(cz::model_info(model).script_name) + "\n";
    writer.replace(own::model, std::vector<std::uint8_t>(line.begin(), line.end()));
}

}  // namespace czlib
