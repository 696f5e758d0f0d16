// The vgademo command in this process, with a launcher that only records what it would
// start: which options set which settings, over the environment, and what it refuses.
#include "cli/front_end.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/testkit/testkit.h"

namespace {

// The expected programs in the expected order: the list and demo tests compare against it by
// position, not only by count.
const std::vector<std::string> kPrograms = kit::programs();

using cli::Environment;
using cli::ProgramRun;

// Stands in for the launcher that starts programs. Both ways of starting one append to runs, so a
// test can check program, arguments and environment afterwards, and became tells which way was
// taken.
struct RecordingLauncher : cli::Launcher {
  std::vector<ProgramRun> runs;
  std::vector<int> codes;  // what each run ends with, in turn (0 when none left)
  bool became = false;
  int run(const ProgramRun& r) override {
    runs.push_back(r);
    // The run is recorded first, so the n-th call reads codes[n - 1]. With codes {0, 130} the
    // first run ends with 0, the second with 130, and a third would end with 0.
    return codes.size() >= runs.size() ? codes[runs.size() - 1] : 0;
  }
  // The codes list is not consulted here: a single program started this way ends with 0 in these
  // tests.
  int become(const ProgramRun& r) override {
    became = true;
    runs.push_back(r);
    return 0;
  }
};

// The launcher is part of the result, so what it recorded is still there once the call has
// returned.
struct Outcome {
  int code;
  std::string out, err;
  RecordingLauncher launcher;
};

// Runs the command with exactly the environment given, not the one the test itself was started in.
// With the default empty one neither DISPLAY nor WAYLAND_DISPLAY is set, so a test that needs a
// window has to pass one of them.
Outcome vgademo(const std::vector<std::string>& args, const Environment& env = {},
                std::vector<int> codes = {}) {
  Outcome o;
  // Handed over before the call, since front_end asks the launcher for each exit code while it is
  // running.
  o.launcher.codes = std::move(codes);
  std::ostringstream out, err;
  o.code = cli::front_end(args, env, o.launcher, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// Each case puts one option after a program name and expects exactly one setting in the
// environment handed on.
TEST(FrontEnd, EachOptionSetsItsSetting) {
  testkit::TempDir dir;
  // --drive is refused unless its directory exists, so that case needs a real one; the screenshot
  // and record cases use it only to form a path.
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    const char* setting;
    std::string value;
  };
  const Case cases[] = {
      {{"--drive", d}, "VGADEMO_DRIVE_C", d},
      {{"--display", "headless"}, "VGADEMO_DISPLAY", "headless"},
      {{"--headless"}, "VGADEMO_DISPLAY", "headless"},
      {{"--speed", "2.5"}, "VGADEMO_SPEED", "2.5"},
      {{"--speed=max"}, "VGADEMO_SPEED", "max"},
      {{"--clock", "real"}, "VGADEMO_CLOCK", "real"},
      {{"--screenshot", d + "/a.png"}, "VGADEMO_SCREENSHOT", d + "/a.png"},
      {{"--record", d + "/a.gif"}, "VGADEMO_RECORD", d + "/a.gif"},
      {{"--time", "23:59:59.99"}, "VGADEMO_TIME", "23:59:59.99"},
      {{"--adapter", "herc"}, "VGADEMO_ADAPTER", "herc"},
      {{"--heap", "1000"}, "VGADEMO_HEAP", "1000"},
      {{"--vsync", "off"}, "VGADEMO_VSYNC", "off"},
      {{"--scale", "sharp"}, "VGADEMO_SCALE", "sharp"},
      // An on/off the help shows in brackets goes alone too, meaning on.
      {{"--fullscreen"}, "VGADEMO_FULLSCREEN", "on"},
      {{"--hold"}, "VGADEMO_HOLD", "on"},
      {{"--hold", "off"}, "VGADEMO_HOLD", "off"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"picture"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // HOME is an unrelated variable that has to come through untouched beside the new setting.
    const auto o = vgademo(args, {{"HOME", "/home/x"}});
    EXPECT_EQ(o.code, 0) << c.args[0] << ": " << o.err;
    ASSERT_TRUE(o.launcher.became) << c.args[0];
    // An ASSERT, because runs[0] below would be undefined on an empty vector.
    ASSERT_EQ(o.launcher.runs.size(), 1u);
    const ProgramRun& r = o.launcher.runs[0];
    EXPECT_EQ(r.program, "picture");
    EXPECT_TRUE(r.args.empty());
    // The whole environment is compared, so an option that also set something else would fail
    // here, not only one that set the wrong value.
    EXPECT_EQ(r.env, (Environment{{"HOME", "/home/x"}, {c.setting, c.value}})) << c.args[0];
  }
  // Every setting has an option, and --help shows each beside the setting it sets.
  const auto help = vgademo({"dots", "--help"});
  EXPECT_EQ(help.code, 0);
  // This loop follows the table in cli::flags(), so a flag added there is checked here without an
  // edit; the cases above are a list kept by hand.
  for (const auto& f : cli::flags()) {
    EXPECT_NE(help.out.find(f.name + " " + f.value), std::string::npos) << f.name;
    EXPECT_NE(help.out.find(f.setting + ": "), std::string::npos) << f.setting;
  }
}

// Only VGADEMO_SPEED changes, from 3 to 2. The adapter, the build directory and DISPLAY arrive as
// they were, and since stderr stays empty, neither the override nor VGADEMO_BUILD_DIR is remarked
// on.
TEST(FrontEnd, AnOptionOverridesTheEnvironmentWhichOtherwisePassesThrough) {
  const Environment env{{"VGADEMO_SPEED", "3"},
                        {"VGADEMO_ADAPTER", "ega"},
                        {"VGADEMO_BUILD_DIR", "b"},
                        {"DISPLAY", ":0"}};
  const auto o = vgademo({"dots", "--speed", "2"}, env);
  ASSERT_EQ(o.launcher.runs.size(), 1u);
  EXPECT_EQ(o.launcher.runs[0].env, (Environment{{"VGADEMO_SPEED", "2"},
                                                 {"VGADEMO_ADAPTER", "ega"},
                                                 {"VGADEMO_BUILD_DIR", "b"},
                                                 {"DISPLAY", ":0"}}));
  EXPECT_EQ(o.err, "");
}

TEST(FrontEnd, AMisspeltSettingIsSaidOnceAndNotHandedOn) {
  // The demo is used because it starts several programs: the warning must still come once, not
  // once a program. VGADEMO_CMAKE_ARGS is the contrast, known to the command and so handed on
  // without a word.
  const auto o = vgademo({"demo", "--record", "run.gif"},
                         {{"VGADEMO_SPED", "2"}, {"VGADEMO_CMAKE_ARGS", "-G Ninja"}});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err,
            "vgademo: warning: VGADEMO_SPED is no setting and is ignored; did you mean "
            "VGADEMO_SPEED?\n");
  ASSERT_EQ(o.launcher.runs.size(), kPrograms.size());
  // VGADEMO_SPED is absent from every run's environment; otherwise each program would warn of it
  // again. The record file gets the program's name in front, so dots writes dots-run.gif.
  for (const auto& r : o.launcher.runs)
    EXPECT_EQ(r.env, (Environment{{"VGADEMO_CMAKE_ARGS", "-G Ninja"},
                                  {"VGADEMO_RECORD", r.program + "-run.gif"}}))
        << r.program;
}

// A refusal is one line on stderr, exit code 64, nothing on stdout and no program started.
TEST(FrontEnd, RefusesWithOneLineAnd64) {
  struct Case {
    std::vector<std::string> args;
    Environment env;
    // Without the "vgademo: " in front and the newline at the end, which the loop adds to every
    // case.
    std::string line;
  };
  // Three kinds of refusal are mixed here: unknown words, with the nearest known one suggested;
  // options that are misplaced, clash or lack a value; and values out of range. The last kind
  // names whichever source gave the value, so the same bad speed is blamed on --speed in one case
  // and on VGADEMO_SPEED in another. The window cases depend on their environments naming no
  // display.
  const Case cases[] = {
      {{"scrolller"},
       {},
       "no program 'scrolller'; did you mean scroller? (vgademo list names them)"},
      {{"dost", "--headless"},
       {},
       "no program 'dost'; did you mean dots? (vgademo list names them)"},
      {{"lsit"}, {}, "no program 'lsit'; did you mean list? (vgademo list names them)"},
      {{}, {}, "name a program, or list or demo (vgademo --help says more)"},
      {{"dots", "--sped", "2"}, {}, "dots has no option '--sped'; did you mean --speed?"},
      {{"dots", "--screnshot=a.png"},
       {},
       "dots has no option '--screnshot'; did you mean --screenshot?"},
      {{"dots", "--action", "1"}, {}, "dots has no option '--action'; only triangles has"},
      {{"demo", "--hedless"}, {}, "demo has no option '--hedless'; did you mean --headless?"},
      {{"dots", "extra"}, {}, "dots takes no argument 'extra'"},
      {{"--speed", "2", "dots"}, {}, "--speed goes after the program: vgademo PROGRAM --speed ..."},
      {{"--versoin"}, {}, "vgademo has no option '--versoin'; did you mean --version?"},
      {{"dots", "--headless", "--display", "window"},
       {},
       "--headless and --display: give one of them"},
      {{"dots", "--speed", ""}, {}, "--speed needs a value: N|max"},
      // A bad value is said as the option that gave it, or as the variable.
      {{"dots", "--speed", "fast"},
       {},
       "--speed accepts a number from 0.001 up, or max, not 'fast'"},
      {{"dots", "--headless"},
       {{"VGADEMO_SPEED", "fast"}},
       "VGADEMO_SPEED accepts a number from 0.001 up, or max, not 'fast'"},
      {{"dots", "--drive", "/no/such/dir"},
       {},
       "--drive accepts a directory that exists, not '/no/such/dir'"},
      // One wording for a speed below the slowest, whatever the number.
      {{"dots", "--speed", "0.0001"},
       {},
       "--speed accepts a number from 0.001 up, or max, not '0.0001'"},
      {{"dots", "--display", "window"},
       {},
       "--display accepts window only where one can open (no display is there: neither "
       "DISPLAY nor WAYLAND_DISPLAY is set), or headless, not 'window'"},
      {{"dots"},
       {{"VGADEMO_DISPLAY", "window"}},
       "VGADEMO_DISPLAY accepts window only where one can open (no display is there: neither "
       "DISPLAY nor WAYLAND_DISPLAY is set), or headless, not 'window'"},
      // The other setting is named as it was given too.
      {{"dots", "--screenshot", "x.png", "--keys-record", "x.png"},
       {},
       "--keys-record accepts a path other than --screenshot's, not 'x.png'"},
      {{"dots", "--keys-record", "x.png"},
       {{"VGADEMO_SCREENSHOT", "x.png"}},
       "--keys-record accepts a path other than VGADEMO_SCREENSHOT's, not 'x.png'"},
      {{"triangles", "--action", "8"},
       {},
       "--action accepts 1, 2 or 3 (the hand entry with that pattern) or 9 (the colour "
       "dialogue), not '8'"},
  };
  for (const Case& c : cases) {
    const auto o = vgademo(c.args, c.env);
    // One case has no arguments at all, and args[0] on an empty vector would be undefined.
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.code, 64) << what;
    // Equality, not a search, so a second line or a stray warning fails the case.
    EXPECT_EQ(o.err, "vgademo: " + c.line + "\n") << what;
    EXPECT_EQ(o.out, "") << what;
    EXPECT_TRUE(o.launcher.runs.empty()) << what;
  }
}

TEST(FrontEnd, HelpVersionAndList) {
  const auto help = vgademo({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  // The names and summaries come from the command's own table, so a program added there must show
  // up in the general help without a change here.
  for (const auto& p : cli::programs()) {
    EXPECT_NE(help.out.find(std::string(p.name)), std::string::npos) << p.name;
    EXPECT_NE(help.out.find(std::string(p.summary)), std::string::npos) << p.name;
  }
  for (const char* word : {"demo", "list", "--version", "VGADEMO_*"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;

  const auto triangles = vgademo({"triangles", "-h"});
  EXPECT_EQ(triangles.code, 0);
  EXPECT_NE(triangles.out.find("--action N"), std::string::npos);
  EXPECT_NE(triangles.out.find("--speed N|max"), std::string::npos);

  // `vgademo help` is --help, and `vgademo help triangles` that program's.
  const auto help_word = vgademo({"help"});
  EXPECT_EQ(help_word.code, 0);
  EXPECT_EQ(help_word.out, help.out);
  const auto help_triangles = vgademo({"help", "triangles"});
  EXPECT_EQ(help_triangles.code, 0);
  // Compared with a fresh call of the other spelling, so the two forms cannot drift apart,
  // whatever the help text says.
  EXPECT_EQ(help_triangles.out, vgademo({"triangles", "--help"}).out);

  const auto version = vgademo({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "vgademo " VGADEMO_VERSION "\n");

  const auto list = vgademo({"list"});
  EXPECT_EQ(list.code, 0);
  // One line a program, in the table's order: its name, a column of 11, its line.
  std::istringstream lines(list.out);
  std::string line;
  for (const std::string& p : kPrograms) {
    ASSERT_TRUE(std::getline(lines, line)) << "no line for " << p;
    // The name is padded to 11 characters, or to two past its own length if that is more. dots (4)
    // gets 7 spaces and its summary starts at column 11; a name of 10 letters would get 2 spaces
    // and start it at column 12. At least two spaces therefore always separate the two.
    const std::string name = p + std::string(std::max<size_t>(11, p.size() + 2) - p.size(), ' ');
    EXPECT_TRUE(line.starts_with(name)) << line;
    EXPECT_GT(line.size(), name.size()) << p << " has no line";
    // With the check before it, this pins the summary to start exactly at that column: a wider gap
    // would leave a space here.
    EXPECT_NE(line[name.size()], ' ') << line;
  }
  // Every line has been read by now, so one more would be a program the table does not have.
  EXPECT_FALSE(std::getline(lines, line)) << line;
  // The newline in front ties the match to the start of a line, which also means that dots cannot
  // be the first program listed.
  EXPECT_NE(list.out.find("\ndots       250 coloured dots bouncing inside a striped box\n"),
            std::string::npos);
  // These calls answer by themselves, so the launcher must not have been touched.
  for (const auto& o : {help, triangles, version, list}) EXPECT_TRUE(o.launcher.runs.empty());
}

// The page the build makes from docs/vgademo.1 and the settings' table.
TEST(FrontEnd, TheManualPageHasEveryOption) {
  // The page lies beside the binaries' directory in the build tree, so it must have been built
  // before this test runs.
  std::ifstream in(testkit::bin_dir().parent_path() / "man/vgademo.1");
  const std::string page{std::istreambuf_iterator<char>(in), {}};
  // A page that cannot be opened reads as empty, and stopping here gives one clear failure instead
  // of one for each option.
  ASSERT_FALSE(page.empty());
  // In roff source a literal minus is written with a backslash, so --speed has to be looked for as
  // \-\-speed; a search for the plain spelling would not find it.
  auto roff = [](const std::string& name) {
    std::string r;
    for (const char c : name) r += c == '-' ? std::string("\\-") : std::string(1, c);
    return r;
  };
  for (const auto& f : cli::flags()) {
    // The value is searched for as it is, in double quotes after the escaped name; only the name
    // and the help text go through roff.
    EXPECT_NE(page.find(roff(f.name) + " \" " + f.value + "\""), std::string::npos) << f.name;
    // The page adds the full stop, so a help text in the table that ended in one itself would show
    // two.
    EXPECT_NE(page.find(f.setting + ": " + roff(f.help) + ".\n"), std::string::npos) << f.setting;
  }
  for (const char* other : {"--headless", "--action", "--help", "--version"})
    EXPECT_NE(page.find(roff(other)), std::string::npos) << other;
}

// The action travels as an argument, not as a setting: --action 9 becomes --front-end-action=9,
// and the environment holds only what --headless put there.
TEST(FrontEnd, TrianglesActionReachesOnlyTheFirstPass) {
  for (const char* n : {"1", "2", "3", "9"}) {
    const auto o = vgademo({"triangles", "--action", n, "--headless"});
    EXPECT_EQ(o.code, 0) << n;
    ASSERT_EQ(o.launcher.runs.size(), 1u);
    EXPECT_EQ(o.launcher.runs[0].args,
              std::vector<std::string>{std::string("--front-end-action=") + n});
    EXPECT_EQ(o.launcher.runs[0].env, (Environment{{"VGADEMO_DISPLAY", "headless"}}));
  }
}

// The note is advice, not a refusal: whether it is printed or not, the code is 0 and every program
// runs.
TEST(FrontEnd, AHeadlessDemoThatKeepsNothingSaysSo) {
  const std::string line =
      "vgademo: the demo runs headless and shows nothing: --screenshot FILE or --record FILE "
      "keeps what it shows\n";
  struct Case {
    std::vector<std::string> args;
    Environment env;
    bool said;
  };
  // The demo counts as headless when told so by option or variable, or when no display is named,
  // as in the first case. A Wayland display alone is enough for a window. A screenshot or a
  // recording keeps the pictures, so either one silences the note, whether it came as an option or
  // from the environment.
  const Case cases[] = {
      {{"demo"}, {}, true},
      {{"demo", "--headless"}, {{"DISPLAY", ":0"}}, true},
      {{"demo"}, {{"DISPLAY", ":0"}, {"VGADEMO_DISPLAY", "headless"}}, true},
      {{"demo"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
      {{"demo", "--screenshot", "a.png"}, {}, false},
      {{"demo"}, {{"VGADEMO_RECORD", "a.gif"}}, false},
  };
  for (const Case& c : cases) {
    const auto o = vgademo(c.args, c.env);
    EXPECT_EQ(o.code, 0);
    // The cases have no names, so a failure is told apart by its numbers of arguments and
    // variables.
    EXPECT_EQ(o.err, c.said ? line : "") << c.args.size() << " " << c.env.size();
    EXPECT_EQ(o.launcher.runs.size(), kPrograms.size());
  }
}

TEST(FrontEnd, DemoRunsTheTablesProgramsInOrderEachWithFilesOfItsOwn) {
  testkit::TempDir dir;
  const std::string d = dir.path().string();
  // One file name comes from an option and the other from the environment; both must be split up
  // per program, or each program would overwrite the picture of the one before.
  const auto o = vgademo({"demo", "--record", d + "/run.gif", "--speed", "max"},
                         {{"VGADEMO_SCREENSHOT", "shot.png"}});
  EXPECT_EQ(o.code, 0) << o.err;
  // The demo has to get control back after each program to start the next, so it goes through run
  // and not become.
  EXPECT_FALSE(o.launcher.became);
  ASSERT_EQ(o.launcher.runs.size(), kPrograms.size());
  for (size_t i = 0; i < kPrograms.size(); ++i) {
    const std::string p = kPrograms[i];
    EXPECT_EQ(o.launcher.runs[i].program, p);
    EXPECT_EQ(o.launcher.runs[i].args,
              std::vector<std::string>{"--front-end-demo=" + std::to_string(i + 1)});
    // The program's name goes in front of the file name, not of the whole path: for dots, run.gif
    // in the directory d becomes dots-run.gif in that same directory.
    EXPECT_EQ(o.launcher.runs[i].env, (Environment{{"VGADEMO_SCREENSHOT", p + "-shot.png"},
                                                   {"VGADEMO_RECORD", d + "/" + p + "-run.gif"},
                                                   {"VGADEMO_SPEED", "max"}}));
  }

  // The window closed (130) or a program failing stops the demo with that code; N in a
  // window (90) goes on to the next.
  ASSERT_GE(kPrograms.size(), 3u) << "the cases stop the demo in its third program";
  struct Case {
    std::vector<int> codes;
    size_t runs;
    int code;
    std::string line;
  };
  // As many codes as programs, so that 90 is also what the last one ends with; the demo as a whole
  // must still end with 0.
  const std::vector<int> next_for_all(kPrograms.size(), 90);
  // In {0, 0, 2} the third program fails: three runs, code 2, and a line giving that code. In {90,
  // 130} the first is skipped and the second closed: two runs and 130. A closed window gets the
  // shorter line without a code.
  const Case stops[] = {
      {{0, 130}, 2, 130, "vgademo: the demo stopped in " + kPrograms[1] + "\n"},
      {{0, 0, 2}, 3, 2, "vgademo: the demo stopped: " + kPrograms[2] + " ended with exit code 2\n"},
      {{1}, 1, 1, "vgademo: the demo stopped: " + kPrograms[0] + " ended with exit code 1\n"},
      {next_for_all, kPrograms.size(), 0, ""},
      {{90, 130}, 2, 130, "vgademo: the demo stopped in " + kPrograms[1] + "\n"},
  };
  for (const Case& c : stops) {
    // DISPLAY is set so that the demo is not taken for headless; the note about showing nothing
    // would otherwise land in stderr and break the comparison below.
    const auto s = vgademo({"demo"}, {{"DISPLAY", ":0"}}, c.codes);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(s.launcher.runs.size(), c.runs);
    EXPECT_EQ(s.err, c.line);
  }
}

}  // namespace

namespace {

// A program found beside the table's: listed after them, run with every option as they
// are, left out of the demo; only a program's binary with its one line beside it counts.
TEST(FrontEnd, AProgramFoundBesideTheTablesIsListedAndRunButNotInTheDemo) {
  testkit::TempDir dir;
  // Writes a pair of files, the binary and its .summary. The script is only a shebang line, since
  // nothing here executes it: what counts is its name, its permission and the text beside it.
  const auto program = [&dir](const std::string& name, const std::string& summary,
                              bool executable = true) {
    const auto binary = dir.write(name, "#!/bin/sh\n");
    if (executable) std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
    dir.write(name + ".summary", summary);
  };
  // Only this pair and the next qualify. The others each break one rule: a capital letter, a word
  // the command uses itself, a name already in the table, no execute permission, a summary of two
  // lines, and one half of the pair absent.
  program("mine", "my own palette cycle\n");
  program("zz_second", "another one");
  program("Caps", "not a program's name");
  program("demo", "the command's own name");
  program(kPrograms[0], "the table's own, found again");
  program("plain", "a file that does not run", false);
  program("two", "two\nlines");
  dir.write("nosummary", "#!/bin/sh\n");
  dir.write("lonely.summary", "no binary beside it");
  const auto found = cli::found_programs(dir.path());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "mine");
  // The newline that ended the summary file is gone; one at the end is accepted, while one in the
  // middle, as in two, rules the program out.
  EXPECT_EQ(found[0].summary, "my own palette cycle");
  EXPECT_EQ(found[1].name, "zz_second");
  // A directory that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(cli::found_programs(dir.path() / "none").empty());

  // Like vgademo() above, but with the found programs passed in and an empty environment.
  const auto call = [&found](const std::vector<std::string>& args) {
    Outcome o;
    std::ostringstream out, err;
    o.code = cli::front_end(args, {}, o.launcher, out, err, found);
    o.out = out.str();
    o.err = err.str();
    return o;
  };
  const auto list = call({"list"});
  EXPECT_EQ(list.code, 0);
  // Found programs share the table's column: mine is padded by 7 spaces and zz_second by 2, so
  // both summaries start at column 11.
  EXPECT_TRUE(list.out.ends_with("mine       my own palette cycle\n"
                                 "zz_second  another one\n"))
      << list.out;
  const auto run = call({"mine", "--headless", "--speed", "max"});
  EXPECT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(run.launcher.runs.size(), 1u);
  EXPECT_TRUE(run.launcher.became);
  EXPECT_EQ(run.launcher.runs[0].program, "mine");
  EXPECT_EQ(run.launcher.runs[0].env,
            (Environment{{"VGADEMO_DISPLAY", "headless"}, {"VGADEMO_SPEED", "max"}}));
  // The recording keeps the headless note away; the count then shows that neither found program
  // joined the run.
  const auto demo = call({"demo", "--headless", "--record", "r.gif"});
  EXPECT_EQ(demo.code, 0) << demo.err;
  ASSERT_EQ(demo.launcher.runs.size(), kPrograms.size());
  for (size_t i = 0; i < kPrograms.size(); ++i)
    EXPECT_EQ(demo.launcher.runs[i].program, kPrograms[i]);
  const auto action = call({"mine", "--action", "1"});
  // A found program takes the common options, but --action stays with triangles and is refused
  // here as a usage error.
  EXPECT_EQ(action.code, 64);
}

}  // namespace
