// Pop-up windows with a shadow, push buttons, scroll arrows and the
// acknowledgement loop of the OK boxes.
#pragma once

// Opens a window covering columns x1..x2-1, rows y1..y2-1 (shadow one column
// right and one row below), saving columns x1..x2, rows y1..y2 in `buffer`.
// Close it with restore_video(x1, x2 + 1, y1, y2 + 1, buffer).
void window_back(int x1, int x2, int y1, int y2, int background, int border, int buffer);
void put_button(int x, int y, const char* label, int window_background, int button_background,
                int button_text, int selected);
void push_button(int x, int y, const char* label, int window_background, int button_background,
                 int button_text);
void draw_scroll(int x, int y);
// Waits until the left button is released over the selected "OK" button at
// (x, y) (face columns x..x+3) or Enter is pressed.
void acknowledge_ok(int x, int y, int window_background, int button_background, int button_text);
