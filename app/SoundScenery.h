#pragma once
// The sound side of the scenes: the point-sound player and its clip list, the radio, the music
// player and an ambience zone, all on the clips our sound tool writes into the build's data.
namespace game_app {

// The gameplay scene's point sounds, radio, music and ambience.
void BuildGameplaySound();
// The menu's music player.
void BuildMenuMusic();

}  // namespace game_app
