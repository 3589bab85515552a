#pragma once
// Whether the display that the environment names can still be reached, asked
// before a window platform is chosen: a scheduler or a closed remote session may
// hand down a DISPLAY or WAYLAND_DISPLAY whose server has gone, and the window
// platform ends the program when it cannot connect, and waits for ever on a
// server that takes the connection but never answers it whole (stopped or hung,
// or another program's listener where the display's socket was). A display
// counts as reachable only when its server's whole answer to the first request
// of its protocol arrives within about two seconds, for the whole probe: name
// lookup, connection and answer; whatever it answers (accepted, refused,
// authentication asked) shows a server at work.
#include <QString>

namespace quelvo::platform {

enum class DisplayReach {
    None,       // no display named
    Reachable,  // its server answers
    Gone,       // nothing serves it, what serves it does not answer whole in time, or the name names nothing
};

// An X display name ("[protocol/][host]:number[.screen]", as the X library reads
// it). A local one (no host, host "unix", protocol "unix") is tried on its
// socket in `socketFolder` (the abstract one first, as the X library does); a
// host (a name, an IPv4 or IPv6 address, "localhost") on TCP port 6000 + number
// of each of its addresses, with protocol "tcp", "inet" or "inet6" or none. A
// name is looked up within the bound; one whose lookup takes longer is Gone.
// Each asks the X connection set-up and counts the server only when its whole
// set-up reply (Success, Failed or Authenticate, protocol 11) arrives in time.
DisplayReach x11DisplayReach(const QString& display, const QString& socketFolder = QStringLiteral("/tmp/.X11-unix"));

// A Wayland display name: a socket path, or a name in `runtimeFolder`
// (XDG_RUNTIME_DIR), asked with a sync request whose whole first event (the
// callback's done, or the display's own event) must arrive in time; a relative
// name without a runtime folder is Gone.
DisplayReach waylandDisplayReach(const QString& display, const QString& runtimeFolder);

}  // namespace quelvo::platform
