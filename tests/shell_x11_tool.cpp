// Test helper for the end-to-end check: finds the program's top-level
// window on the X server by its WM_CLASS ("tamolu") and
//   state  prints "viewable" or "unmapped" (exit 1 when no window is found)
//   close  sends it WM_DELETE_WINDOW, as a window manager's close button does,
//          and returns once the server has delivered it
//   colors prints how many distinct pixel values the window shows (counted
//          on a grid of every fourth pixel, up to 100000): a blank view
//          shows one or two, a drawn page many
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

bool has_class(xcb_connection_t* c, xcb_window_t w, const std::string& wanted) {
  auto cookie = xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  if (!reply) return false;
  const char* data = static_cast<const char*>(xcb_get_property_value(reply));
  int len = xcb_get_property_value_length(reply);
  std::string value(data, static_cast<size_t>(len));
  std::free(reply);
  // WM_CLASS holds instance and class, each ending in a zero byte.
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find('\0', start);
    if (end == std::string::npos) end = value.size();
    if (value.substr(start, end - start) == wanted) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell_x11_tool state|close|colors\n");
    return 2;
  }
  std::string command = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 3;
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return 3;
  xcb_window_t* children = xcb_query_tree_children(tree);
  int count = xcb_query_tree_children_length(tree);
  std::vector<xcb_window_t> found;
  for (int i = 0; i < count; ++i)
    if (has_class(c, children[i], "tamolu")) found.push_back(children[i]);
  std::free(tree);

  // GTK keeps a small unmapped leader window of the same class: the main
  // window is the largest one.
  xcb_window_t main_window = XCB_WINDOW_NONE;
  uint32_t best_area = 0;
  for (xcb_window_t w : found) {
    auto geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!geometry) continue;
    uint32_t area = uint32_t(geometry->width) * geometry->height;
    std::free(geometry);
    if (area > best_area) {
      best_area = area;
      main_window = w;
    }
  }
  xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
  xcb_atom_t del = atom(c, "WM_DELETE_WINDOW");
  if (main_window == XCB_WINDOW_NONE) {
    std::printf("none\n");
    return 1;
  }

  if (command == "state") {
    auto attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, main_window), nullptr);
    bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    std::printf("%s\n", viewable ? "viewable" : "unmapped");
  } else if (command == "close") {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = main_window;
    event.type = protocols;
    event.data.data32[0] = del;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // A request still unread when this client hangs up can be dropped by
    // the server together with the connection: wait until it has been
    // handled, so the window always gets the request.
    xcb_void_cookie_t sent = xcb_send_event_checked(c, 0, main_window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&event));
    if (xcb_generic_error_t* error = xcb_request_check(c, sent)) {
      std::free(error);
      xcb_disconnect(c);
      return 3;
    }
  } else if (command == "colors") {
    auto geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, main_window), nullptr);
    if (!geometry) return 3;
    uint16_t width = geometry->width, height = geometry->height;
    std::free(geometry);
    std::unordered_set<uint32_t> seen;
    // A band at a time keeps each reply well below the request size limit.
    for (uint16_t top = 0; top < height && seen.size() < 100000; top += 64) {
      uint16_t rows = static_cast<uint16_t>(std::min<int>(64, height - top));
      auto image = xcb_get_image_reply(
          c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, main_window, 0, static_cast<int16_t>(top),
                           width, rows, ~0u),
          nullptr);
      if (!image) return 3;
      const uint8_t* data = xcb_get_image_data(image);
      int length = xcb_get_image_data_length(image);
      int stride = rows ? length / rows : 0;
      for (int y = 0; y < rows; y += 4)
        for (int x = 0; x + 3 < stride && x / 4 < width; x += 16) {
          const uint8_t* p = data + y * stride + x;
          seen.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
      std::free(image);
    }
    std::printf("%zu\n", seen.size());
  } else {
    return 2;
  }
  xcb_disconnect(c);
  return 0;
}
