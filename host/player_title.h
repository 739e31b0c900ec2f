// The text of the stand-in player's main window, which plug-ins read to learn
// the playing track: "<n>. <track> - Tunavo", the song file's full path in
// place of the track when the title format asks for it, and a state in square
// brackets when not playing. Platform-free.
#pragma once

#include <string>

enum class PlayState { Playing, Paused, Stopped };

struct PlayerTitle {
  int playlistNumber = 1;
  std::string track;        // "Artist - Title"
  std::string path;         // full path of the song file
  bool showPath = false;    // the title format holds the file-name code
  PlayState state = PlayState::Playing;
};

std::string playerWindowText(const PlayerTitle& title);

// A playing song named by its full path, in the folder of `libraryPath` (up
// to its last backslash): the title of a player whose title format holds the
// file name, for runs that must not leave a module asking for one.
PlayerTitle songBeside(const std::string& libraryPath, const std::string& songName);
