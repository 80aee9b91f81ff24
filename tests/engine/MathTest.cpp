/*
 * Pins down the conventions of the maths, colour and random types that other code depends on:
 * rotation direction and order, rounding, colour parsing and range ends. Each test compares
 * results with values worked out by hand or with a second way of computing the same thing.
 * Rotations are compared by their effect or by quaternion and not by angles, because different
 * angles can describe one rotation.
 */
#include <gtest/gtest.h>

#include "support/ExpectNear.h"

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/random/Random.h"

namespace soccer {
namespace {

TEST(Math, RotationsFollowTheLeftHandedConvention) {
  // Yaw +90 turns forward into right; pitch +90 turns forward into down.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
  // z is applied first, then x, then y.
  for (const Vector3 e : {Vector3(30, 40, 50), Vector3(-75, 200, 10), Vector3(89, -130, -170), Vector3(0, 0, 0)}) {
    const Quaternion q = Quaternion::Euler(e);
    const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                Quaternion::AngleAxis(e.z, Vector3::Forward());
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; its
    // absolute value is what counts.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(q, composed)), 1.0f, 1e-6f) << e.x << "," << e.y << "," << e.z;
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f);
  }
}

TEST(Math, EulerAnglesRoundTrip) {
  // Includes pitches of 89 and 271, one degree short of straight down and straight up, where yaw
  // and roll become hard to tell apart.
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 5, 270}, {45, 180, 0}, {89, 300, 10}, {271, 45, 0}};
  for (const Vector3& e : cases) {
    const Quaternion q = Quaternion::Euler(e);
    const Vector3 back = q.EulerAngles();
    EXPECT_TRUE(Quaternion::Euler(back) == q) << e.x << "," << e.y << "," << e.z;
    // Angles come back in [0, 360), so -10 degrees would read as 350.
    for (float v : {back.x, back.y, back.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
  }
  // Straight down: the gimbal case must still give a rotation that points the same way.
  const Quaternion down = Quaternion::Euler(90, 30, 0);
  // At a pitch of 90, yaw and roll turn about the same line and cannot be recovered separately, so
  // the direction is compared and not the angles.
  ExpectNear(Quaternion::Euler(down.EulerAngles()) * Vector3::Forward(), down * Vector3::Forward());
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
  const Vector3 dir = Vector3(1, 0, 1).Normalized();
  const Quaternion q = Quaternion::LookRotation(dir);
  ExpectNear(q * Vector3::Forward(), dir);
  ExpectNear(q * Vector3::Up(), Vector3::Up());
  // Equal x and z parts lie halfway between forward and right, which is a yaw of 45.
  EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
  // Forward parallel to up and a zero forward must not produce NaNs.
  ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::Zero()) == Quaternion::Identity());
}

TEST(Math, HalvesRoundToEven) {
  // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2. Other values go to the
  // nearest integer.
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2},
                                         {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {3.0f, 3}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(Mathf::RoundToInt(v), expected) << v;
}

TEST(Math, HtmlColoursParseInEveryForm) {
  struct Case {
    const char* text;
    Color expected;
  };
  // Short forms double each digit, so the alpha digit 8 becomes 0x88. Without alpha digits the
  // colour is opaque. 0x33 is 51, and 51 / 255 = 0.2.
  const Case good[] = {{"#F00", {1, 0, 0, 1}},          {"#0f08", {0, 1, 0, 0x88 / 255.0f}},
                       {"#336699", {0.2f, 0.4f, 0.6f, 1}}, {"#FFFFFF80", {1, 1, 1, 0x80 / 255.0f}}};
  for (const Case& c : good) {
    const auto parsed = Color::ParseHtml(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_NEAR(parsed->r, c.expected.r, 1e-6f) << c.text;
    EXPECT_NEAR(parsed->g, c.expected.g, 1e-6f) << c.text;
    EXPECT_NEAR(parsed->b, c.expected.b, 1e-6f) << c.text;
    EXPECT_NEAR(parsed->a, c.expected.a, 1e-6f) << c.text;
  }
  // Refused for a missing hash, a digit that is not hexadecimal, or a digit count other than 3, 4,
  // 6 or 8.
  for (const char* bad : {"", "#", "F00", "#F0", "#GG0000", "#12345", "#123456789", "red"})
    EXPECT_FALSE(Color::ParseHtml(bad)) << bad;
  // 0.5 * 255 = 127.5 is rounded to 128, hex 80; cutting it off would give 7F. The result has
  // capitals and no hash.
  EXPECT_EQ(Color(1, 0.5f, 0).ToHtmlRGB(), "FF8000");
  EXPECT_EQ(Color::ParseHtml("#ab12cd")->ToHtmlRGB(), "AB12CD");
}

TEST(Math, HsvToRgbCoversTheWheel) {
  // Hue runs from 0 to 1 and wraps, so 1 is red again. With zero saturation the hue has no effect
  // and the value alone sets the grey.
  const Color red = Color::HSVToRGB(0, 1, 1), green = Color::HSVToRGB(1.0f / 3, 1, 1),
              wrapped = Color::HSVToRGB(1, 1, 1), grey = Color::HSVToRGB(0.7f, 0, 0.5f);
  EXPECT_EQ(red, Color(1, 0, 0));
  EXPECT_NEAR(green.g, 1, 1e-5f);
  EXPECT_NEAR(green.r, 0, 1e-5f);
  EXPECT_EQ(wrapped, red);
  EXPECT_EQ(grey, Color(0.5f, 0.5f, 0.5f));
}

TEST(Math, RandomRangesReachTheirEnds) {
  // A fixed seed makes every run draw the same numbers, so the checks on reaching both ends cannot
  // fail by chance.
  Random random(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 5);  // the upper end is excluded for integers
    sawLow |= v == 3;
    sawHigh |= v == 5;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty or reversed integer range returns its first argument.
  EXPECT_EQ(random.Range(4, 4), 4);
  EXPECT_EQ(random.Range(4, 2), 4);

  // Each starts at the opposite end, so the first draws replace them.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = random.Range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // With 20000 even draws, about 20 should fall within 0.001 of each end.
  EXPECT_LT(lo, 1e-3f);
  EXPECT_GT(hi, 1.0f - 1e-3f);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Math, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t va = a.NextU32();
    EXPECT_EQ(va, b.NextU32());
    // One differing draw is enough. The |= still draws from c on each pass, which keeps the three
    // generators in step.
    differs |= va != c.NextU32();
  }
  EXPECT_TRUE(differs);
}

TEST(Math, VectorHelpers) {
  // A vector this short has no reliable direction, so it becomes zero and is not scaled up to
  // length 1.
  EXPECT_EQ(Vector3(1e-7f, 0, 0).Normalized(), Vector3::Zero());
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f, 1e-4f);
  // Seen about the up axis, turning from forward to right is positive, the same sense as a
  // positive yaw.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f, 1e-4f);
  ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::Up()), {1, 0, 3});
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  // The step of 3 is longer than the distance of 1, so the move stops at the target.
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  // Takes the short way across 360: from 350 to 10 is +20, and back is -20.
  EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
  EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20.0f, 1e-4f);
}

}  // namespace
}  // namespace soccer
