// Which VGADEMO_* variables are settings, and the one warning a misspelt one gets.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/core/core.h"
#include "tests/testkit/testkit.h"

namespace {

using platform::core::misspelt_settings;
using platform::core::setting_names;

TEST(SettingNames, AreTheSettingsTheReadmeDocuments) {
  // The names are those parse_settings reads: one read only under some condition, or one
  // left out of the README's table, shows here.
  std::ifstream in(testkit::bundled_disk().parent_path() / "README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  const auto begin = text.find("## Settings");
  ASSERT_NE(begin, std::string::npos);
  const std::string section = text.substr(begin, text.find("\n## ", begin + 1) - begin);
  std::set<std::string> documented;
  const std::regex row(R"(\n\| `(VGADEMO_[A-Z_]+)` \|)");
  for (std::sregex_iterator it(section.begin(), section.end(), row), end; it != end; ++it)
    documented.insert((*it)[1]);

  const auto names = setting_names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), documented);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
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
