#pragma once
// Why a write to a stream failed: an ostream keeps only that one did, so the
// stream buffers of standard output and error keep the system's reason.

#include <ostream>

namespace czlib {

class KeepsWriteFailure {
public:
    // The errno of the first write that failed; 0 while none has.
    virtual int write_failure() const = 0;

protected:
    ~KeepsWriteFailure() = default;
};

// The reason `stream`'s buffer keeps; 0 for a buffer that keeps none.
inline int write_failure(const std::ostream& stream) {
    const auto* keeper = dynamic_cast<const KeepsWriteFailure*>(stream.rdbuf());
    return keeper ? keeper->write_failure() : 0;
}

}  // namespace czlib
