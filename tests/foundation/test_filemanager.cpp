/*
 * Checks a file manager whose saves are queued for a writer thread, while its deletes, copies,
 * moves and loads act at once. A typical test saves into a temporary folder, calls Flush to wait
 * for the writer, then reads the folder with ReadAll and NamesIn, independently of the manager.
 * Timing is made repeatable in two ways: pausing the writer keeps saves queued, and CommitGate
 * stops it between the finished temporary file and the replacement of the target. LogCapture has
 * to exist before the messages it should see. The last tests use the static facade, whose one
 * manager is shared between them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/io/FileStorageManager.hpp"

namespace fs = std::filesystem;
using ZemkoLib::FileManager;
using ZemkoLib::FileStorageManager;

namespace {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X in this buffer with the unique part, so the pattern must be a
    // mutable string and becomes the folder's name only after the call.
    std::string pattern = (fs::temp_directory_path() / "orv-fm-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    fs::remove_all(path, ec);
  }
  // Pass relative names only: an absolute one would replace the folder in the join instead of
  // being appended.
  std::string operator/(const std::string& rel) const { return (path / rel).string(); }
  fs::path path;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Where that
// difference matters, check that the file exists first.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // bytes can be read back as soon as the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // The order of directory iteration is unspecified, hence the sort. Subfolders are listed by name
  // but not entered, and a forgotten temporary file would show up here as an extra name.
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct LogLine {
  Engine::LogType type;
  std::string message;
  // The thread that ran the log handler, which need not be the one where the logged event
  // happened.
  std::thread::id thread;
};

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The handler keeps a pointer to this object, so the capture must stay where it is until the
    // destructor unsubscribes. It appends without a lock, so messages have to arrive on the thread
    // that reads the lines.
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& m, const std::string&, Engine::LogType t) {
          lines.push_back({t, m, std::this_thread::get_id()});
        });
  }
  ~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  int Count(Engine::LogType type, const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const LogLine& l) { return l.type == type && l.message == text; }));
  }
  // For messages that end in an error text from the system, where only the beginning can be known
  // in advance.
  int CountStartingWith(Engine::LogType type, const std::string& prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
      return l.type == type && l.message.starts_with(prefix);
    }));
  }
  std::vector<LogLine> lines;

 private:
  Engine::EventToken token_ = 0;
};

// The exact line logged for one successful write, with the path spelled as it was given to Save.
std::string SavedLine(const std::string& path) {
  return "FileStorageManager.SaveTask() file saved successfully, path=" + path;
}

// Holds the writer at its commit point (temporary file complete, target not yet replaced) until
// released. The state is shared with the hook, so it outlives the writer's use of it.
class CommitGate {
 public:
  explicit CommitGate(FileStorageManager& fm) : state_(std::make_shared<State>()) {
    // The hook runs on the writer's thread and holds its own reference to the state, so it can
    // still lock the mutex after the gate is gone.
    fm.SetBeforeCommitHook([s = state_](const std::string&) {
      std::unique_lock lock(s->m);
      ++s->arrived;
      s->cv.notify_all();
      // Once released is set it stays set, so later writes pass the gate without stopping. Only
      // writes that arrive before Release are held.
      s->cv.wait(lock, [&] { return s->released; });
    });
  }
  // Frees the writer even when a test leaves early. A gate declared after its manager is destroyed
  // first, so the manager's destructor does not wait for a writer that is still held.
  ~CommitGate() { Release(); }
  void WaitForWriter() {
    std::unique_lock lock(state_->m);
    // The counter is not reset, so this returns at once after the first arrival and cannot be used
    // to wait for a second write.
    state_->cv.wait(lock, [&] { return state_->arrived > 0; });
  }
  void Release() {
    std::lock_guard lock(state_->m);
    state_->released = true;
    state_->cv.notify_all();
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    bool released = false;
  };
  std::shared_ptr<State> state_;
};

class FileStorageManagerTest : public ::testing::Test {
 protected:
  // Declared before the manager, so it is destroyed after it: writes still queued at the end of a
  // test find their folder.
  TempDir dir;
  FileStorageManager fm;
};

}  // namespace

// ---- Queued saves ----

TEST_F(FileStorageManagerTest, TwoSavesBeforeTheWriterTakesTheEntryWriteOnceWithTheSecond) {
  const std::string path = dir / "state.json";
  // With the writer paused, both saves meet in the same queue entry. The second replaces the
  // content of the first, which leaves one write to count.
  fm.SetWriterPaused(true);
  fm.Save("first", path);
  fm.Save("second", path);
  EXPECT_FALSE(fs::exists(path));
  fm.SetWriterPaused(false);
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_EQ(fm.WrittenFileCount(), 1u);
}

TEST_F(FileStorageManagerTest, SaveWhileTheWriterWritesThePathEndsWithTheLaterContent) {
  const std::string path = dir / "state.json";
  CommitGate gate(fm);
  fm.Save("older", path);
  // From here the writer has already taken "older", so the next save cannot merge with it and
  // becomes an entry of its own. That is why two writes are counted at the end.
  gate.WaitForWriter();
  fm.Save("newer", path);
  gate.Release();
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "newer");
  EXPECT_EQ(fm.WrittenFileCount(), 2u);
}

TEST_F(FileStorageManagerTest, SaveCreatesTheFolderAndItsParentsBeforeReturning) {
  const std::string path = dir / "a/b/c/state.json";
  // The paused writer proves that Save itself makes the folders: they exist while the file does
  // not.
  fm.SetWriterPaused(true);
  fm.Save("{}", path);
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_FALSE(fs::exists(path));
  fm.SetWriterPaused(false);
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "{}");
}

TEST_F(FileStorageManagerTest, SaveIntoAFolderThatCannotBeMadeThrowsBeforeQueueing) {
  // A regular file stands where a parent folder would be needed, so the folders cannot be made.
  // Save reports this to its caller, and nothing reaches the writer.
  WriteAll(dir / "plain", "x");
  EXPECT_THROW(fm.Save("{}", dir / "plain/sub/state.json"), fs::filesystem_error);
  fm.Flush();
  EXPECT_EQ(fm.WrittenFileCount(), 0u);
}

TEST_F(FileStorageManagerTest, ContentIsWrittenByteForByte) {
  struct Case {
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {"empty.txt", ""},
      {"utf8.txt", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"lines.json", "{\r\n  \"a\": 1\n}"},
  };
  for (const Case& c : cases) fm.Save(c.text, dir / c.name);
  // The overload for raw bytes. The byte order mark in the middle and the zero at the start must
  // come through as ordinary data.
  fm.Save(std::vector<std::uint8_t>{0, 1, 0xEF, 0xBB, 0xBF, 255}, dir / "bytes.bin");
  fm.Flush();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed for the empty case, since ReadAll would return the same empty text for a file that
    // was never written.
    ASSERT_TRUE(fs::exists(dir / c.name));
    EXPECT_EQ(ReadAll(dir / c.name), c.text);
  }
  // The length is given because the literal starts with a zero byte; without it the string would
  // end there and be empty.
  EXPECT_EQ(ReadAll(dir / "bytes.bin"), std::string("\x00\x01\xEF\xBB\xBF\xFF", 6));
}

TEST_F(FileStorageManagerTest, TenThousandSavesOfOnePathEndWithTheLastAndCoalesce) {
  const std::string path = dir / "index.json";
  LogCapture log;
  constexpr int kSaves = 10000;
  for (int i = 0; i < kSaves; ++i) fm.Save("content " + std::to_string(i), path);
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "content " + std::to_string(kSaves - 1));
  EXPECT_GE(fm.WrittenFileCount(), 1u);
  // The limit is 10000 / 10 = 1000 writes. The exact number depends on how the writer thread is
  // scheduled, so only a bound is checked.
  EXPECT_LT(fm.WrittenFileCount(), kSaves / 10u);
  // Each completed write logs one line and a replaced save logs none, so the two counts must
  // agree.
  EXPECT_EQ(log.Count(Engine::LogType::Log, SavedLine(path)), static_cast<int>(fm.WrittenFileCount()));
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"index.json"});
}

TEST_F(FileStorageManagerTest, SavesOfManyPathsAreAllWritten) {
  // Four rounds over 50 paths: f7.txt is given n7, n57, n107 and n157 in turn. Only the last
  // round, 150 to 199, may remain, so f7.txt has to read n157.
  for (int i = 0; i < 200; ++i) fm.Save("n" + std::to_string(i), dir / ("f" + std::to_string(i % 50) + ".txt"));
  fm.Flush();
  for (int i = 150; i < 200; ++i) EXPECT_EQ(ReadAll(dir / ("f" + std::to_string(i % 50) + ".txt")), "n" + std::to_string(i));
  EXPECT_EQ(NamesIn(dir.path).size(), 50u);
}

TEST_F(FileStorageManagerTest, WriterLogLinesAreWrittenOnTheCallingThread) {
  const std::string path = dir / "state.json";
  LogCapture log;
  fm.Save("x", path);
  fm.Flush();
  // The writer's message is already there when Flush returns, before any separate dispatch.
  ASSERT_EQ(log.Count(Engine::LogType::Log, SavedLine(path)), 1);
  for (const LogLine& l : log.lines) EXPECT_EQ(l.thread, std::this_thread::get_id());
  // A message is delivered once, so dispatching again after Flush must not repeat it.
  fm.DispatchPendingLogs();
  EXPECT_EQ(log.Count(Engine::LogType::Log, SavedLine(path)), 1);
}

TEST_F(FileStorageManagerTest, ReplacesAnExistingFileWhole) {
  const std::string path = dir / "state.json";
  // Much longer than the new content, so any tail of the old file left behind would show.
  WriteAll(path, std::string(100000, 'o'));
  fm.Save("short", path);
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "short");
}

TEST(FileStorageManagerLifetime, DestroyingTheManagerWritesWhatIsQueued) {
  TempDir dir;
  const std::string big(256 << 10, 'q');
  {
    // Leaving this scope destroys the manager without a Flush before it, so the destructor has to
    // write out the queue before it returns.
    FileStorageManager fm;
    for (int i = 0; i < 4; ++i) fm.Save(big, dir / ("f" + std::to_string(i)));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadAll(dir / ("f" + std::to_string(i))), big) << i;
}

// ---- Deletes and pending writes ----

TEST_F(FileStorageManagerTest, DeleteDropsAQueuedWriteOfThePath) {
  struct Case {
    const char* name;
    bool oldFile;
    const char* deleteSpelling;  // relative to the folder
  };
  const Case cases[] = {
      {"without old file", false, "q.json"},
      {"with old file", true, "q.json"},
      {"other spelling", true, "./sub/../q.json"},
  };
  // The third spelling passes through this folder, and the system can resolve "sub/.." only if it
  // exists.
  fs::create_directories(dir / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "q.json";
    if (c.oldFile) WriteAll(path, "old");
    fm.SetWriterPaused(true);
    fm.Save("queued", path);
    // The queued write has to be matched by the file it refers to and not by the text of the path:
    // "./sub/../q.json" drops the save of "q.json".
    fm.DeleteFile(dir / c.deleteSpelling);
    EXPECT_FALSE(fs::exists(path));
    fm.SetWriterPaused(false);
    fm.Flush();
    // Checked again once the writer has run, because a write left in the queue would bring the
    // file back only now.
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(fm.WrittenFileCount(), 0u);
}

TEST_F(FileStorageManagerTest, DeleteDuringTheWriteOfThePathIsNotUndoneByIt) {
  struct Case {
    const char* name;
    bool oldFile;
    bool saveAgain;
  };
  const Case cases[] = {
      {"new file", false, false},
      {"replacing an old file", true, false},
      {"saved again after the delete", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder and manager. A gate that has been released no longer stops
    // anything, and its hook stays in the manager.
    TempDir local;
    FileStorageManager m;
    const std::string path = local / "state.json";
    if (c.oldFile) WriteAll(path, "old");
    CommitGate gate(m);
    m.Save("in flight", path);
    gate.WaitForWriter();
    // The delete returns while the writer is still held at the gate, so it cannot be waiting for
    // that write. It has to mark the write as void instead, so that the temporary file is dropped
    // and not moved into place.
    m.DeleteFile(path);
    EXPECT_FALSE(fs::exists(path));
    // A delete cancels only what was saved before it. This later save must be written although the
    // write in flight for the same path is void.
    if (c.saveAgain) m.Save("after delete", path);
    gate.Release();
    m.Flush();
    if (c.saveAgain) {
      EXPECT_EQ(ReadAll(path), "after delete");
      EXPECT_EQ(NamesIn(local.path), std::vector<std::string>{"state.json"});
    } else {
      EXPECT_FALSE(fs::exists(path));
      EXPECT_TRUE(NamesIn(local.path).empty()) << "no temporary file is left";
    }
  }
}

TEST_F(FileStorageManagerTest, DeleteOfAnotherPathLetsTheWriteThrough) {
  const std::string path = dir / "kept.json";
  WriteAll(dir / "other.json", "x");
  CommitGate gate(fm);
  fm.Save("kept", path);
  gate.WaitForWriter();
  // Deleting one path must not void the write in flight for another.
  fm.DeleteFile(dir / "other.json");
  gate.Release();
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "kept");
  EXPECT_FALSE(fs::exists(dir / "other.json"));
}

// ---- Failed writes ----

TEST_F(FileStorageManagerTest, AFailedWriteKeepsTheOldFileLogsAndTheWriterGoesOn) {
  const std::string path = dir / "state.json";
  WriteAll(path, "old content");
  LogCapture log;
  // Only the next write fails. The save further down uses the same path and has to succeed, which
  // shows that the failure was used up.
  fm.FailNextWrites(1);
  fm.Save(std::string(50000, 'n'), path);
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "old content");
  EXPECT_EQ(fm.WrittenFileCount(), 0u);
  EXPECT_EQ(log.Count(Engine::LogType::Error,
                      "FileStorageManager.SaveTask() file save failed, path=" + path + ", error=injected write failure"),
            1);
  EXPECT_EQ(log.Count(Engine::LogType::Log, SavedLine(path)), 0);
  // The folder holds just the target, so the failed write has also removed its temporary file.
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"state.json"});

  fm.Save("newer", path);
  fm.Flush();
  EXPECT_EQ(ReadAll(path), "newer");
}

TEST_F(FileStorageManagerTest, ATargetThatCannotBeReplacedFailsAloneAndLeavesNoTemporaryFile) {
  const std::string blocked = dir / "blocked";
  // The folder is not empty, so a file cannot be renamed over it and the write fails at its last
  // step, after the temporary file was made.
  WriteAll(dir / "blocked/inside.txt", "keep");  // a folder where the file should go
  LogCapture log;
  fm.SetWriterPaused(true);
  fm.Save("x", blocked);
  // Queued together with the failing save, so its success shows that one failure does not end the
  // writer's round.
  fm.Save("y", dir / "fine.json");
  fm.SetWriterPaused(false);
  fm.Flush();
  EXPECT_EQ(log.CountStartingWith(Engine::LogType::Error,
                                  "FileStorageManager.SaveTask() file save failed, path=" + blocked + ", error="),
            1);
  EXPECT_EQ(ReadAll(dir / "fine.json"), "y");
  EXPECT_EQ(ReadAll(dir / "blocked/inside.txt"), "keep");
  EXPECT_EQ(NamesIn(dir.path), (std::vector<std::string>{"blocked", "fine.json"}));
}

TEST_F(FileStorageManagerTest, AFolderRemovedBeforeTheWriteFailsWithoutStoppingTheWriter) {
  const std::string lost = dir / "gone/state.json";
  LogCapture log;
  fm.SetWriterPaused(true);
  fm.Save("x", lost);
  // Save made this folder, and it is gone again before the writer gets there. The writer does not
  // make it a second time; it logs an error and goes on to the next path.
  fs::remove_all(dir / "gone");
  fm.Save("y", dir / "fine.json");
  fm.SetWriterPaused(false);
  fm.Flush();
  EXPECT_EQ(log.CountStartingWith(Engine::LogType::Error,
                                  "FileStorageManager.SaveTask() file save failed, path=" + lost + ", error="),
            1);
  EXPECT_EQ(ReadAll(dir / "fine.json"), "y");
}

// ---- Immediate operations ----

TEST_F(FileStorageManagerTest, ExistFile) {
  WriteAll(dir / "empty.txt", "");
  WriteAll(dir / "full.txt", "x");
  fs::create_directories(dir / "folder");
  struct Case {
    std::string path;
    // The expected answers without and with the demand for content. A folder or a blank path is no
    // file in either case, and an empty file counts only for the first.
    bool exists, existsWithContent;
  };
  const Case cases[] = {
      {"", false, false},
      {"   ", false, false},
      {" \t\r\n", false, false},
      {dir / "missing.txt", false, false},
      {dir / "empty.txt", true, false},
      {dir / "full.txt", true, true},
      {dir / "folder", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.path + "'");
    EXPECT_EQ(fm.ExistFile(c.path, false), c.exists);
    EXPECT_EQ(fm.ExistFile(c.path, true), c.existsWithContent);
  }
}

// Sizes are rounded down to units of 1048576 bytes, but a file with any content counts as at least
// 1. So 0 gives 0, 1 gives 1, 2097151 gives 1, and 5242879, one byte short of five units, gives 4.
TEST_F(FileStorageManagerTest, GetFileSizeInWholeMegabytes) {
  struct Case {
    std::uintmax_t bytes;
    int megabytes;
  };
  const Case cases[] = {
      {0, 0},       {1, 1},       {1048575, 1},  {1048576, 1},           {2097151, 1},
      {2097152, 2}, {5242879, 4}, {16777217, 16}, {(1ull << 30) + 1, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string path = dir / ("size-" + std::to_string(c.bytes));
    WriteAll(path, "");
    fs::resize_file(path, c.bytes);  // sparse: no real data needed
    EXPECT_EQ(fm.GetFileSize(path), c.megabytes);
  }
  EXPECT_THROW(fm.GetFileSize(dir / "missing"), fs::filesystem_error);
}

TEST_F(FileStorageManagerTest, LoadFileTextOfAMissingFileLogsAndGivesEmptyText) {
  fs::create_directories(dir / "folder");
  for (const std::string& path : {dir / "missing.json", dir / "folder", std::string()}) {
    SCOPED_TRACE(path);
    // Made anew for each path, so the single expected line belongs to that path alone.
    LogCapture log;
    EXPECT_EQ(fm.LoadFileText(path), "");
    EXPECT_EQ(log.Count(Engine::LogType::Error, "FileManager.LoadFileText() file not exist"), 1);
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(FileStorageManagerTest, LoadFileTextHonoursByteOrderMarks) {
  // "hé😀" and its encodings.
  const std::string text = "h\xC3\xA9\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // U+FFFD, the replacement character, in UTF-8. It stands in for each piece of input that cannot
  // be decoded.
  const std::string fffd = "\xEF\xBF\xBD";
  // Literals with zero bytes carry an explicit length. The UTF-32 little-endian mark FF FE 00 00
  // begins with the UTF-16 one, FF FE, so the longer mark has to be tested first. The emoji is the
  // pair D83D DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The last case holds 0x110000, one
  // above the highest code point.
  const Case cases[] = {
      {"no mark", text, text},
      {"utf-8 mark", "\xEF\xBB\xBF" + text, text},
      {"utf-8 mark only", "\xEF\xBB\xBF", ""},
      {"utf-16 le", std::string("\xFF\xFE" "h\0\xE9\0\x3D\xD8\x00\xDE", 10), text},
      {"utf-16 be", std::string("\xFE\xFF\0h\0\xE9\xD8\x3D\xDE\x00", 10), text},
      {"utf-32 le", std::string("\xFF\xFE\0\0" "h\0\0\0\xE9\0\0\0\x00\xF6\x01\0", 16), text},
      {"utf-32 be", std::string("\0\0\xFE\xFF\0\0\0h\0\0\0\xE9\0\x01\xF6\x00", 16), text},
      {"utf-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8h\0", 6), fffd + "h"},
      {"utf-16 odd length", std::string("\xFF\xFEh\0!", 5), "h" + fffd},
      {"utf-32 out of range", std::string("\xFF\xFE\0\0\0\0\x11\0", 8), fffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "text.txt";
    WriteAll(path, c.bytes);
    EXPECT_EQ(fm.LoadFileText(path), c.expected);
  }
}

TEST_F(FileStorageManagerTest, LoadFileTextSeesTheFileNotTheQueue) {
  const std::string path = dir / "state.json";
  WriteAll(path, "on disk");
  fm.SetWriterPaused(true);
  fm.Save("queued", path);
  // A load reads the disk, so a caller sees its own save only after the writer has finished it.
  EXPECT_EQ(fm.LoadFileText(path), "on disk");
  fm.SetWriterPaused(false);
  fm.Flush();
  EXPECT_EQ(fm.LoadFileText(path), "queued");
}

TEST_F(FileStorageManagerTest, MissingSourcesDoNothingAndLogNothing) {
  LogCapture log;
  fm.DeleteFile(dir / "missing");
  fm.CopyFile(dir / "missing", dir / "copy");
  fm.MoveFile(dir / "missing", dir / "moved");
  fs::create_directories(dir / "folder");
  // A folder counts as a missing file for DeleteFile and is left in place.
  fm.DeleteFile(dir / "folder");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"folder"});
}

TEST_F(FileStorageManagerTest, CopyAndMoveNeverOverwrite) {
  WriteAll(dir / "a.txt", "A");
  WriteAll(dir / "b.txt", "B");

  fm.CopyFile(dir / "a.txt", dir / "a-copy.txt");
  EXPECT_EQ(ReadAll(dir / "a-copy.txt"), "A");
  EXPECT_EQ(ReadAll(dir / "a.txt"), "A");
  EXPECT_THROW(fm.CopyFile(dir / "a.txt", dir / "b.txt"), fs::filesystem_error);
  EXPECT_EQ(ReadAll(dir / "b.txt"), "B");

  fm.MoveFile(dir / "a-copy.txt", dir / "sub-moved.txt");
  EXPECT_FALSE(fs::exists(dir / "a-copy.txt"));
  EXPECT_EQ(ReadAll(dir / "sub-moved.txt"), "A");
  EXPECT_THROW(fm.MoveFile(dir / "a.txt", dir / "b.txt"), fs::filesystem_error);
  EXPECT_EQ(ReadAll(dir / "a.txt"), "A");
  EXPECT_EQ(ReadAll(dir / "b.txt"), "B");
  // Unlike Save, a move does not make missing folders. It throws and the source stays.
  EXPECT_THROW(fm.MoveFile(dir / "a.txt", dir / "no-such-folder/a.txt"), fs::filesystem_error);
  EXPECT_EQ(ReadAll(dir / "a.txt"), "A");
}

TEST_F(FileStorageManagerTest, MoveAcrossFileSystemsCopiesAndRemovesTheSource) {
  struct stat a {}, b {};
  // The order matters: the device numbers are compared only after both stat calls have filled them
  // in. On a single file system a rename would do, and the copy path would not be tested.
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir.path.c_str(), &a) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  const std::string source = "/dev/shm/orv-fm-move-" + std::to_string(::getpid());
  WriteAll(source, "payload");
  fm.MoveFile(source, dir / "moved.bin");
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(ReadAll(dir / "moved.bin"), "payload");
}

TEST_F(FileStorageManagerTest, CopyDirectoryOfAMissingSourceThrowsWithItsName) {
  const std::string missing = dir / "nowhere";
  // Caught by hand and not with EXPECT_THROW, because the message has to name the source folder.
  try {
    fm.CopyDirectory(missing, dir / "dest", true);
    FAIL() << "no exception";
  } catch (const ZemkoLib::DirectoryNotFoundException& e) {
    EXPECT_EQ(std::string(e.what()), "Source directory does not exist or could not be found: " + missing);
  }
  // The source is checked before the destination is made, so a failed call leaves no empty folder.
  EXPECT_FALSE(fs::exists(dir / "dest"));
}

TEST_F(FileStorageManagerTest, CopyDirectoryTopLevelOrRecursive) {
  WriteAll(dir / "src/a.txt", "a");
  WriteAll(dir / "src/sub/b.txt", "b");
  WriteAll(dir / "src/sub/deeper/c.txt", "c");

  fm.CopyDirectory(dir / "src", dir / "flat", false);
  EXPECT_EQ(NamesIn(dir / "flat"), std::vector<std::string>{"a.txt"});

  fm.CopyDirectory(dir / "src", dir / "deep", true);
  EXPECT_EQ(ReadAll(dir / "deep/a.txt"), "a");
  EXPECT_EQ(ReadAll(dir / "deep/sub/b.txt"), "b");
  EXPECT_EQ(ReadAll(dir / "deep/sub/deeper/c.txt"), "c");

  // A destination inside the source is not copied into itself.
  fm.CopyDirectory(dir / "src", dir / "src/copy", true);
  // The copy holds what the source held before it, without the new folder itself; otherwise the
  // recursion would feed on its own output.
  EXPECT_EQ(NamesIn(dir / "src/copy"), (std::vector<std::string>{"a.txt", "sub"}));
  EXPECT_FALSE(fs::exists(dir / "src/copy/copy"));

  // An existing file of the same name is an error.
  EXPECT_THROW(fm.CopyDirectory(dir / "src", dir / "flat", false), fs::filesystem_error);
}

// ---- The process-wide facade ----

TEST(FileManagerFacade, ForwardsToOneManager) {
  TempDir dir;
  EXPECT_EQ(&FileManager::manager(), &FileManager::manager());
  const std::string path = dir / "nested/state.json";
  FileManager::Save("{\"v\":1}", path);
  EXPECT_TRUE(fs::is_directory(dir / "nested"));
  FileManager::Flush();
  EXPECT_TRUE(FileManager::ExistFile(path, true));
  EXPECT_EQ(FileManager::LoadFileText(path), "{\"v\":1}");
  EXPECT_EQ(FileManager::GetFileSize(path), 1);
  FileManager::MoveFile(path, dir / "moved.json");
  FileManager::CopyFile(dir / "moved.json", dir / "copy.json");
  FileManager::DeleteFile(dir / "moved.json");
  // Lies beside the temporary folder, not in it, so TempDir does not remove it and the test has
  // to.
  const std::string copyFolder = dir.path.string() + "-copy";
  FileManager::CopyDirectory(dir.path.string(), copyFolder, false);
  EXPECT_EQ(NamesIn(copyFolder), (std::vector<std::string>{"copy.json"}));
  fs::remove_all(copyFolder);
  // The move emptied "nested" but leaves the folder itself. The copy above lacks it because that
  // call was not recursive.
  EXPECT_EQ(NamesIn(dir.path), (std::vector<std::string>{"copy.json", "nested"}));
}

TEST(FileManagerFacade, WriterLogsReachTheLogThroughDispatch) {
  TempDir dir;
  LogCapture log;
  FileManager::Save("x", dir / "a.json");
  FileManager::Flush();
  FileManager::DispatchWriterLogs();
  // The facade's manager may also hold messages from earlier tests, so the count is tied to this
  // test's own path.
  EXPECT_EQ(log.Count(Engine::LogType::Log, SavedLine(dir / "a.json")), 1);
}
