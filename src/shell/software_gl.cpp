#include "shell/software_gl.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tamolu::shell {

namespace {

constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether this program set kCpuPainting (to "1"), rather than the user.
bool cpu_painting_set_here = false;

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
  // Through llvmpipe the window's frames stay slow while a dialog's rows
  // come in; Skia paints the same on the processor, in threads of its own,
  // and the rows show sooner. A graphics card keeps WebKit's own choice, as
  // does a value the user set.
  cpu_painting_set_here = gl_renders_in_software(dev) && !std::getenv(kCpuPainting);
  if (cpu_painting_set_here) setenv(kCpuPainting, "1", /*overwrite=*/0);
}

void leave_out_web_view_settings(GAppLaunchContext* context) {
  // Only while the value is still the one set here: a user's own stays.
  const char* now = std::getenv(kCpuPainting);
  if (cpu_painting_set_here && now && std::strcmp(now, "1") == 0)
    g_app_launch_context_unsetenv(context, kCpuPainting);
}

bool launch_default_for_uri(const char* uri, GError** error) {
  GAppLaunchContext* context = g_app_launch_context_new();
  leave_out_web_view_settings(context);
  bool launched = g_app_info_launch_default_for_uri(uri, context, error);
  g_object_unref(context);
  return launched;
}

}  // namespace tamolu::shell
