/*
 * Places the media list in the project folder that is current at each call.
 */
#include "content/MediaSourceDataCollection.hpp"

#include "content/ProjectDataRoot.hpp"

#include <filesystem>

namespace Orvanta {

std::string MediaSourceDataCollection::filePath() const {
  return (std::filesystem::path(ProjectDataRoot::Get()) / FILE_NAME).string();
}

}  // namespace Orvanta
