#include "engine/Log.hpp"
int main() { Engine::Debug::Log("orvanta-player"); return 0; }
