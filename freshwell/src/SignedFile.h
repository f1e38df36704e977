#pragma once
// The check of a whole file against its signature block, for the programs
// that the updater starts: made right before the start, from the bytes on disk.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace freshwell {

// The largest file that is read for a check: the largest download.
inline constexpr std::size_t kMaxSignedFile = std::size_t{256} << 20;

// True when Data carries the signature that SignatureHex gives (the text of a
// signature block), checked with the public key of KeyBlob. An empty signature
// block, a key blob that does not load and any failure of the check answer false.
bool IsSignedData(std::string_view data, std::string_view signatureHex, std::span<const uint8_t> keyBlob);

// The same for the whole content of the file at Path (at most kMaxSignedFile
// bytes); false when it cannot be read.
bool IsSignedFile(const std::string& path, std::string_view signatureHex, std::span<const uint8_t> keyBlob);

}  // namespace freshwell
