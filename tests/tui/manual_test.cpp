// The manual sections of the README and the --help texts name the same
// options and the same synopsis, so neither can be changed without the other.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "runner/runner_options.h"
#include "tui/zorbu_options.h"

namespace {

std::string readme() {
  std::ifstream in(std::string(ZORBU_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The README's section from its "## " heading to the next one.
std::string section(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n## " + heading);
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The options a manual entry describes: its definition lines, "`--name ..."
// (also several on one line: "`--irq-at N`, `--xirq-at N`").
std::set<std::string> manual_options(const std::string& manual) {
  std::set<std::string> names;
  const std::regex option("`(--[a-z-]+)");
  std::istringstream lines(manual);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("`--", 0) != 0) continue;
    for (std::sregex_iterator i(line.begin(), line.end(), option), end; i != end; ++i) names.insert((*i)[1]);
  }
  return names;
}

// The options a usage text lists: its lines "  --name ...".
std::set<std::string> usage_options(const std::string& usage) {
  std::set<std::string> names;
  const std::regex line("\n  (--[a-z-]+)");
  const std::string text = "\n" + usage;
  for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i) names.insert((*i)[1]);
  return names;
}

std::string synopsis(const std::string& manual) {
  const size_t at = manual.find("### SYNOPSIS\n\n`");
  if (at == std::string::npos) return "";
  const size_t start = at + 15;
  return manual.substr(start, manual.find('`', start) - start);
}

TEST(Manual, ZorbuHelpAndManualNameTheSameOptions) {
  const std::string manual = section(readme(), "zorbu(1)");
  ASSERT_NE(manual, "");
  EXPECT_EQ(usage_options(zorbu_usage()), manual_options(manual));
  EXPECT_EQ(usage_options(zorbu_usage()),
            (std::set<std::string>{"--chip", "--mode", "--crystal", "--pru", "--sci-pty", "--sci-in", "--sci-out",
                                   "--port", "--symbols", "--animate-rate", "--help", "--version"}));
  EXPECT_EQ("Usage: " + synopsis(manual) + "\n", std::string(zorbu_usage()).substr(0, synopsis(manual).size() + 8));
}

TEST(Manual, RunnerHelpAndManualNameTheSameOptions) {
  const std::string manual = section(readme(), "zorbu-run(1)");
  ASSERT_NE(manual, "");
  const std::set<std::string> options = usage_options(run_usage());
  EXPECT_EQ(options, manual_options(manual));
  for (const char* option : {"--set", "--poke", "--stop-on-swi", "--stop-on-sci-idle", "--version", "--pc", "--json",
                             "--until", "--port", "--warnings", "--symbols", "--profile"})
    EXPECT_EQ(options.count(option), 1u) << option;
  EXPECT_EQ("Usage: " + synopsis(manual) + "\n", std::string(run_usage()).substr(0, synopsis(manual).size() + 8));
}

}  // namespace
