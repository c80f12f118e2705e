// The layers of the sources, read from their #include lines: the toolkit
// knows neither program, the programs know nothing of each other, no
// module (a header and its source file) reaches back up through others
// to itself, and the page of the frame map is reached only through the
// checker's one way out (frame/map_report) and from the program's entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(FIXTURE_DIR).parent_path().parent_path();

// Every quoted include of every source file under the folders, by file
// (paths relative to the root, with '/').
std::map<std::string, std::vector<std::string>> includes_of(std::initializer_list<const char*> folders) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::map<std::string, std::vector<std::string>> found;
  for (const char* folder : folders) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRoot / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cc")) continue;
      const std::string file = fs::relative(entry.path(), kRoot).generic_string();
      std::ifstream in(entry.path());
      std::vector<std::string>& targets = found[file];
      std::smatch m;
      for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, kInclude)) targets.push_back(m[1]);
    }
  }
  return found;
}

std::string module_of(const std::string& file) { return file.substr(0, file.rfind('.')); }

std::string folder_of(const std::string& file) { return file.substr(0, file.find('/')); }

TEST(SourceLayering, TheToolkitAndTheProgramsKeepToTheirOwn) {
  for (const auto& [file, targets] : includes_of({"textrec", "twingen", "frame"})) {
    for (const std::string& target : targets) {
      const std::string from = folder_of(file), to = folder_of(target);
      if (from == "textrec") {
        EXPECT_EQ(to, "textrec") << file << " includes " << target;
      } else if (from == "twingen") {
        EXPECT_NE(to, "frame") << file << " includes " << target;
      } else if (from == "frame") {
        EXPECT_NE(to, "twingen") << file << " includes " << target;
      }
    }
  }
}

TEST(SourceLayering, NoModuleReachesBackToItself) {
  const auto files = includes_of({"textrec", "twingen", "frame"});
  std::set<std::string> modules;
  for (const auto& entry : files) modules.insert(module_of(entry.first));
  std::map<std::string, std::set<std::string>> uses;
  for (const auto& [file, targets] : files)
    for (const std::string& target : targets)
      if (modules.count(module_of(target)) != 0 && module_of(target) != module_of(file))
        uses[module_of(file)].insert(module_of(target));
  // A depth-first walk; a module met again while it is on the path closes a cycle.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& m) {
    state[m] = 1;
    path.push_back(m);
    for (const std::string& next : uses[m]) {
      if (state[next] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + " -> ";
        ADD_FAILURE() << "include cycle: " << cycle << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[m] = 2;
  };
  for (const std::string& m : modules)
    if (state[m] == 0) visit(m);
}

TEST(SourceLayering, ThePageIsReachedOnlyThroughTheMapsWayOut) {
  // The fuzz target stands in for the program's entry.
  // The page's own parts reach each other freely; nothing of the page
  // reaches the occupancy map: it draws from the picture the map hands over.
  const std::set<std::string> allowed = {"frame/map_report.cc", "frame/main.cc", "fuzz/frame_fuzz.cc"};
  for (const auto& [file, targets] : includes_of({"textrec", "twingen", "frame", "fuzz"})) {
    const bool in_page = file.rfind("frame/page/", 0) == 0;
    for (const std::string& target : targets) {
      if (target.rfind("frame/page/", 0) == 0) {
        EXPECT_TRUE(in_page || allowed.count(file) != 0) << file << " includes the page";
      }
      if (in_page) {
        EXPECT_NE(target, "frame/occupancy_map.h") << file << " reads the occupancy map";
      }
    }
    if (in_page) {
      static const std::regex kMapState(R"re(\.occupancy\b|\bOccupancyMap\b|\bPlacedRow\b)re");
      std::ifstream in(kRoot / file);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_FALSE(std::regex_search(text, kMapState)) << file << " reads the occupancy map";
    }
  }
}

}  // namespace
