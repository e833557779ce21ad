#pragma once

#include <string>
#include <vector>

/// Start-up checks of the content the game cannot run without. Each fault is one line naming the file,
/// the object and what is missing; the game stops on any of them rather than failing later, mid-frame.
namespace ContentChecks {

/// The services hub started (the bootstrap logs why when it did not), with its configuration and every
/// manager in its slot; a sound manager without its effect source only warns.
std::vector<std::string> Services();
/// The loaded game scene: the game and its four screens, the saved progress, the map choice and its maps,
/// the player, and an animator on every character template.
std::vector<std::string> GameScene();

}  // namespace ContentChecks
