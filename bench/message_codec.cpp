// The message codec on the messages a match sends most: a full state packet
// (six footballers and the ball), an RPC with a shot's arguments, and the
// status reply an operator's tool polls. Encoding reuses one buffer and
// decoding one kept Message, as the runner and the server do.
//
//   BM_EncodeState / BM_DecodeState    a 1.1 kB state packet each way
//   BM_EncodeRpc / BM_DecodeRpc        a 40-byte reliable RPC
//   BM_DecodeStatus                    a status reply of 2 regions, 40 sessions
//   bytes_per_second is message bytes handled a second

#include <benchmark/benchmark.h>

#include <vector>

#include "net/protocol/MessageCodec.h"

namespace soccer {
namespace {

StateMsg FullState() {
  StateMsg m;
  m.seq = 812;
  m.ack = 640;
  m.ackBits = 0xFFFF7FFF;
  m.tick = 90210;
  for (uint32_t i = 0; i < 7; ++i) {
    ObjectState o;
    o.object = MakeSpawnedId(static_cast<int32_t>(i % 6 + 1), i + 1);
    o.tick = m.tick - (i % 3);
    o.blocks = {{0, std::vector<uint32_t>(24, 0x3F800000u + i)}, {1, std::vector<uint32_t>(12, i)}};
    m.objects.push_back(std::move(o));
  }
  return m;
}

RpcMsg ShotRpc() {
  RpcMsg m;
  m.object = 1;
  m.behaviour = 2;
  m.rpc = 5;
  m.flags = 0;
  m.source = 3;
  m.args.assign(40, 0x42);
  return m;
}

StatusReplyMsg Status() {
  StatusReplyMsg m;
  for (const char* code : {"eu", "asia"}) {
    RegionStatus r;
    r.code = code;
    for (int i = 0; i < 20; ++i) r.sessions.push_back({"Room " + std::to_string(i), true, true, 4, 6, 7400, 3100});
    m.regions.push_back(std::move(r));
  }
  return m;
}

void Encode(benchmark::State& st, const Message& m) {
  std::vector<uint8_t> out;
  for (auto _ : st) {
    MessageCodec::Encode(m, out);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * out.size()));
}

void Decode(benchmark::State& st, const Message& m) {
  const std::vector<uint8_t> bytes = MessageCodec::Encode(m);
  Message kept = m;
  for (auto _ : st) {
    const bool ok = MessageCodec::Decode(bytes, kept);
    if (!ok) st.SkipWithError("the example did not decode");
    benchmark::DoNotOptimize(kept);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes.size()));
}

void BM_EncodeState(benchmark::State& st) { Encode(st, FullState()); }
void BM_DecodeState(benchmark::State& st) { Decode(st, FullState()); }
void BM_EncodeRpc(benchmark::State& st) { Encode(st, ShotRpc()); }
void BM_DecodeRpc(benchmark::State& st) { Decode(st, ShotRpc()); }
void BM_DecodeStatus(benchmark::State& st) { Decode(st, Status()); }
BENCHMARK(BM_EncodeState);
BENCHMARK(BM_DecodeState);
BENCHMARK(BM_EncodeRpc);
BENCHMARK(BM_DecodeRpc);
BENCHMARK(BM_DecodeStatus);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
