#include "setup/window_model/setup_window_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>

#include "setup/core/setup_log.h"
#include "setup/window_model/progress_poster.h"
#include "tests/setup/support/scripted_prompt.h"
#include "tests/setup/support/temp_folder.h"

namespace {

constexpr const char* kReady = "Ready. About 500 MB of free space is needed.";
constexpr const char* kFailed = "The installation did not finish - see the messages below.";

// The window's model over an installation that the test runs step by step:
// it logs two lines around its progress reports, then waits for the test's
// verdict. The window's thread is the test's.
class WindowModel : public ::testing::Test {
 protected:
  explicit WindowModel(bool answer = true) : prompt_(answer) {}

  // Makes the model on the first call, so a test can set up its home folder before the model
  // exists. The shortcut switches are false here on purpose: the window's boxes must start checked
  // all the same.
  SetupWindowModel& model() {
    if (!model_) {
      model_ = std::make_unique<SetupWindowModel>(
          SetupOptions{"/media/disc", "~/Games/Velmora PC", false, false}, prompt_,
          SetupWindowServices{
              [this](const SetupOptions& options, const ProgressCallback& progress) {
                return install(options, progress);
              },
              [this](const std::filesystem::path& program, const std::filesystem::path& folder) {
                started_.emplace_back(program, folder);
                return game_starts_;
              },
              [this] { end_installation(false); }});
      model_->set_wake([this] {
        // Wakes come from the installation's thread too, so the count is guarded. Nothing is taken
        // from the model here; that is left to the test's thread in take_messages_after().
        const std::lock_guard lock(mutex_);
        ++posted_;
        posted_changed_.notify_all();
      });
    }
    return *model_;
  }

  bool install(const SetupOptions& options, const ProgressCallback& progress) {
    // Written without the mutex on the installation's thread. The tests read it after
    // take_messages_after(), whose wait for later messages puts this write before the read, or
    // when no installation was started.
    installs_.push_back(options);
    setup_log("Install to %s", options.dir.c_str());
    // A total of 0 gives 0 per thousand. Then 1 of 4 gives 250 twice, of which the repeat is not
    // posted, and 3 of 4 gives 750.
    progress(0, 0);
    progress(1, 4);
    progress(1, 4);
    progress(3, 4);
    setup_log("%s", last_line_.c_str());
    std::unique_lock lock(mutex_);
    // The verdict may already be waiting, since tests often call end_installation() right after
    // press_install(). Each installation takes one from the front, so a second one waits for its
    // own.
    verdict_given_.wait(lock, [&] { return !verdicts_.empty(); });
    const bool installed = verdicts_.front();
    verdicts_.pop_front();
    return installed;
  }

  // Lets the running installation end with the result.
  void end_installation(bool installed) {
    const std::lock_guard lock(mutex_);
    verdicts_.push_back(installed);
    verdict_given_.notify_all();
  }

  // Waits until the window has been sent `count` messages in all, then takes them.
  void take_messages_after(int count) {
    // The count is a running total, because posted_ is not reset: after a second installation it
    // is 12, not 6.
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(
        posted_changed_.wait_for(lock, std::chrono::seconds(20), [&] { return posted_ >= count; }))
        << posted_ << " of " << count << " messages";
    // Released before calling into the model, so that the installation's thread can meanwhile post
    // through the wake callback, which needs this mutex.
    lock.unlock();
    model().take_messages();
  }

  // The messages of one installation: two log lines, progress 0, 250, 750 and the result.
  static constexpr int kMessagesPerInstallation = 6;

  ScriptedPrompt prompt_;
  std::vector<SetupOptions> installs_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> started_;
  bool game_starts_ = true;
  // Read on the installation's thread, so a test sets it before press_install().
  std::string last_line_ = "last line";
  std::mutex mutex_;
  std::condition_variable posted_changed_;
  int posted_ = 0;
  std::condition_variable verdict_given_;
  std::deque<bool> verdicts_;
  // Declared last and so destroyed first, while the mutex, the conditions and the verdicts that
  // its callbacks use still exist.
  std::unique_ptr<SetupWindowModel> model_;
};

class WindowModelAnsweredNo : public WindowModel {
 protected:
  WindowModelAnsweredNo() : WindowModel(false) {}
};

}  // namespace

TEST(ProgressPermille, IsAThousandthOfTheTotalAndNeverMore) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // A total of 0 gives 0 instead of a division by zero, and 11 of 10 is held at 1000. Fractions
  // are cut off: 1 of 3 gives 333. The cases near kMax would overflow 64 bits if done were simply
  // multiplied by 1000; kMax is odd, so kMax / 2 lies just under half and gives 499, not 500.
  const struct {
    std::uint64_t done, total;
    int permille;
  } cases[] = {{0, 0, 0},
               {5, 0, 0},
               {0, 10, 0},
               {5, 10, 500},
               {10, 10, 1000},
               {11, 10, 1000},
               {1, 3, 333},
               {kMax, kMax, 1000},
               {kMax / 2, kMax, 499},
               {kMax - 1, kMax, 999}};
  for (const auto& c : cases)
    EXPECT_EQ(progress_permille(c.done, c.total), c.permille) << c.done << " of " << c.total;
}

TEST(ImageDialog, StartsOnTheCdTextUnlessItNamesAFolder) {
  TemporaryFolder temp;
  write_bytes(temp / "disc.iso", bytes_of("image"));
  // A folder gives no start name; an existing file and a path that does not exist are passed on
  // unchanged.
  EXPECT_EQ(image_dialog_start_name(temp.path().string()), "");
  EXPECT_EQ(image_dialog_start_name((temp / "disc.iso").string()), (temp / "disc.iso").string());
  EXPECT_EQ(image_dialog_start_name("/not/there.cue"), "/not/there.cue");
}

TEST_F(WindowModel, StartsReadyWithTheDefaultsAndBothBoxesChecked) {
  const SetupFields fields = model().initial_fields();
  EXPECT_EQ(fields.cd, "/media/disc");
  EXPECT_EQ(fields.dir, "~/Games/Velmora PC");
  EXPECT_TRUE(fields.start_menu_shortcut) << "the boxes decide in the window, not the switches";
  EXPECT_TRUE(fields.desktop_shortcut);
  EXPECT_EQ(model().status(), kReady);
  EXPECT_EQ(model().install_label(), "Install");
  EXPECT_EQ(model().close_label(), "Cancel");
  EXPECT_TRUE(model().install_enabled());
  EXPECT_EQ(model().progress_permille(), 0);
  EXPECT_EQ(model().request_close(), WindowFate::closes) << "nothing to stop: no question";
  EXPECT_TRUE(prompt_.shown().empty());
  EXPECT_EQ(model().exit_code(), 0) << "closed without installing: nothing failed";
}

TEST_F(WindowModel, AnEmptyFieldIsRefusedWithAWarning) {
  for (const SetupFields& fields :
       {SetupFields{"", "/games"}, SetupFields{"/media/disc", ""}, SetupFields{}}) {
    EXPECT_EQ(model().press_install(fields), WindowFate::stays_open);
  }
  EXPECT_EQ(
      prompt_.shown(),
      std::vector<std::string>(3, "! Velmora setup: Please choose the CD and the install folder."));
  EXPECT_TRUE(installs_.empty());
  EXPECT_EQ(model().status(), kReady);
  EXPECT_TRUE(model().install_enabled());
}

TEST_F(WindowModel, AnInstallationShowsItsLinesAndProgressThenItsResultLast) {
  EXPECT_EQ(model().press_install({"/media/disc", "/games/v", false, false}),
            WindowFate::stays_open);
  EXPECT_FALSE(model().install_enabled());
  EXPECT_EQ(model().status(), "Installing...");
  EXPECT_EQ(model().close_label(), "Cancel");

  // One message fewer than a whole installation: the result is posted after the verdict, which has
  // not been given yet, so the model can be examined in the middle of the installation.
  take_messages_after(kMessagesPerInstallation - 1);
  EXPECT_EQ(model().log_lines(), (std::vector<std::string>{"Install to /games/v", "last line"}));
  EXPECT_EQ(model().status(), "last line");
  EXPECT_EQ(model().progress_permille(), 750) << "0, 250 and 750 were posted; the repeat was not";
  EXPECT_FALSE(model().install_enabled());

  end_installation(true);
  take_messages_after(kMessagesPerInstallation);
  EXPECT_EQ(model().status(), "Velmora is installed.");
  EXPECT_EQ(model().progress_permille(), 1000);
  EXPECT_EQ(model().install_label(), "Play");
  EXPECT_EQ(model().close_label(), "Close");
  EXPECT_TRUE(model().install_enabled());
  ASSERT_EQ(installs_.size(), 1u);
  EXPECT_FALSE(installs_[0].start_menu_shortcut) << "unchecked boxes make no shortcuts";
  EXPECT_FALSE(installs_[0].desktop_shortcut);
  EXPECT_EQ(installs_[0].choices_made_in, ChoicesMadeIn::window) << "advice the window's user can follow";
  EXPECT_EQ(model().exit_code(), 0);

  // After a success the same button plays the game, and the fields passed are not used: they name
  // ~/Games/Velmora PC, yet the program started is the one in /games/v.
  EXPECT_EQ(model().press_install(model().initial_fields()), WindowFate::closes);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].first, "/games/v/merix");
  EXPECT_EQ(started_[0].second, "/games/v");
  EXPECT_EQ(model().request_close(), WindowFate::closes);
}

TEST_F(WindowModel, AGameThatDoesNotStartKeepsTheWindowOpen) {
  model().press_install({"/media/disc", "/games/v/", true, true});
  end_installation(true);
  take_messages_after(kMessagesPerInstallation);
  game_starts_ = false;
  // Empty fields bring no warning now, because the button means Play. The folder was given as
  // /games/v/, and the message still has a single slash before merix.
  EXPECT_EQ(model().press_install({}), WindowFate::stays_open);
  EXPECT_EQ(prompt_.shown(),
            std::vector<std::string>{"! Velmora setup: Cannot start /games/v/merix"});
}

TEST_F(WindowModel, AfterAFailureInstallRunsAgainWithTheFieldsThen) {
  model().press_install({"/media/disc", "/games/first", true, true});
  end_installation(false);
  take_messages_after(kMessagesPerInstallation);
  EXPECT_EQ(model().status(), kFailed);
  EXPECT_EQ(model().exit_code(), 1) << "closing now ends setup as a failure";
  EXPECT_EQ(model().install_label(), "Install");
  EXPECT_EQ(model().close_label(), "Close");
  EXPECT_TRUE(model().install_enabled());

  model().press_install({"/media/other", "/games/second", false, true});
  EXPECT_EQ(model().close_label(), "Cancel");
  EXPECT_EQ(model().progress_permille(), 0) << "a new installation starts its bar at 0";
  end_installation(true);
  take_messages_after(2 * kMessagesPerInstallation);
  ASSERT_EQ(installs_.size(), 2u);
  EXPECT_EQ(installs_[1].cd, "/media/other");
  EXPECT_EQ(installs_[1].dir, "/games/second");
  EXPECT_FALSE(installs_[1].start_menu_shortcut);
  EXPECT_TRUE(installs_[1].desktop_shortcut);
  // Two lines from each installation: the second one adds to the log instead of clearing it.
  EXPECT_EQ(model().log_lines().size(), 4u);
  EXPECT_EQ(model().install_label(), "Play");
  EXPECT_EQ(model().exit_code(), 0) << "the last installation decides";
}

TEST_F(WindowModelAnsweredNo, ClosingWhileInstallingAsksAndNoKeepsItRunning) {
  model().press_install({"/media/disc", "/games/v", true, true});
  EXPECT_EQ(model().request_close(), WindowFate::stays_open);
  EXPECT_EQ(prompt_.shown(), std::vector<std::string>{"? Velmora setup: Stop the installation?"});
  EXPECT_FALSE(model().install_enabled());
  // Answering No does not call the stop service, so the installation still waits for a verdict,
  // which the test has to give.
  end_installation(true);
  take_messages_after(kMessagesPerInstallation);
}

TEST_F(WindowModel,
       StoppingARunningInstallationWaitsForItsEndThenTellsItsLastLineAndEndsTheProcess) {
  last_line_ = "the line that says what was removed";
  model().press_install({"/media/disc", "/games/v", true, true});
  // The test gives no verdict itself: the stop service passed to the model calls
  // end_installation(false). request_close() then waits for the end and takes the remaining
  // messages, so the last line is in the log below without a call to take_messages().
  EXPECT_EQ(model().request_close(), WindowFate::ends_process);
  EXPECT_EQ(prompt_.shown(),
            (std::vector<std::string>{"? Velmora setup: Stop the installation?",
                                      "i Velmora setup: the line that says what was removed"}));
  EXPECT_EQ(model().log_lines().back(), "the line that says what was removed");
}

TEST_F(WindowModel, StoppingAnInstallationThatJustEndedClosesNormally) {
  model().press_install({"/media/disc", "/games/v", true, true});
  // The installation ends while the question is still open, and all six messages are posted before
  // the Yes is returned. request_close() must notice the result, so it closes normally instead of
  // ending the process, and the button already says Play.
  prompt_.while_asking([this] {
    end_installation(true);
    std::unique_lock lock(mutex_);
    posted_changed_.wait(lock, [&] { return posted_ >= kMessagesPerInstallation; });
  });
  EXPECT_EQ(model().request_close(), WindowFate::closes);
  EXPECT_EQ(model().install_label(), "Play");
}

TEST_F(WindowModel, AGameFolderThatIsNotOursIsInstalledIntoOnlyAfterAsking) {
  TemporaryFolder temp;
  use_home(temp / "home");
  write_bytes(temp / "Velmora/game/notes.txt", bytes_of("the user's own"));
  const std::string question = "? Velmora setup: " + (temp / "Velmora/game").string() +
                               " is not an installation of Velmora. Install into it anyway? "
                               "Files in it with the names of the game's files are replaced; "
                               "uninstalling removes only what setup wrote.";
  model().press_install({"/media/disc", (temp / "Velmora").string(), true, true});
  EXPECT_EQ(prompt_.shown(), std::vector<std::string>{question});
  // A failure keeps the button on Install; after a success the next press would start the game
  // instead of a second installation.
  end_installation(false);
  take_messages_after(kMessagesPerInstallation);
  ASSERT_EQ(installs_.size(), 1u);
  EXPECT_TRUE(installs_[0].force) << "the answer Yes lets the installation write there";

  model().press_install({"/media/disc", (temp / "elsewhere").string(), true, true});
  end_installation(true);
  take_messages_after(2 * kMessagesPerInstallation);
  ASSERT_EQ(installs_.size(), 2u);
  // The earlier Yes holds for that one installation and is not carried over to the next.
  EXPECT_FALSE(installs_[1].force);
  EXPECT_EQ(prompt_.shown().size(), 1u) << "no question without a game folder";
}

TEST_F(WindowModelAnsweredNo, AnsweringNoToAGameFolderThatIsNotOursInstallsNothing) {
  TemporaryFolder temp;
  use_home(temp / "home");
  write_bytes(temp / "Velmora/game/notes.txt", bytes_of("the user's own"));
  EXPECT_EQ(model().press_install({"/media/disc", (temp / "Velmora").string(), true, true}),
            WindowFate::stays_open);
  EXPECT_EQ(prompt_.shown().size(), 1u);
  EXPECT_TRUE(installs_.empty());
  EXPECT_TRUE(model().install_enabled());
  EXPECT_EQ(model().status(), kReady);
}

TEST_F(WindowModel, WarningsOfASuccessfulInstallationAreShownAtItsEnd) {
  // The line counts as a warning by its prefix, which is cut off in the message shown. The status
  // still reports success.
  last_line_ = "WARNING: MERIX.ZIP: 2 files could not be unpacked; the game may miss them";
  model().press_install({"/media/disc", "/games/v", true, true});
  end_installation(true);
  take_messages_after(kMessagesPerInstallation);
  EXPECT_EQ(model().status(), "Velmora is installed.");
  EXPECT_EQ(
      prompt_.shown(),
      std::vector<std::string>{
          "! Velmora setup: MERIX.ZIP: 2 files could not be unpacked; the game may miss them"});
}
