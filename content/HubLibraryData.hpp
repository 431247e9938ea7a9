#pragma once
// "HubList.json": the project library of multi-project mode.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AppSettingModel.hpp"
#include "content/SavableData.hpp"

namespace Orvanta {

// One project of the library.
struct HubInfoModel {
  std::string hubName;
  std::string iconUrl;
  std::shared_ptr<AppSettingModel> apiSetting;  // the project's API setting

  // The name, " url=" and the setting's apiUrl.
  std::string ToString() const;
};
ORV_JSON_OBJECT(HubInfoModel, hubName, iconUrl, apiSetting)

struct HubLibraryData : SavableData<HubLibraryData> {
  static constexpr std::string_view FILE_NAME = "HubList.json";

  // Where the button back to the project library is offered.
  enum class ShowLibraryButtonCondition { always = 0, startscene = 1, never = 2 };

  ShowLibraryButtonCondition showProjectLibraryButton = ShowLibraryButtonCondition::always;
  std::string descriptionText1;
  std::string descriptionText2;
  std::string placeholderText;
  std::vector<HubInfoModel> hubList;

  std::string filePath() const override;
};
ORV_JSON_ENUM(HubLibraryData::ShowLibraryButtonCondition, always, startscene, never)
ORV_JSON_OBJECT(HubLibraryData, showProjectLibraryButton, descriptionText1, descriptionText2, placeholderText,
                hubList)

}  // namespace Orvanta
