#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The events as readable text: "a" for an ordinary byte (its number when not
// printable), "F2" etc. for 0 + a scan code, "L(x,y)" "R(x,y)" "LR(x,y)"
// "-(x,y)" for mouse states, "W^(col,row)" "Wv(col,row)" for the wheel
// turned up or down over a cell. Items separated by spaces.
std::string scan_name(int scan) {
  switch (scan) {
    case 60: return "F2";
    case 62: return "F4";
    case 68: return "F10";
    case 72: return "Up";
    case 80: return "Down";
    case 75: return "Left";
    case 77: return "Right";
    case 73: return "PgUp";
    case 81: return "PgDn";
    case 15: return "BTab";
    // Ctrl with the cursor keys, PC BIOS codes
    case 141: return "C-Up";
    case 145: return "C-Down";
    case 132: return "C-PgUp";
    case 118: return "C-PgDn";
    default: return "0:" + std::to_string(scan);
  }
}

std::string render(const std::vector<InputEvent>& events) {
  std::string s;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!s.empty()) s += ' ';
    const InputEvent& e = events[i];
    if (e.kind == InputEvent::WHEEL) {
      s += e.wheel.up ? "W^" : "Wv";
      s += "(" + std::to_string(e.wheel.col) + "," + std::to_string(e.wheel.row) + ")";
    } else if (e.kind == InputEvent::MOUSE) {
      s += e.mouse.left ? (e.mouse.right ? "LR" : "L") : (e.mouse.right ? "R" : "-");
      s += "(" + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y) + ")";
    } else if (e.byte == 0 && i + 1 < events.size() && events[i + 1].kind == InputEvent::KEY) {
      s += scan_name(events[++i].byte);
    } else if (e.byte > 32 && e.byte < 127) {
      s += static_cast<char>(e.byte);
    } else {
      s += std::to_string(e.byte);
    }
  }
  return s;
}

// Feeds the bytes one at a time, then lets the Escape timeout pass.
std::string decode(KeyDecoder& d, const std::string& bytes) {
  std::vector<InputEvent> out;
  for (char c : bytes) d.feed(static_cast<uint8_t>(c), out);
  d.flush(out);
  return render(out);
}

std::string decode(const std::string& bytes) {
  KeyDecoder d;
  return decode(d, bytes);
}

struct Case {
  const char* terminal;
  std::string bytes;
  const char* expected;
};

const Case key_cases[] = {
    // xterm, and tmux (whose own terminal types send the same)
    {"xterm", "\x1bOQ", "F2"},
    {"xterm", "\x1bOS", "F4"},
    {"xterm", "\x1b[21~", "F10"},
    {"xterm", "\x1b[A", "Up"},
    {"xterm", "\x1b[B", "Down"},
    {"xterm", "\x1b[D", "Left"},
    {"xterm", "\x1b[C", "Right"},
    {"xterm", "\x1b[5~", "PgUp"},
    {"xterm", "\x1b[6~", "PgDn"},
    {"xterm", "\x1b[Z", "BTab"},
    {"xterm application cursor", "\x1bOA", "Up"},
    {"xterm application cursor", "\x1bOB", "Down"},
    {"xterm application cursor", "\x1bOD", "Left"},
    {"xterm application cursor", "\x1bOC", "Right"},
    // xterm modifiers (1 + Shift 1, Alt 2, Ctrl 4, Meta 8): Ctrl gives the
    // Ctrl forms of Up, Down, PgUp and PgDn; every other modifier, and Ctrl
    // on the other keys, the plain key.
    {"xterm Ctrl", "\x1b[1;5A", "C-Up"},
    {"xterm Ctrl", "\x1b[1;5B", "C-Down"},
    {"xterm Ctrl", "\x1b[5;5~", "C-PgUp"},
    {"xterm Ctrl", "\x1b[6;5~", "C-PgDn"},
    {"xterm Ctrl+Shift", "\x1b[1;6A", "C-Up"},
    {"xterm Ctrl+Alt", "\x1b[6;7~", "C-PgDn"},
    {"xterm Ctrl+Meta", "\x1b[1;13B", "C-Down"},
    {"xterm Shift", "\x1b[1;2A", "Up"},
    {"xterm Alt", "\x1b[1;3B", "Down"},
    {"xterm Shift+Alt", "\x1b[5;4~", "PgUp"},
    {"xterm Meta", "\x1b[6;9~", "PgDn"},
    {"xterm no modifier", "\x1b[1;1A", "Up"},
    {"xterm Ctrl", "\x1b[1;5D", "Left"},
    {"xterm Ctrl", "\x1b[1;5C", "Right"},
    {"xterm Ctrl", "\x1b[1;5Q", "F2"},
    {"xterm Ctrl", "\x1b[21;5~", "F10"},
    {"xterm Ctrl", "\x1b[2;5~", ""},
    {"old xterm Ctrl", "\x1bO5A", "C-Up"},
    {"old xterm Ctrl", "\x1bO5B", "C-Down"},
    {"old xterm Shift", "\x1bO2A", "Up"},
    {"rxvt Ctrl", "\x1bOa", "C-Up"},
    {"rxvt Ctrl", "\x1bOb", "C-Down"},
    {"rxvt Ctrl", "\x1b[5^", "C-PgUp"},
    {"rxvt Ctrl", "\x1b[6^", "C-PgDn"},
    {"rxvt Ctrl+Shift", "\x1b[5@", "C-PgUp"},
    {"rxvt Ctrl", "\x1b[12^", "F2"},
    {"rxvt Ctrl", "\x1b[2^", ""},
    {"xterm modified", "\x1b[1;2Q", "F2"},
    {"xterm modified", "\x1b[21;3~", "F10"},
    {"old xterm modified", "\x1bO2S", "F4"},
    {"xterm keypad", "\x1bOM", "13"},
    {"xterm keypad", "\x1bOq\x1bOk", "1 +"},
    {"rxvt", "\x1b[12~", "F2"},
    {"rxvt", "\x1b[14~", "F4"},
    // Linux console
    {"linux", "\x1b[[B", "F2"},
    {"linux", "\x1b[[D", "F4"},
    {"linux", "\x1b[21~", "F10"},
    {"linux", "\x1b[A", "Up"},
    {"linux", "\x1b[6~", "PgDn"},
    // ordinary bytes
    {"any", "aZ~", "a Z ~"},
    {"any", " ", "32"},
    {"any", "\t", "9"},
    {"any", "\x7f", "8"},
    {"any", "\x08", "8"},
    {"any", "\r", "13"},
    {"any", "\n", "13"},
    {"any", "\x1b", "27"},
    {"any", "\x1b\x1b", "27 27"},
    {"any", "\x1b\x1b[A", "27 Up"},
    {"any", "\x1b" "1", "27 1"},
    {"any", "\x1b\r", "27 13"},
    // Alt+letter, both cases
    {"any", "\x1b" "f", "0:33"},
    {"any", "\x1b" "F", "0:33"},
    {"any", "\x1bO", "0:24"},  // Alt+Shift+O, with nothing after it
    {"any", "\x1bo", "0:24"},
    // swallowed: keys outside the protocol, reports nobody asked for, and
    // characters beyond ASCII
    {"xterm F1", "\x1bOP", ""},
    {"xterm F5", "\x1b[15~", ""},
    {"xterm Insert", "\x1b[2~", ""},
    {"xterm Home", "\x1b[H", ""},
    {"linux F1", "\x1b[[A", ""},
    {"device attributes", "\x1b[?1;2c", ""},
    {"bracketed paste", "\x1b[200~x\x1b[201~", "x"},
    {"intermediate", "\x1b[1 q", ""},
    {"UTF-8", "\xc3\xa9z\xe2\x94\x80!", "z !"},
    {"stray 8-bit", "\x80\xff" "a", "a"},
    {"NUL", std::string("\0b", 2), "b"},
    {"cut short", "\x1b[", ""},
    {"cut short", "\x1b[1;", ""},
    {"cut short", "\x1b[<0;5", ""},
    {"overlong", "\x1b[1;2;3;4;5;6A", ""},
    {"huge", "\x1b[99999999999999999999~", ""},
    {"aborted by a new one", "\x1b[12\x1b[A", "Up"},
    {"aborted by a control", "\x1b[1\ta", "9 a"},
};

TEST(KeyDecoder, KeySequencesOfEachTerminal) {
  for (const Case& c : key_cases) {
    EXPECT_EQ(decode(c.bytes), c.expected) << c.terminal << " sequence of " << c.bytes.size()
                                           << " bytes";
  }
}

TEST(KeyDecoder, AltGivesThePcScanCodeOfEveryLetter) {
  const struct { char letter; int scan; } table[] = {
      {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21}, {'U', 22},
      {'I', 23}, {'O', 24}, {'P', 25}, {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33},
      {'G', 34}, {'H', 35}, {'J', 36}, {'K', 37}, {'L', 38}, {'Z', 44}, {'X', 45},
      {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50}};
  for (const auto& t : table) {
    const std::string want = "0:" + std::to_string(t.scan);
    EXPECT_EQ(decode(std::string("\x1b") + t.letter), want) << "Alt+" << t.letter;
    EXPECT_EQ(decode(std::string("\x1b") + static_cast<char>(t.letter + 32)), want)
        << "Alt+" << static_cast<char>(t.letter + 32);
  }
}

// A sequence split anywhere (one byte per read) gives nothing until its last
// byte: no early Escape, no stray letters.
TEST(KeyDecoder, NothingComesOutBeforeASequenceEnds) {
  for (const Case& c : key_cases) {
    const std::string expected = c.expected;
    if (c.bytes.size() < 2 || c.bytes[0] != '\x1b' || expected.empty()) continue;
    if (c.bytes.find('\x1b', 1) != std::string::npos || expected.rfind("27", 0) == 0) continue;
    if (expected.find(' ') != std::string::npos) continue;  // one key or report only
    KeyDecoder d;
    std::vector<InputEvent> out;
    for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) {
      d.feed(static_cast<uint8_t>(c.bytes[i]), out);
      EXPECT_TRUE(out.empty()) << c.terminal << ": output after byte " << i;
      EXPECT_TRUE(d.pending()) << c.terminal << ": not waiting after byte " << i;
    }
    d.feed(static_cast<uint8_t>(c.bytes.back()), out);
    if (d.pending()) continue;  // completed only by the timeout (ESC O)
    EXPECT_EQ(render(out), expected) << c.terminal;
  }
}

TEST(KeyDecoder, EscapeWaitsForTheTimeoutAndIsThenTheEscapeKey) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.feed(0x1b, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.pending());
  d.flush(out);
  EXPECT_EQ(render(out), "27");
  EXPECT_FALSE(d.pending());
  // A flushed partial sequence leaves nothing behind.
  out.clear();
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[<0;3"), 6, out);
  d.flush(out);
  d.feed('k', out);
  EXPECT_EQ(render(out), "k");
}

TEST(KeyDecoder, SgrMouseButtonsAreStatesAtPixelPositions) {
  KeyDecoder d;
  const struct { std::string bytes; const char* expected; } steps[] = {
      {"\x1b[<0;1;1M", "L(0,0)"},           // press at the top left cell
      {"\x1b[<32;2;1M", "L(8,0)"},          // drag while held
      {"\x1b[<32;11;4M", "L(80,24)"},
      {"\x1b[<0;11;4m", "-(80,24)"},        // release
      {"\x1b[<2;80;25M", "R(632,192)"},     // right button at the bottom right cell
      {"\x1b[<0;80;25M", "LR(632,192)"},    // both held
      {"\x1b[<2;80;25m", "L(632,192)"},     // right up, left still held
      {"\x1b[<35;40;12M", "L(312,88)"},     // motion, no button change
      {"\x1b[<0;40;12m", "-(312,88)"},
      {"\x1b[<1;6;6M\x1b[<1;6;6m", "-(40,40) -(40,40)"},  // middle: position only
      {"\x1b[<16;3;3M", "L(16,16)"},        // with Ctrl held: still the left button
      {"\x1b[<0;3;3m", "-(16,16)"},
      {"\x1b[<0;0;3M", ""},                 // column 0 is no cell
      {"\x1b[<0;3M", ""},                   // two numbers: not a report
      {"\x1b[>0;3;3M", ""},
  };
  for (const auto& s : steps) EXPECT_EQ(decode(d, s.bytes), s.expected) << s.expected;
}

// A notch of the wheel is an event of its own, at its cell (0-based); it is
// no button: the pointer and the buttons stay as the last report left them.
TEST(KeyDecoder, SgrWheelTurnsAreEventsAtTheirCell) {
  const Case cases[] = {
      {"up", "\x1b[<64;5;3M", "W^(4,2)"},
      {"down, the bottom right cell", "\x1b[<65;80;25M", "Wv(79,24)"},
      {"with Shift, Alt or Ctrl", "\x1b[<68;5;3M\x1b[<72;5;3M\x1b[<81;5;3M", "W^(4,2) W^(4,2) Wv(4,2)"},
      {"a release form", "\x1b[<64;5;3m\x1b[<65;5;3m", ""},
      {"sideways", "\x1b[<66;5;3M\x1b[<67;5;3M", ""},
      {"with the motion bit", "\x1b[<96;5;3M\x1b[<97;5;3M", ""},
      {"buttons 8 and up", "\x1b[<128;5;3M\x1b[<129;5;3M", ""},
      {"column 0", "\x1b[<64;0;3M", ""},
      {"cells far out", "\x1b[<65;300;200M", "Wv(299,199)"},
      {"between keys", "a\x1b[<65;2;2Mb", "a Wv(1,1) b"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.expected) << c.terminal;

  KeyDecoder d;
  EXPECT_EQ(decode(d, "\x1b[<0;3;4M\x1b[<64;30;10M"), "L(16,24) W^(29,9)");
  EXPECT_TRUE(d.mouse().left);
  EXPECT_EQ(d.mouse().x, 16);
  EXPECT_EQ(d.mouse().y, 24);
}

TEST(KeyDecoder, X10AndUrxvtMouseReports) {
  auto x10 = [](int b, int col, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + col) +
           static_cast<char>(32 + row);
  };
  KeyDecoder d;
  EXPECT_EQ(decode(d, x10(0, 1, 1)), "L(0,0)");
  EXPECT_EQ(decode(d, x10(32, 30, 10)), "L(232,72)");  // drag
  EXPECT_EQ(decode(d, x10(3, 30, 10)), "-(232,72)");   // release
  EXPECT_EQ(decode(d, x10(2, 200, 5)), "R(1592,32)");  // cells past 95 use 8-bit bytes
  EXPECT_EQ(decode(d, x10(3, 200, 5)), "-(1592,32)");
  EXPECT_EQ(decode(d, x10(64, 3, 3)), "W^(2,2)");      // wheel
  EXPECT_EQ(decode(d, x10(65, 200, 5)), "Wv(199,4)");
  EXPECT_EQ(decode(d, std::string("\x1b[M") + '\x20' + '\x20' + '\x21'), "");  // column 0
  // urxvt: ESC [ button+32 ; column ; row M
  EXPECT_EQ(decode(d, "\x1b[96;5;2M"), "W^(4,1)");
  EXPECT_EQ(decode(d, "\x1b[32;5;2M"), "L(32,8)");
  EXPECT_EQ(decode(d, "\x1b[35;5;2M"), "-(32,8)");
  // An X10 report cut short is dropped without eating what follows the flush.
  std::vector<InputEvent> out;
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[M "), 4, out);
  d.flush(out);
  d.feed('q', out);
  EXPECT_EQ(render(out), "q");
}

// Random byte streams, biased towards the bytes sequences are made of: the
// decoder never crashes, and every output is in the protocol: no 0 byte
// without a scan code the program knows, no LF, DEL or 8-bit byte, mouse
// positions on cell boundaries.
TEST(KeyDecoder, RandomStreamsGiveOnlyProtocolOutput) {
  const std::set<int> scans = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33,
                               34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50, 60, 62, 68,
                               72, 73, 75, 77, 80, 81, 118, 132, 141, 145};
  const std::string alphabet = "\x1b\x1b\x1b[[[<OOM;;;0123456789~^@ABCDPQRSZmMab\r\x7f\x08";
  std::mt19937 rng(12345);
  KeyDecoder d;
  std::vector<InputEvent> out;
  for (int stream = 0; stream < 20000; ++stream) {
    out.clear();
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      uint8_t b;
      if (stream % 4 == 0) b = static_cast<uint8_t>(rng());
      else b = static_cast<uint8_t>(alphabet[rng() % alphabet.size()]);
      d.feed(b, out);
    }
    if (rng() % 2) d.flush(out);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const InputEvent& e = out[i];
      if (e.kind == InputEvent::WHEEL) {
        ASSERT_GE(e.wheel.col, 0);
        ASSERT_GE(e.wheel.row, 0);
        continue;
      }
      if (e.kind == InputEvent::MOUSE) {
        ASSERT_GE(e.mouse.x, 0);
        ASSERT_GE(e.mouse.y, 0);
        ASSERT_EQ(e.mouse.x % 8, 0);
        ASSERT_EQ(e.mouse.y % 8, 0);
        continue;
      }
      ASSERT_LT(e.byte, 127) << "stream " << stream;
      ASSERT_NE(e.byte, '\n') << "stream " << stream;
      if (e.byte == 0) {
        ASSERT_LT(i + 1, out.size()) << "0 without a scan code, stream " << stream;
        ASSERT_EQ(out[i + 1].kind, InputEvent::KEY);
        ASSERT_TRUE(scans.count(out[i + 1].byte)) << int(out[i + 1].byte);
        ++i;
      }
    }
  }
  // Whatever came before, the decoder is back to normal after a flush.
  out.clear();
  d.flush(out);
  out.clear();
  d.feed('x', out);
  EXPECT_EQ(render(out), "x");
}

}  // namespace

namespace {

MouseState at(int col, int row, bool left, bool right = false) {
  return MouseState{left, right, col * 8, row * 8};
}

std::string take(MousePacer& p, uint64_t now, unsigned reads) {
  std::string s;
  MouseState m;
  while (p.next(now, reads, &m)) {
    if (!s.empty()) s += ' ';
    s += m.left ? (m.right ? "LR" : "L") : (m.right ? "R" : "-");
    s += "(" + std::to_string(m.x / 8) + "," + std::to_string(m.y / 8) + ")";
  }
  return s;
}

// A press and its release in one read: the press goes, the release waits
// until the program has read the buttons once.
TEST(MousePacer, AClickArrivingAtOnceIsSeenPressedThenReleased) {
  MousePacer p;
  p.push(at(5, 3, true));
  p.push(at(5, 3, false));
  EXPECT_EQ(take(p, 1000, 7), "L(5,3)");
  EXPECT_TRUE(p.held(1000, 7));
  EXPECT_EQ(take(p, 1010, 7), "");      // not read yet
  EXPECT_EQ(take(p, 1010, 8), "-(5,3)");  // read once: the release goes
  EXPECT_TRUE(p.empty());
}

TEST(MousePacer, MovesWithTheSameButtonsGoAtOnceAndKeepTheirOrder) {
  MousePacer p;
  p.push(at(1, 1, true));
  p.push(at(2, 1, true));  // drag
  p.push(at(3, 1, true));
  p.push(at(3, 1, false));
  p.push(at(4, 1, false));  // a move after the release waits behind it
  EXPECT_EQ(take(p, 0, 0), "L(1,1) L(2,1) L(3,1)");
  EXPECT_EQ(take(p, 1, 1), "-(3,1) -(4,1)");
  // Both buttons: each change is a step of its own.
  p.push(at(9, 9, false, true));
  p.push(at(9, 9, true, true));
  p.push(at(9, 9, true, false));
  EXPECT_EQ(take(p, 2, 1), "");  // the release has not been read yet
  EXPECT_EQ(take(p, 2, 2), "R(9,9)");
  EXPECT_EQ(take(p, 2, 3), "LR(9,9)");
  EXPECT_EQ(take(p, 2, 4), "L(9,9)");
}

TEST(MousePacer, AProgramNotLookingMissesTheClickAfterTheHoldLimit) {
  MousePacer p;
  p.push(at(0, 0, true));
  p.push(at(0, 0, false));
  EXPECT_EQ(take(p, 5000, 3), "L(0,0)");
  EXPECT_EQ(p.hold_ends(), 5000 + MousePacer::HOLD_LIMIT_MS);
  EXPECT_EQ(take(p, p.hold_ends() - 1, 3), "");
  EXPECT_EQ(take(p, p.hold_ends(), 3), "-(0,0)");
}

TEST(MousePacer, ReleaseAllDropsTheQueueAndLetsTheButtonsUp) {
  MousePacer p;
  p.push(at(2, 2, true));
  p.push(at(2, 2, false));
  EXPECT_EQ(take(p, 0, 0), "L(2,2)");
  p.release_all();
  EXPECT_TRUE(p.empty());
  // The buttons count as up: the next press is a change and goes at once.
  p.push(at(4, 4, true));
  EXPECT_EQ(take(p, 1, 0), "L(4,4)");
}

}  // namespace

namespace {

// What reaches the program of some terminal bytes, through the gate.
std::string gated(KeyDecoder& d, const InputGate& gate, const std::string& bytes) {
  std::vector<InputEvent> out;
  for (char c : bytes) d.feed(static_cast<uint8_t>(c), out);
  d.flush(out);
  gate.filter(out);
  return render(out);
}

TEST(InputGate, TheScreenFitsFrom80By25) {
  const struct { int cols, rows; bool fits; } sizes[] = {
      {80, 25, true}, {81, 25, true}, {80, 26, true}, {200, 60, true},
      {79, 25, false}, {80, 24, false}, {60, 20, false}, {0, 0, false}, {1000, 1, false},
  };
  for (const auto& s : sizes)
    EXPECT_EQ(InputGate::fits(s.cols, s.rows), s.fits) << s.cols << " x " << s.rows;
}

// A shrink closes the gate, a grow back opens it; only a change of whether
// the screen fits counts as a change (the buttons are then let go).
TEST(InputGate, OpensAndClosesWithTheSize) {
  InputGate gate;
  EXPECT_TRUE(gate.open());
  EXPECT_FALSE(gate.resize(100, 30));
  EXPECT_TRUE(gate.resize(60, 20));
  EXPECT_FALSE(gate.open());
  EXPECT_FALSE(gate.resize(79, 25));  // still too small
  EXPECT_FALSE(gate.open());
  EXPECT_TRUE(gate.resize(80, 25));
  EXPECT_TRUE(gate.open());
  EXPECT_FALSE(gate.resize(80, 25));
}

// While too small nothing gets through: no Space, no Enter, no extended key,
// no mouse report. Grown back, the same bytes act again.
TEST(InputGate, DropsEveryKeyAndMouseReportWhileTooSmall) {
  const std::string typed = std::string(" \r\x1b[A\x1bOS\x1b" "f") + "\x1b[<0;5;3M\x1b[<0;5;3m";
  KeyDecoder d;
  InputGate gate;
  gate.resize(79, 24);
  EXPECT_EQ(gated(d, gate, typed), "");
  gate.resize(80, 25);
  EXPECT_EQ(gated(d, gate, typed), "32 13 Up F4 0:33 L(32,16) -(32,16)");
}

}  // namespace
