/*
 * Describes a medium and turns its urls and fileSizes maps into the url structs under which its
 * files are kept. GetUrlStruct joins URL, size and local file name, and the other lookups go
 * through it. GetAppropriateURL hands a missing quality to MediaQualityHelperService, which asks
 * the same object back through HasQuality and IsOffered. Returned sets come from a shared pool;
 * giving them to MediaSourceUrlStruct::RecycleHashSet lets their storage be reused.
 */
#include "content/MediaSourceData.hpp"

#include "content/EnumName.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "content/AppFeatureOption.hpp"
#include "engine/Log.hpp"

#include <algorithm>
#include <utility>

namespace Orvanta {

namespace {

// "tour.final.jpg" becomes "tour_final_jpg", so the name carries no extension of its own.
std::string NameFromFileName(std::string fileName) {
  std::replace(fileName.begin(), fileName.end(), '.', '_');
  return fileName;
}

// The medium's name as part of a local file name: one path component, whatever the server sent.
std::string SafeFileNamePart(std::string name) {
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
  // count as control characters.
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return name;
}

// Depends on the enum's order, resOrigin to resHD without a gap. Raw lies outside, so a raw video
// gets no ".mp4".
bool IsVideoResolution(MediaQualityType q) { return q >= MediaQualityType::resOrigin && q <= MediaQualityType::resHD; }

}  // namespace

MediaSourceData::MediaSourceData(int id, MediaSourceType sourceType, const std::string& fileName,
                                 MediaViewType viewType, MediaStereoType stereoType)
    : id(id), name(NameFromFileName(fileName)), sourceType(sourceType), viewType(viewType), stereoType(stereoType) {
  if (viewType == MediaViewType::sphere || viewType == MediaViewType::cube) viewParameter.emplace();
}

MediaSourceData::MediaSourceData(int id, MediaSourceType sourceType, const std::string& fileName,
                                 Engine::DateTime createDate, std::string fileSubType, MediaViewType viewType,
                                 MediaStereoType stereoType)
    : MediaSourceData(id, sourceType, fileName, viewType, stereoType) {
  // The parameter hides the member of the same name, hence this->.
  this->createDate = createDate;
  sourceSubType = std::move(fileSubType);
}

bool MediaSourceData::IsOffered(MediaQualityType qualityType) const {
  const auto it = urls.find(qualityType);
  return it != urls.end() && !it->second.empty();
}

std::string MediaSourceData::GetFileName(MediaQualityType targetQuality) const {
  // Id and quality keep files of equal names apart: a video with id 7, name "tour_mp4" and quality
  // resHD gives "7_resHD_tour_mp4.mp4".
  std::string fileName = std::to_string(id) + "_" + EnumName(targetQuality) + "_" + SafeFileNamePart(name);
  if (sourceSubType == "fbx") {
    fileName += ".fbx";
  } else if (sourceType == MediaSourceType::video && IsVideoResolution(targetQuality)) {
    fileName += ".mp4";
  }
  return fileName;
}

MediaSourceUrlStruct MediaSourceData::GetUrlStruct(MediaQualityType targetQuality) const {
  const auto url = urls.find(targetQuality);
  if (url == urls.end()) return MediaSourceUrlStruct::Empty;
  const auto size = fileSizes.find(targetQuality);
  // A size of 0 means that the size is not known.
  return {id, targetQuality, url->second, GetFileName(targetQuality), size == fileSizes.end() ? 0 : size->second};
}

MediaSourceUrlSet MediaSourceData::GetAllSourceKeys() const {
  MediaSourceUrlSet keys = MediaSourceUrlStruct::RequestHashSet();
  for (const auto& [quality, url] : urls) keys.insert(GetUrlStruct(quality));
  return keys;
}

MediaSourceUrlSet MediaSourceData::GetAppropriateURLGroup(const std::vector<MediaQualityType>& qualityTypes) const {
  MediaSourceUrlSet group = MediaSourceUrlStruct::RequestHashSet();
  for (MediaQualityType quality : qualityTypes) {
    // A quality asked for twice is added once, since both structs have the same id, quality and
    // URL.
    if (IsOffered(quality)) group.insert(GetUrlStruct(quality));
  }
  if (group.empty() && IsOffered(MediaQualityType::raw)) group.insert(GetUrlStruct(MediaQualityType::raw));
  return group;
}

MediaSourceUrlStruct MediaSourceData::GetAppropriateURL(MediaQualityType customQuality) const {
  if (IsOffered(customQuality)) return GetUrlStruct(customQuality);
  if (AppFeatureOption::LogOptions::MEDIASOURCE_SELECTION_WARNING) {
    Engine::Debug::LogWarningFormat(
        "MediaSourceData.GetAppropriateURL(): Appropriate URL not found, looking for other quality, id={0} "
        "selectedType={1}",
        id, EnumName(customQuality));
  }
  // The chosen quality may be a raw that urls lacks, and the result is then Empty.
  return GetUrlStruct(MediaQualityHelperService::GetQuality(*this, customQuality));
}

}  // namespace Orvanta
