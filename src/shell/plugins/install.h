// What each plugin adds to the plugin table when the application is built
// (see shell::Builder::plugin). Main thread, before the event loop runs.
#pragma once

namespace tamolu::shell::plugins {

void install_notification_plugin();
void install_dialog_plugin();
void install_process_plugin();   // exit and restart
void install_updater_plugin();
void install_opener_plugin();    // the "shell" plugin: open
void install_store_plugin();
void install_autostart_plugin();
// The shell's own "path" and "resources" groups.
void install_path_commands();
void install_resource_commands();

}  // namespace tamolu::shell::plugins
