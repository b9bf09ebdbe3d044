#pragma once
// File steps that fail one kind of step on one file with a system reason:
// what a file that cannot be written does, even to a test run as root.

#include <string>

#include "platform/files/files.h"

namespace czlib::testing {

struct FailingSteps : FileSteps {
    FailingSteps(FileStep step, std::string file, int reason) : step(step), file(std::move(file)), reason(reason) {}
    int before(FileStep at, const std::string& path) override {
        return at == step && path.find(file) != std::string::npos ? reason : 0;
    }
    FileStep step;
    std::string file;  // a part of the path: the temporary file's name holds it too
    int reason;
};

}  // namespace czlib::testing
