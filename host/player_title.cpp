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
