// The setup program run as a user runs it: its command line, exit code and log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/iso_builder.h"
#include "tests/setup/support/temp_folder.h"

namespace {

class SetupProgram : public ::testing::Test {
 protected:
  // Runs setup with the arguments in a home of the test's own; the exit code.
  int run(const std::vector<std::string>& arguments) {
    std::vector<std::string> strings = {SETUP_EXECUTABLE};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {
        "HOME=" + (temp_ / "home").string(), "XDG_STATE_HOME=" + (temp_ / "home/state").string(),
        "XDG_DATA_HOME=" + (temp_ / "home/data").string(),
        "XDG_CONFIG_HOME=" + (temp_ / "home/config").string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& s : environment) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (temp_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> log_lines() const {
    const Bytes text = read_bytes(temp_ / "home/state/merix_setup.log");
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line.push_back(static_cast<char>(c));
      }
    }
    return lines;
  }

  TempFolder temp_;
};

}  // namespace

TEST_F(SetupProgram, SilentInstallationFromADiscImage) {
  write_bytes(temp_ / "velmora.iso", game_disc_iso());
  const auto dir = temp_ / "Velmora PC";
  ASSERT_EQ(run({"--silent", "--cd", (temp_ / "velmora.iso").string(), "--dir", dir.string()}), 0);

  EXPECT_EQ(read_bytes(dir / "merix"), read_bytes(MERIX_EXECUTABLE))
      << "the carried game program, byte for byte";
  struct stat info {};
  ASSERT_EQ(stat((dir / "merix").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  EXPECT_EQ(read_bytes(dir / "uninstall"), read_bytes(SETUP_EXECUTABLE));
  EXPECT_EQ(tree_files(dir / "game/hd"), expected_hd_files());
  EXPECT_TRUE(std::filesystem::exists(temp_ / "home/data/applications/Velmora.desktop"));
  EXPECT_TRUE(std::filesystem::exists(temp_ / "home/data/uninstall/Velmora_Korvel.ini"));

  const std::vector<std::string> lines = log_lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "setup started");
  EXPECT_EQ(lines[1], "defaults: cd '' dir '" + (temp_ / "home/Games/Velmora PC").string() + "'");
  EXPECT_EQ(lines[2], "Install to " + dir.string());
  EXPECT_EQ(lines.back(), "Done.");
}

TEST_F(SetupProgram, ADiscThatIsNotTheGamesFailsWithExitCode1) {
  write_bytes(temp_ / "other.iso",
              IsoBuilder().file("README.TXT", bytes_of("another disc")).build());
  EXPECT_EQ(
      run({"/SILENT", "/CD", (temp_ / "other.iso").string(), "/DIR", (temp_ / "out").string()}), 1);
  ASSERT_FALSE(log_lines().empty());
  EXPECT_EQ(log_lines().back(), "ERROR: this is not the Velmora CD");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "out"));
}

TEST_F(SetupProgram, WithoutSilentItSaysThatTheWindowIsNotThereYet) {
  EXPECT_EQ(run({"--cd", "/nowhere"}), 1);
  const Bytes message = read_bytes(temp_ / "stderr");
  EXPECT_NE(std::string(message.begin(), message.end()).find("use --silent"), std::string::npos);
  EXPECT_EQ(run({"--help"}), 0);
}
