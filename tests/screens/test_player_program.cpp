// The orvanta-player executable: it starts in the first engine scene with the application object,
// creates the settings files in the given data folder, logs its start-up environment and exits.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "content/IdentifierMask.hpp"
#include "tests/xr/XRTestSupport.hpp"

// POSIX leaves this declaration to the program. RunPlayer() hands it on, so the player inherits
// the environment of the test.
extern char** environ;

namespace {

using OrvantaTest::TempDir;

// The exit code stays at -1 when the player could not be spawned, a value that neither a normal
// exit nor a signal can produce.
struct PlayerRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs the player with its output in dir/player.log; from the folder `cwd` when one is given.
PlayerRun RunPlayer(const TempDir& dir, std::vector<std::string> arguments, const std::string& cwd = {}) {
  arguments.insert(arguments.begin(), ORV_PLAYER_EXE);
  // These pointers lead into the strings of `arguments`, so that vector must not change from here
  // until the spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string outputPath = (dir.path / "player.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncating matters because several runs share one folder: each must start with an empty log,
  // or a search could hit the text of an earlier run.
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to follow the redirection of descriptor 1. The other way round, stderr would go to the
  // stdout of the test and not into the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The folder changes in the child only. It does so before the program is started, so a relative
  // player path would be looked up from `cwd`.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  PlayerRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Waiting for the end comes before reading, so the log is complete.
    waitpid(pid, &status, 0);
    // A player ended by a signal gives 128 plus the signal number, as shells do: signal 11 becomes
    // 139. A crash therefore cannot pass for exit code 0, 1 or 2.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outputPath);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

TEST(PlayerProgram, StartsCreatesTheSettingsFilesLogsMaskedAndExits) {
  TempDir dir;
  const std::filesystem::path data = dir.path / "data";
  std::filesystem::create_directories(data);
  std::ofstream(data / "Registry.json") << R"({"registrationCode": "REG-CODE-77AB12"})";
  std::ofstream(data / "EnableLog.txt") << "true";
  std::filesystem::create_directories(data / "Projects" / "demo");
  std::ofstream(data / "Projects" / "demo" / "notes.txt") << "kept";
  // Yields the id of a process that has just ended and been reaped. The temporary file named after
  // it looks like one whose writer is no longer running.
  const pid_t gone = fork();
  // _exit() keeps the child from running the exit handlers of the test program and from flushing
  // its copied output buffers a second time.
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::filesystem::path leftover =
      data / "Projects" / "demo" / ("CachedList.json.tmp-" + std::to_string(gone) + "-3");
  std::ofstream(leftover) << "{\"half";
  const PlayerRun run = RunPlayer(dir, {"--data-dir", data.string(), "--temp-dir", (dir.path / "tmp").string(), "--frames", "5"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("SceneManager: scene 03SplashSphere loaded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("App started. Here are the infos"), std::string::npos);
  EXPECT_NE(run.output.find("Registration Code = " + Orvanta::MaskIdentifier("REG-CODE-77AB12")), std::string::npos) << run.output;
  // The output holds stdout and stderr, so the plain code may appear in neither. The line above
  // makes sure that the masked form was really printed.
  EXPECT_EQ(run.output.find("REG-CODE-77AB12"), std::string::npos);
  for (const char* file : {"UserSetting.json", "Registry.json", "HubList.json"})
    EXPECT_TRUE(std::filesystem::exists(data / file)) << file;
  // A write that a kill interrupted left its temporary file: it is gone after the start.
  EXPECT_FALSE(std::filesystem::exists(leftover));
  // The tidying must take the temporary file alone and leave its neighbour in the same project
  // folder.
  EXPECT_TRUE(std::filesystem::exists(data / "Projects" / "demo" / "notes.txt"));
  // Unlike the three files above, this one is not created by a plain start.
  EXPECT_FALSE(std::filesystem::exists(data / "HubSetting.json"));
}

// Wrong options end with 2, while a start that fails later ends with 1, see the next test.
TEST(PlayerProgram, OptionsAreChecked) {
  TempDir dir;
  EXPECT_EQ(RunPlayer(dir, {"--help"}).exitCode, 0);
  const PlayerRun bad = RunPlayer(dir, {"--frames", "many"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("--frames needs a whole number"), std::string::npos) << bad.output;
  // Common number parsers accept all three of these, so a check for "is a number" is not enough:
  // the value must also be finite and not negative.
  for (const char* seconds : {"inf", "nan", "-1"}) {
    const PlayerRun run = RunPlayer(dir, {"--seconds", seconds});
    EXPECT_EQ(run.exitCode, 2) << seconds;
    EXPECT_NE(run.output.find("--seconds needs a number"), std::string::npos) << run.output;
  }
}

TEST(PlayerProgram, ADataFolderThatCannotBeCreatedEndsTheStartWithAnError) {
  TempDir dir;
  std::ofstream(dir.path / "file") << "a file, not a folder";
  // The parent of this folder is a regular file, so creating it fails for every user, even one to
  // whom permissions do not apply.
  const std::string data = (dir.path / "file" / "data").string();
  const PlayerRun run = RunPlayer(dir, {"--data-dir", data, "--temp-dir", (dir.path / "tmp").string(), "--frames", "5"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("orvanta-player: the data folder " + data + " cannot be created"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("SceneManager: scene"), std::string::npos) << "nothing runs";
}

// The player starts in "start", so "data" becomes start/data and "../empty-assets" becomes the
// empty folder beside "start". The log has to show the data path in full, not as it was given.
TEST(PlayerProgram, FoldersGivenRelativeAreTakenFromTheStartFolderAndTheAssetsOptionMovesTheResources) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "start" / "data");
  std::filesystem::create_directories(dir.path / "empty-assets");
  // Switches on the log whose start-up lines are searched below.
  std::ofstream(dir.path / "start" / "data" / "EnableLog.txt") << "true";
  const PlayerRun run = RunPlayer(dir, {"--data-dir", "data", "--temp-dir", "tmp", "--assets-dir", "../empty-assets",
                                        "--frames", "5"},
                                  (dir.path / "start").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Application.persistentDataPath = " + (dir.path / "start" / "data").string()),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path / "start" / "data" / "UserSetting.json"));
  // The built-in resources come from the given folder, which has no localisation tables.
  EXPECT_NE(run.output.find("LocalizeTableContainer Load String table failed"), std::string::npos) << run.output;
}

TEST(PlayerProgram, ChecksARootDocumentFileAndSaysHowItWent) {
  TempDir dir;
  const std::vector<std::string> folders = {"--data-dir", (dir.path / "data").string(), "--temp-dir", (dir.path / "tmp").string()};
  const auto check = [&](const std::string& file) {
    // Each call works on its own copy, so the file of one check does not end up in the arguments
    // of the next.
    std::vector<std::string> arguments = folders;
    arguments.insert(arguments.end(), {"--check-root-document", file});
    return RunPlayer(dir, arguments);
  };
  std::ofstream(dir.path / "good.json") << R"({"settings": {"startScene": 1}, "media": [{"mediaId": 3, "mime": "video/mp4",
      "urls": {"raw": "https://h/r.mp4", "HD": "https://h/h.mp4", "fullHD": "https://h/f.mp4", "4k": "https://h/k.mp4"}}],
      "scenes": [{"sceneId": 1, "contentMedia": 3, "meta": {}, "hotspots": [], "controls": []}]})";
  // Holds two faults: the start scene 2 does not exist, and scene 1 has medium 0. Both messages
  // are expected from one run, so the check must not stop at the first.
  std::ofstream(dir.path / "broken.json") << R"({"settings": {"startScene": 2}, "media": [],
      "scenes": [{"sceneId": 1, "contentMedia": 0, "meta": {}, "hotspots": [], "controls": []}]})";

  const PlayerRun good = check((dir.path / "good.json").string());
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_NE(good.output.find("looks good, no error"), std::string::npos) << good.output;
  const PlayerRun broken = check((dir.path / "broken.json").string());
  EXPECT_EQ(broken.exitCode, 1) << broken.output;
  EXPECT_NE(broken.output.find("start media not found,  startMedia=2"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("media source is 0!!!, scene id=1"), std::string::npos) << broken.output;
  // Three outcomes are kept apart: 0 for a good document, 1 for one with errors and 2 for a file
  // that is not there.
  EXPECT_EQ(check((dir.path / "absent.json").string()).exitCode, 2);
}

TEST(PlayerProgram, RunsOneSceneOnLocalFiles) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "test");
  std::ofstream(dir.path / "test/scene.json") << R"({"id": 4, "name": "Local", "mediaSourceId": 5})";
  std::filesystem::copy_file(std::filesystem::path(ORV_SOURCE_DIR) / "assets/demo/media/garden_360_raw.jpg",
                             dir.path / "test/garden.jpg");
  // Both file names are relative, and the player is not started in this folder. They have to be
  // resolved from the place of this description file. The medium id 5 matches mediaSourceId in
  // scene.json.
  std::ofstream(dir.path / "test/scene-test.json") << R"({"sceneDataPath": "scene.json",
      "mainSourceData": {"id": 5, "sourceType": "image", "viewType": "sphere", "uri": "garden.jpg"}})";
  // Runs 300 frames, not the 5 of the start-up tests, because the scene has to finish loading
  // before the player ends.
  const PlayerRun run = RunPlayer(dir, {"--data-dir", (dir.path / "data").string(), "--temp-dir", (dir.path / "tmp").string(),
                                        "--test-scene", (dir.path / "test/scene-test.json").string(), "--frames", "300"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("SceneManager: scene 20ImageScene loaded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("MediaSceneScript.CreateTestEnvironment(): test scene id=4"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Load Scene finished. scene id=4"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("03SplashSphere"), std::string::npos) << "no application object in the scene test mode";
  // A missing scene description ends with 1, unlike a missing root document, which ends with 2.
  EXPECT_EQ(RunPlayer(dir, {"--test-scene", (dir.path / "absent.json").string()}).exitCode, 1);
}

}  // namespace
