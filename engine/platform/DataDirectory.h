#pragma once
#include <string>

namespace torvan {

/// Where the game keeps prefs.sqlite3, torvan.log and analytics: the command line's
/// --data-dir, else $TORVAN_DATA_DIR, else $XDG_DATA_HOME/torvan, else ~/.local/share/torvan.
/// Empty when none of these can be worked out (no HOME).
std::string ResolveDataDirectory(const std::string& commandLineValue);

}  // namespace torvan
