// Where the main window and its controls go, in pixels. The window's size
// and place are given in twips, which a program of its kind turns into
// pixels through the screen's dots per inch (15 twips per pixel at 96 dpi);
// the controls are then laid out in whatever client area the window gets.
#pragma once

namespace swapster {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr int right() const { return x + w; }    // exclusive
  constexpr int bottom() const { return y + h; }   // exclusive
};

// 1440 twips to the inch; halves round up.
int twipsToPixels(int twips, int dotsPerInch);

// The whole main window, frame and title included: 4110 x 1680 twips at
// (1110, 1830).
Box mainWindowBox(int dotsPerInchX, int dotsPerInchY);

struct MainLayout {
  Box frame;         // the group box around the choice list
  Box choices;       // the combo box's edit field, inside the frame
  int choicesDrop;   // the combo box's height with its list dropped
  Box apply, quit;   // below the frame, Apply on the left
};

// The controls for a client area of the given size. Buttons share the
// height left below the frame, at most 23 pixels.
MainLayout layoutMain(int clientWidth, int clientHeight);

}  // namespace swapster
