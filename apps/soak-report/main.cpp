// `soak-report DIR`: the figures of the whole matches whose traces (*.jsonl)
// are in DIR, as `make soak` leaves them, and the share of them the
// player's side won against the goal given. Exits 1 when the soak's goal is
// missed, 2 when there is nothing to read.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "game/headless/SoakReport.h"

int main(int argc, char** argv) {
  std::string dir;
  CLI::App app{"Figures of a soak of whole single-player matches"};
  app.add_option("dir", dir, "folder of trace files (*.jsonl)")->required()->check(CLI::ExistingDirectory);
  std::optional<double> atLeast, atMost;
  app.add_option("--blue-wins-at-least", atLeast, "the player's side wins at least this share of the matches (0 to 1)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--blue-wins-at-most", atMost, "the player's side wins at most this share of the matches (0 to 1)")
      ->check(CLI::Range(0.0, 1.0));
  CLI11_PARSE(app, argc, argv);

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".jsonl") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "soak-report: no *.jsonl traces in " << dir << "\n";
    return 2;
  }
  soccer::SoakReport report;
  report.ExpectBlueWins(atLeast, atMost);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    report.Add(soccer::SoakReport::Read(text.str(), file.stem().string()));
  }
  std::cout << report.Text();
  return report.GoalMet() ? 0 : 1;
}
