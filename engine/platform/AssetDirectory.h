#pragma once
#include <string>

namespace torvan {

/// Where the game's assets are when nothing names them: `share/torvan/assets` beside the
/// directory the running program is in. That is the same place in an installed game
/// (PREFIX/bin/torvan, PREFIX/share/torvan/assets) and in a build tree (build/release/app/torvan,
/// build/release/share/torvan/assets, which the build links to the source tree's assets/), so a
/// copied or installed game never depends on where it was built. Empty when the program's own
/// path can't be read.
std::string DefaultAssetDirectory();

/// The directory the running program's file is in; empty when it can't be read.
std::string ExecutableDirectory();

}  // namespace torvan
