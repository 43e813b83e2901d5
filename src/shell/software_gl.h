// Whether this machine's OpenGL is drawn by the processor (Mesa's llvmpipe:
// virtual machines without a graphics card, containers, Xvfb) rather than
// by a graphics card. The web view composites every frame through OpenGL;
// in software that costs tens of milliseconds a frame for the whole window.
#pragma once

#include <gio/gio.h>

#include <filesystem>

namespace tamolu::shell {

// Told from the device folder `dev` alone, without loading a driver (slow
// for a software renderer, and the start waits for it): with no render node
// (dri/renderD*) and no NVIDIA control device (nvidiactl) OpenGL can only
// run in software, as it does when `always_software` (the value of
// LIBGL_ALWAYS_SOFTWARE, or null) is set and not "0" or "false". A machine
// with a render node counts as one with a graphics card.
bool renders_in_software(const char* always_software, const std::filesystem::path& dev);

// The same for this machine: its environment and the device folder `dev`.
bool gl_renders_in_software(const std::filesystem::path& dev = "/dev");

// Where OpenGL runs in software (gl_renders_in_software(dev)), has the web
// view paint with Skia on the processor rather than through OpenGL, by
// setting WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 for the processes WebKit starts.
// A value the user set is kept (0 paints through OpenGL). It changes the
// environment: call it before any other thread runs.
void paint_on_cpu_where_gl_is_software(const std::filesystem::path& dev = "/dev");

// Has `context` start programs without the variable set above: it is for
// this program's web view, not for a browser started from here (a WebKit
// browser would take it as the user's choice).
void leave_out_web_view_settings(GAppLaunchContext* context);

// Opens `uri` in the user's default program for it, started without those
// variables (g_app_info_launch_default_for_uri otherwise).
bool launch_default_for_uri(const char* uri, GError** error);

}  // namespace tamolu::shell
