#pragma once
#include <string>

namespace torvan {

/// Where the game keeps prefs.sqlite3, torvan.log and analytics: the command line's
/// --data-dir, else $TORVAN_DATA_DIR, else $XDG_DATA_HOME/torvan, else ~/.local/share/torvan.
/// Empty when none of these can be worked out (no HOME).
std::string ResolveDataDirectory(const std::string& commandLineValue);

/// True when the player named the data directory (--data-dir or $TORVAN_DATA_DIR) rather than
/// leaving it to the defaults: a named one that can't be used is a mistake to report, not to
/// play around.
bool DataDirectoryNamed(const std::string& commandLineValue);

/// Makes `dir` (and its parents) and checks a file can be created in it. Empty when it can be
/// used, else the reason in a few words ("Not a directory", "Permission denied", ...).
std::string PrepareDataDirectory(const std::string& dir);

}  // namespace torvan
