/*
 * Builds the player's window text from a title, and makes the title of a song in a library's
 * folder.
 */
#include "player_title.h"

std::string playerWindowText(const PlayerTitle& title) {
  std::string text;
  if (title.showPath) {
    text = title.path;
  } else {
    text = std::to_string(title.playlistNumber) + ". " + title.track;
  }
  text += " - Tunavo";
  if (title.state == PlayState::Paused) text += " [Paused]";
  if (title.state == PlayState::Stopped) text += " [Stopped]";
  return text;
}

PlayerTitle songBeside(const std::string& libraryPath, const std::string& songName) {
  PlayerTitle title;
  title.track = songName;
  std::string::size_type slash = libraryPath.find_last_of('\\');
  // Keeps the backslash, so "C:\p\a.dll" yields "C:\p\" plus the name.
  title.path = (slash == std::string::npos ? std::string() : libraryPath.substr(0, slash + 1)) +
               songName;
  title.showPath = true;
  return title;
}
