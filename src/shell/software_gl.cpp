#include "shell/software_gl.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace tamolu::shell {

namespace {

// The variables this program set for its web view, with their values.
std::vector<std::pair<const char*, const char*>>& set_here() {
  static std::vector<std::pair<const char*, const char*>> settings;
  return settings;
}

void set_unless_chosen(const char* name, const char* value) {
  if (std::getenv(name)) return;
  setenv(name, value, /*overwrite=*/0);
  set_here().emplace_back(name, value);
}

}  // namespace

bool renders_in_software(const char* always_software, const std::filesystem::path& dev) {
  if (always_software && *always_software && std::strcmp(always_software, "0") != 0 &&
      strcasecmp(always_software, "false") != 0)
    return true;
  std::error_code error;
  if (std::filesystem::exists(dev / "nvidiactl", error)) return false;
  for (std::filesystem::directory_iterator it(dev / "dri", error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return false;
  }
  return true;
}

bool gl_renders_in_software(const std::filesystem::path& dev) {
  return renders_in_software(std::getenv("LIBGL_ALWAYS_SOFTWARE"), dev);
}

void paint_on_cpu_where_gl_is_software(const std::filesystem::path& dev) {
  // Painting through llvmpipe keeps the window's frames at 80-100 ms each
  // while a dialog's rows come in; Skia paints the same on the processor, in
  // threads of its own, and the rows show about a fifth sooner. A graphics
  // card keeps WebKit's own choice.
  if (!gl_renders_in_software(dev)) return;
  set_unless_chosen("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1");
  const char* cpu = std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
  if (!cpu || std::strcmp(cpu, "1") != 0) return;
  // Painting on the processor, the web process takes a fresh zeroed buffer
  // for every tile it paints, and WebKit's own allocator hands the pages of
  // the last ones back to the kernel in between: the main thread then spent
  // half of a dialog's first frame faulting them in again (some 3 ms a
  // megabyte on a virtual machine). From the system's allocator, held in its
  // heap (no mapping of its own below 32 MiB, no trimming below 256 MiB), the
  // same pages serve again: the Uncategorized dialog's longest block fell
  // from about 110 to 75 ms, Home's while windows switch from about 28 to
  // 15 ms. The page is this program's own front end, never a site from the
  // web, which is what the hardening of WebKit's allocator is for.
  set_unless_chosen("Malloc", "1");
  set_unless_chosen("GLIBC_TUNABLES",
                    "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456:"
                    "glibc.malloc.top_pad=67108864");
}

void leave_out_web_view_settings(GAppLaunchContext* context) {
  // Only while the value is still the one set here: a user's own stays.
  for (const auto& [name, value] : set_here()) {
    const char* now = std::getenv(name);
    if (now && std::strcmp(now, value) == 0) g_app_launch_context_unsetenv(context, name);
  }
}

bool launch_default_for_uri(const char* uri, GError** error) {
  GAppLaunchContext* context = g_app_launch_context_new();
  leave_out_web_view_settings(context);
  bool launched = g_app_info_launch_default_for_uri(uri, context, error);
  g_object_unref(context);
  return launched;
}

}  // namespace tamolu::shell
