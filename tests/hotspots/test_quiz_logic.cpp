// The quiz's pick sequence on the frame-stepped clock (waits, sounds, locks, hand-over between
// picks, the speech give-up), its geometry, the displayed order of the answers with a seeded
// shuffle and the bounded slots, and the answer styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/Time.hpp"
#include "hotspots/quiz/QuizAnswerStyle.hpp"
#include "hotspots/quiz/QuizLayout.hpp"
#include "hotspots/quiz/QuizPickSequence.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using namespace Orvanta;
using Engine::Vector2;
using Engine::Vector3;

// An empty component: a pick needs one to run on, and its object's lifetime bounds the sequence.
struct Owner : Engine::Component {};

// A quiz whose view, sound and close button are plain records of what the sequence did.
class FakeQuiz : public QuizPickHost {
 public:
  // Both lists get one entry per answer, so an answer index is valid in either.
  explicit FakeQuiz(int answers) : interactable(answers, true), look(answers, "idle") {}

  int answerCount() const override { return static_cast<int>(interactable.size()); }
  void SetAnswerActive(int i) override { look[i] = "active"; }
  void SetAnswerInteractable(int i, bool on) override { interactable[i] = on; }
  // Besides the look, the frame is noted, so tests can measure the resolve wait and see that a
  // result came just once.
  void SetAnswerResult(int i, bool right) override {
    look[i] = right ? "right" : "wrong";
    resultFrames.push_back(Engine::Time::frameCount());
  }
  void SetAllAnswerNoInteract() override { std::fill(interactable.begin(), interactable.end(), false); }
  void SetAnswerGroupInteractable(bool on) override { groupInteractable = on; }
  void SetCloseButtonInteractable(bool on) override { closeInteractable = on; }
  // Clears loading as well as playing, because a sound still being fetched also holds a quiz open.
  void StopSound() override { sound.playing = sound.loading = false; ++stops; }
  void PlayAnswerSound(int i) override {
    // An answer without an entry leaves the sound state as it was. An entry is copied, so tests
    // later end or advance the sound through the sound field, not through the map.
    auto it = answerSounds.find(i);
    if (it != answerSounds.end()) sound = it->second;
  }
  QuizSoundState SoundState() const override { return sound; }
  // Stops the sequence from inside its own callback when one is linked, so the sequence has to
  // cope with being stopped while it is closing the quiz.
  void CloseQuiz() override {
    ++closes;
    closeFrame = Engine::Time::frameCount();
    if (sequence) sequence->Stop();
  }

  std::vector<bool> interactable;
  std::vector<std::string> look;
  bool groupInteractable = true;
  bool closeInteractable = true;
  int stops = 0;
  int closes = 0;
  // -1 until the first close.
  std::int64_t closeFrame = -1;
  std::vector<std::int64_t> resultFrames;
  // Keyed by answer index. The tests fill a state in the order loading, playing, looping, cursor
  // and clip length, the last two in seconds.
  std::map<int, QuizSoundState> answerSounds;
  QuizSoundState sound;
  // Not owned, and null unless a test links it; CloseQuiz then only counts.
  QuizPickSequence* sequence = nullptr;
};

class QuizSequenceTest : public testing::Test {
 protected:
  Owner* MakeOwner() { return Engine::GameObject::Create("Quiz")->AddComponent<Owner>(); }
  // The frame counts in these tests rest on this rate: 60 frames are one second.
  Engine::TestHost host{60.0};
};

TEST_F(QuizSequenceTest, ResolveWaitCountsWholeSeconds) {
  struct Case {
    int ms;
    int frames;  // from the pick to the result at 60 Hz
  };
  // Milliseconds are cut to whole seconds, not rounded: 1500 waits 1 s or 60 frames, 2999 waits 2
  // s or 120, and 999 waits 0 s. A zero wait still costs one frame, so the result does not appear
  // within the pick itself.
  for (Case c : {Case{1500, 60}, Case{2999, 120}, Case{999, 1}, Case{0, 1}}) {
    SCOPED_TRACE(c.ms);
    FakeQuiz quiz(3);
    QuizPickSequence seq(QuizFamily::mesh);
    Owner* owner = MakeOwner();
    const auto start = Engine::Time::frameCount();
    // A wrong pick ends with its result, so no hold or close gets into the measurement.
    ASSERT_TRUE(seq.Pick(*owner, quiz, 0, false, c.ms, 0));
    EXPECT_EQ(quiz.look[0], "active");
    host.StepUntil([&] { return !quiz.resultFrames.empty(); }, 400);
    ASSERT_EQ(quiz.resultFrames.size(), 1u);
    EXPECT_NEAR(static_cast<double>(quiz.resultFrames[0] - start), c.frames, 1.0);
    // The owner goes and a frame passes while quiz and seq still exist, since the pick was given
    // references to them and both are locals of this loop.
    Engine::Object::Destroy(owner->gameObject());
    host.Step();
  }
}

TEST_F(QuizSequenceTest, MeshWrongThenRetryThenRightHoldsAndCloses) {
  FakeQuiz quiz(3);
  QuizPickSequence seq(QuizFamily::mesh);
  quiz.sequence = &seq;
  Owner* owner = MakeOwner();

  // Wrong pick: the answer is marked and locked, the close button locked, the others stay open.
  ASSERT_TRUE(seq.Pick(*owner, quiz, 2, false, 1000, 2000));
  EXPECT_EQ(quiz.look[2], "active");
  EXPECT_FALSE(quiz.interactable[2]);
  EXPECT_TRUE(quiz.interactable[0]);
  EXPECT_FALSE(quiz.closeInteractable);
  // A pick silences whatever was playing, once, before its own result.
  EXPECT_EQ(quiz.stops, 1);
  host.Step(62);
  EXPECT_EQ(quiz.look[2], "wrong");
  EXPECT_FALSE(quiz.interactable[2]);
  EXPECT_TRUE(quiz.interactable[0] && quiz.interactable[1]);
  EXPECT_TRUE(quiz.closeInteractable);
  // Not answered and no longer busy: both are needed for the retry to be accepted.
  EXPECT_FALSE(seq.answered());
  EXPECT_FALSE(seq.busy());

  // A second wrong pick leaves only the right answer open.
  ASSERT_TRUE(seq.Pick(*owner, quiz, 0, false, 1000, 2000));
  host.Step(62);
  // Reopening after a wrong result skips every answer already tried, here 2 and then 0, so just
  // answer 1 is left.
  EXPECT_EQ(quiz.interactable, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(seq.choseAnswer(), (std::vector<int>{2, 0}));

  // The right one: everything locked, the result holds 2 s, then the answer's sound plays out.
  quiz.answerSounds[1] = {false, true, false, 0.f, 1.f};
  ASSERT_TRUE(seq.Pick(*owner, quiz, 1, true, 1000, 2000));
  host.Step(62);
  EXPECT_EQ(quiz.look[1], "right");
  EXPECT_TRUE(seq.answered());
  EXPECT_EQ(quiz.interactable, (std::vector<bool>{false, false, false}));
  // The result came about 61 frames after the pick and the hold lasts 120, so the quiz could have
  // closed near frame 181. At frame 242 the sound alone keeps it open.
  host.Step(180);
  EXPECT_EQ(quiz.closes, 0) << "the sound still plays";
  // The fake sound has no clock, so the test ends it by hand.
  quiz.sound.playing = false;
  host.Step(2);
  EXPECT_EQ(quiz.closes, 1);
  // Further frames show that the close is not repeated.
  host.Step(10);
  EXPECT_EQ(quiz.closes, 1);
  EXPECT_FALSE(seq.answerTask().IsRunning());

  // Opening again forgets the tries.
  seq.Reset();
  EXPECT_FALSE(seq.answered());
  EXPECT_TRUE(seq.choseAnswer().empty());
}

TEST_F(QuizSequenceTest, SoundStillLoadingHoldsTheCloseAndAMissingSoundClosesAfterTheHold) {
  FakeQuiz quiz(2);
  QuizPickSequence seq(QuizFamily::mesh);
  quiz.sequence = &seq;
  Owner* owner = MakeOwner();
  quiz.answerSounds[0] = {true, false, false, 0.f, 0.f};  // still being fetched
  const auto start = Engine::Time::frameCount();
  seq.Pick(*owner, quiz, 0, true, 0, 1000);
  // Without a sound this quiz would close after about 62 frames. At 120 it is held by the loading
  // flag alone, although nothing is playing yet.
  host.Step(120);
  EXPECT_EQ(quiz.closes, 0);
  // The fetch finishes and playback starts; the wait has to carry over from loading to playing
  // without a gap that would close the quiz.
  quiz.sound = {false, true, false, 0.f, 0.5f};
  host.Step(5);
  EXPECT_EQ(quiz.closes, 0);
  quiz.sound.playing = false;
  host.Step(2);
  EXPECT_EQ(quiz.closes, 1);

  // Without a sound: pick frame + 1 (resolve) + 1 (result frame) + 60 (hold).
  FakeQuiz silent(2);
  QuizPickSequence seq2(QuizFamily::mesh);
  silent.sequence = &seq2;
  const auto start2 = Engine::Time::frameCount();
  seq2.Pick(*owner, silent, 1, true, 0, 1000);
  host.StepUntil([&] { return silent.closes > 0; }, 200);
  EXPECT_NEAR(static_cast<double>(silent.closeFrame - start2), 62, 1.0);
  (void)start;
}

TEST_F(QuizSequenceTest, LoopingAnswerSoundEndsTheWaitWhenItHasPlayedOnce) {
  struct Case {
    const char* name;
    bool wraps;  // the cursor is seen going back to the start
  };
  for (Case c : {Case{"cursor wraps", true}, Case{"no wrap seen: one clip length at most", false}}) {
    SCOPED_TRACE(c.name);
    FakeQuiz quiz(2);
    QuizPickSequence seq(QuizFamily::mesh);
    quiz.sequence = &seq;
    Owner* owner = MakeOwner();
    quiz.answerSounds[0] = {false, true, true, 0.f, 2.f};  // a 2 s loop
    seq.Pick(*owner, quiz, 0, true, 0, 0);
    host.Step(3);  // resolve, result, hold: now waiting for the sound
    const auto waitFrom = Engine::Time::frameCount();
    // The condition doubles as the sound's clock: it moves the cursor on by one frame, 1/60 s,
    // each time it is evaluated.
    bool closed = host.StepUntil(
        [&] {
          quiz.sound.time += 1.f / 60.f;
          // The restart comes at 1 s although the clip claims 2 s, so closing on the wrap (about
          // 60 frames) cannot be confused with closing on the length limit.
          if (c.wraps && quiz.sound.time >= 1.f) quiz.sound.time = 0.f;  // the loop restarts
          return quiz.closes > 0;
        },
        600);
    ASSERT_TRUE(closed);
    // With a wrap the wait ends after about 60 frames. Without one, the limit is the clip length
    // plus 0.2 s: 2.2 * 60 = 132 frames. A looping sound keeps reporting that it plays, so waiting
    // for it to stop would hold the quiz open for good.
    const auto waited = quiz.closeFrame - waitFrom;
    if (c.wraps)
      EXPECT_NEAR(static_cast<double>(waited), 60, 2.0);
    else
      EXPECT_NEAR(static_cast<double>(waited), (2.f + 0.2f) * 60, 2.0);
    Engine::Object::Destroy(owner->gameObject());
    host.Step();
  }
}

TEST_F(QuizSequenceTest, CanvasLocksTheGroupAndTheCloseButtonOnARightAnswer) {
  FakeQuiz quiz(3);
  QuizPickSequence seq(QuizFamily::canvas);
  quiz.sequence = &seq;
  Owner* owner = MakeOwner();
  // This sound exists to show that the canvas family leaves it alone; a mesh quiz would play it
  // and wait for it.
  quiz.answerSounds[0] = {false, true, false, 0.f, 1.f};

  seq.Pick(*owner, quiz, 0, false, 0, 0);
  // The canvas family locks the group as a whole, where the mesh family locks the picked answer
  // and the close button.
  EXPECT_FALSE(quiz.groupInteractable);
  EXPECT_TRUE(quiz.closeInteractable) << "the canvas close button is not locked while resolving";
  host.Step(2);
  EXPECT_TRUE(quiz.groupInteractable);
  EXPECT_FALSE(quiz.interactable[0]) << "a tried answer stays locked";
  EXPECT_FALSE(quiz.sound.playing) << "canvas quizzes play no answer sound";

  seq.Pick(*owner, quiz, 1, true, 0, 0);
  host.Step(2);
  // The close button is locked by the right result, not by the pick, and the quiz then closes
  // itself.
  EXPECT_FALSE(quiz.closeInteractable);
  EXPECT_EQ(quiz.interactable, (std::vector<bool>{false, false, false}));
  host.StepUntil([&] { return quiz.closes > 0; }, 10);
  EXPECT_EQ(quiz.closes, 1);
}

TEST_F(QuizSequenceTest, OnePickSequenceAtATime) {
  FakeQuiz quiz(3);
  QuizPickSequence seq(QuizFamily::mesh);
  quiz.sequence = &seq;
  Owner* owner = MakeOwner();
  OrvantaTest::LogCapture log;

  // A second pick while the first resolves is ignored: it neither marks nor locks anything.
  ASSERT_TRUE(seq.Pick(*owner, quiz, 0, true, 1000, 1000));
  host.Step(10);
  // Ten frames into a 60-frame resolve. The refused pick returns false and leaves a log line, with
  // no change to the host.
  EXPECT_FALSE(seq.Pick(*owner, quiz, 1, false, 0, 0));
  EXPECT_EQ(quiz.look[1], "idle");
  EXPECT_TRUE(quiz.interactable[1]);
  EXPECT_EQ(log.Count(Engine::LogType::Log, "answer 1 ignored"), 1);

  // Closing stops it: the closed quiz is never unlocked or closed again by it.
  seq.Stop();
  // Locks the answers as a closed quiz would have them, so any later unlocking by the stopped
  // sequence would show.
  quiz.SetAllAnswerNoInteract();
  // Resolve and hold together take about 120 frames, so 200 would reveal a result or a close that
  // still came through.
  host.Step(200);
  EXPECT_EQ(quiz.closes, 0);
  EXPECT_EQ(quiz.look[0], "active");
  EXPECT_EQ(quiz.interactable, (std::vector<bool>{false, false, false}));
  // Stopping does not undo the pick's lock on the close button, so whoever reopens the quiz has to
  // set that state anew.
  EXPECT_FALSE(quiz.closeInteractable);

  // After a wrong result the next pick is taken at once (the old sequence only ends its frame).
  FakeQuiz next(3);
  QuizPickSequence seq2(QuizFamily::mesh);
  next.sequence = &seq2;
  seq2.Pick(*owner, next, 0, false, 0, 0);
  // With a zero resolve the result shows one frame after the pick, and the next pick follows
  // within that same frame.
  host.Step(1);
  EXPECT_EQ(next.look[0], "wrong");
  EXPECT_TRUE(seq2.Pick(*owner, next, 1, false, 0, 0));
  host.Step(3);
  EXPECT_EQ(next.look[1], "wrong");
  // The first sequence finishing late must not disturb the second: answers 0 and 1 stay locked and
  // only 2 is open.
  EXPECT_EQ(next.interactable, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(next.closeInteractable);
}

TEST_F(QuizSequenceTest, SequenceEndsWithItsObject) {
  FakeQuiz quiz(2);
  QuizPickSequence seq(QuizFamily::mesh);
  Owner* owner = MakeOwner();
  seq.Pick(*owner, quiz, 0, true, 1000, 0);
  // Nobody calls Stop here. Deactivating the object has to end the task by itself and also clear
  // busy, or later picks would be refused.
  owner->gameObject()->SetActive(false);
  host.Step(120);
  EXPECT_EQ(quiz.look[0], "active");
  EXPECT_EQ(quiz.closes, 0);
  EXPECT_FALSE(seq.busy());
}

TEST_F(QuizSequenceTest, SpeechSetupGivesUpAfter242Frames) {
  int asks = 0, readyCalls = 0, giveUps = 0;
  const auto start = Engine::Time::frameCount();
  std::int64_t gaveUpAt = -1;
  // The comma expression counts the ask and then answers "not ready", so the setup runs to its
  // give-up.
  Engine::Tasks::Start(QuizSpeechSetup::Run([&] { return ++asks, false; }, [&] { ++readyCalls; },
                                            [&] {
                                              ++giveUps;
                                              gaveUpAt = Engine::Time::frameCount();
                                            }));
  // One ask every second frame: 121 asks fall on frames 0, 2, up to 240, and the give-up follows
  // on frame 242. At frame 241 nothing may have happened yet.
  host.Step(241);
  EXPECT_EQ(giveUps, 0);
  host.Step(1);
  EXPECT_EQ(giveUps, 1);
  EXPECT_EQ(gaveUpAt - start, 242);
  EXPECT_EQ(asks, 121);
  EXPECT_EQ(readyCalls, 0);
  host.Step(10);
  EXPECT_EQ(giveUps, 1);

  // Ready on the fourth ask (frame 6): registered, no give-up.
  int asks2 = 0;
  bool registered = false, gaveUp = false;
  Engine::Tasks::Start(QuizSpeechSetup::Run([&] { return ++asks2 == 4; }, [&] { registered = true; },
                                            [&] { gaveUp = true; }));
  // 300 frames go past the give-up point at 242, so a setup that kept running after becoming ready
  // would show up in gaveUp or in the number of asks.
  host.Step(300);
  EXPECT_TRUE(registered);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(asks2, 4);
}

TEST(QuizLayoutTest, MeshRowQuestionAndCloseButton) {
  struct Case {
    int n;
    std::vector<float> xs;
  };
  // Answers are centred around x = 0, one width plus a gap of 0.24 apart: 2 + 0.24 = 2.24. Slot 0
  // of four sits at -1.5 * 2.24 = -3.36. The row's top edge is at y = 0, so a box 1 high has its
  // centre at -0.5.
  for (const Case& c : {Case{3, {-2.24f, 0.f, 2.24f}}, Case{4, {-3.36f, -1.12f, 1.12f, 3.36f}}, Case{1, {0.f}}}) {
    for (int i = 0; i < c.n; ++i) {
      Vector3 p = QuizLayout::MeshAnswerPosition({2.f, 1.f}, i, c.n);
      EXPECT_NEAR(p.x, c.xs[i], 1e-5f) << c.n << " answers, slot " << i;
      EXPECT_FLOAT_EQ(p.y, -0.5f);
    }
  }
  TextContentModel text;
  // One width feeds both families: 32 * 0.1 = 3.2 for the mesh and 32 * 20 = 640 for the canvas.
  // The height is 9/16 of the width in each, giving 1.8 and 360.
  text.textFieldWidth = 32;
  Vector2 box = QuizLayout::MeshBoxSize(text);
  EXPECT_FLOAT_EQ(box.x, 3.2f);
  EXPECT_FLOAT_EQ(box.y, 1.8f);
  Vector2 ui = QuizLayout::UIBoxSize(text);
  EXPECT_FLOAT_EQ(ui.x, 640.f);
  EXPECT_FLOAT_EQ(ui.y, 360.f);
  // The question's centre lies half its height plus the 0.24 gap above y = 0, which is 1.14 for
  // this box.
  EXPECT_FLOAT_EQ(QuizLayout::MeshQuestionPosition(box).y, 0.9f + 0.24f);
  EXPECT_FLOAT_EQ(QuizLayout::MeshCloseButtonPosition({2.f, 1.125f}).y, -0.24f - 1.125f - 0.32f);
  // Mesh text is the given size divided by 20, with no lower limit at 7.
  EXPECT_FLOAT_EQ(QuizLayout::MeshFontSize(30), 1.5f);
  EXPECT_FLOAT_EQ(QuizLayout::MeshFontSize(7), 0.35f);
  EXPECT_EQ(QuizLayout::WholeSeconds(1999), 1);
}

// Answer 0 is the only right one. The texts are unique and, up to ten answers, sort alphabetically
// in quiz order; from "a10" on they would not, and the permutation check below relies on that.
HotspotData_Quiz QuizWith(int answers, bool shuffle) {
  HotspotData_Quiz quiz;
  quiz.shuffleAnswers = shuffle;
  for (int i = 0; i < answers; ++i) quiz.answers.push_back({"a" + std::to_string(i), i == 0, std::nullopt});
  return quiz;
}

std::vector<std::string> Texts(const QuizAnswerOrder::Answers& answers) {
  std::vector<std::string> out;
  for (const auto& a : answers) out.push_back(a.text);
  return out;
}

TEST(QuizAnswerOrderTest, SeededShuffleIsAPermutationThatFollowsTheSeed) {
  std::uint64_t seed = 7;
  // The source captures seed by reference, so changing the variable changes the next shuffle.
  QuizAnswerOrder::SetSeedSource([&] { return seed; });
  HotspotData_Quiz quiz = QuizWith(6, true);
  auto first = Texts(QuizAnswerOrder::Displayed(quiz, 8, "QuizBoxMeshView"));
  // The seed is asked for on each call, so an unchanged seed must repeat the order.
  EXPECT_EQ(first, Texts(QuizAnswerOrder::Displayed(quiz, 8, "QuizBoxMeshView")));
  auto sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Texts(quiz.answers));
  std::set<std::vector<std::string>> orders;
  // The loop counts with the captured variable itself, giving 20 shuffles with seeds 1 to 20. Some
  // may coincide, so the check asks for more than five distinct orders rather than 20.
  for (seed = 1; seed <= 20; ++seed) orders.insert(Texts(QuizAnswerOrder::Displayed(quiz, 8, "QuizBoxMeshView")));
  EXPECT_GT(orders.size(), 5u) << "different seeds give different orders";
  // The correctness travels with the answer.
  for (const auto& a : QuizAnswerOrder::Displayed(quiz, 8, "QuizBoxMeshView")) EXPECT_EQ(a.isCorrect, a.text == "a0");
  // Without shuffleAnswers the order is the quiz's own.
  EXPECT_EQ(Texts(QuizAnswerOrder::Displayed(QuizWith(6, false), 8, "v")), Texts(quiz.answers));
  // Drops the lambda before the local seed it refers to goes out of scope.
  QuizAnswerOrder::SetSeedSource({});
}

TEST(QuizAnswerOrderTest, AnswersBeyondTheSlotsAreLoggedAndNotShown) {
  struct Case {
    int answers;
    int slots;
    std::size_t shown;
    int warnings;
  };
  // With 50 answers and 4 slots, 4 are shown and a single warning covers the other 46. An exact
  // fit or an empty quiz logs nothing, while zero slots show nothing but still warn.
  for (Case c : {Case{50, 4, 4, 1}, Case{0, 4, 0, 0}, Case{4, 4, 4, 0}, Case{3, 0, 0, 1}}) {
    OrvantaTest::LogCapture log;
    auto shown = QuizAnswerOrder::Displayed(QuizWith(c.answers, true), c.slots, "QuizBoxUIView");
    EXPECT_EQ(shown.size(), c.shown) << c.answers << " answers, " << c.slots << " slots";
    // The warning starts with the view name passed in, so the log tells which view ran out of
    // slots.
    EXPECT_EQ(log.Count(Engine::LogType::Warning, "QuizBoxUIView.InitQuiz(): the quiz has"), c.warnings);
  }
}

TEST(QuizAnswerStyleTest, EachStyleTakesItsColourAndPicture) {
  HotspotData_Quiz::AnswerStyle style;
  style.textBackgroundColor = {1, 1, 1, 1};
  style.activeBackgroundColor = {0, 0, 1, 1};
  style.rightBackgroundColor = {0, 1, 0, 1};
  style.wrongBackgroundColor = {1, 0, 0, 1};
  style.defaultImageSourceId = 5;
  style.rightImageSourceId = 7;
  struct Case {
    QuizAnswerStyle which;
    Engine::Color color;
    int image;
  };
  // Only idle and right were given a picture. Active and wrong must report 0 and not fall back to
  // the default picture 5.
  for (Case c : {Case{QuizAnswerStyle::idle, {1, 1, 1, 1}, 5}, Case{QuizAnswerStyle::active, {0, 0, 1, 1}, 0},
                 Case{QuizAnswerStyle::right, {0, 1, 0, 1}, 7}, Case{QuizAnswerStyle::wrong, {1, 0, 0, 1}, 0}}) {
    QuizAnswerLook look = LookOfAnswerStyle(style, c.which);
    EXPECT_EQ(look.color, c.color) << static_cast<int>(c.which);
    EXPECT_EQ(look.imageSourceId, c.image);
  }
  EXPECT_EQ(ResultStyle(true), QuizAnswerStyle::right);
  EXPECT_EQ(ResultStyle(false), QuizAnswerStyle::wrong);

  // Each request for a picture takes a new ticket and only the latest one counts, so a slow
  // earlier load cannot overwrite a newer look.
  QuizAnswerPictureLoads loads;
  auto idle = loads.Next();
  auto right = loads.Next();
  EXPECT_FALSE(loads.IsCurrent(idle)) << "the idle picture arriving late is dropped";
  EXPECT_TRUE(loads.IsCurrent(right));
}

}  // namespace
