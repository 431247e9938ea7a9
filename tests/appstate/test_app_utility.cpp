// The static conversions of the app, the feature asset's templates and the inert analytics facade.
#include <gtest/gtest.h>

#include <cmath>

#include "content/AppUtility.hpp"
#include "tests/appstate/AppTestSupport.hpp"

namespace {

using namespace Orvanta;
using OrvantaTest::AppWorld;
using OrvantaTest::LogCapture;
using Engine::LogType;

// Compares each component with an absolute tolerance, which suits the small coordinates used here.
// A failure is reported at these lines, not at the caller's.
void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(AppUtilityNumbers, FieldOfViewMegabytesAndVersionCodes) {
  // The conversion constants are the system's own; an exact 90 degrees comes out just below.
  EXPECT_EQ(AppUtility::CalculateVerticalFOV(90, 1.0f), 89);
  // The result is cut, not rounded: 2 * atan(tan(50°) / (16/9)) is about 67.7 and gives 67.
  EXPECT_EQ(AppUtility::CalculateVerticalFOV(100, 16.f / 9.f), 67);
  // The way back starts from the cut value, 2 * atan(tan(33.5°) * 16/9) or about 99.3, so
  // converting 100 to vertical and back gives 99.
  EXPECT_EQ(AppUtility::CalculateHorizontalFOV(67, 16.f / 9.f), 99);

  // The fraction is dropped, but the result is at least 1, so even a size of 0 counts as one
  // megabyte.
  const std::pair<float, int> sizes[] = {{0.4f, 1}, {0.f, 1}, {2.9f, 2}, {1024.99f, 1024}};
  for (const auto& [size, mb] : sizes) EXPECT_EQ(AppUtility::GetMBIntFromFloat(size), mb) << size;

  // The expected codes are the digits without their dots times 100: 123 * 100 = 12300 and 17 * 100
  // = 1700. Empty text, a part that is no number and a number too large for an int all give 0
  // instead of throwing.
  const std::pair<const char*, int> versions[] = {{"", 0}, {"1.2.3", 12300}, {"17", 1700}, {"1.a", 0}, {"99999999999", 0}};
  for (const auto& [text, code] : versions) EXPECT_EQ(AppUtility::GetVersionCode(text), code) << text;
}

TEST(AppUtilityText, QualityNamesAreExactAndCaseSensitive) {
  // Has to exist before the conversions run, because the warnings are counted afterwards.
  LogCapture log;
  const std::pair<const char*, MediaQualityType> cases[] = {
      {"4K", MediaQualityType::res4k},        {"type_4k", MediaQualityType::res4k},
      {"3k", MediaQualityType::res3k},        {"fullHD", MediaQualityType::resFullHD},
      {"type_fullHD", MediaQualityType::resFullHD}, {"hd", MediaQualityType::resHD},
      {"type_FullHD", MediaQualityType::resHD}, {"8K", MediaQualityType::resHD}};
  for (const auto& [text, quality] : cases)
    EXPECT_EQ(AppUtility::ConvertStrToMediaQuality(text, MediaQualityType::resHD), quality) << text;
  // "hd" gives the same value as the default, so only the warnings tell them apart: two in total,
  // for type_FullHD and 8K, mean that "hd" was recognised.
  EXPECT_EQ(log.Count(LogType::Warning, "quality string not valid. string=type_FullHD using default=resHD"), 1);
  EXPECT_EQ(log.Count(LogType::Warning, "quality string not valid"), 2);
  // A missing string gives the default silently; the count below is still 2.
  EXPECT_EQ(AppUtility::ConvertStrToMediaQuality(std::nullopt, MediaQualityType::res2k), MediaQualityType::res2k);
  EXPECT_EQ(log.Count(LogType::Warning, "quality string not valid"), 2);
}

TEST(AppUtilityText, BooleansAndEnumerationNames) {
  EXPECT_TRUE(AppUtility::ParseStringToBool(" TRUE ", false));
  EXPECT_FALSE(AppUtility::ParseStringToBool("false", true));
  // Text that is neither true nor false gives the default passed in.
  EXPECT_TRUE(AppUtility::ParseStringToBool("yes", true));

  LogCapture log;
  // Unlike the quality names above, names of enumeration values are matched without regard to
  // case.
  EXPECT_EQ(AppUtility::ParseStringToEnum("RESFULLHD", MediaQualityType::raw), MediaQualityType::resFullHD);
  EXPECT_EQ(AppUtility::ParseStringToEnum("nope", MediaQualityType::raw), MediaQualityType::raw);
  EXPECT_EQ(log.Count(LogType::Error, "string is not defined in this Enum type. targetStr=nope type=MediaQualityType"), 1);
  // A missing string is an error here, whereas ConvertStrToMediaQuality takes it without a word.
  EXPECT_EQ(AppUtility::ParseStringToEnum(std::nullopt, MediaQualityType::res3k), MediaQualityType::res3k);
  EXPECT_EQ(log.Count(LogType::Error, "AppUtility.ParseStringToEnum(): string is null!! or T is not Enum"), 1);
}

TEST(AppUtilityText, JsonValuesConvertOrGiveTheDefault) {
  LogCapture log;
  EXPECT_EQ(AppUtility::JObjectToObject(Engine::Json::Value(std::int64_t{42}), 0), 42);
  // The type of the default decides the conversion: with an enumeration as default, a JSON string
  // is looked up by name.
  EXPECT_EQ(AppUtility::JObjectToObject(Engine::Json::Value("res4k"), MediaQualityType::raw), MediaQualityType::res4k);
  // 2^40 does not fit an int. It must give the default 7 and not the low 32 bits, which would be
  // 0.
  EXPECT_EQ(AppUtility::JObjectToObject(Engine::Json::Value(std::int64_t{1} << 40), 7), 7);
  EXPECT_EQ(AppUtility::JObjectToObject(Engine::Json::Value("x"), 7), 7);
  EXPECT_EQ(log.Count(LogType::Error, "AppUtility.JObjectToObject(): source can't be converted!"), 2);
}

TEST(AppUtilityVectors, ParseVector3InTheInvariantCulture) {
  LogCapture log;
  // Blanks round a part and exponents are allowed, so "3e1" is read as 30.
  ExpectNear(AppUtility::ParseVector3("1.5, -2,3e1"), {1.5f, -2.f, 30.f});
  EXPECT_EQ(log.Count(LogType::Error, ""), 0);
  // A wrong number of parts is logged, yet the vector is still filled: the first three parts are
  // used and a missing one is 0.
  ExpectNear(AppUtility::ParseVector3("1,2,3,4"), {1, 2, 3});
  ExpectNear(AppUtility::ParseVector3("1,2"), {1, 2, 0});
  // A part that cannot be read becomes 0 and the others keep their values. The count of parts is
  // right here, so this adds only the error that names the part.
  ExpectNear(AppUtility::ParseVector3("1,x,3"), {1, 0, 3});
  EXPECT_EQ(log.Count(LogType::Error, "AppUtility.ParseVector3() target string split count is not 3 !!"), 2);
  EXPECT_EQ(log.Count(LogType::Error, "AppUtility.ParseVector3() part is not a number: x"), 1);
}

TEST(AppUtilityVectors, SphereCoordinatesAreRightUpForward) {
  // The order is longitude, latitude, radius. Longitude 0 looks along z, longitude 90 along x, and
  // latitude 90 straight up along y.
  ExpectNear(AppUtility::GeoCoordToLocalPosCoord(0, 0, 10), {0, 0, 10});
  ExpectNear(AppUtility::GeoCoordToLocalPosCoord(90, 0, 10), {10, 0, 0});
  ExpectNear(AppUtility::GeoCoordToLocalPosCoord(0, 90, 10), {0, 10, 0});
  // Different angles, one of them negative, so that swapped arguments or a lost sign would show.
  // For radius 2 the result is about (-1.22, 1, 1.22).
  const float lat = 30, lon = -45;
  const float r = Engine::Math::Deg2Rad;
  ExpectNear(AppUtility::GeoCoordToLocalPosCoord(lon, lat, 2),
             {2 * std::cos(lat * r) * std::sin(lon * r), 2 * std::sin(lat * r), 2 * std::cos(lat * r) * std::cos(lon * r)});
}

TEST(AppUtilityVectors, LookAtTurnsTheBackTowardsThePoint) {
  Engine::TestHost host;
  Engine::GameObject* target = Engine::GameObject::Create("target");
  target->transform()->SetPosition({0, 0, 5});
  AppUtility::TransformLookAt(target->transform(), {0, 0, 0});
  // The target stands at z = 5 and the point at the origin, so forward leads away from the point.
  ExpectNear(target->transform()->forward(), {0, 0, 1});

  Engine::GameObject* ref = Engine::GameObject::Create("ref");
  ref->transform()->SetPosition({10, 0, 5});
  AppUtility::TransformLookAt(target->transform(), {0, 0, 0}, ref->transform());
  // With a reference the back turns to ref instead of the world's origin: from (10, 0, 5) to (0,
  // 0, 5) the direction is (-1, 0, 0).
  ExpectNear(target->transform()->forward(), {-1, 0, 0});
}

TEST(AppUtilityMisc, EpochUrlRootAndPathNames) {
  EXPECT_EQ(AppUtility::ConvertEpochTimestamp(0).ToIsoString(), "1970-01-01T00:00:00+00:00");
  // One day and 61 seconds after the epoch, so day, minute and second each move on by one.
  EXPECT_EQ(AppUtility::ConvertEpochTimestamp(86400 + 61).ToIsoString(), "1970-01-02T00:01:01+00:00");

  // Scheme, host and port are kept, without a slash at the end. Text without a scheme gives an
  // empty string and does not throw, unlike GetHubName.
  const std::pair<const char*, const char*> urls[] = {{"https://demo.example.com:8443/api/v5/media?x=1", "https://demo.example.com:8443"},
                                                      {"http://127.0.0.1/a", "http://127.0.0.1"},
                                                      {"http://host", "http://host"},
                                                      {"no-scheme/path", ""}};
  for (const auto& [url, root] : urls) EXPECT_EQ(AppUtility::GetUrlRoot(url), root) << url;

  Engine::TestHost host;
  Engine::GameObject* a = Engine::GameObject::Create("Root");
  Engine::GameObject* b = Engine::GameObject::Create("Child", a->transform());
  Engine::GameObject* c = Engine::GameObject::Create("Leaf", b->transform());
  EXPECT_EQ(AppUtility::GetFullPathName(c), "Root/Child/Leaf");
  EXPECT_EQ(AppUtility::GetFullPathName(nullptr), "");
}

// Has no behaviour; it only marks the objects that the template below has built.
class Marker : public Engine::Component {};

TEST(FeatureAsset, TemplatesAreMadeByKeyOnlyWithTheAskedComponent) {
  AppWorld world;
  EXPECT_EQ(AppFeatureAsset::CreateObjectInstance<Marker>("SceneMediaInteractive", nullptr, {}, ""), nullptr)
      << "nothing before the asset is loaded";
  // The factory attaches the object to the given parent itself. Its own name, "Template", must not
  // survive in the instance checked below.
  Engine::Templates::Register("SceneMediaInteractive", [](Engine::Transform* parent) {
    Engine::GameObject* obj = Engine::GameObject::Create("Template", parent);
    obj->AddComponent<Marker>();
    return obj;
  });
  AppFeatureAsset::Load();
  ASSERT_NE(AppFeatureAsset::instance(), nullptr);

  Engine::GameObject* parent = Engine::GameObject::Create("Parent");
  parent->transform()->SetPosition({1, 0, 0});
  Marker* made = AppFeatureAsset::CreateObjectInstance<Marker>("SceneMediaInteractive", parent->transform(), {0, 2, 0}, "MIManager");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name, "MIManager");
  EXPECT_EQ(made->transform()->parent(), parent->transform());
  // The offset is a world position: taken relative to the parent at (1, 0, 0), it would end at (1,
  // 2, 0).
  ExpectNear(made->transform()->position(), {0, 2, 0});

  EXPECT_EQ(AppFeatureAsset::CreateObjectInstance<Marker>("Unknown", nullptr, {}, ""), nullptr);
  // The key is known, but the template carries no AppManager, so the call has built a copy that it
  // must remove again. The one child counted below is the instance made before, and no frame runs
  // in between.
  EXPECT_EQ(AppFeatureAsset::CreateObjectInstance<AppManager>("SceneMediaInteractive", parent->transform(), {}, ""), nullptr);
  EXPECT_EQ(parent->transform()->childCount(), 1) << "a copy without the component is not left behind";
}

// Turns every call into one line of text, so that a single comparison of the list checks the
// calls, their arguments and their order.
class RecordingProvider : public AnalyticComponentBase {
 public:
  // Only the first id is recorded; an empty list would throw here and fail the test.
  void SetId(const std::vector<std::string>& ids) override { calls.push_back("id " + ids.at(0)); }
  void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                std::int64_t value) override {
    calls.push_back(category + "|" + action + "|" + label + "|" + std::to_string(value));
  }
  void LogScreen(const std::string& screenName) override { calls.push_back("screen " + screenName); }
  void SetAnalyticActive(bool active) override { calls.push_back(active ? "active" : "inactive"); }
  std::vector<std::string> calls;
};

TEST(Analytics, ForwardsToAProviderOnlyOnceInitialised) {
  AppWorld world;
  auto* provider = Engine::GameObject::Create("Analytics")->AddComponent<RecordingProvider>();
  AppAnalytic::analyticInstance = provider;
  // The provider is already set at this point, so it is the missing Initialize alone that holds
  // the call back. The call is dropped and not kept for later: this screen is absent from the
  // final list.
  AppAnalytic::LogScene("before initialise");
  EXPECT_TRUE(provider->calls.empty());

  AppAnalytic::Initialize();
  AppAnalytic::LogScene("Loading_Demo");
  // The kind and the action are joined into one action text, "Activate Hotspot", under the fixed
  // category "MediaInteractive".
  AppAnalytic::LogMediaInteractive("Hotspot", "Activate", "Info", 3);
  AppAnalytic::SetAnalyticId("UA-1");
  DataContainer::instance().userSettingData->SetEnableAnalytic(true);
  // The provider is told "inactive" after it gets its id, and "active" appears only as the last
  // entry, once the user setting has been enabled.
  EXPECT_EQ(provider->calls, (std::vector<std::string>{"screen Loading_Demo", "MediaInteractive|Activate Hotspot|Info|3",
                                                       "id UA-1", "inactive", "active"}));
}

}  // namespace
