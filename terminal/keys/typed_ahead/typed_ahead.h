#pragma once

#include <string>

namespace terminal {

// Reads of the terminal that another of its readers made and no reader of
// the input has begun (the keys the key wait read and did not use): they
// come before anything the input itself holds.
class typed_ahead {
public:
    // The next of them, as the terminal would have given it to a read:
    // false when there is none. An empty read is the end-of-input key.
    virtual bool next(std::string& read) = 0;
    // Throws them all away.
    virtual void discard() = 0;

protected:
    ~typed_ahead() = default;
};

}  // namespace terminal
