// Which VGADEMO_* variables are settings, and the one warning a misspelt one gets.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/core.h"
#include "tests/testkit/testkit.h"

namespace {

using platform::core::misspelt_settings;
using platform::core::setting_names;

// The parser reads the table's settings and no other: a setting added beside the table
// shows here.
TEST(SettingNames, TheParserReadsTheTablesSettingsAndNoOther) {
  std::vector<std::string> read;
  platform::core::parse_settings(
      [&read](const char* name) -> const char* {
        read.emplace_back(name);
        return nullptr;
      },
      "", {});
  const auto names = setting_names();
  EXPECT_EQ(std::set<std::string>(read.begin(), read.end()),
            std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// The reference's table is hand-written: it must read as the build makes it from the table.
TEST(SettingNames, TheReferencesTableIsTheOneMadeFromTheSettingsTable) {
  const std::string reference =
      testkit::read_file(testkit::bundled_disk().parent_path() / "docs" / "reference.md");
  const std::string want =
      testkit::read_file(testkit::bin_dir().parent_path() / "readme_settings.md");
  ASSERT_FALSE(want.empty());
  const auto begin = reference.find("## Settings");
  ASSERT_NE(begin, std::string::npos);
  const std::string section = reference.substr(begin, reference.find("\n## ", begin + 1) - begin);
  const auto table = section.find("| variable |");
  ASSERT_NE(table, std::string::npos) << "the reference's Settings section has no table";
  const auto end = section.find("\n\n", table);
  EXPECT_EQ(section.substr(table, end - table + 1), want)
      << "paste this table into docs/reference.md's Settings section:\n"
      << want;
  // Its list of the command's options, above the section, is hand-written too.
  for (const auto& row : platform::core::kSettingTable)
    EXPECT_NE(reference.find("`" + std::string(row.option) + "`"), std::string::npos) << row.option;
}

TEST(SettingNames, AMisspeltSettingGetsOneWarningNamingTheNearest) {
  struct Case {
    const char* variable;
    const char* nearest;  // nullptr: no warning
  };
  const Case cases[] = {
      {"VGADEMO_SPED", "VGADEMO_SPEED"},
      {"VGADEMO_SEPED", "VGADEMO_SPEED"},  // two letters swapped
      {"VGADEMO_DRIVE", "VGADEMO_DRIVE_C"},
      {"VGADEMO_screenshot", "VGADEMO_SCREENSHOT"},
      {"VGADEMO_RECORDING", "VGADEMO_RECORD"},
      {"VGADEMO_SPEED", nullptr},
      {"VGADEMO_DRIVE_C", nullptr},
      // The scripts' own variables.
      {"VGADEMO_BUILD_DIR", nullptr},
      {"VGADEMO_CMAKE_ARGS", nullptr},
      {"VGADEMO_WEB_PORT", nullptr},
      {"VGADEMO_CHROMIUM", nullptr},
      {"VGADEMO_JOBS", nullptr},
      // Not of the prefix.
      {"vgademo_speed", nullptr},
      {"XVGADEMO_SPEED", nullptr},
      {"PATH", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = misspelt_settings({"HOME", c.variable, "PATH"});
    if (c.nearest == nullptr) {
      EXPECT_TRUE(found.empty()) << c.variable;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.variable;
    EXPECT_EQ(found[0].variable, c.variable);
    EXPECT_EQ(found[0].warning, std::string("warning: ") + c.variable +
                                    " is no setting and is ignored; did you mean " + c.nearest +
                                    "?")
        << c.variable;
  }
}

}  // namespace
