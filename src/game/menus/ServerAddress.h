#pragma once

#include <string>

namespace soccer {

class World;

// Points every region of the World's networking settings at one room
// server, as an operator's --server does (the game menu copies these
// settings when it wakes). False, with the reason, for an address that is
// not HOST:PORT with a port of 1 to 65535.
bool UseServerAddress(World& world, const std::string& hostPort, std::string& error);

}  // namespace soccer
