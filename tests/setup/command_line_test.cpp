/*
 * Checks the text-handling helpers of the setup program, mostly with literal input and no files on
 * disc. parse_command_line turns arguments into a CommandLine that holds either the chosen options
 * or the first argument refused, and refusal_text words that refusal for the user. The remaining
 * tests cover names of archive or disc entries, the mount table, and key files, where writing and
 * reading have to agree on the escapes.
 */
#include "setup/core/command_line.h"

#include <gtest/gtest.h>

#include "setup/core/entry_name.h"
#include "setup/platform/key_file.h"
#include "setup/platform/optical_drives.h"

namespace {

CommandLine parse(std::vector<std::string> arguments) { return parse_command_line(arguments); }

}  // namespace

// Slash and double-dash forms set the same fields, and case is ignored in the switch but kept in
// its value. With no action switch the action is install. An absent --dir stays without a value,
// so a caller can tell it from an empty one.
TEST(CommandLine, TakesSwitchesInBothSpellingsAndAnyCase) {
  const CommandLine slash_style =
      parse({"/SILENT", "/cd", "/media/disc", "/Dir", "~/Games", "/nodesktop"});
  EXPECT_TRUE(slash_style.silent);
  EXPECT_EQ(slash_style.cd, "/media/disc");
  EXPECT_EQ(slash_style.dir, "~/Games");
  EXPECT_TRUE(slash_style.no_desktop);
  EXPECT_FALSE(slash_style.no_start_menu);
  EXPECT_EQ(slash_style.action, SetupAction::install);
  EXPECT_EQ(slash_style.refused_argument, std::nullopt);

  EXPECT_FALSE(slash_style.force);

  const CommandLine linux_style =
      parse({"--silent", "--cd", "/dev/sr0", "--nostartmenu", "--quiet", "--Force"});
  EXPECT_TRUE(linux_style.silent);
  EXPECT_TRUE(linux_style.force);
  EXPECT_TRUE(linux_style.quiet);
  EXPECT_TRUE(linux_style.no_start_menu);
  EXPECT_EQ(linux_style.cd, "/dev/sr0");
  EXPECT_FALSE(linux_style.dir.has_value());
}

TEST(CommandLine, TheFirstUninstallSwitchDecides) {
  EXPECT_EQ(parse({"/uninstall", "/quiet"}).action, SetupAction::uninstall);
  // The later /uninstall does not replace the action, and the folder comes from the argument right
  // after /uninstall2.
  const CommandLine second = parse({"/uninstall2", "/home/u/Games/Velmora PC", "/uninstall"});
  EXPECT_EQ(second.action, SetupAction::uninstall_second);
  EXPECT_EQ(second.uninstall_folder, "/home/u/Games/Velmora PC");
  EXPECT_EQ(parse({"--help"}).action, SetupAction::help);
}

TEST(CommandLine, RefusesTheFirstArgumentThatIsNoSwitchNorAValue) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> refused;
  };
  // A single dash is no switch apart from -h, and there is no form with an equals sign. A value
  // may begin with one dash, as -x does, or hide a double dash behind ./ as in ./--x. --help does
  // not stop the checking, so --bogus after it is still refused.
  const Case cases[] = {
      {{"--silent", "--cd", "/media/disc", "--dri", "/home/u/Games"}, "--dri"},
      {{"--bogus"}, "--bogus"},
      {{"stray", "--silent", "also"}, "stray"},
      {{"-silent"}, "-silent"},
      {{"--dir=/home/u/Games"}, "--dir=/home/u/Games"},
      {{"/"}, "/"},
      {{"--"}, "--"},
      {{""}, ""},
      {{"--help", "--bogus"}, "--bogus"},
      {{"/uninstall", "/quiet", "extra"}, "extra"},
      // Every switch, in both forms, with the values it takes: nothing refused.
      {{"/silent", "/quiet", "/nodesktop", "/nostartmenu", "/force", "/cd", "-x", "/dir", "y",
        "/help", "/?", "-h"},
       std::nullopt},
      {{"--uninstall", "--uninstall2", "/home/u/Games/Velmora PC", "--cd", "./--x"},
       std::nullopt},
      {{"/uninstall2", "/home/u/Games/Velmora PC", "/uninstall2", "/elsewhere"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.refused_argument, c.refused);
    // This flag tells the two kinds of refusal apart and stays false when nothing is refused.
    EXPECT_FALSE(line.refused_for_missing_value);
  }
}

TEST(CommandLine, RefusesASwitchWhoseValueIsMissingOrIsASwitch) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;
  };
  // A known slash switch cannot serve as a value, but another slash word such as /media/disc can,
  // because absolute paths look the same. Anything here that begins with two dashes is turned
  // down, even the unknown --typo. The blame falls on the switch that lacks its value, spelled as
  // typed.
  const Case cases[] = {
      {{"--uninstall2"}, "--uninstall2"},
      {{"--silent", "/UNINSTALL2"}, "/UNINSTALL2"},
      {{"--uninstall2", "--quiet"}, "--uninstall2"},
      {{"/uninstall2", "/quiet"}, "/uninstall2"},
      {{"--uninstall", "--uninstall2"}, "--uninstall2"},
      {{"--silent", "--cd"}, "--cd"},
      {{"/CD", "/silent", "/media/disc"}, "/CD"},
      {{"--cd", "--dir", "/home/u/Games"}, "--cd"},
      {{"/dir"}, "/dir"},
      {{"--Dir", "--nodesktop"}, "--Dir"},
      {{"--dir", "-h"}, "--dir"},
      {{"--dir", "/?"}, "--dir"},
      {{"--dir", "--typo"}, "--dir"},
      {{"--dir", "/home/u/Games", "--cd"}, "--cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.refused_argument, c.refused);
    EXPECT_TRUE(line.refused_for_missing_value);
    EXPECT_EQ(refusal_text(line), "'" + c.refused + "' needs a value after it");
    // Acting on the second uninstall step here would mean working on a folder the user did not
    // name.
    EXPECT_NE(line.action, SetupAction::uninstall_second) << "no folder taken from a switch";
  }
  EXPECT_EQ(refusal_text(parse({"stray"})), "unknown argument 'stray'");
}

TEST(EntryName, RefusesNamesThatReachOutsideTheirFolder) {
  // The explicit length 3 keeps the NUL inside the view; without it the view would end at "A", an
  // acceptable name. C:X is listed because a drive prefix leaves the folder on Windows. Three dots
  // are an ordinary name, unlike one or two.
  const std::string_view unsafe[] = {
      "", ".", "..", "A/B", "A\\B", "C:X", std::string_view("A\0B", 3)};
  for (const std::string_view name : unsafe) {
    EXPECT_FALSE(is_safe_entry_name(name)) << name;
  }
  for (const std::string_view name : {"MERIX.ZIP", "...", ".hidden", "a b"})
    EXPECT_TRUE(is_safe_entry_name(name)) << name;
}

TEST(OpticalDrives, FindsDiscFileSystemsInMountinfo) {
  // The file system type stands after the lone dash, because the number of optional fields before
  // it varies: the udf line has none. The kernel writes a blank in a mount point as \040, which
  // must be decoded. A line without these fields is skipped.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 11:0 / /media/u/VELMORA ro,nosuid shared:40 - iso9660 /dev/sr0 ro,uid=1000\n"
      "41 22 7:0 / /mnt/my\\040disc ro - udf /dev/loop0 ro\n"
      "42 22 0:5 / /proc rw - proc proc rw\n"
      "broken line\n";
  EXPECT_EQ(disc_mount_points(mountinfo),
            (std::vector<std::string>{"/media/u/VELMORA", "/mnt/my disc"}));
}

TEST(KeyFile, EscapesValuesSoEachKeyStaysOnItsLine) {
  EXPECT_EQ(key_file_text("Group", {{"Name", "a\\b\nc\td"}}), "[Group]\nName=a\\\\b\\nc\\td\n");
  // Inside double quotes the dollar sign, backtick, quote and backslash keep a special meaning, so
  // each gets a backslash.
  EXPECT_EQ(quote_exec_argument("/a b/$x`y\"z\\"), "\"/a b/\\$x\\`y\\\"z\\\\\"");
}

TEST(KeyFile, ReadsBackEveryValueItWrites) {
  // The blanks at the ends and the final carriage return would be easy to lose, since the reader
  // drops blanks around the equals sign and a line's closing carriage return. The value =equals=
  // requires splitting at the first equals sign, and an empty value must come back as present.
  const std::string values[] = {"/home/u/Games/Velmora PC", "a\\b\nc\td\r", " leading blank",
                                "trailing blank ",          "=equals=",     ""};
  for (const std::string& value : values) {
    const std::string text = key_file_text("Group", {{"Other", "x"}, {"Key", value}});
    EXPECT_EQ(key_file_value(text, "Group", "Key"), value) << text;
  }
}

TEST(KeyFile, FindsAKeyOnlyInItsGroup) {
  // In the Spaced line the blanks around the equals sign and the carriage return go, while the
  // blank after "value" stays and \s adds another, giving two. [Group2] checks that a group's name
  // is compared whole, not by its beginning.
  const std::string text =
      "Key=before any group\n[Other]\nKey=other\n[Group]\n# Key=comment\n"
      "Spaced = value \\s\r\nKey=first\nKey=second\n[Group2]\nMissing=1\n[Empty]\n";
  EXPECT_EQ(key_file_group(text, "Group"),
            (KeyFileEntries{{"Spaced", "value  "}, {"Key", "first"}, {"Key", "second"}}))
      << "every line, in order";
  // A group without entries gives an empty list, a group that does not exist gives no value.
  EXPECT_EQ(key_file_group(text, "Empty"), KeyFileEntries{});
  EXPECT_EQ(key_file_group(text, "Nowhere"), std::nullopt);
  // Of two lines with the same key, the lookup returns the first.
  EXPECT_EQ(key_file_value(text, "Group", "Key"), "first");
  EXPECT_EQ(key_file_value(text, "Group", "Spaced"), "value  ");
  EXPECT_EQ(key_file_value(text, "Other", "Key"), "other");
  EXPECT_EQ(key_file_value(text, "Group", "Missing"), std::nullopt);
  EXPECT_EQ(key_file_value(text, "Nowhere", "Key"), std::nullopt);
}
