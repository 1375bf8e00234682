// Where the main screen's landmarks are: the frame, the three windows, their
// scroll arrows, the register window's fields and the status line. The
// drawing (tui/main_screen.cpp, the status line's messages and the run
// indicator) and the main loop's click zones (tui/main_loop.cpp) all take
// them from here. Positions are (column, row), 0-based.
#pragma once

namespace layout {

struct Pos {
  int col, row;
};

// ---- frame and windows ----

constexpr int MENU_ROW = 0;
constexpr int TOP_FRAME_ROW = 1;
constexpr int FIRST_WINDOW_ROW = 2;  // CODE and MEMORY show rows 2 to 14
constexpr int WINDOW_ROWS = 13;  // the lines each of CODE and MEMORY shows
constexpr int REGISTER_TITLE_ROW = 15;  // the frame line above REGISTERS
constexpr int BOTTOM_FRAME_ROW = 23;
constexpr int STATUS_ROW = 24;         // the status line: notes, messages, run indicator
constexpr int STATUS_TEXT_COLUMN = 1;  // where its note or passing message starts

constexpr int LEFT_COLUMN = 0;
constexpr int DIVIDER_COLUMN = 45;  // between CODE and MEMORY
constexpr int RIGHT_COLUMN = 79;

// Each window's scroll arrows replace its right border on its first two rows.
constexpr int CODE_SCROLL_COLUMN = DIVIDER_COLUMN;
constexpr int MEMORY_SCROLL_COLUMN = RIGHT_COLUMN;
constexpr int SCROLL_UP_ROW = FIRST_WINDOW_ROW;
constexpr int SCROLL_DOWN_ROW = FIRST_WINDOW_ROW + 1;

constexpr Pos CODE_TITLE{20, TOP_FRAME_ROW};
constexpr Pos MEMORY_TITLE{60, TOP_FRAME_ROW};
constexpr Pos REGISTERS_TITLE{34, REGISTER_TITLE_ROW};

// CODE: a blanked stretch per row, the "$addr text" from CODE_TEXT_COLUMN
// and the breakpoint mark at its first column.
constexpr int CODE_BLANK_COLUMN = 1, CODE_BLANK_WIDTH = 43;
constexpr int CODE_TEXT_COLUMN = 3;

// MEMORY: "$addr", "$xx" and "(d)" per row, and the address's name if it
// has one.
constexpr int MEM_BLANK_COLUMN = 47, MEM_BLANK_WIDTH = 30;
constexpr int MEM_ADDRESS_COLUMN = 47, MEM_HEX_COLUMN = 54, MEM_DEC_COLUMN = 60;
constexpr int MEM_NAME_COLUMN = 66;

// ---- REGISTERS: labels and values ----

constexpr Pos PC_LABEL{1, 16}, PC_VALUE{5, 16};
constexpr Pos SP_LABEL{1, 18}, SP_VALUE{5, 18};
constexpr Pos CCR_LABEL{12, 16};
constexpr Pos CCR_BITS{17, 16};  // bit 7 (S) here, down to bit 0 (C) seven columns on
constexpr int CCR_LAST_BIT_COLUMN = CCR_BITS.col + 7;
constexpr Pos CCR_BIT_NAMES{17, 17};  // "SXHINZVC" beneath the bits
constexpr Pos CYCLES_LABEL{27, 16}, CYCLES_VALUE{35, 16};
constexpr Pos MICROSECONDS_LABEL{31, 17}, MICROSECONDS_VALUE{35, 17};
constexpr Pos ACCA_LABEL{1, 20}, ACCA_VALUE{7, 20};
constexpr Pos ACCB_LABEL{1, 21}, ACCB_VALUE{7, 21};
constexpr Pos ACCD_LABEL{1, 22}, ACCD_VALUE{7, 22};
constexpr Pos INX_LABEL{25, 21}, INX_VALUE{30, 21};
constexpr Pos INY_LABEL{25, 22}, INY_VALUE{30, 22};

// Port lines: "PORTx: " at PORT_LABEL_COLUMN ("PORTCL: " one column to the
// left), the value, then the file link indicators.
constexpr int PORTA_ROW = 16, PORTB_ROW = 17, PORTC_ROW = 18, PORTCL_ROW = 19, PORTD_ROW = 20,
              PORTE_ROW = 21;
constexpr int PORT_LABEL_COLUMN = 50, PORTCL_LABEL_COLUMN = 49;
constexpr int PORT_VALUE_COLUMN = 57, PORT_LINK_COLUMN = 70;

// ---- right-button zones: from the label's column to the column given here ----

constexpr int PC_ZONE_END = 9;
constexpr int SP_ZONE_END = 9;
constexpr int ACC_ZONE_END = 13;   // ACCA and ACCB
constexpr int ACCD_ZONE_END = 15;
constexpr int INDEX_ZONE_END = 38;  // INX and INY
constexpr int PORT_ZONE_END = 64;

}  // namespace layout
