#pragma once

namespace torvan {

/// Loads what the game can't run without into the current engine's asset cache: GameData.json
/// and the Pickables record of every item kind. False when one is missing or unusable, after one
/// log line naming its file; a game that went on would play with no money and save nothing.
bool LoadRequiredAssets();

}  // namespace torvan
