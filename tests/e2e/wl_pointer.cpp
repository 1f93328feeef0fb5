// A pointer for the end-to-end scripts on a Wayland compositor that has no input device (a
// headless sway): a virtual pointer of wlroots' virtual-pointer protocol, driven by lines on
// standard input, each sent as it is read:
//
//   move X Y     the pointer to (X, Y) of a 1024 x 768 layout
//   press        the left button down
//   release      the left button up
//
// It runs until its input ends. The protocol's two interfaces are described here by hand,
// as wayland-scanner would from the protocol's description: only their requests' order and
// signatures matter to the wire.
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

extern "C" {
extern const wl_interface zwlr_virtual_pointer_v1_interface;

namespace {
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &zwlr_virtual_pointer_v1_interface};

const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},   {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},       {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
}  // namespace

const wl_interface zwlr_virtual_pointer_manager_v1_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};
const wl_interface zwlr_virtual_pointer_v1_interface = {"zwlr_virtual_pointer_v1", 1, 9,
                                                        kPointerRequests,          0, nullptr};
}

namespace {

enum PointerRequest : std::uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4 };
constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT
constexpr std::uint32_t kWidth = 1024, kHeight = 768;

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && g->seat == nullptr) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g->manager = static_cast<wl_proxy*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t Now() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wl_pointer: no Wayland display\n");
    return 1;
  }
  Globals g;
  const wl_registry_listener listener{&Global, &GlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &g);
  wl_display_roundtrip(display);
  if (g.seat == nullptr || g.manager == nullptr) {
    std::fprintf(stderr, "wl_pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  wl_proxy* pointer = wl_proxy_marshal_constructor(g.manager, 0, &zwlr_virtual_pointer_v1_interface,
                                                   g.seat, nullptr);
  wl_display_roundtrip(display);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "move") {
      std::uint32_t x = 0, y = 0;
      words >> x >> y;
      wl_proxy_marshal(pointer, kMotionAbsolute, Now(), x, y, kWidth, kHeight);
    } else if (command == "press" || command == "release") {
      wl_proxy_marshal(pointer, kButton, Now(), kLeftButton, command == "press" ? 1U : 0U);
    } else {
      std::fprintf(stderr, "wl_pointer: unknown command '%s'\n", command.c_str());
      continue;
    }
    wl_proxy_marshal(pointer, kFrame);
    if (wl_display_roundtrip(display) < 0) return 1;
  }
  wl_display_disconnect(display);
  return 0;
}
