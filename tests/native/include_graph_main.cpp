// quillo-include-graph ROOT: checks the module graph of the source tree at ROOT (see
// support/include_graph.h). Prints every break, one a line, and exits 1 if there is
// any; 0 and one summary line when the layout holds; 2 for a bad command line.
#include <cstdio>
#include <filesystem>

#include "support/include_graph.h"

int main(int argc, char** argv) {
  if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
    std::fprintf(stderr, "usage: quillo-include-graph ROOT\n");
    return 2;
  }
  const std::vector<std::string> problems = CheckIncludeGraph(argv[1]);
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  if (!problems.empty()) return 1;
  std::printf("%zu includes keep the layout\n", ReadIncludes(argv[1]).size());
  return 0;
}
