#pragma once
// A developer screen that fetches a project's root document from a typed address, shows the raw
// answer and lists what is broken in it: a missing start scene, jumps and links to scenes that do
// not exist, web links that are no URLs, scenes without a usable main medium.
#include <optional>
#include <string>
#include <vector>

#include "content/ApiV5Model.hpp"
#include "content/ConvertedRootDataModel.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"

namespace Orvanta {

class RayInputReaction;

class ApiV5TestScript : public Engine::Component {
 public:
  // Longer answers are not shown in the raw answer area.
  static constexpr std::size_t RESPONSE_SHOW_LIMIT = 15100;
  static constexpr const char* RESPONSE_TOO_LONG = "response is too long to show here.";
  static constexpr const char* LOOKS_GOOD = "looks good, no error";

  Engine::Ref<Engine::UI::Text> apiInput;  // the address to fetch
  Engine::Ref<RayInputReaction> startButton;
  Engine::Ref<Engine::UI::Text> apiResponseOutput;
  Engine::Ref<Engine::UI::Text> apiDeserializeOutput;
  std::optional<Model::ApiV5::ApiARootModel> apiRootModel;
  std::optional<ConvertedRootDataModel> convertedRootModel;

  // Raised when a fetch has ended, answered or failed.
  Engine::Event<> onTestFinished;

  void StartTest();
  void CommunicationResponse(const std::string& resp, const Model::ApiV5::ApiARootModel& newApiModel,
                             const ConvertedRootDataModel& newConvertedModel);
  void OutputInternetError(int errorCode, const std::string& userMessage, const std::string& techMessage,
                           const std::string& stackTrace);
  void OutputResult(const std::string& message, bool clear);
  // Clears the findings and checks the models of the last answer again.
  void TestRootJsonObj();
  bool TestMediaSource(int targetId, bool requireTranscoding);
  // The findings of the models of the last answer (none without them), in report order.
  std::vector<std::string> CheckRootModels();

  std::string findings() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool TestMediaSource(int targetId, bool requireTranscoding, std::vector<std::string>& out) const;

  Engine::EventToken startToken_ = 0;
};

}  // namespace Orvanta
