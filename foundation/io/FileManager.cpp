#include "foundation/io/FileManager.hpp"

#include <cstdlib>

#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "foundation/io/FileStorageManager.hpp"

namespace ZemkoLib {

namespace {

FileStorageManager* CreateManager() {
  // The log's state must outlive the flush at exit: made before the handler is registered, it is
  // destroyed after the handler has run.
  Engine::Debug::IsLogEnabled();
  Engine::Debug::logMessageReceived();
  // Never destroyed: the writer thread may still be needed by the last flush, and no static
  // destructor can race with it.
  auto* manager = new FileStorageManager();
  // The writer's log lines reach the log in the frame's completions phase.
  Engine::Loop::AddPump(Engine::LoopPhase::Completions, [] { FileManager::DispatchWriterLogs(); });
  std::atexit([] { FileManager::Flush(); });
  return manager;
}

FileStorageManager& Storage() {
  static FileStorageManager* const storage = CreateManager();
  return *storage;
}

}  // namespace

IFileManager& FileManager::manager() { return Storage(); }

void FileManager::DispatchWriterLogs() { Storage().DispatchPendingLogs(); }

}  // namespace ZemkoLib
