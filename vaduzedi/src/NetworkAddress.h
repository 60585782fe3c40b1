// Parsing of the "__NetworkAddresses" property that Cyclone DDS adds to a
// remote participant's discovery data, e.g. "udp/127.0.0.1:7410@1".
#pragma once

#include <array>
#include <cstdint>

namespace vaduzedi {

// The first UDPv4 address of the list, as 4 bytes in network order;
// 0.0.0.0 when the text is null or holds no well-formed IPv4 entry.
// "localprocess" (a participant in this process) gives 127.0.0.1.
std::array<uint8_t, 4> FirstIpv4Address(const char* addresses);

}  // namespace vaduzedi
