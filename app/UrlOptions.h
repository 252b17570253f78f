#pragma once
// The page address's options (?stage=N, ?seed=N, ?server=URL, ?trace=1) as
// command-line arguments, so the browser build starts through the same option
// parser and the same refusals as the binary: "stage", "seed" and "server"
// become --stage/--seed/--server with their value, "trace" (or trace=1) becomes --trace and trace=0
// nothing. Values are percent-decoded ('+' is a space). A key without '=' is passed on without a
// value, for the parser to refuse.
#include <string>
#include <string_view>
#include <vector>

// false with a message for keys the page does not take and bad trace values.
// The messages name the address's keys (?trace=yes, ?headless).
bool argumentsFromQuery(std::string_view query, std::vector<std::string>& args, std::string& error);

// A refusal of the option parser as the page says it: the command-line option
// the address became is named as the address's key ("--stage '0': ..." becomes
// "?stage=0: ..."). Other messages are returned as they are.
std::string pageRefusal(const std::string& error);
