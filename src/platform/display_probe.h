#pragma once
// Whether the display that the environment names can still be reached, asked
// before a window platform is chosen: a scheduler or a closed remote session may
// hand down a DISPLAY or WAYLAND_DISPLAY whose server has gone, and the window
// platform ends the program when it cannot connect.
#include <QString>

namespace quelvo::platform {

enum class DisplayReach {
    None,       // no display named
    Reachable,  // its server takes connections
    Gone,       // nothing serves it
    Unknown,    // cannot be told without waiting on the network (a remote host, an unusual name)
};

// An X display name ("[host]:number[.screen]"): a local one ("", "unix") is
// tried on its socket in `socketFolder` (the abstract one first, as the X library
// does), one on "localhost" or "127.0.0.1" on TCP port 6000 + number; any other is
// Unknown.
DisplayReach x11DisplayReach(const QString& display, const QString& socketFolder = QStringLiteral("/tmp/.X11-unix"));

// A Wayland display name: a socket path, or a name in `runtimeFolder`
// (XDG_RUNTIME_DIR); a relative name without a runtime folder is Gone.
DisplayReach waylandDisplayReach(const QString& display, const QString& runtimeFolder);

}  // namespace quelvo::platform
