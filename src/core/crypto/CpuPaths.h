#pragma once

// Run-time choice between the implementations of the block cipher and of CRC-32.
//
// Each primitive picks the best implementation the CPU supports once, on first use. The
// environment variables ARKELO_AES_PATH and ARKELO_CRC32_PATH name an implementation to use
// instead (when the CPU supports it); tests use the Select functions to run every path.

#include <string_view>
#include <vector>

namespace arkelo {

// Names of the implementations this CPU can run, best first; "portable" is always last.
std::vector<std::string_view> SupportedAesPaths();
std::vector<std::string_view> SupportedCrc32Paths();

std::string_view ActiveAesPath();
std::string_view ActiveCrc32Path();

// Switch implementation; false (and no change) when the name is unknown or unsupported.
bool SelectAesPath(std::string_view name);
bool SelectCrc32Path(std::string_view name);

} // namespace arkelo
