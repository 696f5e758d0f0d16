#include "cli/front_end.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "platform/core/core.h"
#include "platform/platform.h"

namespace cli {

namespace {

// Made by the build from programs.txt and the programs' own declarations:
// {"name", "summary"}, ... in the demo's order.
constexpr ProgramEntry kPrograms[] = {
#include "cli/programs.inc"
};

bool in_table(std::string_view name) {
  return std::any_of(std::begin(kPrograms), std::end(kPrograms),
                     [name](const ProgramEntry& p) { return p.name == name; });
}

// A program's name as programs.txt and vgademo_program take it.
bool program_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name == "demo" || name == "list") return false;
  if (name.front() < 'a' || name.front() > 'z') return false;
  return name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

// One of the command's own options, from the settings' table.
const platform::core::CommandOption& own_option(std::string_view name) {
  // A linear search. A name absent from kCommandOptions throws while front_end is still building
  // its parser, outside its try block, so a renamed table entry breaks the command at once.
  for (const auto& o : platform::core::kCommandOptions)
    if (o.option == name) return o;
  throw std::logic_error("no option " + std::string(name) + " in the settings' table");
}

// An option whose value the table shows in brackets, "[on|off]", may go without it: alone
// it means on.
bool goes_alone(const Flag& f) { return f.value.starts_with('['); }

// The closing blank line matters: front_end appends platform::keys_help() straight after this
// text.
constexpr char kFooterText[] =
    "Each option sets the VGADEMO_* setting it names, over the environment's value.\n"
    "A program's options: vgademo PROGRAM --help. More in man vgademo.\n\n";

// A relative or absolute FILE becomes PROGRAM-FILE in the same folder.
std::string per_program(const std::string& value, std::string_view program) {
  // For scroller, "out/shot.png" becomes "out/scroller-shot.png". A bare "shot.png" has an empty
  // parent path and becomes "scroller-shot.png".
  const std::filesystem::path p(value);
  return (p.parent_path() / (std::string(program) + "-" + p.filename().string())).string();
}

// The options every run takes, added to `app`.
void add_run_options(CLI::App& app) {
  for (const auto& f : flags()) {
    CLI::Option* o =
        app.add_option(f.name)->description(f.setting + ": " + f.help)->type_name(f.value);
    if (goes_alone(f)) o->expected(0, 1);
  }
  app.add_flag("--headless")->description(std::string(own_option("--headless").help));
  app.allow_extras();
}

// `env`'s variables by name, as the environment's are.
platform::core::EnvLookup lookup_in(const Environment& env) {
  return [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

// The first argument `app` did not take, as one line (without "vgademo: ") naming the
// nearest valid one.
std::optional<std::string> extras(const CLI::App& app, const std::string& where) {
  const auto rest = app.remaining();
  if (rest.empty()) return std::nullopt;
  const std::string& word = rest.front();
  const auto q = [](const std::string& text) { return platform::core::printable(text); };
  if (!word.starts_with("-")) return where + " takes no argument '" + q(word) + "'";
  // The value is cut off before the lookup: "--sped=3" is searched and reported as "--sped".
  const std::string name = word.substr(0, word.find('='));
  std::vector<std::string> names;
  for (const CLI::Option* o : app.get_options()) {
    // CLI11 returns long names without their dashes; they are put back to compare with what was
    // typed.
    for (const auto& n : o->get_lnames()) names.push_back("--" + n);
  }
  if (const CLI::App* parent = app.get_parent()) {
    // The empty filter asks for all subcommands, not just the parsed one. `vgademo scroller
    // --action 1` thus finds --action on triangles and says so, rather than suggesting a similar
    // name. The top-level app has no parent and skips this.
    for (const CLI::App* other : parent->get_subcommands({})) {
      if (other->get_option_no_throw(name) != nullptr)
        return where + " has no option '" + q(name) + "'; only " + other->get_name() + " has";
    }
  }
  return where + " has no option '" + q(name) + "'; did you mean " +
         platform::core::nearest_name(name, names) + "?";
}

// The environment the programs get: misspelt settings said once here and left out, so
// the programs do not say them again; then the options of `sub` over the environment,
// checked by the settings' own parser. nullopt when one is bad, having said why.
std::optional<Environment> program_environment(const CLI::App& sub, const Environment& env,
                                               std::ostream& err) {
  const auto fail = [&err](const std::string& line) -> std::optional<Environment> {
    err << "vgademo: " << line << '\n';
    return std::nullopt;
  };
  Environment child = env;
  std::vector<std::string> names;
  for (const auto& [name, value] : env) names.push_back(name);
  for (const auto& m : platform::core::misspelt_settings(names)) {
    err << "vgademo: " << m.warning << '\n';
    child.erase(m.variable);
  }
  std::map<std::string, std::string> given;  // setting -> the option that set it
  for (const auto& f : flags()) {
    const CLI::Option* o = sub.get_option(f.name);
    if (o->count() == 0) continue;
    std::string value = o->as<std::string>();
    if (value.empty() && goes_alone(f)) value = "on";
    if (value.empty()) return fail(f.name + " needs a value: " + f.value);
    // `--screenshot --headless`: the value was left out, and the next option taken for it.
    for (const CLI::Option* other : sub.get_options())
      for (const auto& n : other->get_lnames())
        if (value == "--" + n || value.starts_with("--" + n + "="))
          return fail(f.name + " is missing its value (" + f.value +
                      "): " + platform::core::printable(value) + " is an option");
    child[f.setting] = value;
    given[f.setting] = f.name;
  }
  if (sub.get_option("--headless")->count() > 0) {
    if (given.count("VGADEMO_DISPLAY")) return fail("--headless and --display: give one of them");
    child["VGADEMO_DISPLAY"] = "headless";
    given["VGADEMO_DISPLAY"] = "--headless";
  }
  try {
    // The display as the program will find it, so that --display window is refused
    // here, named as the user gave it.
    platform::core::parse_settings(lookup_in(child),
                                   platform::core::why_no_display(lookup_in(child)), "");
  } catch (const platform::core::SettingsError& e) {
    // Each setting as the user gave it: the option, else the variable.
    return fail(e.worded([&given](platform::core::SettingId id) {
      const std::string variable(platform::core::setting_info(id).variable);
      const auto it = given.find(variable);
      return it == given.end() ? variable : it->second;
    }));
  }
  return child;
}

// The table's programs in order, each writing files of its own; stops at the first that
// fails.
int run_demo(const Environment& child, Launcher& launcher, std::ostream& err) {
  const auto value = [&child](const char* name) {
    const char* v = lookup_in(child)(name);
    return std::string(v ? v : "");
  };
  if (value("VGADEMO_SCREENSHOT") == platform::core::kStandardOutput) {
    err << "vgademo: the demo writes a screenshot of each program, which standard output "
           "cannot keep apart: --screenshot FILE names them scroller-FILE, ...\n";
    return platform::core::kExitBadSetting;
  }
  if (!platform::core::why_no_display(lookup_in(child)).empty() ||
      value("VGADEMO_DISPLAY") == "headless") {
    if (value("VGADEMO_SCREENSHOT").empty() && value("VGADEMO_RECORD").empty())
      err << "vgademo: the demo runs headless and shows nothing: --screenshot FILE or --record "
             "FILE keeps what it shows\n";
  }
  int place = 0;
  for (const auto& p : kPrograms) {
    // Which of the demo's programs it is: N then ends it with kExitDemoNext.
    ProgramRun run{
        std::string(p.name), {std::string(kDemoArgument) + std::to_string(++place)}, child};
    for (const char* setting : {"VGADEMO_SCREENSHOT", "VGADEMO_RECORD"}) {
      const auto it = run.env.find(setting);
      if (it != run.env.end() && !it->second.empty()) it->second = per_program(it->second, p.name);
    }
    const int code = launcher.run(run);
    if (code == platform::core::kExitDemoNext) continue;
    if (code == platform::core::kExitUserQuit) {
      err << "vgademo: the demo stopped in " << p.name << '\n';
      return code;
    }
    if (code != platform::core::kExitOk) {
      err << "vgademo: the demo stopped: " << p.name << " ended with exit code " << code << '\n';
      return code;
    }
  }
  return platform::core::kExitOk;
}

}  // namespace

std::span<const ProgramEntry> programs() {
  return kPrograms;
}

std::vector<Flag> flags() {
  std::vector<Flag> out;
  for (const auto& s : platform::core::kSettingTable)
    out.push_back({std::string(s.option), std::string(s.variable), std::string(s.value),
                   std::string(s.help)});
  return out;
}

std::vector<FoundProgram> found_programs(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<FoundProgram> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& summary_path = it->path();
    if (summary_path.extension() != ".summary") continue;
    const std::string name = summary_path.stem().string();
    if (!program_name(name) || in_table(name)) continue;
    const fs::path binary = dir / name;
    std::error_code e2;
    const auto st = fs::status(binary, e2);
    if (e2 || !fs::is_regular_file(st) || (st.permissions() & fs::perms::owner_exec) == fs::perms::none)
      continue;
    std::ifstream in(summary_path, std::ios::binary);
    std::string line(512, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(in.gcount()));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const bool one_line = !line.empty() && std::none_of(line.begin(), line.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (one_line) out.push_back({name, line});
  }
  std::sort(out.begin(), out.end(),
            [](const FoundProgram& a, const FoundProgram& b) { return a.name < b.name; });
  return out;
}

int front_end(const std::vector<std::string>& args, const Environment& env, Launcher& launcher,
              std::ostream& out, std::ostream& err, const std::vector<FoundProgram>& found) {
  // Every program the command runs: the table's, then those found beside them.
  std::vector<ProgramEntry> all(std::begin(kPrograms), std::end(kPrograms));
  for (const auto& f : found)
    if (program_name(f.name) && !in_table(f.name)) all.push_back({f.name, f.summary});

  const auto fail = [&err](const std::string& line) {
    err << "vgademo: " << line << '\n';
    return platform::core::kExitBadSetting;
  };

  CLI::App app(
      "vgademo: " + std::to_string(std::size(kPrograms)) +
          " full-screen graphics programs of the VGA era, in a window or headless, with "
          "screenshots and recordings.",
      "vgademo");
  app.set_version_flag("--version", std::string("vgademo ") + VGADEMO_VERSION);
  const std::string footer = kFooterText + platform::keys_help();
  app.footer(footer);
  app.require_subcommand(0, 1);
  app.allow_extras();
  std::vector<std::string> commands;
  for (const auto& p : all) {
    CLI::App* sub = app.add_subcommand(std::string(p.name), std::string(p.summary));
    add_run_options(*sub);
    sub->footer(footer);
    commands.emplace_back(p.name);
  }
  // The command's own options that only some programs take (--action).
  for (const auto& o : platform::core::kCommandOptions) {
    if (o.programs.empty()) continue;
    for (CLI::App* sub : app.get_subcommands({})) {
      if (std::find(o.programs.begin(), o.programs.end(), sub->get_name()) != o.programs.end())
        sub->add_option(std::string(o.option))
            ->description(std::string(o.help))
            ->type_name(std::string(o.value));
    }
  }
  CLI::App* demo = app.add_subcommand("demo", std::string(kDemoSummary));
  add_run_options(*demo);
  demo->footer(footer);
  app.add_subcommand("list", std::string(kListSummary));
  commands.emplace_back("demo");
  commands.emplace_back("list");

  // `vgademo help` is --help, and `vgademo help PROGRAM` that program's.
  if (!args.empty() && args.front() == "help" && args.size() <= 2) {
    std::vector<std::string> asked(args.begin() + 1, args.end());
    asked.push_back("--help");
    return front_end(asked, env, launcher, out, err);
  }
  if (!args.empty() && !args.front().starts_with("-") &&
      std::find(commands.begin(), commands.end(), args.front()) == commands.end())
    return fail("no program '" + platform::core::printable(args.front()) + "'; did you mean " +
                platform::core::nearest_name(args.front(), commands) +
                "? (vgademo list names them)");

  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    return fail(e.what());
  }

  if (auto u = extras(app, "vgademo")) {
    // A program's option given before the program.
    const auto rest = app.remaining();
    const std::string name = rest.front().substr(0, rest.front().find('='));
    for (const auto& f : flags())
      if (f.name == name || name == "--headless")
        return fail(name + " goes after the program: vgademo PROGRAM " + name + " ...");
    return fail(*u);
  }
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) return fail("name a program, or list or demo (vgademo --help says more)");
  CLI::App& sub = *chosen.front();
  const std::string command = sub.get_name();
  if (auto u = extras(sub, command)) return fail(*u);

  if (command == "list") {
    for (const auto& p : all)
      out << p.name << std::string(std::max<size_t>(11, p.name.size() + 2) - p.name.size(), ' ')
          << p.summary << '\n';
    return platform::core::kExitOk;
  }

  const auto child = program_environment(sub, env, err);
  if (!child) return platform::core::kExitBadSetting;

  if (command != "demo") {
    ProgramRun run{command, {}, *child};
    const CLI::Option* action = sub.get_option_no_throw("--action");
    if (action != nullptr && action->count() > 0) {
      const std::string n = action->as<std::string>();
      if (n != "1" && n != "2" && n != "3" && n != "9")
        return fail(
            "--action accepts 1, 2 or 3 (the hand entry with that pattern) or 9 (the "
            "colour dialogue), not '" +
            platform::core::printable(n) + "'");
      run.args.push_back(std::string(kFirstActionArgument) + n);
    }
    return launcher.become(run);
  }

  return run_demo(*child, launcher, err);
}

}  // namespace cli
