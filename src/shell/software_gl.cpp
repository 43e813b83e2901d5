#include "shell/software_gl.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tamolu::shell {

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
  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", /*overwrite=*/0);
}

}  // namespace tamolu::shell
