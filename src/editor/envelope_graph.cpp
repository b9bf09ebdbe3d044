#include "editor/envelope_graph.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "params/items.h"

namespace czlib {

namespace {

constexpr int steps = 8;
constexpr unsigned char full_block = 0xDB, lower_half_block = 0xDC, horizontal_line = 0xC4;

const char* module_name(Module module) {
    switch (module) {
    case Module::dco: return "DCO";
    case Module::dcw: return "DCW";
    case Module::dca: break;
    }
    return "DCA";
}

int shown_number(const Tone& tone, const ItemId& id, int otherwise) {
    Reading reading = decode(tone, id);
    return reading.shown ? reading.value.number : otherwise;
}

// The corners of the envelope's line: where each step ends, in time and level.
struct Corner {
    double time;
    int level;
    char mark;  // the step's number, or S, or E
};

std::vector<Corner> corners_of(const Tone& tone, int line, Module module) {
    auto id = [&](Field field, int step = 0) { return ItemId{.field = field, .line = line, .module = module, .step = step}; };
    const int end = std::clamp(shown_number(tone, id(Field::end), steps), 1, steps);
    const int sustain = shown_number(tone, id(Field::sustain), 0);
    std::vector<Corner> corners{{0, 0, ' '}};
    double time = 0;
    int level = 0;
    for (int step = 1; step <= end; ++step) {
        const int rate = std::clamp(shown_number(tone, id(Field::rate, step), 0), 0, 99);
        const int target = step == end ? 0 : std::clamp(shown_number(tone, id(Field::level, step), 0), 0, 99);
        // A step takes longer the further it goes and the lower its rate.
        time += 1 + std::abs(target - level) * (100 - rate) / 40.0;
        level = target;
        corners.push_back({time, level, step == end ? 'E' : step == sustain ? 'S' : static_cast<char>('0' + step)});
        if (step == sustain) corners.push_back({time, level, ' '});  // the hold, stretched below
    }
    // The sustain is held for a fifth of the whole, so that it shows as a plateau.
    const double hold = std::max(time / 5, 1.0);
    bool after_hold = false;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        if (after_hold) corners[i].time += hold;
        if (corners[i].mark == ' ') {
            corners[i].time += hold;
            after_hold = true;
        }
    }
    return corners;
}

double level_at(const std::vector<Corner>& corners, double time) {
    for (std::size_t i = 1; i < corners.size(); ++i) {
        if (time > corners[i].time) continue;
        const Corner& a = corners[i - 1];
        const Corner& b = corners[i];
        if (b.time <= a.time) return b.level;
        return a.level + (b.level - a.level) * (time - a.time) / (b.time - a.time);
    }
    return corners.back().level;
}

}  // namespace

void draw_envelope_graph(Canvas& canvas, const GraphBox& box, const Tone& tone, int line, Module module, bool glyphs) {
    const std::vector<Corner> corners = corners_of(tone, line, module);
    const int plot_rows = std::max(box.height - 2, 1);
    const int bottom = box.row + plot_rows;  // the last plot row
    const int marker_row = bottom + 1;
    const char* title = module == Module::dco ? " pitch" : module == Module::dcw ? " wave" : " amplitude";
    canvas.put(box.column, box.row, std::string(module_name(module)) + std::to_string(line) + title);

    const double total = std::max(corners.back().time, 1.0);
    const int width = std::max(box.width, 2);
    auto column_of = [&](double time) { return box.column + std::min(width - 1, static_cast<int>(time / total * (width - 1) + 0.5)); };
    for (int x = 0; x < width; ++x) {
        const double time = total * (x + 0.5) / width;
        // Two steps of height a cell: a lower half block, then a full one.
        const int halves = static_cast<int>(std::lround(level_at(corners, time) / 99.0 * plot_rows * 2));
        for (int cell = 0; cell < plot_rows; ++cell) {
            const int filled = std::clamp(halves - 2 * cell, 0, 2);
            if (filled == 0) break;
            canvas.put(box.column + x, bottom - cell,
                       glyphs ? (filled == 2 ? full_block : lower_half_block) : static_cast<unsigned char>(filled == 2 ? '#' : '.'));
        }
        canvas.put(box.column + x, marker_row, glyphs ? horizontal_line : static_cast<unsigned char>('-'));
    }
    // Step numbers first; S and E stand over a number in the same cell.
    for (bool letters : {false, true})
        for (const Corner& corner : corners)
            if (corner.mark != ' ' && (corner.mark >= 'A') == letters)
                canvas.put(column_of(corner.time), marker_row, static_cast<unsigned char>(corner.mark));
}

}  // namespace czlib
