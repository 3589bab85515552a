#pragma once
// Whether the display that the environment names can still be reached, asked
// before a window platform is chosen: a scheduler or a closed remote session may
// hand down a DISPLAY or WAYLAND_DISPLAY whose server has gone, and the window
// platform ends the program when it cannot connect, and waits for ever on a
// server that takes the connection but never answers (stopped or hung). A
// display counts as reachable only when its server answers the first request of
// its protocol within about two seconds; whatever it answers (accepted, refused,
// authentication asked) shows a server at work.
#include <QString>

namespace quelvo::platform {

enum class DisplayReach {
    None,       // no display named
    Reachable,  // its server answers
    Gone,       // nothing serves it, or what takes the connection does not answer in time
    Unknown,    // cannot be told without waiting on the network (a remote host, an unusual name)
};

// An X display name ("[host]:number[.screen]"): a local one ("", "unix") is
// tried on its socket in `socketFolder` (the abstract one first, as the X library
// does), one on "localhost" or "127.0.0.1" on TCP port 6000 + number, each with
// the X connection set-up; any other is Unknown.
DisplayReach x11DisplayReach(const QString& display, const QString& socketFolder = QStringLiteral("/tmp/.X11-unix"));

// A Wayland display name: a socket path, or a name in `runtimeFolder`
// (XDG_RUNTIME_DIR), asked with a sync request; a relative name without a
// runtime folder is Gone.
DisplayReach waylandDisplayReach(const QString& display, const QString& runtimeFolder);

}  // namespace quelvo::platform
