#include "engine/Runtime.hpp"

#include <algorithm>

#include "engine/Task.hpp"
#include "engine/World.hpp"

namespace Engine {

namespace {
Runtime* g_current = nullptr;  // constant-initialised: no static destructor races with it
}

Runtime::Runtime() : world_(new World()), scheduler_(new Scheduler()) { ++epoch_; }

Runtime::~Runtime() {
  tearingDown_ = true;
  // The objects first: their hooks and the tasks they stop may still use every service.
  world_->Reset();
  scheduler_->StopAll();
  TearDownStage(ServiceStage::State);
  // Services of the state may have left objects or tasks behind.
  world_->Reset();
  scheduler_->StopAll();
  TearDownStage(ServiceStage::Engine);
  TearDownStage(ServiceStage::Pool);
  world_.reset();
  scheduler_.reset();
  TearDownStage(ServiceStage::Pool);  // pools used by the world's last teardown
  ++epoch_;
}

void Runtime::TearDownStage(ServiceStage stage) {
  // Newest first; a destructor may create services, which go in the same pass.
  while (true) {
    auto it = std::find_if(services_.rbegin(), services_.rend(), [stage](const Entry& e) { return e.stage == stage; });
    if (it == services_.rend()) return;
    Entry e = *it;
    services_.erase(std::next(it).base());
    index_.clear();
    for (std::size_t i = 0; i < services_.size(); ++i) index_.emplace(services_[i].type, i);
    ++epoch_;
    e.destroy(e.ptr);
  }
}

void* Runtime::Find(std::type_index t) const {
  auto it = index_.find(t);
  return it == index_.end() ? nullptr : services_[it->second].ptr;
}

void Runtime::Add(std::type_index t, ServiceStage stage, void* ptr, void (*destroy)(void*)) {
  index_.emplace(t, services_.size());
  services_.push_back({t, stage, ptr, destroy});
}

Runtime& Runtime::Current() {
  if (!g_current) g_current = new Runtime();
  return *g_current;
}

void Runtime::Renew() {
  // The old runtime stays current while it tears down: its hooks still reach it.
  if (g_current) {
    delete g_current;
    g_current = nullptr;
  }
  g_current = new Runtime();
}

}  // namespace Engine
