// The command router: the page's 37 named commands to their bodies.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "base/result.h"
#include "commands/commands.h"

namespace tamolu {
struct App;
}

namespace tamolu::commands {

using Json = nlohmann::ordered_json;

// Settles a call exactly once: the answer's JSON value, or the error (which
// the page receives as a rejected promise with its text, and its kind where
// it has one).
using Reply = std::function<void(Result<Json>)>;

// An error as the bridge carries it to the page: {"err": TEXT}, with
// "kind": NAME beside the text unless the kind is kPlain.
Json rejection_json(const Error& error);

// Runs each body as a task on a worker pool; the bodies lock the connection
// themselves. Answers false (and drops the call) for a name it does not know;
// the caller then rejects with not_found_text(name).
bool dispatch_command(App& app, const std::string& name, Json args, Reply reply);

// Starts one given body as a command task named `name`, as dispatch_command
// does for the bodies of its table. A body that throws is recorded as a panic
// once its stack has unwound and the call is rejected with the panic's text.
void dispatch_body(App& app, const std::string& name, CommandBody body, Json args, Reply reply);

std::string not_found_text(const std::string& name);  // "Command NAME not found"

// Runs one command body on the calling thread (tests and the test host use
// this to get answers in order). Unknown names answer not_found_text.
Result<Json> run_command(App& app, const std::string& name, const Json& args);

}  // namespace tamolu::commands
