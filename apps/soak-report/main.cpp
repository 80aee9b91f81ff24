// `soak-report DIR`: the figures of the whole matches whose traces (*.jsonl)
// are in DIR, as `make soak` leaves them. Exits 1 when the soak's goal is
// missed, 2 when there is nothing to read.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/headless/SoakReport.h"

int main(int argc, char** argv) {
  std::string dir;
  CLI::App app{"Figures of a soak of whole single-player matches"};
  app.add_option("dir", dir, "folder of trace files (*.jsonl)")->required()->check(CLI::ExistingDirectory);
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
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    report.Add(soccer::SoakReport::Read(text.str(), file.stem().string()));
  }
  std::cout << report.Text();
  return report.GoalMet() ? 0 : 1;
}
