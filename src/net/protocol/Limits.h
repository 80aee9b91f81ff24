#pragma once

#include <cstddef>
#include <cstdint>

namespace soccer {

// Every size and count that travels on the wire has a ceiling here. The
// decoder refuses anything above it, so no message can make a peer allocate
// or loop without bound.
namespace netlimits {

constexpr uint32_t kProtocolMagic = 0x52434F53;  // "SOCR" little-endian
constexpr uint16_t kProtocolVersion = 2;

constexpr size_t kMaxMessageBytes = 64 * 1024;   // any one message
constexpr size_t kMaxStatePacketBytes = 1200;    // one state packet: fits a UDP datagram unfragmented
constexpr size_t kMaxRegionChars = 8;
constexpr size_t kMaxAppVersionChars = 32;
// A session name is at most 32 characters (what a room field lets a player
// type), and never more bytes than 32 characters of UTF-8 can take.
constexpr size_t kMaxSessionNameChars = 32;
constexpr size_t kMaxSessionNameBytes = 4 * kMaxSessionNameChars;
constexpr size_t kMaxTemplateNameChars = 64;
constexpr size_t kMaxRpcArgBytes = 512;
constexpr size_t kMaxRpcStringBytes = 256;       // one string argument
constexpr size_t kMaxBlocksPerObject = 16;       // network behaviours on one object
constexpr size_t kMaxWordsPerBlock = 128;        // networked words of one behaviour
constexpr size_t kMaxWordsPerObject = 512;
constexpr size_t kMaxSceneObjects = 256;
constexpr size_t kMaxObjectsPerSession = 1024;
constexpr size_t kMaxSpawnedPerPlayer = 64;      // alive at once
constexpr size_t kMaxObjectsPerStatePacket = 64;
constexpr size_t kMaxPlayersPerSession = 16;
constexpr size_t kMaxRttEntries = kMaxPlayersPerSession;
constexpr size_t kMaxRegions = 8;
constexpr size_t kMaxStatusSessions = 1024;
constexpr size_t kMaxStatusRooms = 256;          // open public rooms in one status reply, all regions
constexpr size_t kMaxAddressChars = 255;         // host:port of a server of the fleet
constexpr int kMaxRpcsPerBehaviour = 64;
constexpr size_t kMaxAdminTokenBytes = 128;

}  // namespace netlimits
}  // namespace soccer
