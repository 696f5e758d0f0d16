// What an install holds besides the programs, installed into a prefix of its own: the
// manual page and the guide name that prefix, the desktop entry, metainfo and manual page
// pass the Debian tools that judge them, the icon is at the sizes its folders say, and the
// completion script answers in bash.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/install/layout.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Each tool gets 120 seconds. A failing exit code is only handed back, so the caller has to check
// exit_code and print out and err itself.
testkit::RunResult run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = {}) {
  return testkit::run_program({.program = program, .args = args, .input = input},
                              std::chrono::seconds(120));
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body,
// after the checks that can do without the tool: those have already run, and their failures still
// count. The argument must expand to a string literal, since it is pasted between two others.
#define NEEDS(tool) \
  if (!fs::exists(tool)) GTEST_SKIP() << "no " tool " here (scripts/setup.sh test installs it)"

// One install serves the whole suite, because making it is the slow part. The tests only read it;
// one that wrote into it would change what the others see.
class InstalledPages : public ::testing::Test {
 protected:
  // The directory has to exist before the install runs, because prefix() reads it through dir_.
  static void SetUpTestSuite() {
    dir_ = new testkit::TempDir;
    const auto r = run(CMAKE_COMMAND, {"--install", VGADEMO_BINARY_DIR, "--prefix", prefix()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string prefix() { return (dir_->path() / "prefix").string(); }
  // The relative path must not start with a slash: joining an absolute path with / drops the
  // prefix and would point at the machine's own files.
  static fs::path at(const std::string& relative) { return fs::path(prefix()) / relative; }
  static testkit::TempDir* dir_;
};
testkit::TempDir* InstalledPages::dir_ = nullptr;

TEST_F(InstalledPages, TheManualPageNamesThePrefixCarriesAFullDateAndLintsClean) {
  NEEDS(GZIP);
  // -dc unpacks to standard output and leaves the installed file as it is.
  const auto page = run(GZIP, {"-dc", at("share/man/man1/vgademo.1.gz").string()});
  ASSERT_EQ(page.exit_code, 0) << page.err;
  std::smatch title;
  // With multiline, ^ and $ match at every line, so the .TH line need not come first. Group 1 is
  // the date, group 2 the rest of that line.
  ASSERT_TRUE(std::regex_search(page.out, title, std::regex(R"(^\.TH VGADEMO 1 (\S+) (.*)$)",
                                                            std::regex::multiline)))
      << page.out.substr(0, 200);
  // regex_match must cover the whole word: 2024-05-17 passes, 2024-05 does not.
  EXPECT_TRUE(std::regex_match(title[1].str(), std::regex(R"(20\d\d-[01]\d-[0-3]\d)"))) << title[1];
  EXPECT_NE(title[2].str().find("vgademo " VGADEMO_VERSION), std::string::npos) << title[2];
  // These start with a slash because they are appended to the prefix as text, not joined by at().
  for (const char* path : {"/share/vgademo/disk", "/libexec/vgademo", "/share/doc/vgademo/"})
    EXPECT_NE(page.out.find(prefix() + path), std::string::npos) << path;
  // The page names the prefix itself, so a temporary directory somewhere below /usr/ would fail
  // here too.
  EXPECT_EQ(page.out.find("/usr/"), std::string::npos) << "a path of another install";
  EXPECT_EQ(page.out.find('@'), std::string::npos) << "a placeholder left";

  NEEDS(MANDOC);
  // mandoc reads the gzipped page itself; -Wwarning makes it report warnings and anything worse.
  const auto lint = run(MANDOC, {"-Tlint", "-Wwarning", at("share/man/man1/vgademo.1.gz")});
  EXPECT_EQ(lint.exit_code, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out + lint.err, "");
}

TEST_F(InstalledPages, TheGuideShowsOnlyWhatIsInstalled) {
  const fs::path docs = at("share/doc/vgademo");
  // file_bytes gives an empty string for a file it cannot open, and the searches below for things
  // that must be absent would then all pass. Hence the fatal check that follows.
  const std::string guide = file_bytes(docs / "README.md");
  ASSERT_FALSE(guide.empty());
  // Its pictures are beside it, and every path of the install it names is there.
  const std::regex image(R"re(<img src="([^"]+)")re");
  int images = 0;
  for (std::sregex_iterator i(guide.begin(), guide.end(), image), end; i != end; ++i, ++images)
    EXPECT_TRUE(fs::is_regular_file(docs / (*i)[1].str())) << (*i)[1];
  // The count catches a missing picture, and also a pattern that matched nothing, which the loop
  // alone would let pass.
  EXPECT_EQ(images, std::size(kPrograms));
  // The prefix goes into the pattern as plain text, so its special characters are escaped first:
  // "a.b" becomes "a\.b". The last character may not be punctuation, so a path that ends a
  // sentence is taken without its full stop.
  const std::regex path(std::regex_replace(prefix(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                           R"(\$&)") +
                        R"(/[^\s`'"]*[^\s`'".,;:])");
  for (std::sregex_iterator i(guide.begin(), guide.end(), path), end; i != end; ++i)
    EXPECT_TRUE(fs::exists((*i)[0].str())) << (*i)[0];
  // And nothing of the source tree.
  for (const char* developer : {"scripts/", "build/", "tools/", "docs/", "bench", "@VGADEMO"})
    EXPECT_EQ(guide.find(developer), std::string::npos) << developer;
}

TEST_F(InstalledPages, TheDesktopEntryStartsTheDemoWithOneActionPerProgram) {
  const auto entry = at("share/applications/vgademo.desktop");
  const std::string text = file_bytes(entry);
  // The newlines on both sides make this a whole line, so a longer command or a key that merely
  // ends in Exec does not pass.
  EXPECT_NE(text.find("\nExec=vgademo demo\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=vgademo\n"), std::string::npos) << text;
  // The class every program's window has (the window's tests see it there).
  EXPECT_NE(text.find("\nStartupWMClass=vgademo\n"), std::string::npos) << text;
  // Collects the names in the order of kPrograms, each with its semicolon, as in "a;b;". The
  // Actions line must equal it, so an extra, missing or reordered action fails.
  std::string actions;
  for (const std::string& p : kPrograms) {
    actions += std::string(p) + ";";
    EXPECT_NE(text.find(std::string("[Desktop Action ") + p + "]\nName=" + p +
                        "\nExec=vgademo " + p + "\n"),
              std::string::npos)
        << p << '\n'
        << text;
  }
  EXPECT_NE(text.find("\nActions=" + actions + "\n"), std::string::npos) << text;

  NEEDS(DESKTOP_FILE_VALIDATE);
  const auto valid = run(DESKTOP_FILE_VALIDATE, {entry.string()});
  EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
  // The validator can print hints and still exit with 0, so silence is asked for as well.
  EXPECT_EQ(valid.out + valid.err, "");
}

TEST_F(InstalledPages, TheIconIsAtEverySizeItsFolderNames) {
  for (const int size : kIconSizes) {
    const auto icon = at("share/icons/hicolor/" + std::to_string(size) + "x" +
                         std::to_string(size) + "/apps/vgademo.png");
    const std::string png = file_bytes(icon);
    // The signature takes 8 bytes, the chunk's length and type 4 each, width and height 4 each: 24
    // in all. The check is fatal because be32 reads up to byte 23.
    ASSERT_GE(png.size(), 24u) << icon;
    EXPECT_EQ(png.substr(1, 3), "PNG") << icon;
    // PNG numbers are big-endian: 00 00 01 00 is 256. Each byte goes through uint8_t first, since
    // a signed char holding 0x80, the low byte of 128, would widen to 0xFFFFFF80.
    const auto be32 = [&png](size_t at) {
      return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
             (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), uint32_t(size)) << icon;  // IHDR: width, height
    EXPECT_EQ(be32(20), uint32_t(size)) << icon;
  }
}

TEST_F(InstalledPages, TheMetainfoValidatesAndShowsEachProgramsScreenshot) {
  const auto metainfo = at("share/metainfo/" VGADEMO_APPSTREAM_ID ".metainfo.xml");
  const std::string text = file_bytes(metainfo);
  for (const std::string& p : kPrograms)
    EXPECT_NE(text.find(std::string("/docs/") + p + ".png</image>"), std::string::npos) << p;
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">vgademo.desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(text.find("<release version=\"" VGADEMO_VERSION "\""), std::string::npos);

  NEEDS(APPSTREAMCLI);
  // --no-net keeps the result independent of the network, and --no-color keeps escape codes from
  // standing before the E: or W: that the search below expects at the start of a line.
  const auto valid = run(APPSTREAMCLI, {"validate", "--no-net", "--no-color", metainfo.string()});
  EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
  // Only notes (I:) are left: the default home page's made-up host is no real domain.
  EXPECT_FALSE(std::regex_search(valid.out, std::regex("^[EW]:", std::regex::multiline)))
      << valid.out;
}

// What the completion answers for `line`, the cursor at its end, in `cwd`: the words
// split as bash splits them (at spaces, and '=' a word of its own), sorted.
std::string complete(const fs::path& script, const std::string& line, const fs::path& cwd) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    // "--adapter=h" becomes "--adapter", "=", "h"; "--adapter=" ends with the "=" and gets no
    // empty word after it.
    const auto eq = word.find('=');
    if (eq == std::string::npos) {
      words.push_back(word);
      continue;
    }
    words.push_back(word.substr(0, eq));
    words.push_back("=");
    if (eq + 1 < word.size()) words.push_back(word.substr(eq + 1));
  }
  // Reading with >> loses the final space, yet it means that a new word is begun: "vgademo t"
  // completes "t", "vgademo " completes an empty second word.
  if (line.ends_with(' ')) words.push_back("");
  const auto r = testkit::bash_completion(BASH, script, words, cwd);
  EXPECT_EQ(r.exit_code, 0) << line << ": " << r.err;
  EXPECT_EQ(r.err, "") << line;
  std::string answer = r.out;
  // Each answer's line end becomes a space, so "demo\ndots\n" reads "demo dots ". That is why the
  // expected answers end in a space.
  std::replace(answer.begin(), answer.end(), '\n', ' ');
  return answer;
}

TEST_F(InstalledPages, TheCompletionAnswersInBash) {
  NEEDS(BASH);
  const auto script = at("share/bash-completion/completions/vgademo");
  testkit::TempDir cwd;
  // A folder and a file that both start with "sh": an option that takes a file offers both, one
  // that takes a directory only the folder.
  fs::create_directories(cwd.path() / "shots");
  std::ofstream(cwd.path() / "shot.png") << "x";
  struct Case {
    const char* line;
    const char* answer;
  };
  std::vector<std::string> commands(kPrograms.begin(), kPrograms.end());
  commands.insert(commands.end(), {"demo", "list", "--help", "--version"});
  // Byte order puts "-" before the letters, so --help and --version lead the list.
  std::sort(commands.begin(), commands.end());
  // The cases keep a pointer into this string, so it must be complete before they are built and
  // outlive them.
  std::string every;
  for (const auto& c : commands) every += c + " ";
  const Case cases[] = {
      {"vgademo t", "triangles "},
      {"vgademo d", "demo dots "},
      {"vgademo ", every.c_str()},
      {"vgademo dots --ad", "--adapter "},
      {"vgademo dots --adapter e", "ega "},
      {"vgademo dots --adapter=", "cga ega herc none vga "},
      {"vgademo dots --adapter=h", "herc "},
      {"vgademo demo --clock ", "real virtual "},
      {"vgademo scroller --vsync o", "off on "},
      {"vgademo picture --scale s", "sharp "},
      {"vgademo dots --display w", "window "},
      {"vgademo dots --speed m", "max "},
      {"vgademo triangles --action ", "1 2 3 9 "},
      {"vgademo dots --act", ""},  // only triangles has it
      {"vgademo dots --time ", ""},
      {"vgademo list --", "--help "},
      {"vgademo dots --screenshot sh", "shot.png shots "},
      {"vgademo dots --drive sh", "shots "},
      {"vgademo dots --headless --rec", "--record "},
  };
  for (const auto& c : cases) EXPECT_EQ(complete(script, c.line, cwd.path()), c.answer) << c.line;
}

TEST_F(InstalledPages, TheZshCompletionParses) {
  const auto script = at("share/zsh/vendor-completions/_vgademo");
  // zsh's completion system looks for the #compdef tag on the first line, so nothing may precede
  // it.
  EXPECT_TRUE(file_bytes(script).starts_with("#compdef vgademo\n"));
  NEEDS(ZSH);
  // With -n zsh checks the syntax and runs nothing.
  const auto parsed = run(ZSH, {"-n", script.string()});
  EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
}

}  // namespace
