/*
 * Checks the message codec from both ends: its output against pinned bytes, and its decoder
 * against good, cut, lengthened and corrupted input. Nearly all tests draw on one list of example
 * messages, some by position in it, so the list's order matters as much as its contents. Messages
 * are compared mostly by encoding them again and comparing bytes, which covers every field that is
 * written. The remaining tests probe limits on text, sizes and ranges, and the channel each type
 * belongs to.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <span>
#include <string>

#include "net/protocol/ByteWriter.h"
#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"
#include "engine/core/Utf8.h"

namespace soccer {
namespace {

// One filled-in example of every message.
std::vector<Message> Examples() {
  // The room name takes 8 bytes, not 4 characters' worth: two Chinese characters of three bytes
  // each, a space and a digit. The pinned bytes show that 8 as the length in front of the name.
  JoinRequestMsg join;
  join.magic = netlimits::kProtocolMagic;
  join.protocolVersion = netlimits::kProtocolVersion;
  join.region = "asia";
  join.appVersion = "1.0.3";
  join.scene = 2;
  join.mode = JoinMode::Room;
  join.sessionName = "房间 7";
  join.isVisible = false;
  join.maxPlayers = 8;
  join.sceneObjects = {{1, objectflags::kMasterClientObject, {{7}}}, {2, objectflags::kAllowStateAuthorityOverride, {{1, 11, 0}}}};
  SpawnMsg spawn;
  // The player goes in the upper 16 bits of the id and the serial in the lower, so this is
  // 0x00030001 and travels as 01 00 03 00.
  spawn.object = MakeSpawnedId(3, 1);
  spawn.templateName = "Footballer";
  spawn.position = {1.5f, 0, -20};
  spawn.rotation = Quaternion::Euler(0, 90, 0);
  spawn.stateAuthority = 3;
  spawn.inputAuthority = 3;
  spawn.flags = objectflags::kAllowStateAuthorityOverride;
  // Two blocks of two words and one word, which is why exactly three words follow.
  spawn.layout = {{2, 1}};
  spawn.words = {1, 2, 3};
  RpcMsg rpc;
  rpc.object = 1;
  rpc.behaviour = 0;
  rpc.rpc = 3;
  rpc.flags = 1 | rpcflags::kSourceStateAuthority;
  rpc.source = 2;
  // The last four bytes are the float 1.0 with its lowest byte first.
  rpc.args = {1, 0, 0, 0x80, 0x3F};
  StateMsg state;
  // The largest value a 16-bit sequence number can hold.
  state.seq = 65535;
  state.ack = 12;
  state.ackBits = 0xF0F0F0F1;
  // An object's tick travels as one signed byte when it is within 127 of this one: +127 is 7f and
  // -127 is 81. A distance of -128 or more needs the marker 80 and then the full four-byte tick,
  // as objects 3 and 4 show.
  state.tick = 123456;
  // Object ticks near the packet's, on both sides, and far from it.
  state.objects = {{1, 123456 + 127, {{0, {1, 2, 3, 4, 5, 6, 7}}}},
                   {MakeSpawnedId(2, 4), 123456 - 127, {{1, {}}, {0, {9}}}},
                   {3, 123456 - 128, {}},
                   {4, 5, {{2, {8}}}}};
  JoinAcceptedMsg accepted;
  accepted.localPlayer = 4;
  accepted.sessionName = "1234";
  accepted.region = "eu";
  accepted.maxPlayers = 8;
  accepted.masterClient = 1;
  accepted.tick = 77;
  accepted.players = {1, 2, 4};
  SceneObjectMsg scene;
  scene.object = 2;
  scene.stateAuthority = 1;
  scene.flags = objectflags::kKnown;
  scene.layout = {{1}};
  scene.words = {42};
  StatusReplyMsg status;
  status.regions = {{"asia", {{"1234", true, true, 3, 8, 7400, 3100}, {"Secret", false, true, 1, 2, 0, 4294967295u}}},
                    {"us", {}, {{"1234", 3, 8, ""}, {"足球", 1, 4, "10.0.0.7:27016"}}}};
  status.directory = DirectoryState::Lost;
  // This copy differs from the plain join in its mark alone, and its pinned bytes differ in the
  // first byte alone: 2d in place of 01.
  JoinRequestMsg redirected = join;
  redirected.redirected = true;
  status.draining = true;
  status.server.players = 3;
  // The value does not fit in 32 bits, so a counter narrowed to that width would show in the
  // bytes.
  status.server.bytesOut = 1ull << 40;
  status.server.drainsRefused = 2;
  // Filling the first and the last bucket shows that the whole array is sent, and in which order.
  status.server.tickTimeCounts[0] = 5;
  status.server.tickTimeCounts[kTickTimeBucketCount - 1] = 1;
  status.server.tickTimeSumMicros = 123456789;
  SetSessionFlagsMsg flags;
  flags.change = 3;
  flags.isVisible = false;
  // Later tests take entries by index: 0 is the join, 8 the spawn, 10 the RPC and 11 the state
  // packet. The pinned strings also run in this order, so a new example goes at the end, with its
  // bytes at the end of that list.
  return {join,
          LeaveMsg{},
          RequestAuthorityMsg{2},
          SetPlayerObjectMsg{MakeSpawnedId(1, 1)},
          SetPlayerObjectMsg{0},
          flags,
          PingMsg{4000000000u, 87},
          StatusRequestMsg{},
          spawn,
          DespawnMsg{MakeSpawnedId(1, 9)},
          rpc,
          state,
          accepted,
          JoinRefusedMsg{JoinRefusal::GameIsFull},
          JoinRefusedMsg{JoinRefusal::DirectoryUnavailable},
          scene,
          PlayerJoinedMsg{5},
          PlayerLeftMsg{5},
          MasterClientChangedMsg{2},
          PlayerObjectMsg{2, MakeSpawnedId(2, 1)},
          AuthorityChangedMsg{2, 0},
          SessionFlagsMsg{false, false},
          PongMsg{17, 900},
          PlayerRttsMsg{{{1, 40}, {2, 0xFFFF}}},
          status,
          redirected,
          RedirectMsg{"room2.example.net:27015"},
          JoinRefusedMsg{JoinRefusal::ServerDraining},
          DrainRequestMsg{"s3cret-token"},
          DrainReplyMsg{DrainResult::WrongToken}};
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    // The high half of the byte comes first, so the text reads in the order the bytes are sent.
    // Numbers wider than a byte therefore look reversed: 77 as four bytes is 4d000000.
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The examples' bytes as peers already speak them, pinned from the encoder
// of an earlier release: a field moved, dropped or widened on one side shows
// here even where a round trip through the same codec would hide it.
TEST(MessageCodec, TheWireBytesOfEveryExampleStayAsTheyWere) {
  // One string for each example, by position; long ones are split over several literals that the
  // compiler joins, so a comma belongs after the last piece and nowhere earlier.
  const std::vector<std::string> expected = {
      "01534f43520200046173696105312e302e33020000000108e688bfe997b4203700010802000100000002010702000000"
      "0103010b00",
      "02",
      "0302000000",
      "0401000100",
      "0400000000",
      "05030001",
      "0600286bee5700",
      "07",
      "10010003000a466f6f7462616c6c65720000c03f000000000000a0c100000000f304353f00000000f304353f03000000"
      "030000000102020101000000020000000300000000000000",
      "1109000100",
      "1201000000000305020000000500010000803f",
      "13ffff0c00f1f0f0f040e2010004010000007f0100070100000002000000030000000400000005000000060000000700"
      "000004000200810201000001090000000300000080c0e101000004000000800500000001020108000000",
      "20040000000431323334026575080101010000004d00000003010000000200000004000000",
      "2104",
      "2109",
      "2202000000010000000301012a00000000000000",
      "2305000000",
      "2405000000",
      "2502000000",
      "260200000001000200",
      "270200000000000000",
      "280000",
      "291100000084030000",
      "2a0201000000280002000000ffff",
      "2b0204617369610200043132333401010308e81c00001c0c0000065365637265740001010200000000ffffffff000002"
      "757300000200043132333403080006e8b6b3e7908301040e31302e302e302e373a323730313601000000000300000000"
      "000000000000000000000000000000000000000000000000000000000000000001000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000200000000"
      "000000000000000000000005000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000100000000"
      "00000015cd5b070000000002",
      "2d534f43520200046173696105312e302e33020000000108e688bfe997b4203700010802000100000002010702000000"
      "0103010b00",
      "2c17726f6f6d322e6578616d706c652e6e65743a3237303135",
      "210a",
      "300c7333637265742d746f6b656e",
      "3102",
  };
  const std::vector<Message> examples = Examples();
  // Stops here on a mismatch, because the loop indexes both lists with the same number.
  ASSERT_EQ(examples.size(), expected.size());
  for (size_t i = 0; i < examples.size(); ++i)
    EXPECT_EQ(Hex(MessageCodec::Encode(examples[i])), expected[i]) << "example " << i;
}

// A join sent on after a redirect goes under its own type, so the server
// that takes it knows never to send it on again.
TEST(MessageCodec, ARedirectedJoinKeepsItsMarkAndNothingElseChanges) {
  for (const Message& m : Examples())
    if (auto* join = std::get_if<JoinRequestMsg>(&m)) {
      const std::vector<uint8_t> bytes = MessageCodec::Encode(m);
      EXPECT_EQ(bytes[0], join->redirected ? uint8_t(MessageType::RedirectedJoin) : uint8_t(MessageType::JoinRequest));
      const auto back = MessageCodec::Decode(bytes);
      ASSERT_TRUE(back);
      EXPECT_EQ(std::get<JoinRequestMsg>(*back).redirected, join->redirected);
      EXPECT_EQ(std::get<JoinRequestMsg>(*back).sessionName, join->sessionName);
    }
  // Empty addresses and nameless rooms mean nothing to a client.
  EXPECT_FALSE(MessageCodec::Decode(MessageCodec::Encode(RedirectMsg{""})));
  // The room without a name is the one thing wrong with this reply: the examples hold a region
  // with the same shape whose rooms have names, and that one decodes.
  StatusReplyMsg nameless;
  nameless.regions = {{"eu", {}, {{"", 1, 4, ""}}}};
  EXPECT_FALSE(MessageCodec::Decode(MessageCodec::Encode(nameless)));
  std::vector<uint8_t> badState = MessageCodec::Encode(StatusReplyMsg{});
  // The directory state is the last byte of a status reply. Values up to 2 are in use, as the
  // pinned example ending in 02 shows, so 3 is the first one out of range.
  badState.back() = 3;  // no such directory state
  EXPECT_FALSE(MessageCodec::Decode(badState));
}

TEST(MessageCodec, EveryMessageSurvivesTheRoundTrip) {
  // Collects which alternatives of the variant have been seen. A new message type raises the
  // variant's size, and the check after the loop fails until an example is added for it.
  std::set<size_t> kinds;
  for (const Message& m : Examples()) {
    kinds.insert(m.index());
    const std::vector<uint8_t> bytes = MessageCodec::Encode(m);
    const std::optional<Message> back = MessageCodec::Decode(bytes);
    ASSERT_TRUE(back) << "type " << int(bytes[0]);
    EXPECT_EQ(back->index(), m.index());
    // Comparing the bytes of a second encoding needs no equality operator on the message types.
    EXPECT_EQ(MessageCodec::Encode(*back), bytes) << "type " << int(bytes[0]);
  }
  EXPECT_EQ(kinds.size(), std::variant_size_v<Message>) << "a message without an example";
}

// Each length from 0 to one byte short is tried, then one byte too many. Together they require the
// decoder to consume its input exactly, neither reading past the end nor ignoring a rest.
TEST(MessageCodec, EveryShortenedOrLengthenedMessageIsRefused) {
  for (const Message& m : Examples()) {
    const std::vector<uint8_t> bytes = MessageCodec::Encode(m);
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(MessageCodec::Decode(std::span(bytes).first(n))) << "type " << int(bytes[0]) << " cut to " << n;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(MessageCodec::Decode(longer)) << "type " << int(bytes[0]) << " with a byte left over";
  }
}

// A receiver keeps one Message and decodes into it packet after packet: what
// an earlier, larger state packet left in it must never show in a later one,
// and what either decoder refuses the other refuses too.
TEST(MessageCodec, DecodingIntoAKeptMessageLeavesNothingOfTheLastOne) {
  StateMsg big;
  for (const Message& m : Examples())
    if (auto* state = std::get_if<StateMsg>(&m)) {
      // A copy, because the list the pointer leads into is gone once the loop ends.
      big = *state;
    }
  ASSERT_EQ(big.objects.size(), 4u);
  StateMsg small;
  small.seq = 3;
  small.tick = 9;
  small.objects = {{1, 9, {{1, {4}}}}};
  StateMsg empty;
  // The large packet comes before the small one and again before the empty one, so leftover
  // objects, blocks or words would have something to show up from. The examples after them switch
  // the kept message between types as well.
  std::vector<std::vector<uint8_t>> inputs = {MessageCodec::Encode(big), MessageCodec::Encode(small),
                                              MessageCodec::Encode(big), MessageCodec::Encode(empty)};
  for (const Message& m : Examples()) inputs.push_back(MessageCodec::Encode(m));
  std::vector<uint8_t> cut = MessageCodec::Encode(big);
  // Three bytes fewer cuts into the last object's only word, so the fault comes after the earlier
  // objects have been read. The small packet that follows must still come out clean.
  cut.resize(cut.size() - 3);
  inputs.push_back(cut);
  inputs.push_back(MessageCodec::Encode(small));
  std::vector<uint8_t> longer = MessageCodec::Encode(small);
  longer.push_back(0);
  inputs.push_back(longer);

  Message kept = StateMsg{};
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::optional<Message> fresh = MessageCodec::Decode(inputs[i]);
    // Both decoders must agree on whether the input is good. After a refusal the kept message is
    // not looked at, just reused for the next input.
    ASSERT_EQ(MessageCodec::Decode(inputs[i], kept), fresh.has_value()) << "input " << i;
    if (fresh) {
      EXPECT_EQ(MessageCodec::Encode(kept), inputs[i]) << "input " << i;
    }
  }
}

// A message, a byte offset into its encoding, and a value that is out of range there.
struct Corruption {
  const char* what;
  Message message;
  size_t offset;
  // These overwrite as many bytes as they number, so the encoding keeps its length and a refusal
  // comes from the value itself.
  std::vector<uint8_t> bytes;
};

TEST(MessageCodec, FieldsOutOfRangeAreRefused) {
  SpawnMsg spawn = std::get<SpawnMsg>(Examples()[8]);
  // Builds the four bytes by shifting, lowest first, so the result matches the wire whatever the
  // host's byte order.
  const auto f32 = [](float v) {
    const uint32_t u = std::bit_cast<uint32_t>(v);
    return std::vector<uint8_t>{uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  };
  // For "Footballer" this is 1 + 4 + 1 + 10 = 16. The position takes 12 bytes from there, the
  // rotation 16 more from 28, then come two four-byte player numbers and the object flags at 52.
  const size_t spawnPos = 1 + 4 + 1 + spawn.templateName.size();  // type, id, name
  // Numbers are written lowest byte first, so {0, 0, 1, 0} is id 0x00010000, player 1 with serial
  // 0. Limits are tried at the first value beyond them where one is known: the refusal reasons in
  // use end at 10, so 11 is tried. Offsets are counted by hand from the layout, so a change to a
  // message's fields moves them.
  const std::vector<Corruption> cases = {
      {"unknown type byte", LeaveMsg{}, 0, {200}},
      {"a bool that is 2", SessionFlagsMsg{}, 1, {2}},
      {"object id 0", RequestAuthorityMsg{2}, 1, {0, 0, 0, 0}},
      {"a spawned id with serial 0", DespawnMsg{2}, 1, {0, 0, 1, 0}},
      {"player above the limit", PlayerJoinedMsg{1}, 1, {0, 0, 0, 1}},
      {"negative player", PlayerLeftMsg{1}, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"NaN position", spawn, spawnPos, f32(std::nanf(""))},
      {"infinite position", spawn, spawnPos, f32(INFINITY)},
      {"position far away", spawn, spawnPos, f32(1e7f)},
      {"zero rotation", spawn, spawnPos + 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"unknown object flag", spawn, spawnPos + 28 + 8, {0x80}},
      {"unknown RPC flag", Examples()[10], 1 + 4 + 2, {0x08}},
      {"RPC target 3", Examples()[10], 1 + 4 + 2, {0x03}},
      {"RPC index 64", Examples()[10], 1 + 4 + 1, {64}},
      {"refusal reason 0", JoinRefusedMsg{}, 1, {0}},
      {"refusal reason 11", JoinRefusedMsg{}, 1, {11}},
      {"drain result 3", DrainReplyMsg{}, 1, {3}},
      {"join mode 2", Examples()[0], 1 + 4 + 2 + 5 + 6 + 4, {2}},
      // type and header 14, object 1 (id, tick offset, count, block 0 of seven words) 36, then
      // object 2: id, tick offset, count, block 1 of no words, and its second block index at 58
      {"state block twice", Examples()[11], 58, {1}},
      // object 3 (at 64) has its tick 128 before the packet's, so in full after its marker byte;
      // one closer fits the short form, and the long one would read back as other bytes
      {"a near tick in the long form", Examples()[11], 69, {0xC1, 0xE1, 0x01, 0x00}},
  };
  for (const Corruption& c : cases) {
    std::vector<uint8_t> bytes = MessageCodec::Encode(c.message);
    // Without this a case could pass because its example was bad to begin with, whatever the
    // corrupted field held.
    ASSERT_TRUE(MessageCodec::Decode(bytes)) << c.what << ": the example itself must be good";
    // Guards the copy below, which would otherwise write past the end of the encoding.
    ASSERT_LE(c.offset + c.bytes.size(), bytes.size()) << c.what;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_FALSE(MessageCodec::Decode(bytes)) << c.what;
  }
}

// Lengths count bytes, not characters. The last check cuts at 7 bytes, which falls inside the
// third three-byte character, so two characters or 6 bytes remain.
TEST(MessageCodec, TextIsBoundedAndValidUtf8) {
  const auto join = [](std::string name) {
    JoinRequestMsg j = std::get<JoinRequestMsg>(Examples()[0]);
    j.sessionName = std::move(name);
    return MessageCodec::Encode(j);
  };
  // Room names are bounded in bytes here (what 32 characters can take); the
  // server counts their characters.
  EXPECT_TRUE(MessageCodec::Decode(join(std::string(128, 'a'))));
  EXPECT_FALSE(MessageCodec::Decode(join(std::string(129, 'a')))) << "129 bytes is over the limit";
  EXPECT_TRUE(MessageCodec::Decode(MessageCodec::Encode(DrainRequestMsg{std::string(128, 't')})));
  EXPECT_FALSE(MessageCodec::Decode(MessageCodec::Encode(DrainRequestMsg{std::string(129, 't')})))
      << "an admin token is at most 128 bytes";
  // These two bytes would spell a slash, which has a one-byte form. The next case is U+D800, a
  // code point UTF-8 may not carry.
  EXPECT_FALSE(MessageCodec::Decode(join("\xC0\xAF"))) << "an overlong form";
  EXPECT_FALSE(MessageCodec::Decode(join("\xED\xA0\x80"))) << "a surrogate";
  EXPECT_FALSE(MessageCodec::Decode(join("a\x01z"))) << "a control character";
  EXPECT_TRUE(MessageCodec::Decode(join("传球")));
  // The writer cuts long text on a character boundary, so what it writes stays valid.
  EXPECT_EQ(Utf8::Truncate("传球很好", 7), "传球");
}

TEST(MessageCodec, SizesAreCapped) {
  StateMsg big;
  // An object takes at least 88 bytes here: 8 for id, tick, block count, block index and word
  // count, and 80 for its twenty words. Forty of them make 3520, far above the limit.
  for (int i = 0; i < 40; ++i) big.objects.push_back({1, 0, {{0, std::vector<uint32_t>(20, 0)}}});
  EXPECT_FALSE(MessageCodec::Decode(MessageCodec::Encode(big))) << "a state packet above 1200 bytes";
  RpcMsg rpc = std::get<RpcMsg>(Examples()[10]);
  rpc.args.assign(netlimits::kMaxRpcArgBytes + 1, 0);
  EXPECT_FALSE(MessageCodec::Decode(MessageCodec::Encode(rpc)));
  SpawnMsg spawn = std::get<SpawnMsg>(Examples()[8]);
  spawn.layout.blockWords = {129};
  // The words still match the layout's count, so the size of the block is what is left to refuse.
  spawn.words.assign(129, 0);
  EXPECT_FALSE(MessageCodec::Decode(MessageCodec::Encode(spawn))) << "a block above 128 words";
  // One byte over the limit for any message; 43 is the type byte of a status reply, so the type
  // itself is a known one.
  EXPECT_FALSE(MessageCodec::Decode(std::vector<uint8_t>(netlimits::kMaxMessageBytes + 1, 43)));
  EXPECT_FALSE(MessageCodec::Decode({}));
}

// RawClient::Send in the harness relies on this same answer to pick a channel when the caller
// names none.
TEST(MessageCodec, ChannelsFollowTheType) {
  for (MessageType t : {MessageType::State, MessageType::Ping, MessageType::Pong, MessageType::PlayerRtts})
    EXPECT_TRUE(MessageCodec::IsUnreliable(t));
  for (MessageType t : {MessageType::Rpc, MessageType::Spawn, MessageType::AuthorityChanged, MessageType::JoinRequest})
    EXPECT_FALSE(MessageCodec::IsUnreliable(t));
}

}  // namespace
}  // namespace soccer
