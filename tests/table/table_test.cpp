// programs.txt is the one list of the programs: the README's table is the one the build
// makes from it, and no file of the tree holds a list of them of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = testkit::bundled_disk().parent_path();

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool part_of_name(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether `word` stands in `line` as a whole word (not inside a longer name), and when
// `marked`, as a name in code: in quotes or backticks, or a manual page's .B.
bool names(const std::string& line, const std::string& word, bool marked) {
  for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    const char before = at > 0 ? line[at - 1] : ' ';
    const char after = at + word.size() < line.size() ? line[at + word.size()] : ' ';
    if (part_of_name(before) || part_of_name(after)) continue;
    if (!marked) return true;
    const bool quoted = std::string_view("\"'`").find(before) != std::string_view::npos &&
                        before == after;
    if (quoted || line.starts_with(".B " + word)) return true;
  }
  return false;
}

// The first line (1-based) of a list of `programs`: `least` of them or more named on one
// line, or in code on `least` lines within `span` (an array, a bulleted list, a manual
// page's items). Prose that names two on a line is no list.
// 0 when there is none.
size_t list_at(const std::vector<std::string>& lines, const std::vector<std::string>& programs,
               size_t least, size_t span = 5) {
  // The programs named in lines [first, last), and how many of those lines name one.
  const auto count = [&](size_t first, size_t last, bool marked) {
    std::set<std::string> named;
    size_t naming = 0;
    for (size_t i = first; i < std::min(lines.size(), last); ++i) {
      const size_t before = named.size();
      for (const auto& p : programs)
        if (names(lines[i], p, marked)) named.insert(p);
      if (named.size() > before) ++naming;
    }
    return std::min(named.size(), naming);
  };
  for (size_t first = 0; first < lines.size(); ++first) {
    std::set<std::string> on_line;
    for (const auto& p : programs)
      if (names(lines[first], p, false)) on_line.insert(p);
    if (on_line.size() >= least) return first + 1;
    if (count(first, first + 1, true) > 0 && count(first, first + span, true) >= least)
      return first + 1;
  }
  return 0;
}

TEST(ProgramsTable, AListIsSeenWhereverItStandsAndTwoNamesInProseAreNone) {
  const std::vector<std::string> programs{"ant", "bee", "cat", "dog"};
  struct Case {
    std::string text;
    size_t at;
  };
  const Case cases[] = {
      {"for p in ant bee cat dog; do\n", 1},
      {"x\n\"ant\",\n\"bee\",\n\"cat\"\n", 2},
      {"<a data-program=\"dog\">\n<a data-program=\"ant\">\n<a data-program=\"bee\">\n", 1},
      {"- `dog`: barks\n- `cat`: purrs\n- `ant`: crawls\n", 1},
      {"the ant and the bee share a unit\n", 0},
      {".B ant\nbites\n.B bee\nstings\n.B cat\n", 1},
      {"the ant, the bee and the cat\n", 1},
      {"an ant\nand a bee\nand a cat\n", 0},                  // prose over lines
      {"`ant` and `bee` do this,\n`cat` and `dog` that\n", 0},
      {"`ant`\n\n\n\n\n`bee`\n\n\n\n\n`cat`\n", 0},  // too far apart to be one list
      {"ants, bees, cats and dogs\n", 0},               // other words
      {"ant_routines bee_routines cat_routines\n", 0},  // names of other things
  };
  for (const Case& c : cases) EXPECT_EQ(list_at(lines_of(c.text), programs, 3), c.at) << c.text;
}

// The README's table of the programs: its first two columns are the ones the build makes
// from programs.txt and the programs' lines, in that order, for every program with a
// picture under docs/ (a program added without one may be left out); the pictures under
// it are those, in the same order.
TEST(ProgramsTable, TheReadmesTableIsTheOneMadeFromTheTable) {
  const std::string readme = testkit::read_file(kRoot / "README.md");
  const auto want = lines_of(testkit::read_file(testkit::bin_dir().parent_path() / "readme_programs.md"));
  ASSERT_GT(want.size(), 2u);
  const auto begin = readme.find("\n## What each program shows\n");
  ASSERT_NE(begin, std::string::npos);
  const auto section = lines_of(readme.substr(begin, readme.find("\n## ", begin + 1) - begin));
  std::vector<std::string> rows, pictures;
  for (const auto& line : section) {
    if (line.starts_with("| `")) rows.push_back(line.substr(0, line.rfind(" | ") + 2));
    if (line.starts_with("<img src=\"docs/"))
      pictures.push_back(line.substr(15, line.find('"', 15) - 15));
  }
  std::vector<std::string> want_rows, want_pictures;
  const auto programs = kit::programs();
  ASSERT_EQ(want.size(), programs.size() + 2);
  for (size_t i = 0; i < programs.size(); ++i) {
    const bool pictured = fs::exists(kRoot / "docs" / (programs[i] + ".png"));
    const bool in_readme = std::find(rows.begin(), rows.end(), want[i + 2]) != rows.end();
    if (pictured || in_readme) want_rows.push_back(want[i + 2]);
    if (pictured) want_pictures.push_back(programs[i] + ".png");
  }
  EXPECT_EQ(rows, want_rows) << "the README's rows begin as the build's readme_programs.md";
  EXPECT_EQ(pictures, want_pictures);
}

// Files that name particular programs for what is particular to each, not as a list:
// cases about one program's files or settings, and a release's record as it was made.
const std::set<std::string> kNamesParticularPrograms{
    "cmake/debian/changelog", "web/test/browser.test.mjs", "tests/hardening/hostile_files_test.cpp",
    "tests/e2e/seek_test.cpp"};

// Every text of the tree but programs.txt, the programs' own folders (and their tests'),
// the README's table checked above and what the build makes: none lists the programs.
TEST(ProgramsTable, NoFileOfTheTreeListsTheProgramsItself) {
  const auto programs = kit::programs();
  const size_t least = std::min<size_t>(3, programs.size());
  if (least < 2) GTEST_SKIP() << "one program is no list";
  const std::set<std::string> texts{".cpp", ".h",   ".inc", ".cmake", ".txt", ".md",  ".sh",
                                    ".py",  ".mjs", ".js",  ".html",  ".json", ".in", ".1",
                                    ".xml", ".yml", ""};
  std::vector<std::string> found;
  const auto skipped = [&programs](const fs::path& relative) {
    const std::string top = relative.begin()->string();
    if (top.starts_with(".") || top.starts_with("build") || top == "node_modules") return true;
    if (std::find(programs.begin(), programs.end(), top) != programs.end()) return true;
    if (top == "tests" && std::distance(relative.begin(), relative.end()) > 1) {
      const std::string second = std::next(relative.begin())->string();
      return std::find(programs.begin(), programs.end(), second) != programs.end();
    }
    return false;
  };
  size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path relative = it->path().lexically_relative(kRoot);
    if (skipped(relative) || relative.filename() == "node_modules") {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !texts.count(it->path().extension().string())) continue;
    if (relative == "programs.txt" || kNamesParticularPrograms.count(relative.string())) continue;
    std::string text = testkit::read_file(it->path());
    // A table of figures per program (how long each takes, how big) is a measurement.
    std::string kept;
    for (const auto& line : lines_of(text))
      kept += (line.starts_with("| `") && std::count(line.begin(), line.end(), '|') >= 4 ? "" : line) +
              "\n";
    text = kept;
    if (relative == "README.md") {
      // The table checked above, and its pictures.
      const auto begin = text.find("\n## What each program shows\n");
      if (begin != std::string::npos)
        text.erase(begin, text.find("\n## ", begin + 1) - begin);
    }
    ++files;
    if (const size_t at = list_at(lines_of(text), programs, least))
      found.push_back(relative.string() + ":" + std::to_string(at));
  }
  EXPECT_GT(files, 50u) << "the tree was not found at " << kRoot;
  EXPECT_TRUE(found.empty()) << "lists of the programs beside programs.txt (read it, or what "
                                "the build makes of it):\n  "
                             << testing::PrintToString(found);
}

}  // namespace
