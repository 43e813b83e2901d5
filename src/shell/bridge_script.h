// The script injected at document start into the main window's page: it
// defines window.__TAMOLU__ = { invoke, listen } over the message handler
// "tamolu", and the hidden entry through which native events arrive.
#pragma once

namespace tamolu::shell {

extern const char* const kBridgeScript;
inline constexpr const char* kMessageHandlerName = "tamolu";

}  // namespace tamolu::shell
