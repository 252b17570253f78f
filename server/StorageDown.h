#pragma once
// The database cannot be reached (or refused the statement for a reason that
// is not the caller's): the request is answered 503 and may be tried again.
// The message is for the server's log only, never for an answer.
#include <stdexcept>
#include <string>

class StorageDown : public std::runtime_error {
public:
    explicit StorageDown(const std::string& what) : std::runtime_error(what) {}
};
