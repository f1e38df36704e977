#pragma once
// Signing with the test key (fixtures/test_key.pem), as the maker signs a
// release: an RSA signature (PKCS #1 v1.5, block type 1) over the MD5 digest,
// the digest's lowest byte lowest, written as 256 hexadecimal digits lowest
// byte first; the steps of fixtures/make_fixtures.sh, done with libcrypto.

#include <string>
#include <string_view>

namespace freshwell::testing {

// The signature block text of Data.
std::string SignatureHexOf(std::string_view data);

// Signed update information: Text, the separator, then its signature block.
std::string SignedInfo(std::string_view text);

// The test key's public key blob as hexadecimal digits (the settings' PublicKey).
std::string TestKeyHex();

}  // namespace freshwell::testing
